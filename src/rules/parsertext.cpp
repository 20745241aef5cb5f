#include "rules/parsertext.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "platform/strutil.h"
#include "rules/glossary.h"

namespace valorix {

using namespace std::string_literals;

namespace {

// ---------------------------------------------------------------------------
// The place in the text

// How far back the text is read for the enclosing element: the findings of a
// file with a huge payment block must not each read the whole block.
constexpr size_t kScanLimit = 256 * 1024;

std::string LocalName(std::string_view qName) {
    const size_t colon = qName.find(':');
    return std::string(colon == std::string_view::npos ? qName : qName.substr(colon + 1));
}

// The name of the tag starting at text[lt] ('<' or "</"), up to blank, '/' or '>'.
std::string TagName(std::string_view text, size_t lt) {
    size_t p = lt + 1;
    if (p < text.size() && text[p] == '/') ++p;
    const size_t begin = p;
    while (p < text.size() && !IsSpace(text[p]) && text[p] != '/' && text[p] != '>') ++p;
    return LocalName(text.substr(begin, p - begin));
}

enum class TagType { Start, End, Empty, Other };

struct Tag {
    size_t lt = 0, gt = 0;  // text[lt] == '<', text[gt] == '>'
    TagType type = TagType::Other;
};

Tag TagAt(std::string_view text, size_t lt) {
    Tag t;
    t.lt = lt;
    const size_t gt = text.find('>', lt);
    t.gt = gt == std::string_view::npos ? text.size() : gt;
    if (lt + 1 >= text.size() || gt == std::string_view::npos) return t;
    const char c = text[lt + 1];
    if (c == '?' || c == '!') t.type = TagType::Other;
    else if (c == '/') t.type = TagType::End;
    else if (text[gt - 1] == '/') t.type = TagType::Empty;
    else t.type = TagType::Start;
    return t;
}

// The tags before `from`, read backwards to the start tag of the element that
// encloses `from`: its position, and the names of its children on the way.
struct Enclosing {
    size_t lt = std::string_view::npos;  // npos: not found within the limit
    std::string name;
    std::vector<std::string> children;  // in document order
};

Enclosing ScanBack(std::string_view text, size_t from, size_t& budget) {
    Enclosing e;
    const size_t reach = std::min(kScanLimit, budget);
    const size_t floor = from > reach ? from - reach : 0;
    int depth = 0;
    size_t p = from;
    // What was read is taken from the budget, however the scan ends.
    struct Charge {
        size_t& budget;
        const size_t& from;
        const size_t& p;
        ~Charge() { budget -= std::min(budget, from - p); }
    } charge{budget, from, p};
    while (p > floor) {
        // The search stays within the reach: a long text without tags is not read to its start.
        const size_t found = text.substr(floor, p - floor).rfind('<');
        if (found == std::string_view::npos) {
            p = floor;
            break;
        }
        const size_t lt = floor + found;
        p = lt;
        const Tag tag = TagAt(text, lt);
        if (tag.type == TagType::End) {
            ++depth;
        } else if (tag.type == TagType::Empty) {
            if (depth == 0) e.children.push_back(TagName(text, lt));
        } else if (tag.type == TagType::Start) {
            if (depth == 0) {
                e.lt = lt;
                e.name = TagName(text, lt);
                std::reverse(e.children.begin(), e.children.end());
                return e;
            }
            if (--depth == 0) e.children.push_back(TagName(text, lt));
        }
    }
    e.children.clear();
    return e;
}

// The attributes of a start tag's text ("<X a='1' b=\"2\">"), values as written.
template <class Decode>
std::vector<std::pair<std::string, std::string>> Attributes(std::string_view tag, Decode decoded) {
    std::vector<std::pair<std::string, std::string>> attributes;
    size_t p = tag.find_first_of(" \t\r\n");
    while (p != std::string_view::npos) {
        const size_t eq = tag.find('=', p);
        if (eq == std::string_view::npos) break;
        const size_t quote = tag.find_first_of("\"'", eq);
        if (quote == std::string_view::npos) break;
        const size_t close = tag.find(tag[quote], quote + 1);
        if (close == std::string_view::npos) break;
        attributes.emplace_back(LocalName(Trim(tag.substr(p, eq - p))),
                                decoded(tag.substr(quote + 1, close - quote - 1)));
        p = close + 1;
    }
    return attributes;
}

}  // namespace

ParserPlace ReadParserPlace(std::string_view text, size_t offset, bool utf8, bool family, size_t& budget) {
    auto decoded = [utf8](std::string_view raw) { return utf8 ? std::string(raw) : Cp1252ToUtf8(raw); };
    ParserPlace place;
    offset = std::min(offset, text.size());
    // The tag that ends at the position, if one does.
    size_t end = offset;
    while (end > 0 && text[end - 1] != '>' && IsSpace(text[end - 1])) --end;
    if (end > 0 && text[end - 1] == '>') {
        const size_t lt = text.rfind('<', end - 1);
        const Tag tag = lt == std::string_view::npos ? Tag{} : TagAt(text, lt);
        if (lt != std::string_view::npos && tag.gt == end - 1 && tag.type != TagType::Other) {
            place.element = TagName(text, lt);
            place.atEndTag = tag.type != TagType::Start;
            size_t startOfElement = lt;
            if (tag.type != TagType::End) place.attributes = Attributes(text.substr(lt, tag.gt - lt), decoded);
            if (tag.type == TagType::End) {
                // A leaf's value: the text after its own start tag.
                const size_t open = lt > 0 ? text.rfind('<', lt - 1) : std::string_view::npos;
                if (open != std::string_view::npos && TagAt(text, open).type == TagType::Start &&
                    TagName(text, open) == place.element) {
                    place.value = decoded(text.substr(TagAt(text, open).gt + 1, lt - TagAt(text, open).gt - 1));
                    startOfElement = open;
                } else if (family) {
                    // The element's own start tag, and its children.
                    const Enclosing own = ScanBack(text, lt, budget);
                    if (own.lt == std::string_view::npos) return place;
                    // A closed element is judged by its own children: what
                    // stands around it is not read.
                    place.children = own.children;
                    return place;
                } else {
                    return place;
                }
            }
            if (!family) return place;
            // The root: no element starts before it.
            size_t first = text.find('<');
            while (first != std::string_view::npos && first + 1 < text.size() &&
                   (text[first + 1] == '?' || text[first + 1] == '!'))
                first = text.find('<', first + 1);
            place.isRoot = first == startOfElement;
            if (!place.isRoot) {
                const Enclosing around = ScanBack(text, startOfElement, budget);
                if (around.lt != std::string_view::npos) {
                    place.parent = around.name;
                    place.before = around.children;
                }
            }
            return place;
        }
    }
    // Inside text: the element around it.
    if (family) {
        const Enclosing around = ScanBack(text, offset, budget);
        if (around.lt != std::string_view::npos) {
            place.parent = around.name;
            place.before = around.children;
        }
    }
    return place;
}

namespace {

// ---------------------------------------------------------------------------
// Content models as the parser writes them: "(A?,B,(C|D),E*,F{0,2})"

constexpr int kUnbounded = -1;

struct Particle {
    std::string name;               // an element; empty: a group
    bool choice = false;            // a group: one of its members
    std::vector<Particle> members;  // a group's members
    int min = 1, max = 1;           // max: kUnbounded
};

class ModelReader {
public:
    explicit ModelReader(std::string_view s) : m_s(s) {}

    bool Read(Particle& out) {
        if (!ReadParticle(out)) return false;
        return m_p == m_s.size();
    }

private:
    bool ReadParticle(Particle& out) {
        if (m_p < m_s.size() && m_s[m_p] == '(') {
            ++m_p;
            char separator = 0;
            for (;;) {
                Particle member;
                if (!ReadParticle(member)) return false;
                out.members.push_back(std::move(member));
                if (m_p >= m_s.size()) return false;
                const char c = m_s[m_p++];
                if (c == ')') break;
                if (c != ',' && c != '|') return false;
                if (separator && separator != c) return false;
                separator = c;
            }
            out.choice = separator == '|';
        } else {
            const size_t begin = m_p;
            while (m_p < m_s.size() && std::strchr("(),|?*+{", m_s[m_p]) == nullptr) ++m_p;
            if (m_p == begin) return false;
            out.name = LocalName(m_s.substr(begin, m_p - begin));
        }
        ReadOccurrence(out);
        return true;
    }

    void ReadOccurrence(Particle& out) {
        if (m_p >= m_s.size()) return;
        switch (m_s[m_p]) {
        case '?': out.min = 0, out.max = 1, ++m_p; return;
        case '*': out.min = 0, out.max = kUnbounded, ++m_p; return;
        case '+': out.min = 1, out.max = kUnbounded, ++m_p; return;
        case '{': {
            const size_t close = m_s.find('}', m_p);
            if (close == std::string_view::npos) return;
            const std::string_view inner = m_s.substr(m_p + 1, close - m_p - 1);
            const size_t comma = inner.find(',');
            const auto min = ParseNumber(inner.substr(0, comma), false);
            if (min) out.min = static_cast<int>(*min);
            if (comma == std::string_view::npos) {
                out.max = out.min;
            } else {
                const auto max = ParseNumber(inner.substr(comma + 1), false);
                out.max = max ? static_cast<int>(*max) : kUnbounded;
            }
            m_p = close + 1;
            return;
        }
        default: return;
        }
    }

    std::string_view m_s;
    size_t m_p = 0;
};

bool Names(const Particle& p, const std::string& name) {
    if (!p.name.empty()) return p.name == name;
    return std::any_of(p.members.begin(), p.members.end(), [&](const Particle& m) { return Names(m, name); });
}

bool AnyPresent(const Particle& p, const std::vector<std::string>& present) {
    return std::any_of(present.begin(), present.end(), [&](const std::string& n) { return Names(p, n); });
}

// The top-level sequence of a model (a single particle or a choice is a
// sequence of one).
std::vector<Particle> Sequence(const Particle& model) {
    if (model.name.empty() && !model.choice) return model.members;
    return {model};
}

// The first member of `seq` that names `name`, or -1.
int IndexOf(const std::vector<Particle>& seq, const std::string& name) {
    for (size_t i = 0; i < seq.size(); ++i)
        if (Names(seq[i], name)) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Words

// "Ort <TwnNm>", or "<Foo>" for a name the glossary does not know.
std::string Ref(const std::string& name) {
    const std::string word = Cp1252ToUtf8(ElementWord(name));
    return word.empty() ? "<" + name + ">" : word + " <" + name + ">";
}

std::string Refs(const std::vector<std::string>& names, const char* conjunction) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += i + 1 == names.size() ? " "s + conjunction + " " : ", ";
        s += Ref(names[i]);
    }
    return s;
}

// A particle in words: an element, or "eines der Elemente A oder B".
std::string ParticleWords(const Particle& p) {
    if (!p.name.empty()) return Ref(p.name);
    std::vector<std::string> names;
    for (const Particle& m : p.members) {
        if (!m.name.empty()) names.push_back(m.name);
        else return Ref(m.members.empty() ? std::string() : m.members.front().name);
    }
    if (names.size() == 1) return Ref(names.front());
    return "eines der Elemente "s + Refs(names, p.choice ? "oder" : "und");
}

const char* const kAddressRule = "seit 15.11.2026 sind Ort und Land Pflicht";

// The sentence for required elements missing from an element: `owner` is
// the element they are missing in, `missing` the particles.
std::string MissingSentence(const std::string& owner, const std::vector<Particle>& missing) {
    // An address without town or country.
    if (owner == "PstlAdr" && std::all_of(missing.begin(), missing.end(),
                                          [](const Particle& p) { return p.name == "TwnNm" || p.name == "Ctry"; })) {
        std::vector<std::string> parts;
        for (const Particle& p : missing) parts.push_back(p.name == "TwnNm" ? "der Ort <TwnNm>" : "das Land <Ctry>");
        std::string s = missing.size() == 1 ? "In der Anschrift fehlt " : "In der Anschrift fehlen ";
        for (size_t i = 0; i < parts.size(); ++i) s += (i == 0 ? "" : " und ") + parts[i];
        return s + "; " + kAddressRule;
    }
    const std::string where = owner.empty() ? "Es"s : "Im Element " + Ref(owner);
    if (missing.size() == 1) {
        if (missing.front().name.empty()) return where + " fehlt " + ParticleWords(missing.front());
        return where + " fehlt das Pflichtelement " + ParticleWords(missing.front());
    }
    std::string s = where + " fehlen die Pflichtelemente ";
    for (size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) s += i + 1 == missing.size() ? " und " : ", ";
        s += ParticleWords(missing[i]);
    }
    return s;
}

// The required members of `seq` in [from, to) that none of `present` names.
std::vector<Particle> MissingBetween(const std::vector<Particle>& seq, int from, int to,
                                     const std::vector<std::string>& present) {
    std::vector<Particle> missing;
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(seq.size()); ++i)
        if (seq[static_cast<size_t>(i)].min > 0 && !AnyPresent(seq[static_cast<size_t>(i)], present))
            missing.push_back(seq[static_cast<size_t>(i)]);
    return missing;
}

// ---------------------------------------------------------------------------
// The catalogue

struct Args {
    std::vector<std::string> v;
    const std::string& operator[](size_t i) const {
        static const std::string none;
        return i < v.size() ? v[i] : none;
    }
};

// Matches `message` against `pattern`, where "{0}", "{1}", "{2}" stand for
// any text; the texts they stand for go to `args` in their order.
bool MatchPattern(std::string_view message, std::string_view pattern, Args& args) {
    std::vector<std::pair<int, std::string>> found;
    size_t m = 0, p = 0;
    while (p < pattern.size()) {
        if (pattern[p] == '{' && p + 2 < pattern.size() && pattern[p + 2] == '}') {
            const int index = pattern[p + 1] - '0';
            p += 3;
            // The literal that follows the placeholder.
            size_t next = pattern.find('{', p);
            while (next != std::string_view::npos && !(next + 2 < pattern.size() && pattern[next + 2] == '}'))
                next = pattern.find('{', next + 1);
            const std::string_view literal = pattern.substr(p, next == std::string_view::npos ? pattern.npos : next - p);
            size_t at;
            if (next == std::string_view::npos) {
                // The last literal ends the message.
                if (message.size() < m + literal.size() || message.substr(message.size() - literal.size()) != literal)
                    return false;
                at = message.size() - literal.size();
            } else {
                at = literal.empty() ? message.size() : message.find(literal, m);
                if (at == std::string_view::npos) return false;
            }
            found.emplace_back(index, std::string(message.substr(m, at - m)));
            m = at;
        } else {
            if (m >= message.size() || message[m] != pattern[p]) return false;
            ++m, ++p;
        }
    }
    if (m != message.size()) return false;
    std::sort(found.begin(), found.end());
    args.v.clear();
    for (auto& f : found) args.v.push_back(std::move(f.second));
    return true;
}

std::string ValuePhrase(const std::string& value, const ParserPlace& place, const std::string& attribute) {
    std::string s = "Der Wert '" + value + "'";
    if (!attribute.empty()) s += " des Attributs " + attribute;
    if (!place.element.empty()) s += " im Element " + Ref(place.element);
    return s;
}

bool IsAmount(const std::string& name) {
    static const char* const kAmounts[] = {"InstdAmt",
                                           "CtrlSum",
                                           "Amt",
                                           "EqvtAmt",
                                           "TtlAmt",
                                           "Sum",
                                           "TtlNetNtryAmt",
                                           "RmtdAmt",
                                           "DuePyblAmt",
                                           "DscntApldAmt",
                                           "CdtNoteAmt",
                                           "TaxAmt",
                                           "AdjstmntAmtAndRsn",
                                           "OrgnlInstdAmt",
                                           "TtlNtries",
                                           "TtlCdtNtries",
                                           "TtlDbtNtries",
                                           "IntrBkSttlmAmt",
                                           "TxAmt",
                                           "CntrValAmt",
                                           "AnncdPstngAmt"};
    return std::any_of(std::begin(kAmounts), std::end(kAmounts), [&](const char* a) { return name == a; });
}

bool IsCount(const std::string& name) { return name == "NbOfTxs" || name == "NbOfNtries" || name == "NbOfMsgs"; }

const char* const kAmountAdvice = "Beträge mit Punkt als Dezimaltrennzeichen, z. B. 1234.56";

// Well-known lists of codes, named where a value is not among them.
std::string EnumerationAdvice(const ParserPlace& place, const std::string& attribute) {
    if (attribute == "Ccy") return "; in SEPA-Aufträgen ist nur die Währung EUR zulässig"s;
    const std::string& e = place.element;
    if (e == "ChrgBr") return "; zulässig ist nur SLEV"s;
    if (e == "SeqTp") return "; zulässig sind FRST, RCUR, OOFF und FNAL"s;
    if (e == "PmtMtd") return "; zulässig sind TRF (Überweisung) und DD (Lastschrift)"s;
    if (e == "Cd" && place.parent == "SvcLvl") return "; zulässig ist SEPA"s;
    if (e == "Cd" && place.parent == "LclInstrm") return "; zulässig sind CORE und B2B"s;
    return "; zulässig sind nur die im Schema festgelegten Codes"s;
}

enum class Rule {
    ElementNotAllowed,
    MissingElements,
    EmptyContent,
    UndeclaredElement,
    NoCharacterData,
    SimpleTypeWithElements,
    MissingAttribute,
    UndeclaredAttribute,
    FixedAttribute,
    Enumeration,
    Pattern,
    MaxLength,
    MinLength,
    Length,
    TotalDigits,
    FractionDigits,
    MaxInclusive,
    MaxExclusive,
    MinInclusive,
    MinExclusive,
    NotANumber,
    InvalidDate,
    InvalidDateTime,
    InvalidOfType,
    EmptyValue,
    DuplicateKey,
    InvalidCharacter,
    ExpectedEndTag,
    UnterminatedTag,
    UnterminatedEndTag,
    InputEnded,
    UnmatchedEndTag,
    BareAmpersand,
    UnknownEntity,
    LessThanInAttribute,
    AfterRoot,
    BadMarkup,
    EmptyDocument,
    DuplicateAttribute,
    UnboundPrefix,
    EntityLimit,
    Declaration,
    Comment,
    CharacterReference,
    Encoding,
    OtherValidity,
    OtherWellFormedness,
};

struct Entry {
    const char* pattern;  // the parser's message, "{0}" for its parameters
    Rule rule;
};

// The parser's messages, most specific first.
const Entry kCatalogue[] = {
    // Content models
    {"element '{0}' is not allowed for content model '{1}'", Rule::ElementNotAllowed},
    {"missing elements in content model '{0}'", Rule::MissingElements},
    {"empty content is not valid for content model '{0}'", Rule::EmptyContent},
    {"no declaration found for element '{0}'", Rule::UndeclaredElement},
    {"no character data is allowed by content model", Rule::NoCharacterData},
    {"element '{0}' is of simple type and cannot have elements in its content", Rule::SimpleTypeWithElements},
    {"element '{0}' declared EMPTY and cannot have content, not even entity references, comments, PIs, or whitespaces",
     Rule::SimpleTypeWithElements},
    {"element '{0}' is nil and must be empty", Rule::SimpleTypeWithElements},
    // Attributes
    {"missing required attribute '{0}'", Rule::MissingAttribute},
    {"attribute '{0}' is not declared for element '{1}'", Rule::UndeclaredAttribute},
    {"no declaration found for attribute '{0}'", Rule::UndeclaredAttribute},
    {"prohibited attribute '{0}' is present", Rule::UndeclaredAttribute},
    {"attribute '{0}' has value '{1}' that does not match its #FIXED value '{2}'", Rule::FixedAttribute},
    {"content of element '{0}' differs from its declared fixed value", Rule::FixedAttribute},
    // Values
    {"value '{0}' not in enumeration", Rule::Enumeration},
    {"value '{0}' for attribute '{1}' does not match its type's defined enumeration or notation list", Rule::Enumeration},
    {"value '{0}' does not match regular expression facet '{1}'", Rule::Pattern},
    {"value '{0}' has length '{1}' which exceeds maxLength facet value '{2}'", Rule::MaxLength},
    {"value '{0}' has length '{1}' which is less than minLength facet value '{2}'", Rule::MinLength},
    {"value '{0}' has length '{1}' which is not equal to length facet value '{2}'", Rule::Length},
    {"value '{0}' has '{1}' total digits which exceeds totalDigits facet value '{2}'", Rule::TotalDigits},
    {"value '{0}' has '{1}' fraction digits which exceeds fractionDigits facet value '{2}'", Rule::FractionDigits},
    {"value '{0}' must be less than or equal to maxInclusive facet value '{1}'", Rule::MaxInclusive},
    {"value '{0}' must be less than maxExclusive facet value '{1}'", Rule::MaxExclusive},
    {"value '{0}' must be greater than or equal to minInclusive facet value '{1}'", Rule::MinInclusive},
    {"value '{0}' must be greater than or equal to minExclusive facet value '{1}'", Rule::MinExclusive},
    {"value '{0}' must be greater than minExclusive facet value '{1}'", Rule::MinExclusive},
    {"invalid character encountered", Rule::NotANumber},
    {"more than one decimal point encountered", Rule::NotANumber},
    {"empty string encountered", Rule::EmptyValue},
    {"string contains only whitespaces", Rule::EmptyValue},
    {"invalid date value '{0}'", Rule::InvalidDate},
    {"incomplete date value '{0}'", Rule::InvalidDate},
    {"invalid dateTime value '{0}'", Rule::InvalidDateTime},
    {"missing 'T' separator in dateTime value '{0}'", Rule::InvalidDateTime},
    {"incomplete time value '{0}'", Rule::InvalidDate},
    {"invalid time value '{0}'", Rule::InvalidDate},
    {"expected fractional seconds after '.' in time value '{0}'", Rule::InvalidDate},
    {"time zone expected in '{0}'", Rule::InvalidDate},
    {"unexpected text after 'Z' in time zone value '{0}'", Rule::InvalidDate},
    {"invalid time zone value '{0}'", Rule::InvalidDate},
    {"illegal year value '{0}'", Rule::InvalidDate},
    {"year value '{0}' must follow 'CCYY' format", Rule::InvalidDate},
    {"month value '{0}' must be between 1 and 12", Rule::InvalidDate},
    {"day value '{0}' must be between 1 and {1}", Rule::InvalidDate},
    {"hours value '{0}' must be between 0 and 23", Rule::InvalidDate},
    {"minutes value '{0}' must be between 0 and 59", Rule::InvalidDate},
    {"seconds value '{0}' must be between 0 and 60", Rule::InvalidDate},
    {"value '{0}' is invalid {1}", Rule::InvalidOfType},
    {"value '{0}' does not match any member types of the union", Rule::InvalidOfType},
    {"value '{0}' is not whitespace replaced", Rule::InvalidOfType},
    {"value '{0}' is not whitespace collapsed", Rule::InvalidOfType},
    {"ID value '{0}' has already been used", Rule::DuplicateKey},
    {"ID value '{0}' is not unique", Rule::DuplicateKey},
    {"element '{0}' declares duplicate identity constraint unique values", Rule::DuplicateKey},
    {"element '{0}' declares duplicate identity constraint key values", Rule::DuplicateKey},
    // Well-formedness
    {"invalid character 0x{0} in attribute value '{1}'", Rule::InvalidCharacter},
    {"invalid character 0x{0} in public id", Rule::InvalidCharacter},
    {"invalid character 0x{0} in internal subset", Rule::InvalidCharacter},
    {"invalid character 0x{0}", Rule::InvalidCharacter},
    {"leading surrogate character is not followed by a legal second character", Rule::InvalidCharacter},
    {"unexpected trailing surrogate character", Rule::InvalidCharacter},
    {"expected end of tag '{0}'", Rule::ExpectedEndTag},
    {"unterminated start tag '{0}'", Rule::UnterminatedTag},
    {"unterminated end tag '{0}'", Rule::UnterminatedEndTag},
    {"input ended before all started tags were ended; last tag started is '{0}'", Rule::InputEnded},
    {"unmatched end tag detected", Rule::UnmatchedEndTag},
    {"expected entity name for reference", Rule::BareAmpersand},
    {"unterminated entity reference '{0}'", Rule::BareAmpersand},
    {"entity '{0}' not found", Rule::UnknownEntity},
    {"'<' character cannot be used in attribute value '{0}'; use &lt; instead", Rule::LessThanInAttribute},
    {"invalid content after root element's end tag", Rule::AfterRoot},
    {"expected tag name, comment, PI, or other markup", Rule::BadMarkup},
    {"expected comment or CDATA section", Rule::BadMarkup},
    {"attribute value expected", Rule::BadMarkup},
    {"equal sign expected", Rule::BadMarkup},
    {"quoted string expected", Rule::BadMarkup},
    {"element name expected", Rule::BadMarkup},
    {"attribute name expected", Rule::BadMarkup},
    {"invalid element name '{0}'", Rule::BadMarkup},
    {"invalid attribute name '{0}'", Rule::BadMarkup},
    {"colon is illegal in names when namespaces are enabled", Rule::BadMarkup},
    {"element '{0}' cannot have 'xmlns' as its prefix", Rule::BadMarkup},
    {"invalid document structure", Rule::EmptyDocument},
    {"XML document cannot be empty", Rule::EmptyDocument},
    {"attribute '{0}' is already specified for element '{1}'", Rule::DuplicateAttribute},
    {"prefix '{0}' can not be resolved to namespace URI", Rule::UnboundPrefix},
    {"parser has encountered more than '{0}' entity expansions in the document; this is the limit imposed by the "
     "application",
     Rule::EntityLimit},
    {"recursive entity expansion '{0}'", Rule::EntityLimit},
    {"expected version, encoding, or standalone declaration", Rule::Declaration},
    {"invalid XML version declaration", Rule::Declaration},
    {"unsupported XML version '{0}'", Rule::Declaration},
    {"unterminated XML declaration", Rule::Declaration},
    {"invalid XML encoding declaration '{0}'", Rule::Declaration},
    {"invalid standalone declaration", Rule::Declaration},
    {"XML declarations must be in this order: version, encoding, standalone", Rule::Declaration},
    {"XML or TEXT declaration must start with '<?xml ', not '<?XML '", Rule::Declaration},
    {"XML or TEXT declaration must start at line 1, column 1", Rule::Declaration},
    {"version declaration is required in XML declaration", Rule::Declaration},
    {"processing instruction cannot start with 'xml'", Rule::Declaration},
    {"unterminated comment", Rule::Comment},
    {"'--' sequence is illegal in comment", Rule::Comment},
    {"comment must start with <!--", Rule::Comment},
    {"unterminated CDATA section", Rule::Comment},
    {"']]>' sequence is not allowed in character data", Rule::Comment},
    {"unterminated processing instruction", Rule::Comment},
    {"invalid character reference", Rule::CharacterReference},
    {"unterminated character reference", Rule::CharacterReference},
    {"expected &# to be followed by a numeric character value", Rule::CharacterReference},
    {"hex radix character references must use 'x', not 'X'", Rule::CharacterReference},
    {"'{0}' is not a valid digit for the specified radix", Rule::CharacterReference},
    {"invalid multi-byte sequence", Rule::Encoding},
    {"invalid byte '{1}' at position {0} of a {2}-byte sequence", Rule::Encoding},
    {"invalid bytes '{0}' and '{1}' of a 3-byte sequence", Rule::Encoding},
    {"irregular bytes '{0}' and '{1}' of a 3-byte sequence", Rule::Encoding},
    {"invalid bytes '{0}' and '{1}' of a 4-byte sequence", Rule::Encoding},
    {"code point 0x{0} is invalid for '{1}' encoding", Rule::Encoding},
    {"leading surrogate followed by invalid trailing surrogate", Rule::Encoding},
};

// The catalogue's entry for a message (UTF-8), its parameters in `args`.
const Entry* Match(const std::string& message, Args& args) {
    for (const Entry& e : kCatalogue)
        if (MatchPattern(message, e.pattern, args)) return &e;
    return nullptr;
}


// The codes: one per sentence class. Do not renumber: scripts filter by them.
struct CodeOf {
    Rule rule;
    const char* code;
    const char* meaning;  // UTF-8, for the manual
};

const CodeOf kCodes[] = {
    {Rule::MissingElements, "S001", "Pflichtelement fehlt"},
    {Rule::ElementNotAllowed, "S002", "Element an dieser Stelle nicht erlaubt"},
    {Rule::EmptyContent, "S005", "Element ohne den vorgeschriebenen Inhalt"},
    {Rule::UndeclaredElement, "S006", "Element im Format nicht vorgesehen"},
    {Rule::NoCharacterData, "S007", "Text in einem Element, das nur Unterelemente enthält"},
    {Rule::SimpleTypeWithElements, "S008", "Unterelemente in einem Element, das nur einen Wert enthält"},
    {Rule::MissingAttribute, "S009", "Pflichtattribut fehlt"},
    {Rule::UndeclaredAttribute, "S010", "Attribut nicht erlaubt"},
    {Rule::FixedAttribute, "S011", "Wert weicht vom festgelegten Wert ab"},
    {Rule::Enumeration, "S020", "Code nicht zulässig"},
    {Rule::Pattern, "S021", "Wert hat nicht die vorgeschriebene Form"},
    {Rule::MaxLength, "S023", "Wert zu lang"},
    {Rule::MinLength, "S024", "Wert zu kurz"},
    {Rule::Length, "S025", "Wert hat nicht die vorgeschriebene Länge"},
    {Rule::TotalDigits, "S026", "Zahl hat zu viele Stellen"},
    {Rule::FractionDigits, "S027", "Zahl hat zu viele Nachkommastellen"},
    {Rule::MaxInclusive, "S028", "Wert zu groß"},
    {Rule::MaxExclusive, "S028", ""},
    {Rule::MinInclusive, "S029", "Wert zu klein"},
    {Rule::MinExclusive, "S029", ""},
    {Rule::NotANumber, "S030", "keine gültige Zahl"},
    {Rule::InvalidDate, "S031", "kein gültiges Datum"},
    {Rule::InvalidDateTime, "S032", "kein gültiger Zeitpunkt"},
    {Rule::InvalidOfType, "S033", "Wert vom falschen Typ"},
    {Rule::EmptyValue, "S034", "leerer Wert"},
    {Rule::DuplicateKey, "S035", "Wert mehrfach vergeben"},
    {Rule::InvalidCharacter, "S040", "in XML nicht erlaubtes Zeichen"},
    {Rule::ExpectedEndTag, "S041", "Ende-Tag passt nicht zum Start-Tag"},
    {Rule::UnterminatedTag, "S042", "Tag nicht abgeschlossen oder falsch geschrieben"},
    {Rule::UnterminatedEndTag, "S042", ""},
    {Rule::InputEnded, "S043", "Datei endet vor dem Ende aller Elemente"},
    {Rule::UnmatchedEndTag, "S044", "Ende-Tag ohne Start-Tag"},
    {Rule::BareAmpersand, "S045", "Zeichen & nicht als &amp; geschrieben"},
    {Rule::UnknownEntity, "S046", "unbekannte Entität"},
    {Rule::LessThanInAttribute, "S047", "Zeichen < in einem Attributwert"},
    {Rule::AfterRoot, "S048", "Inhalt nach dem Ende des Wurzelelements"},
    {Rule::BadMarkup, "S049", "fehlerhaftes Tag"},
    {Rule::EmptyDocument, "S050", "kein XML-Dokument"},
    {Rule::DuplicateAttribute, "S051", "Attribut doppelt angegeben"},
    {Rule::UnboundPrefix, "S052", "Präfix ohne Namensraum"},
    {Rule::EntityLimit, "S053", "zu viele Entitäts-Ersetzungen"},
    {Rule::Declaration, "S054", "fehlerhafte XML-Deklaration"},
    {Rule::Comment, "S055", "fehlerhafter Kommentar, CDATA-Abschnitt oder Verarbeitungsanweisung"},
    {Rule::CharacterReference, "S056", "fehlerhafte Zeichenreferenz"},
    {Rule::Encoding, "S057", "Bytes passen nicht zur Kodierung"},
    {Rule::OtherValidity, "S090", "sonstige Abweichung vom Schema"},
    {Rule::OtherWellFormedness, "S091", "sonstiger Fehler im Aufbau der Datei"},
};

// Codes given where a finding is made, listed here for the manual.
const FindingCode kOtherCodes[] = {
    {"S003", "Element an falscher Stelle"},
    {"S004", "Element zu oft angegeben"},
    {"S012", "Anschrift ohne Ort oder Land"},
    {"S022", "Zeichen außerhalb des erlaubten Zeichensatzes"},
    {"S036", "leeres Datumsfeld"},
    {"S060", "Schema nicht ladbar"},
    {"S061", "externer Verweis aus Sicherheitsgründen nicht geladen"},
    {"S062", "Grenze der Prüfung überschritten (Tiefe, Länge, Umfang)"},
    {"S063", "NUL-Byte in der Datei"},
    {"S064", "ungültiges Zeichen in einer Datei ohne Kodierungsangabe"},
    {"S065", "Fehler der XML-Bibliothek"},
};

const char* CodeFor(Rule rule) {
    for (const CodeOf& c : kCodes)
        if (c.rule == rule) return c.code;
    return "S090";
}

// The sentences of the content-model class.
ParserSentence ContentSentence(Rule rule, const Args& args, const ParserPlace& place) {
    const std::string modelText = rule == Rule::ElementNotAllowed ? args[1] : args[0];
    Particle model;
    const bool modelRead = ModelReader(modelText).Read(model);
    const std::vector<Particle> seq = modelRead ? Sequence(model) : std::vector<Particle>{};
    if (rule == Rule::ElementNotAllowed) {
        // The parser names the element where the content ends: at the end
        // tag of the element whose content it is, or at the start tag.
        const std::string element = LocalName(args[0]);
        // An empty element (<X/>) whose content model wants children: the
        // parser names the element itself, as if it stood in its own content.
        if (place.atEndTag && element == place.element && place.children.empty())
            return ContentSentence(Rule::MissingElements, Args{{args[1]}}, place);
        const std::string owner = place.atEndTag ? place.element : place.parent;
        const std::vector<std::string> all = place.atEndTag ? place.children : place.before;
        const std::string where = owner.empty() ? std::string() : " im Element " + Ref(owner);
        const std::string subject = "Das Element " + Ref(element);
        if (!modelRead || owner.empty()) return {subject + " ist an dieser Stelle nicht erlaubt", "S002"};
        const int at = IndexOf(seq, element);
        if (at < 0) return {subject + where + " ist nicht erlaubt", "S002"};
        // The children before the occurrence the content fails at.
        std::vector<std::string> before;
        int last = -1;
        bool located = false;
        for (const std::string& child : all) {
            if (child == element) {
                const long count = std::count(before.begin(), before.end(), element);
                const Particle& p = seq[static_cast<size_t>(at)];
                located = (p.max != kUnbounded && count >= p.max) || last > at ||
                          !MissingBetween(seq, last + 1, at, before).empty();
                if (located) break;
            }
            before.push_back(child);
            last = std::max(last, IndexOf(seq, child));
        }
        const long count = std::count(before.begin(), before.end(), element);
        if (!located) {
            // The model as the parser writes it does not show why: it writes
            // a bounded repetition as "*" and an element the schema forbids
            // (at most 0 times) as a required one.
            if (count > 1 && owner == "PstlAdr" && element == "AdrLine")
                return {"In der Anschrift sind höchstens zwei Adresszeilen <AdrLine> erlaubt", "S004"};
            if (count > 1) return {subject + " ist" + where + " zu oft angegeben", "S004"};
            return {subject + where + " ist nicht erlaubt", "S002"};
        }
        const Particle& p = seq[static_cast<size_t>(at)];
        if (p.max != kUnbounded && count >= p.max && last <= at) {
            if (p.max == 1) return {subject + " darf" + where + " nur einmal vorkommen", "S004"};
            return {subject + " darf" + where + " höchstens " + std::to_string(p.max) + "-mal vorkommen", "S004"};
        }
        if (last > at) {
            // The first element present that belongs after it.
            for (const std::string& b : before)
                if (IndexOf(seq, b) > at)
                    return {subject + " steht" + where + " an falscher Stelle; es gehört vor " + Ref(b), "S003"};
        }
        const std::vector<Particle> missing = MissingBetween(seq, last + 1, at, before);
        if (!missing.empty()) {
            // A required element that comes later: this one stands too early.
            for (const Particle& m : missing)
                if (AnyPresent(m, all))
                    return {subject + " steht" + where + " an falscher Stelle; es gehört hinter " + ParticleWords(m),
                            "S003"};
            const std::string s = MissingSentence(owner, missing);
            return {s, StartsWith(s, "In der Anschrift") ? "S012" : "S001"};
        }
        return {subject + where + " ist an dieser Stelle nicht erlaubt", "S002"};
    }
    // Missing elements at the end of an element, or an empty one: the
    // required members none of its children names.
    const std::string owner = place.atEndTag ? place.element : place.parent;
    const std::vector<std::string>& present = place.atEndTag ? place.children : place.before;
    const std::vector<Particle> missing = modelRead ? MissingBetween(seq, 0, static_cast<int>(seq.size()), present)
                                                    : std::vector<Particle>{};
    if (rule == Rule::EmptyContent) {
        const std::string subject = owner.empty() ? "Das Element"s : "Das Element " + Ref(owner);
        if (missing.empty()) return {(subject + " darf nicht leer sein"), "S005"};
        std::string s = MissingSentence(owner, missing);
        if (StartsWith(s, "In der Anschrift")) return {(s), "S012"};
        return {subject + " darf nicht leer sein; es" + MissingSentence(std::string(), missing).substr(2), "S005"};
    }
    if (missing.empty()) {
        return {((owner.empty() ? "Es"s : "Im Element " + Ref(owner)) + " fehlen Pflichtelemente (" + modelText + ")"),
                "S001"};
    }
    const std::string s = MissingSentence(owner, missing);
    return {(s), StartsWith(s, "In der Anschrift") ? "S012" : "S001"};
}

// The attribute of the start tag at the position whose value is `value`.
std::string AttributeWithValue(const ParserPlace& place, const std::string& value) {
    if (place.atEndTag) return {};
    for (const auto& [name, v] : place.attributes)
        if (v == value) return name;
    return {};
}

// Whether the sentence of a class names the family of its place: the
// parent, the siblings before it, an end tag's children.
bool NeedsFamily(Rule rule) {
    switch (rule) {
    case Rule::ElementNotAllowed:
    case Rule::MissingElements:
    case Rule::EmptyContent:
    case Rule::UndeclaredElement:
    case Rule::NoCharacterData:
    case Rule::Enumeration: return true;
    default: return false;
    }
}

// The sentence in UTF-8 for a message in UTF-8 of the catalogue's `entry`,
// its parameters in `args`.
ParserSentence Sentence(const std::string& message, const Entry* entry, const Args& args, const ParserPlace& place) {
    if (!entry) return {"Abweichung vom Schema oder fehlerhafter Aufbau der Datei: " + message, "S090"};
    const Rule rule = entry->rule;
    const char* code = CodeFor(rule);
    const std::string element = place.element;
    const std::string& parentOrElement = element.empty() ? place.parent : element;
    switch (rule) {
    case Rule::ElementNotAllowed:
    case Rule::MissingElements:
    case Rule::EmptyContent: return ContentSentence(rule, args, place);
    case Rule::UndeclaredElement: {
        const std::string name = LocalName(args[0]);
        if (place.isRoot && place.element == name)
            return {"Das Wurzelelement <" + name +
                        "> ist mit diesem Namensraum im Schema nicht vorgesehen; bitte den Namensraum prüfen",
                    code};
        if (!ElementWord(name).empty())
            return {"Das Element " + Ref(name) + " ist in dieser Version des Formats nicht vorgesehen und muss entfallen",
                    code};
        return {("Das Element <" + name +
                 "> ist in diesem Format unbekannt; bitte die Schreibweise prüfen (auch Groß- und Kleinschreibung)"),
                code};
    }
    case Rule::NoCharacterData:
        return {((place.parent.empty() ? "Hier"s : "Im Element " + Ref(place.parent)) +
                 " ist kein Text erlaubt, nur Unterelemente"),
                code};
    case Rule::SimpleTypeWithElements:
        return {("Das Element " + Ref(LocalName(args[0])) + " enthält einen Wert und darf keine Unterelemente haben"),
                code};
    case Rule::MissingAttribute:
        if (args[0] == "Ccy")
            return {("Beim Element " + Ref(parentOrElement) + " fehlt die Währung im Attribut Ccy, z. B. Ccy=\"EUR\""),
                    code};
        return {("Beim Element " + Ref(parentOrElement) + " fehlt das Pflichtattribut " + args[0]), code};
    case Rule::UndeclaredAttribute:
        return {("Das Attribut " + args[0] + " ist im Element " + Ref(args[1].empty() ? parentOrElement : args[1]) +
                 " nicht erlaubt"),
                code};
    case Rule::FixedAttribute:
        if (args.v.size() == 3)
            return {("Das Attribut " + args[0] + " muss den Wert '" + args[2] + "' haben, nicht '" + args[1] + "'"),
                    code};
        return {("Das Element " + Ref(LocalName(args[0])) + " muss den im Schema festgelegten Wert haben"), code};
    default: break;
    }
    // The value classes: what the value belongs to.
    const std::string& value = args[0];
    const std::string attribute = rule == Rule::Enumeration && args.v.size() == 2 ? args[1]
                                                                                  : AttributeWithValue(place, value);
    const std::string subject = ValuePhrase(value, place, attribute);
    const bool amount = IsAmount(element) && attribute.empty();
    switch (rule) {
    case Rule::Enumeration: return {subject + " ist nicht zulässig" + EnumerationAdvice(place, attribute), code};
    case Rule::Pattern: {
        const std::string& pattern = args[1];
        if (element == "IBAN")
            return {subject + " ist keine IBAN in der vorgeschriebenen Form: zwei Großbuchstaben für das Land, zwei "
                              "Prüfziffern, dann Großbuchstaben und Ziffern, ohne Leerzeichen",
                    code};
        if (element == "BIC" || element == "BICFI" || element == "BICOrBEI" || element == "AnyBIC")
            return {subject + " ist keine BIC in der vorgeschriebenen Form: 8 oder 11 Großbuchstaben und Ziffern, "
                              "ohne Leerzeichen",
                    code};
        if (Contains(pattern, "a-zA-Z0-9") && Contains(pattern, "?,+()"))
            return {subject +
                        std::string(" enthält Zeichen, die hier nicht erlaubt sind; erlaubt sind Buchstaben a-z und A-Z, Ziffern, "
                                    "Leerzeichen und die Zeichen - ' : ? , + ( ) / .") +
                        (Contains(pattern, "äöü"s) ? " sowie äöüÄÖÜß & * $ %"s : std::string()),
                    "S022"};
        if (IsCount(element)) return {subject + " ist keine gültige Anzahl; erlaubt sind nur Ziffern", code};
        return {subject + " hat nicht die vorgeschriebene Form (Muster " + pattern + ")", code};
    }
    case Rule::MaxLength:
        return {subject + " ist " + args[1] + " Zeichen lang; erlaubt sind höchstens " + args[2] + " Zeichen", code};
    case Rule::MinLength:
        if (value.empty())
            return {("Das Element " + Ref(element.empty() ? place.parent : element) + " darf nicht leer sein"), code};
        return {subject + " ist zu kurz; nötig sind mindestens " + args[2] + " Zeichen", code};
    case Rule::Length:
        return {subject + " ist " + args[1] + " Zeichen lang; vorgeschrieben sind genau " + args[2] + " Zeichen", code};
    case Rule::TotalDigits:
        return {subject + " hat " + args[1] + " Stellen; erlaubt sind höchstens " + args[2] + " Stellen", code};
    case Rule::FractionDigits:
        if (amount && args[2] == "2")
            return {subject + " hat zu viele Nachkommastellen; Beträge haben höchstens zwei Nachkommastellen, z. B. "
                              "1234.56",
                    code};
        return {subject + " hat " + args[1] + " Nachkommastellen; erlaubt sind höchstens " + args[2], code};
    case Rule::MaxInclusive: return {subject + " ist zu groß; erlaubt ist höchstens " + args[1], code};
    case Rule::MaxExclusive: return {subject + " ist zu groß; er muss kleiner sein als " + args[1], code};
    case Rule::MinInclusive:
        if (amount) return {subject + " ist zu klein; ein Betrag muss mindestens " + args[1] + " sein", code};
        return {subject + " ist zu klein; erlaubt ist mindestens " + args[1], code};
    case Rule::MinExclusive: return {subject + " ist zu klein; er muss größer sein als " + args[1], code};
    case Rule::NotANumber: {
        const std::string shown = ValuePhrase(Trim(place.value), place, std::string());
        if (amount) return {shown + " ist kein gültiger Betrag; " + (kAmountAdvice), code};
        if (IsCount(element)) return {shown + " ist keine gültige Anzahl; erlaubt sind nur Ziffern", code};
        return {shown + " ist keine gültige Zahl", code};
    }
    case Rule::EmptyValue:
        return {("Das Element " + Ref(element.empty() ? place.parent : element) + " darf nicht leer sein"), code};
    case Rule::InvalidDate:
    case Rule::InvalidDateTime:
        if (value.empty()) return {"Leeres Datumsfeld ist nicht erlaubt!", "S036"};
        if (rule == Rule::InvalidDateTime || value.find('T') != std::string::npos)
            return {subject + " ist kein gültiger Zeitpunkt; ein Zeitpunkt hat die Form JJJJ-MM-TTThh:mm:ss, z. B. "
                              "2026-12-31T09:30:00",
                    CodeFor(Rule::InvalidDateTime)};
        return {subject + " ist kein gültiges Datum; ein Datum hat die Form JJJJ-MM-TT, z. B. 2026-12-31", code};
    case Rule::InvalidOfType:
        if (args[1] == "boolean") return {subject + " ist ungültig; erlaubt sind true und false", code};
        return {subject + " ist ungültig" + (args[1].empty() ? std::string() : " (" + args[1] + ")"), code};
    case Rule::DuplicateKey: return {("Der Wert '" + value + "' ist mehrfach vergeben; er muss eindeutig sein"), code};
    default: break;
    }
    // Well-formedness.
    switch (rule) {
    case Rule::InvalidCharacter:
        if (!args.v.empty())
            return {("Die Datei enthält hier das Zeichen 0x" + args[0] +
                     ", das in XML nicht erlaubt ist; bitte das Zeichen entfernen"),
                    code};
        return {"Die Datei enthält hier ein Zeichen, das in XML nicht erlaubt ist; bitte das Zeichen entfernen", code};
    case Rule::ExpectedEndTag:
        return {("Hier wird das Ende-Tag </" + args[0] +
                 "> erwartet; jedes Element muss mit seinem eigenen Ende-Tag geschlossen werden"),
                code};
    case Rule::UnterminatedTag:
        return {("Das Tag <" + args[0] + "> ist nicht abgeschlossen; es fehlt das Zeichen '>'"), code};
    case Rule::InputEnded:
        return {"Die Datei endet, bevor alle Elemente geschlossen sind; es fehlt mindestens das Ende-Tag </" + args[0] +
                    "> (ist die Datei vollständig?)",
                code};
    case Rule::UnterminatedEndTag:
        return {"Das Ende-Tag </" + args[0] +
                    "> ist falsch geschrieben oder nicht abgeschlossen; erwartet wird genau </" + args[0] + ">",
                code};
    case Rule::UnmatchedEndTag: return {"Zu diesem Ende-Tag gibt es kein passendes Start-Tag", code};
    case Rule::BareAmpersand:
        return {"Das Zeichen & muss in XML als &amp; geschrieben werden (z. B. \"Müller &amp; Co\")", code};
    case Rule::UnknownEntity:
        return {("Die Entität &" + args[0] + "; ist nicht bekannt; bekannt sind nur &amp; &lt; &gt; &quot; und &apos;"),
                code};
    case Rule::LessThanInAttribute:
        return {"Das Zeichen < muss in einem Attributwert als &lt; geschrieben werden", code};
    case Rule::AfterRoot: return {"Nach dem Ende des Wurzelelements darf nichts mehr folgen", code};
    case Rule::BadMarkup:
        return {"Das Tag an dieser Stelle ist fehlerhaft; ein einzelnes Zeichen < muss als &lt; geschrieben werden",
                code};
    case Rule::EmptyDocument: return {"Die Datei enthält kein XML-Dokument (kein Wurzelelement)", code};
    case Rule::DuplicateAttribute:
        return {("Das Attribut " + args[0] + " ist im Element <" + args[1] + "> doppelt angegeben"), code};
    case Rule::UnboundPrefix:
        return {("Das Präfix '" + args[0] + "' ist keinem Namensraum zugeordnet (es fehlt xmlns:" + args[0] + ")"), code};
    case Rule::EntityLimit:
        return {"Die Datei enthält zu viele oder sich selbst enthaltende Entitäten; sie wird aus "
                "Sicherheitsgründen nicht weiter gelesen",
                code};
    case Rule::Declaration:
        return {"Die XML-Deklaration ist fehlerhaft; sie lautet z. B. <?xml version=\"1.0\" encoding=\"UTF-8\"?> und "
                "steht ganz am Anfang der Datei",
                code};
    case Rule::Comment:
        return {"Ein Kommentar, ein CDATA-Abschnitt oder eine Verarbeitungsanweisung ist fehlerhaft oder nicht "
                "abgeschlossen",
                code};
    case Rule::CharacterReference: return {"Die Zeichenreferenz (&#...;) an dieser Stelle ist ungültig", code};
    case Rule::Encoding:
        return {"Die Bytes an dieser Stelle passen nicht zur angegebenen Kodierung; bitte die Datei in der "
                "angegebenen Kodierung (z. B. UTF-8) speichern",
                code};
    default: break;
    }
    return {"Abweichung vom Schema oder fehlerhafter Aufbau der Datei: " + message, code};
}

}  // namespace

ParserSentence GermanParserSentence(const std::string& message,
                                    const std::function<const ParserPlace&(bool family)>& readPlace) {
    const std::string utf8 = Cp1252ToUtf8(message);
    Args args;
    const Entry* entry = Match(utf8, args);
    ParserSentence s = Sentence(utf8, entry, args, readPlace(entry && NeedsFamily(entry->rule)));
    s.text = A(s.text);
    return s;
}

ParserSentence GermanParserSentence(const std::string& message, const ParserPlace& place) {
    return GermanParserSentence(message, [&place](bool) -> const ParserPlace& { return place; });
}

const std::vector<FindingCode>& ParserCodes() {
    static const std::vector<FindingCode> codes = [] {
        std::vector<FindingCode> all;
        for (const CodeOf& c : kCodes)
            if (*c.meaning) all.push_back({c.code, c.meaning});
        for (const FindingCode& c : kOtherCodes) all.push_back(c);
        std::sort(all.begin(), all.end(),
                  [](const FindingCode& a, const FindingCode& b) { return std::strcmp(a.code, b.code) < 0; });
        return all;
    }();
    return codes;
}

}  // namespace valorix
