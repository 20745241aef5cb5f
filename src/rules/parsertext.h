// The XML parser's messages in German: what is wrong, where in words a person
// knows, and how to fix it where that is clear. Each class of the parser's
// messages has a stable code ("S" and three digits); the parser's own text
// stays beside the German sentence.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace valorix {

/// Where in the text a parser finding is, as far as the text tells: the
/// element whose tag ends at the finding's position, the element around it
/// and the children of that element before it. Names without prefix.
struct ParserPlace {
    std::string element;                ///< "" where no tag ends at the position
    bool atEndTag = false;              ///< the position follows the element's end tag (or an empty-element tag)
    std::string parent;                 ///< the enclosing element, "" where it was not found
    std::vector<std::string> before;    ///< the parent's children before `element`
    std::vector<std::string> children;  ///< at an end tag: the element's own children
    std::string value;                  ///< at an end tag of an element without children: its text
    /// At a start or empty-element tag: its attributes (names without prefix) and values.
    std::vector<std::pair<std::string, std::string>> attributes;
    bool isRoot = false;  ///< the element is the document's root
};

/// Reads the place of a parser finding from `text` around byte `offset`, the
/// position the parser reported (just after the tag it was reading). Values
/// come as UTF-8; `utf8`: the text is UTF-8 (otherwise a single-byte code page).
/// `family`: the parent, the siblings before and an end tag's children are
/// read too, scanning back at most `budget` bytes (what is scanned is taken
/// from it: the findings of one file together read a bounded part of it).
ParserPlace ReadParserPlace(std::string_view text, size_t offset, bool utf8, bool family, size_t& budget);

/// A parser message in German (CP1252) with its code.
struct ParserSentence {
    std::string text;
    std::string code;
};

/// The German sentence for the parser's `message` (CP1252) at `place`; a
/// message of no known class gets a general sentence that quotes it.
ParserSentence GermanParserSentence(const std::string& message, const ParserPlace& place);
/// The same, the place read by `readPlace` once the message's class tells
/// whether its sentence needs the family of the place.
ParserSentence GermanParserSentence(const std::string& message,
                                    const std::function<const ParserPlace&(bool family)>& readPlace);

/// A finding code and a line of what it means.
struct FindingCode {
    const char* code;
    const char* meaning;  ///< UTF-8
};
/// The codes of the parser's findings ("S###"), sorted.
const std::vector<FindingCode>& ParserCodes();
/// Every code a finding can carry, the rules' ("R###") and the parser's, sorted.
std::vector<FindingCode> FindingCodes();

}  // namespace valorix
