// valorix-check --convert: a payment file of an older edition written anew in
// the current DK subset, checked at once, and written only when it passes.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "cli/modes.h"
#include "cli/report.h"
#include "core/checkdocument.h"
#include "core/messages.h"
#include "core/precheck.h"
#include "platform/codepage.h"
#include "platform/inputfile.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "rules/convert.h"
#include "ui/checkreport.h"
#include "ui/htmlpage.h"
#include "xml/parserfailure.h"
#include "xml/textpage.h"

namespace valorix::cli {
namespace {

// Messages go to the error stream; questions are answered with No.
class QuietPrompt : public IPrompt {
public:
    explicit QuietPrompt(std::ostream& err) : m_err(err) {}
    void Message(const std::string& text) override { m_err << Cp1252ToUtf8(text) << '\n'; }
    bool AskYesNo(const std::string& text) override {
        Message(text);
        return false;
    }
    bool AskCredentials(const std::string&, std::string&, std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }

private:
    std::ostream& m_err;
};

// The change list as a small page of its own.
std::string ChangeListPage(const std::string& input, const std::string& output, const ConversionResult& result) {
    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>Umsetzung "
         << HtmlEscape(input) << "</title>\n</head>\n<body>\n<h1>Umsetzung von " << HtmlEscape(input) << "</h1>\n<p>"
         << HtmlEscape(result.fromMessage) << " wird zu " << HtmlEscape(result.toMessage) << " (DK 3.9), neue Datei "
         << HtmlEscape(output) << "</p>\n<ol>\n";
    for (const ChangeLine& change : result.changes) page << "<li>" << HtmlEscape(change.Line()) << "</li>\n";
    page << "</ol>\n</body>\n</html>\n";
    return page.str();
}

}  // namespace

int ConvertFile(const Invocation& i) {
    const Options& o = i.o;
    std::ostream &out = i.out, &err = i.err;
    const std::string& input = o.files.front();
    const std::string& output = *o.convertTo;
    if (OverwritesInput(output, input, err)) return 2;
    if (o.changeList && (OverwritesInput(*o.changeList, input, err) || OverwritesInput(*o.changeList, output, err)))
        return 2;
    if (o.changeList && *o.changeList == output) {
        err << "valorix-check: --change-list und --convert nennen dieselbe Datei '" << VisibleControls(output) << "'\n";
        return 2;
    }
    AppValues app;
    if (o.sax) app.ForceSaxMode(true);
    if (!StartUp(app, o, true, err)) return 2;

    // The original, read as the check reads it (the conversion reads it twice).
    PrecheckResult pre;
    {
        InputFile file;
        const InputFile::Status opened = file.Open(input);
        if (opened != InputFile::Status::Open) {
            err << "valorix-check: "
                << (opened == InputFile::Status::NotRegular
                        ? Cp1252ToUtf8(NotRegularFileText(PathText(input)))
                        : "'" + VisibleControls(input) + "' kann nicht gelesen werden")
                << '\n';
            return 2;
        }
        std::vector<std::string> messages;
        try {
            pre = RunPrechecks(file.Stream(), PathText(input), messages, MaxFileBytes(app.GetOptionInt("MAXFILEMB", 0)));
        } catch (const ParserFailure& e) {
            err << "valorix-check: '" << VisibleControls(input)
                << "' kann nicht umgesetzt werden: " << Cp1252ToUtf8(e.Text()) << '\n';
            return 2;
        } catch (const std::bad_alloc&) {
            err << "valorix-check: für die Umsetzung von '" << VisibleControls(input)
                << "' reicht der Arbeitsspeicher nicht aus\n";
            return 2;
        }
    }
    // The text ends before a NUL byte: what follows it would be lost.
    if (pre.nul) {
        out << "'" << VisibleControls(input) << "' wird nicht umgesetzt:\n  Zeile " << pre.nulLine << "/"
            << pre.nulColumn << " : " << Cp1252ToUtf8(msg::kNulByte) << '\n';
        return 1;
    }

    ConvertOptions options;
    options.newMessageId = o.newMessageId;
    options.dropAddresses = o.dropAddresses;
    ConversionResult result = ConvertToCurrent(pre.text, options);
    if (!result.converted) {
        out << "'" << VisibleControls(input) << "' wird nicht umgesetzt:\n";
        for (const std::string& why : result.refusals) out << "  " << why << '\n';
        if (!o.dropAddresses && std::any_of(result.refusals.begin(), result.refusals.end(),
                                            [](const std::string& r) { return r.find("Adresse") != std::string::npos; }))
            out << "Bitte die Adressen ergänzen, oder mit --drop-addresses weglassen, wo sie freiwillig sind.\n";
        return 1;
    }
    out << "Umsetzung von '" << VisibleControls(input) << "' (" << result.fromMessage << ") nach " << result.toMessage
        << " (DK 3.9):\n";
    for (const ChangeLine& change : result.changes) out << "  " << change.Line() << '\n';

    // The new text is checked like any file before anything is written.
    QuietPrompt prompt(err);
    CheckDocument doc(app, prompt);
    OutputLines report;
    TextPageModel page;
    try {
        MemoryStream stream(result.text);
        doc.Run({stream, PathText(output)}, CheckOptions{});
        LayOutReport(doc, page, report);
    } catch (const ParserFailure& e) {
        err << "valorix-check: die umgesetzte Datei kann nicht geprüft werden: " << Cp1252ToUtf8(e.Text()) << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        err << "valorix-check: für die Prüfung der umgesetzten Datei reicht der Arbeitsspeicher nicht aus\n";
        return 2;
    }
    out << '\n';
    PrintReport(report, out);
    const bool current = doc.SchemaPath().find("GBIC_5/") != std::string::npos;
    if (!CheckPassed(doc) || !current) {
        out << "\nDie umgesetzte Datei wäre nicht korrekt"
            << (current ? "" : " (sie besteht die Schemaprüfung des DK 3.9 nicht)") << ": '" << VisibleControls(output)
            << "' wird nicht geschrieben.\n";
        return 1;
    }
    const std::string temporary = WriteTemporaryBeside(output, result.text);
    if (temporary.empty() || !ReplaceWithTemporary(temporary, output)) {
        err << "valorix-check: '" << VisibleControls(output) << "' kann nicht geschrieben werden\n";
        return 2;
    }
    out << "\n'" << VisibleControls(output) << "' geschrieben.\n";
    if (o.changeList && !WriteFileAtomically(*o.changeList, ChangeListPage(input, output, result))) {
        err << "valorix-check: Änderungsliste '" << VisibleControls(*o.changeList) << "' kann nicht geschrieben werden\n";
        return 2;
    }
    return 0;
}

}  // namespace valorix::cli
