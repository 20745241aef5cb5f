// valorix-check --convert: a payment file of an older edition written anew in
// the current DK subset, checked at once, and written only when it passes.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "cli/modes.h"
#include "cli/report.h"
#include "cli/stderrprompt.h"
#include "core/checkdocument.h"
#include "core/convertfile.h"
#include "platform/codepage.h"
#include "platform/inputfile.h"
#include "platform/paths.h"
#include "rules/convert.h"
#include "ui/checkreport.h"
#include "ui/htmlpage.h"
#include "xml/parserfailure.h"
#include "xml/textpage.h"

namespace valorix::cli {
namespace {

// The change list as a small page of its own.
std::string ChangeListPage(const std::string& input, const std::string& output, const ConversionResult& result) {
    // Builds a standalone HTML page. Every inserted text goes through HtmlEscape, and each change
    // becomes one list item in the order of `result.changes`.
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

// Returns 2 for a refused output path, a start-up failure, an unreadable input, a failed
// conversion or a failed write. It returns 1 when the conversion is refused or the converted text
// fails its check. It returns 0 only after the converted file, and any change list, are written.
int ConvertFile(const Invocation& i) {
    const Options& o = i.o;
    std::ostream &out = i.out, &err = i.err;
    const std::string& input = o.files.front();
    const std::string& output = *o.convertTo;
    // Every overwrite test runs before start-up, so a refused path costs no data-folder or SCL
    // set-up.
    if (OverwritesInput(output, input, err)) return 2;
    if (o.changeList && (OverwritesInput(*o.changeList, input, err) || OverwritesInput(*o.changeList, output, err)))
        return 2;
    // This compares the two names as written, in addition to the file comparisons done by
    // OverwritesInput.
    if (o.changeList && *o.changeList == output) {
        err << "valorix-check: --change-list und --convert nennen dieselbe Datei '" << VisibleControls(output) << "'\n";
        return 2;
    }
    AppValues app;
    if (o.sax) app.ForceSaxMode(true);
    if (!StartUp(app, o, true, err)) return 2;

    ConvertOptions options;
    options.newMessageId = o.newMessageId;
    options.dropAddresses = o.dropAddresses;
    StderrPrompt prompt(err);
    ConvertedFile converted;
    OutputLines report;
    TextPageModel page;
    {
        // The input file lives only inside this block, which ends before anything is written.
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
        try {
            converted = ConvertAndCheck(app, prompt, file.Stream(), PathText(output), options);
            // A report is laid out only when the conversion produced a checked document.
            if (converted.check) LayOutReport(*converted.check, page, report);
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
    const ConversionResult& result = converted.conversion;
    // A refused conversion lists each reason on standard output, exits with 1 and writes nothing.
    if (!result.converted) {
        out << "'" << VisibleControls(input) << "' wird nicht umgesetzt:\n";
        for (const std::string& why : result.refusals) out << "  " << why << '\n';
        // The hint appears only when some refusal concerns an address and --drop-addresses was not
        // given.
        if (!o.dropAddresses && std::any_of(result.refusals.begin(), result.refusals.end(), [](const std::string& r) {
                return r.find(": Adresse ") != std::string::npos;
            }))
            out << "Bitte die Adressen ergänzen, oder mit --drop-addresses weglassen, wo sie freiwillig sind.\n";
        return 1;
    }
    out << "Umsetzung von '" << VisibleControls(input) << "' (" << result.fromMessage << ") nach " << result.toMessage
        << " (DK 3.9):\n";
    for (const ChangeLine& change : result.changes) out << "  " << change.Line() << '\n';
    out << '\n';
    PrintReport(report, out);
    if (!converted.passes) {
        // The schema path decides the wording: when it does not contain "GBIC_5/", the message
        // adds that the file fails the DK 3.9 schema check.
        const bool current = converted.check->SchemaPath().find("GBIC_5/") != std::string::npos;
        out << "\nDie umgesetzte Datei wäre nicht korrekt"
            << (current ? "" : " (sie besteht die Schemaprüfung des DK 3.9 nicht)") << ": '" << VisibleControls(output)
            << "' wird nicht geschrieben.\n";
        return 1;
    }
    switch (WriteConverted(output, input, result.text)) {
    case ConvertedWrite::Written: break;
    // Passing true as `same` makes OverwritesInput print its message without comparing the files
    // again.
    case ConvertedWrite::OverOriginal: OverwritesInput(output, input, err, true); return 2;
    case ConvertedWrite::Failed:
        err << "valorix-check: '" << VisibleControls(output) << "' kann nicht geschrieben werden\n";
        return 2;
    }
    out << "\n'" << VisibleControls(output) << "' geschrieben.\n";
    // The change list is written only after the converted file. If it fails, the status is 2 even
    // though the converted file is already in place.
    if (o.changeList && !WriteFileAtomically(*o.changeList, ChangeListPage(input, output, result))) {
        err << "valorix-check: Änderungsliste '" << VisibleControls(*o.changeList) << "' kann nicht geschrieben werden\n";
        return 2;
    }
    return 0;
}

}  // namespace valorix::cli
