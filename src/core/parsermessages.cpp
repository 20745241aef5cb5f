#include "core/parsermessages.h"

#include <algorithm>
#include <optional>

#include "rules/parsertext.h"
#include "xml/textcolumns.h"
#include "xml/textpage.h"

namespace valorix {

void GermanParserFindings(Findings& findings, const std::string& text, bool utf8, bool showParserText) {
    // The text is read only where a finding asks for it.
    std::optional<TextPageModel> page;
    std::optional<TextColumns> columns;
    for (Finding& f : findings) {
        // The parser's own messages: those that have their text beside them
        // and no code yet (a rewritten one has its code).
        if (!f.code.empty() || f.parserText.empty()) continue;
        ParserPlace place;
        if (f.line > 0 && f.column > 0) {
            if (!page) {
                page.emplace();
                page->ShareText(text);
                columns.emplace(page->GetText(), utf8);
            }
            const long lineStart = page->LineIndex(f.line - 1);
            if (lineStart >= 0) {
                const long next = page->LineIndex(f.line);
                const long lineEnd = next < 0 ? static_cast<long>(page->GetText().size()) : next - 1;
                const long at = columns->Advance(lineStart, f.column - 1, lineEnd);
                place = ReadParserPlace(page->GetText(), static_cast<size_t>(std::max(at, 0L)), utf8);
            }
        }
        ParserSentence sentence = GermanParserSentence(f.text, place);
        f.code = std::move(sentence.code);
        if (!showParserText) f.text = std::move(sentence.text);
    }
}

}  // namespace valorix
