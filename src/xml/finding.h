// A finding of a check: what the parser or a rule says about one place of
// the file. The parsers, the rule passes of both modes and the whole-file
// checks all report findings of this one shape; the front ends read them in
// the order they were found.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace valorix {

/// How a finding is marked: warnings in blue, all others in red. The values
/// are those of the JSON report's "kind"; the last three are failures of the
/// parser library itself.
enum class FindingKind : uint8_t { Error = 0, Fatal = 1, Warning = 2, XmlException = 3, DomException = 4, Other = 255 };

/// What a finding means for the verdict, set where the finding is made: an
/// error fails the file; warnings and hints are for the person who sends the
/// file and never make it fail; character-set findings (values the banks'
/// character set does not allow) leave the verdict of a correct file with
/// unsupported characters when they are all there is.
enum class Severity : uint8_t { Error, Warning, Hint, Charset };

struct Finding {
    std::string text;  ///< CP1252
    int line = 0;      ///< 1-based; 0 or -1: no position
    int column = 0;
    FindingKind kind = FindingKind::Error;
    Severity severity = Severity::Error;
    /// Its stable code: "R###" for a rule's finding, "S###" for the parser's.
    std::string code;
    /// The parser's own (English) message where the text is its German
    /// rendering; empty for the rules' findings.
    std::string parserText;

    bool operator==(const Finding&) const = default;
};

using Findings = std::vector<Finding>;

// The codes of the findings this layer words itself (the parser's own
// messages get theirs with their German sentence).
inline const char* const kCodeSchemaNotLoaded = "S060";
inline const char* const kCodeReferenceRefused = "S061";
inline const char* const kCodeLimitExceeded = "S062";
inline const char* const kCodeLibraryFailure = "S065";

}  // namespace valorix
