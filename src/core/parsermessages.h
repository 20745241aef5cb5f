// The parser's findings of a check in German.
#pragma once
#include <string>

#include "xml/finding.h"

namespace valorix {

/// Gives each finding of the parser (one with its own text in `parserText`
/// and no code yet) its German sentence and code, read against the checked
/// `text` (`utf8`: the parser decodes it as UTF-8); with `showParserText` the
/// parser's text stays the finding's text, as older reports had it.
void GermanParserFindings(Findings& findings, const std::string& text, bool utf8, bool showParserText);

}  // namespace valorix
