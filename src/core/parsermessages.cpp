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
    // What the findings of the file may read back for their places, all
    // together: a file with a finding for each of many elements in one huge
    // element reads it a bounded number of times.
    size_t budget = 4 * text.size() + (32u << 20);
    // The place of the last finding: the parser reports every attribute of an
    // element at its end, all at one place.
    struct {
        int line = 0, column = 0;
        bool family = false;
        ParserPlace place;
    } last;
    for (Finding& f : findings) {
        // The parser's own messages: those that have their text beside them
        // and no code yet (a rewritten one has its code).
        if (!f.code.empty() || f.parserText.empty()) continue;
        auto readPlace = [&](bool family) -> const ParserPlace& {
            static const ParserPlace kNowhere;
            if (f.line <= 0 || f.column <= 0) return kNowhere;
            if (f.line == last.line && f.column == last.column && family == last.family) return last.place;
            if (!page) {
                page.emplace();
                page->ShareText(text);
                columns.emplace(page->GetText(), utf8);
            }
            last.line = f.line;
            last.column = f.column;
            last.family = family;
            last.place = {};
            const long lineStart = page->LineIndex(f.line - 1);
            if (lineStart >= 0) {
                const long next = page->LineIndex(f.line);
                const long lineEnd = next < 0 ? static_cast<long>(page->GetText().size()) : next - 1;
                const long at = columns->Advance(lineStart, f.column - 1, lineEnd);
                last.place = ReadParserPlace(page->GetText(), static_cast<size_t>(std::max(at, 0L)), utf8, family,
                                             budget);
            }
            return last.place;
        };
        ParserSentence sentence = GermanParserSentence(f.text, readPlace);
        f.code = std::move(sentence.code);
        if (!showParserText) f.text = std::move(sentence.text);
    }
}

}  // namespace valorix
