#include "ui/convertcommand.h"

#include <algorithm>
#include <new>

#include "core/convertfile.h"
#include "platform/codepage.h"
#include "platform/inputfile.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "ui/checkreport.h"
#include "xml/parserfailure.h"
#include "xml/textpage.h"

namespace valorix {
namespace {

// Addresses that need a person are refused as "Zeile 109: Adresse des ...".
bool IsAddressRefusal(const std::string& refusal) {
    const size_t colon = refusal.find(": ");
    return refusal.rfind("Zeile ", 0) == 0 && colon != std::string::npos && refusal.compare(colon, 10, ": Adresse ") == 0;
}

// Lines of the pane without a place: the converted text is not the one the
// text page shows.
void Say(OutputLines& lines, const std::string& text, std::optional<Severity> severity = std::nullopt) {
    lines.AddLine(text, 0, severity);
}

void SayRefusals(OutputLines& lines, const std::string& original, const std::vector<std::string>& refusals) {
    Say(lines, "'" + ShownPath(original) + A("' wird nicht umgesetzt:"), Severity::Error);
    for (const std::string& why : refusals) Say(lines, "  " + Utf8ToCp1252(why));
}

}  // namespace

std::string ConvertedFileName(const std::string& original, const std::string& toMessage) {
    // Beside the original, in its folder as written (with its own separators).
#ifdef _WIN32
    const size_t slash = original.find_last_of("/\\");
#else
    const size_t slash = original.rfind('/');
#endif
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = original.rfind('.');
    const size_t end = dot == std::string::npos || dot <= start ? original.size() : dot;
    return original.substr(0, end) + " (" + toMessage + ").xml";
}

bool RefusedForAddressesOnly(const std::vector<std::string>& refusals) {
    return !refusals.empty() && std::all_of(refusals.begin(), refusals.end(), IsAddressRefusal);
}

std::string KeepMessageIdQuestion() {
    return A("Soll die umgesetzte Datei die Message-ID des Originals behalten?\n\n"
             "Mit derselben Message-ID sieht der Prüfverlauf die umgesetzte Datei als zweite Einreichung derselben "
             "Zahlungen, wenn das Original schon geprüft wurde; mit \"Nein\" erhält sie eine neue Message-ID.");
}

std::string DropAddressesQuestion(const std::vector<std::string>& refusals) {
    constexpr size_t kNamed = 8;
    std::string text =
        A("Die Datei kann nicht umgesetzt werden: diese Adressen kann nur ein Mensch vervollständigen.\n\n");
    for (size_t i = 0; i < refusals.size() && i < kNamed; ++i) text += Utf8ToCp1252(refusals[i]) + "\n";
    if (refusals.size() > kNamed) text += A("und ") + std::to_string(refusals.size() - kNamed) + A(" weitere\n");
    return text + A("\nSollen solche Adressen weggelassen werden, wo die Regelwerke sie freistellen? Mit \"Nein\" "
                    "wird die Umwandlung abgebrochen.");
}

std::string OpenConvertedQuestion(const std::string& target) {
    return A("Die umgesetzte Datei '") + ShownPath(target) + A("' wurde geschrieben. Jetzt öffnen?");
}

std::string ChangeLineText(const ChangeLine& change) {
    if (change.oldLine <= 0) return Utf8ToCp1252(change.text);
    return "Zeile " + std::to_string(change.oldLine) + " -> " + std::to_string(change.newLine) + ": " +
           Utf8ToCp1252(change.text);
}

ConvertCommandResult RunConvertCommand(const AppValues& app, IPrompt& prompt, const std::string& original,
                                       const std::function<std::string(const std::string& suggested)>& chooseTarget,
                                       OutputLines& lines) {
    ConvertCommandResult outcome;
    OutputLines said;
    const auto finish = [&](ConvertEnd end) {
        outcome.end = end;
        lines = std::move(said);
        return outcome;
    };
    // Each conversion reads the file anew, as the check reads it.
    const auto convert = [&](const ConvertOptions& options, ConversionResult& result) {
        InputFile file;
        if (file.Open(original) != InputFile::Status::Open) {
            Say(said, "'" + ShownPath(original) + A("' kann nicht gelesen werden."), Severity::Error);
            return false;
        }
        try {
            result = ConvertInput(app, file.Stream(), options);
            return true;
        } catch (const ParserFailure& e) {
            Say(said, "'" + ShownPath(original) + A("' kann nicht umgesetzt werden: ") + e.Text(), Severity::Error);
        } catch (const std::bad_alloc&) {
            Say(said, A("Für die Umsetzung von '") + ShownPath(original) + A("' reicht der Arbeitsspeicher nicht aus."),
                Severity::Error);
        }
        return false;
    };

    ConvertOptions options;
    ConvertedFile converted;
    if (!convert(options, converted.conversion)) return finish(ConvertEnd::Refused);
    const bool addressesOnly = !converted.conversion.converted && !converted.conversion.fromMessage.empty() &&
                               RefusedForAddressesOnly(converted.conversion.refusals);
    if (!converted.conversion.converted && !addressesOnly) {
        SayRefusals(said, original, converted.conversion.refusals);
        return finish(ConvertEnd::Refused);
    }
    options.newMessageId = !prompt.AskYesNo(KeepMessageIdQuestion());
    if (addressesOnly) {
        if (!prompt.AskYesNo(DropAddressesQuestion(converted.conversion.refusals))) {
            SayRefusals(said, original, converted.conversion.refusals);
            Say(said, A("Umwandlung abgebrochen: bitte die Adressen in der Datei ergänzen."));
            return finish(ConvertEnd::Cancelled);
        }
        options.dropAddresses = true;
    }
    if ((options.newMessageId || options.dropAddresses) && !convert(options, converted.conversion))
        return finish(ConvertEnd::Refused);
    if (!converted.conversion.converted) {  // addresses the rulebooks require
        SayRefusals(said, original, converted.conversion.refusals);
        return finish(ConvertEnd::Refused);
    }

    outcome.target = chooseTarget ? chooseTarget(ConvertedFileName(original, converted.conversion.toMessage)) : "";
    if (outcome.target.empty()) return finish(ConvertEnd::Cancelled);  // nothing said yet
    const std::string target = ShownPath(outcome.target);
    const ConversionResult& result = converted.conversion;
    Say(said, A("Umsetzung von '") + ShownPath(original) + "' (" + result.fromMessage + ") nach " + result.toMessage +
                  " (DK 3.9):");
    for (const ChangeLine& change : result.changes) Say(said, ChangeLineText(change));
    Say(said, std::string());
    // The check's report of the converted text, under the chosen name.
    try {
        CheckConverted(app, prompt, converted, PathText(outcome.target));
    } catch (const ParserFailure& e) {
        Say(said, "'" + target + A("' kann nicht geprüft werden: ") + e.Text(), Severity::Error);
        return finish(ConvertEnd::NotPassing);
    } catch (const std::bad_alloc&) {
        Say(said, A("Für die Prüfung der umgesetzten Datei reicht der Arbeitsspeicher nicht aus."), Severity::Error);
        return finish(ConvertEnd::NotPassing);
    }
    OutputLines report;
    TextPageModel page;
    LayOutReport(*converted.check, page, report);
    for (OutputLine line : report.Lines()) {
        line.position = 0;
        said.Add(std::move(line));
    }
    Say(said, std::string());
    if (!converted.passes) {
        const bool current = converted.check->SchemaPath().find("GBIC_5/") != std::string::npos;
        Say(said,
            A("Die umgesetzte Datei wäre nicht korrekt") +
                (current ? std::string() : A(" (sie besteht die Schemaprüfung des DK 3.9 nicht)")) + ": '" + target +
                A("' wird nicht geschrieben."),
            Severity::Error);
        return finish(ConvertEnd::NotPassing);
    }
    switch (WriteConverted(outcome.target, original, result.text)) {
    case ConvertedWrite::Written: Say(said, "'" + target + "' geschrieben."); return finish(ConvertEnd::Written);
    case ConvertedWrite::OverOriginal:
        Say(said, "'" + target + A("' ist die Originaldatei selbst und wird nicht überschrieben."), Severity::Error);
        break;
    case ConvertedWrite::Failed:
        Say(said, "'" + target + A("' kann nicht geschrieben werden."), Severity::Error);
        break;
    }
    return finish(ConvertEnd::NotWritten);
}

}  // namespace valorix
