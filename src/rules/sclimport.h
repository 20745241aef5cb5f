// Import of the Bundesbank's SCL directory (a semicolon-separated text file)
// into the directory file the BIC check reads ("NVSCL.INI").
#pragma once
#include <string>
#include <vector>

#include "platform/outcome.h"

namespace valorix {

/// A directory read (and written); a failure says why nothing was.
struct SclImport {
    int banks = 0;
    std::string stand;                  ///< YYMMDD
    std::string standText;              ///< the same as people read it: TT.MM.JJJJ
    std::vector<std::string> warnings;  ///< CP1252: a BIC listed twice with other flags (the first line counts)
    std::string content;                ///< the directory file's text (ReadSclDirectoryCsv only)
    std::string written;                ///< CP1252: what was written where (ImportSclDirectory only)
};

/// Reads `source` as ImportSclDirectory does, without writing anything; the
/// directory file's text is in `content`.
Outcome<SclImport> ReadSclDirectoryCsv(const std::string& source);

/// Reads `source` ("Gueltig ab / valid from DD.MM.YYYY", the header line
/// "BIC;Name;SERVICE SCT;SERVICE COR;SERVICE COR1;SERVICE B2B;SERVICE SCC",
/// then one line per bank with 0/1 flags) and writes `target` through a
/// temporary file and a rename, so a failed import never damages an existing
/// directory.
Outcome<SclImport> ImportSclDirectory(const std::string& source, const std::string& target);

}  // namespace valorix
