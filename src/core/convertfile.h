// One conversion of a payment file of an older edition as a front end runs
// it: the file read as the check reads it, converted into the current DK
// subset, the new text checked at once like any file, and written only when
// it passes.
#pragma once
#include <istream>
#include <memory>
#include <string>

#include "core/checkdocument.h"
#include "rules/convert.h"

namespace valorix {

class AppValues;
class IPrompt;

struct ConvertedFile {
    /// The new text and its change list, or the refusal with its reasons.
    ConversionResult conversion;
    /// The check of the new text; null when the conversion was refused.
    std::unique_ptr<CheckDocument> check;
    /// The new text is correct (positive verdict, no error) and valid against
    /// the current DK subset: only then may it be written.
    bool passes = false;
};

/// Reads `file` (the original's bytes) as the check reads it, converts it
/// and checks the new text under `newName` (as the report names it, CP1252).
/// A NUL byte refuses the conversion (the text as the check reads it ends
/// there). Throws ParserFailure when the file is too large to be read or the
/// parser library fails, as a check does.
ConvertedFile ConvertAndCheck(const AppValues& app, IPrompt& prompt, std::istream& file, const std::string& newName,
                              const ConvertOptions& options);

/// The first half of ConvertAndCheck: `file` read as the check reads it and
/// converted, not yet checked. Throws as ConvertAndCheck does.
ConversionResult ConvertInput(const AppValues& app, std::istream& file, const ConvertOptions& options);

/// The second half: checks the converted text of `converted` under `newName`
/// and sets its check and whether it passes; nothing for a refused conversion.
void CheckConverted(const AppValues& app, IPrompt& prompt, ConvertedFile& converted, const std::string& newName);

/// How writing a converted file ended.
enum class ConvertedWrite { Written, OverOriginal, Failed };

/// Writes the new text to `path` through a temporary file beside it and a
/// rename; never over `original` itself, by whatever name or link.
ConvertedWrite WriteConverted(const std::string& path, const std::string& original, const std::string& text);

}  // namespace valorix
