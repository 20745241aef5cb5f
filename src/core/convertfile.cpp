/*
 * Converts a payment file of an older edition and checks the result. ConvertInput prechecks the
 * stream and converts its text. CheckConverted runs a new CheckDocument over that text held in
 * memory. ConvertAndCheck calls the two in that order. WriteConverted stands apart and writes
 * through a temporary file.
 */
#include "core/convertfile.h"

#include <algorithm>

#include "app/app.h"
#include "core/messages.h"
#include "core/precheck.h"
#include "platform/codepage.h"
#include "platform/inputfile.h"
#include "platform/paths.h"

namespace valorix {

ConversionResult ConvertInput(const AppValues& app, std::istream& file, const ConvertOptions& options) {
    std::vector<std::string> messages;
    const PrecheckResult pre = RunPrechecks(file, std::string(), messages,
                                            MaxFileBytes(app.GetOptionInt("MAXFILEMB", 0)));
    // A NUL byte gives a result holding only one refusal, with the byte's line and column. Nothing
    // is converted.
    if (pre.nul) {
        ConversionResult refused;
        refused.refusals.push_back("Zeile " + std::to_string(pre.nulLine) + "/" + std::to_string(pre.nulColumn) +
                                   " : " + Cp1252ToUtf8(msg::kNulByte));
        return refused;
    }
    return ConvertToCurrent(pre.text, options);
}

void CheckConverted(const AppValues& app, IPrompt& prompt, ConvertedFile& converted, const std::string& newName) {
    // Clearing the check and the flag first means a refused conversion leaves both cleared, so no
    // earlier check can make it pass.
    converted.check.reset();
    converted.passes = false;
    if (!converted.conversion.converted) return;
    converted.check = std::make_unique<CheckDocument>(app, prompt);
    MemoryStream stream(converted.conversion.text);
    const CheckResult& result = converted.check->Run({stream, newName}, CheckOptions{});
    // The check falls back to the older DK subset when the newest rejects a
    // file: such a file does not pass here.
    const bool current = converted.check->SchemaPath().find("GBIC_5/") != std::string::npos;
    // The file passes only when all three hold: the GBIC_5 schema, a positive verdict, and no
    // finding of severity Error. Warnings alone do not block it.
    converted.passes = current && result.verdictPositive &&
                       std::none_of(result.findings.begin(), result.findings.end(),
                                    [](const Finding& f) { return f.severity == Severity::Error; });
}

ConvertedFile ConvertAndCheck(const AppValues& app, IPrompt& prompt, std::istream& file, const std::string& newName,
                              const ConvertOptions& options) {
    ConvertedFile converted;
    converted.conversion = ConvertInput(app, file, options);
    CheckConverted(app, prompt, converted, newName);
    return converted;
}

ConvertedWrite WriteConverted(const std::string& path, const std::string& original, const std::string& text) {
    // A target that is the original file is never touched; only the outcome is returned.
    if (SameFile(path, original)) return ConvertedWrite::OverOriginal;
    const std::string temporary = WriteTemporaryBeside(path, text);
    // An empty temporary name and a failed replace both end as Failed.
    if (temporary.empty() || !ReplaceWithTemporary(temporary, path)) return ConvertedWrite::Failed;
    return ConvertedWrite::Written;
}

}  // namespace valorix
