#include "rules/convert.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <utility>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/ContentHandler.hpp>
#include <xercesc/sax2/LexicalHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "rules/sepacountries.h"
#include "xml/elementguard.h"
#include "xml/entityresolver.h"
#include "xml/parserfailure.h"
#include "xml/xercessession.h"

namespace valorix {
namespace {

using namespace xercesc;

#include "rules/convertpaths.inc"

constexpr std::string_view kIsoPrefix = "urn:iso:std:iso:20022:tech:xsd:";
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The messages that convert, and what each becomes.
struct Source {
    const char* message;
    bool debit;
};
// The German direct debits before 3.0 name a same mandate with a new debtor
// bank by SMNDA in the original debtor agent; the later messages name it in
// the original debtor account, and leave the agent out then.
bool SmndaInAgent(std::string_view message) { return message == "pain.008.002.02" || message == "pain.008.003.02"; }
constexpr Source kSources[] = {
    {"pain.001.001.03", false}, {"pain.001.002.03", false}, {"pain.001.003.03", false},
    {"pain.008.001.02", true},  {"pain.008.002.02", true},  {"pain.008.003.02", true},
};
constexpr const char* kCreditTarget = "pain.001.001.09";
constexpr const char* kDebitTarget = "pain.008.001.08";

std::string Utf8(const XMLCh* s, size_t length) {
    std::u16string u(reinterpret_cast<const char16_t*>(s), length);
    return Utf16ToUtf8(u.c_str());
}
std::string Utf8(const XMLCh* s) { return s ? Utf16ToUtf8(reinterpret_cast<const char16_t*>(s)) : std::string(); }

std::string Trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

bool IsWhitespace(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::string Escape(std::string_view s, bool attribute) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        default: out += c;
        }
    }
    return out;
}

// A decimal amount "123.45" as its digits and the number of them after the point; false when unreadable.
bool ReadDecimal(const std::string& text, std::string& digits, size_t& fraction) {
    const std::string t = Trim(text);
    const size_t point = t.find('.');
    const std::string whole = t.substr(0, point), part = point == std::string::npos ? "" : t.substr(point + 1);
    const auto allDigits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !allDigits(whole) || !allDigits(part) || (point != std::string::npos && part.empty()))
        return false;
    digits = whole + part;
    fraction = part.size();
    return true;
}

// An exact sum of decimal amounts, however many.
class DecimalSum {
public:
    bool Add(const std::string& text) {
        std::string digits;
        size_t fraction = 0;
        if (!ReadDecimal(text, digits, fraction)) return m_ok = false;
        // Both to the same number of fraction digits, then added digit by digit.
        if (fraction > m_fraction) {
            m_digits.append(fraction - m_fraction, '0');
            m_fraction = fraction;
        } else {
            digits.append(m_fraction - fraction, '0');
        }
        std::string a = m_digits, b = digits, r;
        if (a.size() < b.size()) a.insert(0, b.size() - a.size(), '0');
        if (b.size() < a.size()) b.insert(0, a.size() - b.size(), '0');
        int carry = 0;
        for (size_t i = a.size(); i-- > 0;) {
            const int d = (a[i] - '0') + (b[i] - '0') + carry;
            r.push_back(static_cast<char>('0' + d % 10));
            carry = d / 10;
        }
        if (carry) r.push_back('1');
        std::reverse(r.begin(), r.end());
        m_digits = r;
        return true;
    }
    bool Ok() const { return m_ok; }
    std::string Text() const {
        std::string d = m_digits;
        if (d.size() <= m_fraction) d.insert(0, m_fraction + 1 - d.size(), '0');
        std::string whole = d.substr(0, d.size() - m_fraction);
        const size_t nonZero = whole.find_first_not_of('0');
        whole = nonZero == std::string::npos ? "0" : whole.substr(nonZero);
        return m_fraction ? whole + "." + d.substr(d.size() - m_fraction) : whole;
    }

private:
    std::string m_digits = "0";
    size_t m_fraction = 0;
    bool m_ok = true;
};

// Country names in German (and their codes) that an address line may give on its own.
struct CountryName {
    const char* name;  // lower case, UTF-8
    const char* code;
};
constexpr CountryName kCountryNames[] = {
    {"deutschland", "DE"},
    {"bundesrepublik deutschland", "DE"},
    {"österreich", "AT"},
    {"schweiz", "CH"},
    {"liechtenstein", "LI"},
    {"frankreich", "FR"},
    {"niederlande", "NL"},
    {"belgien", "BE"},
    {"luxemburg", "LU"},
    {"italien", "IT"},
    {"spanien", "ES"},
    {"portugal", "PT"},
    {"polen", "PL"},
    {"dänemark", "DK"},
    {"schweden", "SE"},
    {"norwegen", "NO"},
    {"finnland", "FI"},
    {"tschechien", "CZ"},
    {"irland", "IE"},
    {"großbritannien", "GB"},
    {"vereinigtes königreich", "GB"},
    {"ungarn", "HU"},
    {"griechenland", "GR"},
    {"kroatien", "HR"},
    {"slowakei", "SK"},
    {"slowenien", "SI"},
    {"rumänien", "RO"},
    {"bulgarien", "BG"},
    {"estland", "EE"},
    {"lettland", "LV"},
    {"litauen", "LT"},
    {"malta", "MT"},
    {"zypern", "CY"},
    {"island", "IS"},
    {"monaco", "MC"},
    {"san marino", "SM"},
};

std::string LowerUtf8(std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') out += static_cast<char>(c + 32);
        else if (c == 0xC3 && i + 1 < s.size()) {
            unsigned char n = static_cast<unsigned char>(s[i + 1]);
            if (n == 0x84 || n == 0x96 || n == 0x9C) n = static_cast<unsigned char>(n + 0x20);  // Ä Ö Ü
            out += static_cast<char>(c);
            out += static_cast<char>(n);
            ++i;
        } else out += static_cast<char>(c);
    }
    return out;
}

// The country code an address line gives on its own ("DE", "Deutschland"); "" for any other line.
std::string CountryOfLine(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() == 2 && t[0] >= 'A' && t[0] <= 'Z' && t[1] >= 'A' && t[1] <= 'Z') return t;
    const std::string lower = LowerUtf8(t);
    for (const CountryName& c : kCountryNames)
        if (lower == c.name) return c.code;
    return {};
}

// "12345 Musterstadt": a German post code and the town; false for any other line.
bool PostCodeAndTown(const std::string& line, std::string& postCode, std::string& town) {
    const std::string t = Trim(line);
    if (t.size() < 7) return false;
    for (size_t i = 0; i < 5; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    if (t[5] != ' ' && t[5] != '\t') return false;
    postCode = t.substr(0, 5);
    town = Trim(t.substr(5));
    return !town.empty();
}

size_t Utf8Length(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The fields of a postal address in the order of the new schema.
constexpr std::array<const char*, 15> kAddressOrder = {"Dept",      "SubDept",  "StrtNm",      "BldgNb", "BldgNm",
                                                       "Flr",       "PstBx",    "Room",        "PstCd",  "TwnNm",
                                                       "TwnLctnNm", "DstrctNm", "CtrySubDvsn", "Ctry",   "AdrLine"};
int AddressRank(const std::string& name) {
    for (size_t i = 0; i < kAddressOrder.size(); ++i)
        if (name == kAddressOrder[i]) return static_cast<int>(i);
    return -1;
}

enum class AddressWay { Keep, Rewrite, Drop, Refuse };

struct Address {
    int line = 0;
    std::string party;      // local name of the party that holds it
    std::string partyName;  // the party's <Nm>
    int block = -1;         // the payment block it belongs to
    int transaction = -1;   // the transaction it belongs to; -1 at block level
    std::vector<std::pair<std::string, std::string>> fields;
    AddressWay way = AddressWay::Keep;
    std::vector<std::pair<std::string, std::string>> written;  // Rewrite: the new fields
    std::vector<std::string> dropped;                          // Rewrite: fields the new schema has no room for
    std::string derived;                                       // Rewrite: what came from the lines
    std::string reason;                                        // Drop, Refuse: what is missing
};

struct Block {
    bool hasCount = false, hasSum = false;
    long long count = 0;
    DecimalSum sum;
    bool outsideEea = false;  // an account of a SEPA country outside the EEA
    int line = 0;
};

// Thrown out of a pass to end it early (the file is refused at its root).
struct StopPass {};
// Thrown by the error handler: the first fatal error of the parser.
struct NotWellFormed {
    std::string text;
    int line, column;
};

class ConversionPass : public ContentHandler, public ErrorHandler, public LexicalHandler {
public:
    ConversionPass(const ConvertOptions& options, ConversionResult& result) : m_options(options), m_result(result) {}

    // ---- what the first pass gathers and the second reads ----
    bool m_writing = false;
    bool m_debit = false;
    std::string m_target;
    std::string m_oldNamespace, m_newNamespace;
    std::string m_indentUnit = "  ";
    bool m_groupHasSum = false;
    DecimalSum m_groupSum;
    std::vector<Block> m_blocks;
    std::vector<Address> m_addresses;
    std::vector<bool> m_transactionOutsideEea;
    std::string m_messageId;

    void Reset() {
        m_stack.clear();
        m_skip = 0;
        m_blockIndex = -1;
        m_transactionIndex = -1;
        m_addressIndex = -1;
        m_agentIndex = -1;
        m_guard.Reset();
    }

    std::string TakeOutput() { return std::move(m_out); }

    // ---- ContentHandler ----
    void setDocumentLocator(const Locator* const locator) override { m_locator = locator; }
    void startDocument() override {}
    void endDocument() override {}
    void processingInstruction(const XMLCh* const, const XMLCh* const) override {}
    void startPrefixMapping(const XMLCh* const, const XMLCh* const) override {}
    void endPrefixMapping(const XMLCh* const) override {}
    void skippedEntity(const XMLCh* const) override {}
    void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override {}

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const,
                      const Attributes& attrs) override {
        m_guard.Open(m_locator, attrs.getLength());
        if (m_skip) {
            ++m_skip;
            return;
        }
        const std::string local = Utf8(localname);
        const int line = m_locator ? static_cast<int>(m_locator->getLineNumber()) : 0;
        if (m_stack.empty()) {
            StartRoot(local, Utf8(uri), attrs, line);
            return;
        }
        Frame& parent = m_stack.back();
        parent.hasChildren = true;
        if (m_writing) {
            FlushStart(parent);
            InsertMissing(parent, local, line);
        }
        Frame frame;
        frame.local = local;
        frame.name = NewName(parent, local);
        frame.path = parent.path.empty() ? frame.name : parent.path + "/" + frame.name;
        frame.oldLine = line;
        frame.newLine = m_outLine;
        frame.depth = parent.depth + 1;
        if (!Allowed(frame.path)) {
            if (m_writing)
                Change(line, "<" + local + "> entfällt, " + m_target + " (DK 3.9) sieht es an dieser Stelle nicht vor");
            m_skip = 1;
            return;
        }
        for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
            const std::string qname = Utf8(attrs.getQName(i));
            if (qname == "xmlns" || qname.rfind("xmlns:", 0) == 0) continue;
            frame.attrs.emplace_back(qname, Utf8(attrs.getValue(i)));
        }
        if (parent.local == "AmdmntInfDtls" && local == "OrgnlDbtrAcct") parent.debtorAccount = true;
        if (parent.local == "AmdmntInfDtls" && local == "OrgnlDbtrAgt" && SmndaInAgent(m_result.fromMessage)) {
            ++m_agentIndex;
            if (!m_writing) {
                m_agentIds.emplace_back();
            } else if (Trim(m_agentIds[static_cast<size_t>(m_agentIndex)]) == "SMNDA") {
                MoveSmnda(parent, frame);
                m_skip = 1;
                return;
            }
        }
        if (local == "PmtInf") {
            ++m_blockIndex;
            if (!m_writing) {
                m_blocks.emplace_back();
                m_blocks.back().line = line;
            }
        } else if (local == "CdtTrfTxInf" || local == "DrctDbtTxInf") {
            ++m_transactionIndex;
            if (!m_writing) m_transactionOutsideEea.push_back(false);
        } else if (local == "PstlAdr") {
            ++m_addressIndex;
            if (!m_writing) {
                Address address;
                address.line = line;
                address.party = parent.local;
                address.partyName = parent.partyName;
                address.block = m_blockIndex;
                address.transaction = InTransaction() ? m_transactionIndex : -1;
                m_addresses.push_back(std::move(address));
            } else if (StartAddress(m_addresses[static_cast<size_t>(m_addressIndex)], frame)) {
                m_skip = 1;
                return;
            }
        }
        m_stack.push_back(std::move(frame));
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        m_guard.Close();
        if (m_skip) {
            --m_skip;
            return;
        }
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        Frame* parent = m_stack.empty() ? nullptr : &m_stack.back();
        if (!m_writing) Gather(frame, parent);
        else Write(frame, parent);
    }

    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        if (m_skip || m_stack.empty()) return;
        Frame& frame = m_stack.back();
        const std::string text = Utf8(chars, length);
        // The first indentation of the root's children is the file's unit.
        if (!m_writing && m_stack.size() == 1 && !m_indentSeen && IsWhitespace(text)) {
            const size_t newline = text.rfind('\n');
            if (newline != std::string::npos) {
                m_indentSeen = true;
                const std::string unit = text.substr(newline + 1);
                if (!unit.empty() && (IsAll(unit, ' ') || IsAll(unit, '\t'))) m_indentUnit = unit;
            }
        }
        if (frame.hasChildren) return;  // the whitespace between child elements
        frame.text += text;
    }

    // ---- LexicalHandler: comments are no part of the payments and are not carried over ----
    void comment(const XMLCh* const, const XMLSize_t) override {
        if (m_writing && !m_skip)
            Change(m_locator ? static_cast<int>(m_locator->getLineNumber()) : 0, "Kommentar entfällt");
    }
    void startCDATA() override {}
    void endCDATA() override {}
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}
    void endDTD() override {}
    void startEntity(const XMLCh* const) override {}
    void endEntity(const XMLCh* const) override {}

    // ---- ErrorHandler ----
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException&) override {}
    void fatalError(const SAXParseException& e) override {
        throw NotWellFormed{Utf8(e.getMessage()), static_cast<int>(e.getLineNumber()),
                            static_cast<int>(e.getColumnNumber())};
    }
    void resetErrors() override {}

private:
    struct Frame {
        std::string local, name, path;
        std::vector<std::pair<std::string, std::string>> attrs;
        std::string text;
        std::string partyName;
        bool hasChildren = false;
        bool started = false;        // the start tag is written
        bool inserted = false;       // the missing mandatory elements are written
        bool debtorAccount = false;  // amendment details: an original debtor account was given
        int oldLine = 0, newLine = 0, depth = 0;
    };

    static bool IsAll(const std::string& s, char c) {
        return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
    }

    bool InTransaction() const {
        return std::any_of(m_stack.begin(), m_stack.end(),
                           [](const Frame& f) { return f.local == "CdtTrfTxInf" || f.local == "DrctDbtTxInf"; });
    }

    bool Allowed(const std::string& path) const {
        if (m_debit)
            return std::binary_search(std::begin(kDirectDebitPaths), std::end(kDirectDebitPaths), path,
                                      [](std::string_view a, std::string_view b) { return a < b; });
        return std::binary_search(std::begin(kCreditTransferPaths), std::end(kCreditTransferPaths), path,
                                  [](std::string_view a, std::string_view b) { return a < b; });
    }

    // The element's name in the new message.
    static std::string NewName(const Frame& parent, const std::string& local) {
        if (local == "BIC" && parent.local == "FinInstnId") return "BICFI";
        if (local == "BICOrBEI" && parent.local == "OrgId") return "AnyBIC";
        return local;
    }

    void StartRoot(const std::string& local, const std::string& ns, const Attributes& attrs, int line) {
        if (!m_writing) {
            Classify(local, ns);
            if (!m_result.refusals.empty()) throw StopPass{};
        }
        Frame frame;
        frame.local = frame.name = local;
        frame.oldLine = line;
        frame.depth = 0;
        std::string schemaLocation;
        for (XMLSize_t i = 0; i < attrs.getLength(); ++i)
            if (Utf8(attrs.getURI(i)) == kXsiNamespace && Utf8(attrs.getLocalName(i)) == "schemaLocation")
                schemaLocation = Utf8(attrs.getValue(i));
        if (m_writing) {
            std::string tag = "<Document xmlns=\"" + m_newNamespace + "\"";
            const int newLine = m_outLine;
            if (!schemaLocation.empty()) {
                const std::string newLocation = m_newNamespace + " " + m_target + ".xsd";
                tag += " xmlns:xsi=\"" + std::string(kXsiNamespace) + "\" xsi:schemaLocation=\"" +
                       Escape(newLocation, true) + "\"";
                if (schemaLocation != newLocation)
                    Change(line, "xsi:schemaLocation \"" + schemaLocation + "\" wird zu \"" + newLocation + "\"",
                           newLine);
            }
            Out(tag + ">\n");
            frame.started = true;
            Change(line, "Namensraum " + m_oldNamespace + " wird zu " + m_newNamespace, newLine);
        }
        m_stack.push_back(std::move(frame));
    }

    void Classify(const std::string& local, const std::string& ns) {
        m_oldNamespace = ns;
        const std::string_view message = std::string_view(ns).substr(0, kIsoPrefix.size()) == kIsoPrefix
                                             ? std::string_view(ns).substr(kIsoPrefix.size())
                                             : std::string_view();
        if (local == "Document")
            for (const Source& s : kSources)
                if (message == s.message) {
                    m_debit = s.debit;
                    m_target = s.debit ? kDebitTarget : kCreditTarget;
                    m_newNamespace = std::string(kIsoPrefix) + m_target;
                    m_result.fromMessage = s.message;
                    m_result.toMessage = m_target;
                    return;
                }
        std::string why;
        if (message == kCreditTarget || message == kDebitTarget)
            why = "Die Datei ist bereits im Format " + std::string(message) +
                  " (DK 3.7 oder 3.9) und wird nicht umgesetzt.";
        else if (ns.find("pain.002") != std::string::npos)
            why = "Die Datei ist ein Statusbericht (pain.002), keine Zahlungsdatei, und wird nicht umgesetzt.";
        else if (ns.find("camt.") != std::string::npos)
            why = "Die Datei ist ein Kontoauszug oder eine Umsatzmeldung (camt), keine Zahlungsdatei, und wird nicht "
                  "umgesetzt.";
        else
            why = "Das Format der Datei (<" + local + ">" + (ns.empty() ? std::string() : " im Namensraum " + ns) +
                  ") wird nicht umgesetzt.";
        m_result.refusals.push_back(why + " Umgesetzt werden Überweisungen pain.001.001.03, pain.001.002.03, "
                                          "pain.001.003.03 und Lastschriften pain.008.001.02, pain.008.002.02, "
                                          "pain.008.003.02.");
    }

    // ---- the first pass ----
    void Gather(Frame& frame, Frame* parent) {
        if (!parent) return;
        const std::string& local = frame.local;
        if (local == "GrpHdr") m_groupLine = frame.oldLine;
        if (local == "Nm") parent->partyName = frame.text;
        if (parent->local == "GrpHdr" && local == "CtrlSum") m_groupHasSum = true;
        if (parent->local == "GrpHdr" && local == "MsgId") m_messageId = frame.text;
        if (parent->local == "PmtInf" && local == "NbOfTxs") m_blocks.back().hasCount = true;
        if (parent->local == "PmtInf" && local == "CtrlSum") m_blocks.back().hasSum = true;
        if (local == "CdtTrfTxInf" || local == "DrctDbtTxInf") ++m_blocks.back().count;
        if (local == "InstdAmt" && !m_blocks.empty()) {
            m_blocks.back().sum.Add(frame.text);
            m_groupSum.Add(frame.text);
        }
        if (local == "IBAN" && !m_blocks.empty()) {
            const std::string iban = Trim(frame.text);
            if (iban.size() >= 2 && IsSepaCountryOutsideEea(iban.substr(0, 2))) {
                m_blocks.back().outsideEea = true;
                if (InTransaction()) m_transactionOutsideEea.back() = true;
            }
        }
        static constexpr std::string_view kAgentId = "/OrgnlDbtrAgt/FinInstnId/Othr/Id";
        if (m_agentIndex >= 0 && frame.path.size() >= kAgentId.size() &&
            std::string_view(frame.path).substr(frame.path.size() - kAgentId.size()) == kAgentId)
            m_agentIds.back() = frame.text;
        if (parent->local == "PstlAdr" && m_addressIndex >= 0)
            m_addresses[static_cast<size_t>(m_addressIndex)].fields.emplace_back(local, frame.text);
    }

public:
    // After the first pass: how every address is written, and what the file lacks that cannot be made.
    void Decide() {
        for (Address& a : m_addresses) DecideAddress(a);
        const auto sumMissing = [&](int line, const char* where) {
            m_result.refusals.push_back("Zeile " + std::to_string(line) + ": <CtrlSum> " + where +
                                        " fehlt und kann nicht ergänzt werden, ein Betrag ist nicht lesbar.");
        };
        if (!m_groupHasSum && !m_groupSum.Ok()) sumMissing(m_groupLine, "im Kopf");
        for (const Block& b : m_blocks)
            if (!b.hasSum && !b.sum.Ok()) sumMissing(b.line, "des Sammlers");
    }
    int m_groupLine = 0;

private:
    std::string PartyText(const Address& a) const {
        std::string who;
        if (a.party == "Cdtr") who = "des Zahlungsempfängers";
        else if (a.party == "Dbtr") who = m_debit ? "des Zahlungspflichtigen" : "des Zahlers";
        else if (a.party == "UltmtCdtr") who = "des abweichenden Zahlungsempfängers";
        else if (a.party == "UltmtDbtr")
            who = m_debit ? "des abweichenden Zahlungspflichtigen" : "des abweichenden Zahlers";
        else who = "von";
        std::string text = "Adresse " + who;
        if (!a.partyName.empty()) text += " '" + a.partyName + "'";
        return text + " (<" + a.party + ">)";
    }

    void DecideAddress(Address& a) {
        std::string town, postCode, country;
        std::vector<std::string> lines;
        for (const auto& [name, value] : a.fields) {
            if (name == "TwnNm") town = value;
            else if (name == "PstCd") postCode = value;
            else if (name == "Ctry") country = value;
            else if (name == "AdrLine") lines.push_back(value);
        }
        const bool dropsField = std::any_of(a.fields.begin(), a.fields.end(),
                                            [](const auto& f) { return AddressRank(f.first) < 0; });
        if (!Trim(town).empty() && !Trim(country).empty() && !dropsField) return;  // already structured
        std::vector<std::string> rest;
        std::vector<std::pair<std::string, std::string>> towns;  // post code, town
        std::set<std::string> lineCountries;
        for (const std::string& line : lines) {
            std::string pc, tn;
            const std::string lineCountry = CountryOfLine(line);
            if (town.empty() && PostCodeAndTown(line, pc, tn)) towns.emplace_back(pc, tn);
            else if (!lineCountry.empty()) lineCountries.insert(lineCountry);
            else rest.push_back(line);
        }
        std::string missing, derived;
        std::string newCountry = Trim(country);
        if (newCountry.empty()) {
            if (lineCountries.size() == 1) {
                newCountry = *lineCountries.begin();
                derived += ", <Ctry> " + newCountry;
            } else if (lineCountries.size() > 1) {
                missing = "Land nicht eindeutig (mehrere Adresszeilen nennen ein Land)";
            }
        } else if (!lineCountries.empty() && (lineCountries.size() > 1 || *lineCountries.begin() != newCountry)) {
            missing = "Land nicht eindeutig (<Ctry> " + newCountry + " und eine Adresszeile mit einem anderen Land)";
        }
        std::string newTown = town, newPostCode = postCode;
        if (missing.empty() && Trim(town).empty()) {
            if (towns.size() > 1) missing = "Ort nicht eindeutig (mehrere Adresszeilen mit Postleitzahl und Ort)";
            else if (towns.size() == 1 && newCountry == "DE") {
                if (Utf8Length(towns[0].second) > 35) {
                    missing = "Ort ist länger als 35 Zeichen";
                } else {
                    newPostCode = towns[0].first;
                    newTown = towns[0].second;
                    derived = ", <PstCd> " + newPostCode + ", <TwnNm> " + newTown + derived;
                }
            } else if (towns.size() == 1 && newCountry.empty()) {
                missing = "Land fehlt";
            } else if (towns.size() == 1) {
                missing = "Ort fehlt (eine Zeile \"" + towns[0].first + " " + towns[0].second +
                          "\" gilt nur in Deutschland als Postleitzahl und Ort)";
            } else {
                missing = newCountry.empty() ? "Ort und Land fehlen" : "Ort fehlt";
            }
        }
        if (missing.empty() && newCountry.empty()) missing = "Land fehlt";
        if (!missing.empty()) {
            a.reason = missing;
            // The debtor's address is required where an account of a SEPA country outside the EEA takes part.
            const bool required = a.party == "Dbtr" &&
                                  (a.transaction >= 0
                                       ? m_transactionOutsideEea[static_cast<size_t>(a.transaction)]
                                       : a.block >= 0 && m_blocks[static_cast<size_t>(a.block)].outsideEea);
            if (m_options.dropAddresses && !required) {
                a.way = AddressWay::Drop;
                return;
            }
            a.way = AddressWay::Refuse;
            std::string line = "Zeile " + std::to_string(a.line) + ": " + PartyText(a) + ": " + missing;
            if (m_options.dropAddresses && required)
                line += "; die Adresse ist hier Pflicht (Konto in einem SEPA-Land außerhalb des EWR)";
            m_result.refusals.push_back(line);
            return;
        }
        a.way = AddressWay::Rewrite;
        if (!derived.empty()) a.derived = derived.substr(2);
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& [name, value] : a.fields) {
            if (name == "TwnNm" || name == "PstCd" || name == "Ctry" || name == "AdrLine") continue;
            if (AddressRank(name) < 0) a.dropped.push_back(name);
            else fields.emplace_back(name, value);
        }
        if (!newPostCode.empty()) fields.emplace_back("PstCd", newPostCode);
        fields.emplace_back("TwnNm", newTown);
        fields.emplace_back("Ctry", newCountry);
        for (const std::string& line : rest) fields.emplace_back("AdrLine", line);
        std::stable_sort(fields.begin(), fields.end(),
                         [](const auto& x, const auto& y) { return AddressRank(x.first) < AddressRank(y.first); });
        a.written = std::move(fields);
    }

    // ---- the second pass ----
    void Out(const std::string& s) {
        m_out += s;
        m_outLine += static_cast<int>(std::count(s.begin(), s.end(), '\n'));
    }
    std::string Indent(int depth) const {
        std::string s;
        for (int i = 0; i < depth; ++i) s += m_indentUnit;
        return s;
    }
    std::string StartTag(const Frame& f) const {
        std::string tag = "<" + f.name;
        for (const auto& [name, value] : f.attrs) tag += " " + name + "=\"" + Escape(value, true) + "\"";
        return tag + ">";
    }
    void Change(int oldLine, const std::string& text, int newLine = -1) {
        m_result.changes.push_back({oldLine, newLine < 0 ? m_outLine : newLine, text});
    }

    void FlushStart(Frame& f) {
        if (f.started) return;
        f.started = true;
        Out(Indent(f.depth) + StartTag(f) + "\n");
    }

    void Leaf(int depth, const std::string& name, const std::string& text) {
        Out(Indent(depth) + "<" + name + ">" + Escape(text, false) + "</" + name + ">\n");
    }

    // Before the child `local` of the group header or a payment block: the
    // mandatory count and sum the file does not give, in their place.
    void InsertMissing(Frame& parent, const std::string& local, int line) {
        if (parent.inserted) return;
        const bool group = parent.local == "GrpHdr", block = parent.local == "PmtInf";
        if (!group && !block) return;
        static const std::set<std::string> groupBefore{"MsgId", "CreDtTm", "Authstn", "NbOfTxs"};
        static const std::set<std::string> blockBefore{"PmtInfId", "PmtMtd", "BtchBookg", "NbOfTxs"};
        if (!local.empty() && (group ? groupBefore : blockBefore).count(local)) return;
        parent.inserted = true;
        const int depth = parent.depth + 1;
        if (group) {
            if (!m_groupHasSum) {
                Change(line, "<CtrlSum> " + m_groupSum.Text() + " ergänzt (in " + m_target +
                                 " Pflicht: Summe der Beträge der Datei)");
                Leaf(depth, "CtrlSum", m_groupSum.Text());
            }
            return;
        }
        const Block& b = m_blocks[static_cast<size_t>(m_blockIndex)];
        if (!b.hasCount) {
            Change(line, "<NbOfTxs> " + std::to_string(b.count) + " ergänzt (in " + m_target +
                             " Pflicht: Zahl der Transaktionen des Sammlers)");
            Leaf(depth, "NbOfTxs", std::to_string(b.count));
        }
        if (!b.hasSum) {
            Change(line, "<CtrlSum> " + b.sum.Text() + " ergänzt (in " + m_target +
                             " Pflicht: Summe der Beträge des Sammlers)");
            Leaf(depth, "CtrlSum", b.sum.Text());
        }
    }

    // A postal address as decided; true when its original elements are passed over.
    bool StartAddress(const Address& a, const Frame& frame) {
        switch (a.way) {
        case AddressWay::Keep: return false;
        case AddressWay::Refuse: return false;  // never written: the first pass refused the file
        case AddressWay::Drop:
            Change(a.line, PartyText(a) + " entfällt: " + a.reason + "; die Adresse ist hier freiwillig");
            return true;
        case AddressWay::Rewrite: break;
        }
        std::string text = PartyText(a);
        text += a.derived.empty() ? " neu geordnet" : " aus den Adresszeilen aufgeteilt: " + a.derived;
        Change(a.line, text);
        for (const std::string& name : a.dropped)
            Change(a.line,
                   "<" + name + "> in der " + PartyText(a) + " entfällt, " + m_target + " (DK 3.9) sieht es nicht vor");
        Out(Indent(frame.depth) + StartTag(frame) + "\n");
        for (const auto& [name, value] : a.written) Leaf(frame.depth + 1, name, value);
        Out(Indent(frame.depth) + "</" + frame.name + ">\n");
        return true;
    }

    // SMNDA of the original debtor agent, written as the later messages name it.
    void MoveSmnda(const Frame& details, const Frame& agent) {
        const std::string old = "<OrgnlDbtrAgt><FinInstnId><Othr><Id>SMNDA";
        if (details.debtorAccount) {
            Change(agent.oldLine, old + " entfällt: die Änderungsdetails nennen schon ein <OrgnlDbtrAcct>, " +
                                      m_target + " nennt SMNDA nur dort");
            return;
        }
        Change(agent.oldLine, old + " wird zu <OrgnlDbtrAcct><Id><Othr><Id>SMNDA (gleiches Mandat, neues Konto des "
                                    "Zahlungspflichtigen)");
        const int d = agent.depth;
        Out(Indent(d) + "<OrgnlDbtrAcct>\n" + Indent(d + 1) + "<Id>\n" + Indent(d + 2) + "<Othr>\n");
        Leaf(d + 3, "Id", "SMNDA");
        Out(Indent(d + 2) + "</Othr>\n" + Indent(d + 1) + "</Id>\n" + Indent(d) + "</OrgnlDbtrAcct>\n");
    }

    void Write(Frame& frame, Frame* parent) {
        if (!frame.hasChildren && !frame.started) {
            if (parent && parent->local == "GrpHdr" && frame.local == "MsgId") {
                WriteMessageId(frame);
                return;
            }
            if (frame.local == "ReqdExctnDt" && parent && parent->local == "PmtInf" && !m_debit) {
                Change(frame.oldLine, "<ReqdExctnDt> wird zu <ReqdExctnDt><Dt>");
                Out(Indent(frame.depth) + StartTag(frame) + "\n");
                Leaf(frame.depth + 1, "Dt", frame.text);
                Out(Indent(frame.depth) + "</" + frame.name + ">\n");
                return;
            }
            if (frame.name != frame.local) Change(frame.oldLine, "<" + frame.local + "> wird zu <" + frame.name + ">");
            Out(Indent(frame.depth) + StartTag(frame) + Escape(frame.text, false) + "</" + frame.name + ">\n");
            return;
        }
        if (frame.local == "GrpHdr" || frame.local == "PmtInf") InsertMissing(frame, std::string(), frame.oldLine);
        FlushStart(frame);
        Out(Indent(frame.depth) + "</" + frame.name + ">\n");
    }

    void WriteMessageId(Frame& frame) {
        if (!m_options.newMessageId) {
            Change(frame.oldLine, "<MsgId> " + frame.text +
                                      " bleibt: wurde das Original schon geprüft, sieht der Prüfverlauf die "
                                      "umgesetzte Datei als zweite Einreichung derselben Zahlungen");
            Out(Indent(frame.depth) + StartTag(frame) + Escape(frame.text, false) + "</MsgId>\n");
            return;
        }
        const std::string id = m_options.messageId.empty() ? MakeMessageId() : m_options.messageId;
        Change(frame.oldLine, "<MsgId> " + frame.text + " wird zu " + id +
                                  ": mit der alten Referenz sähe der Prüfverlauf die umgesetzte Datei als zweite "
                                  "Einreichung derselben Zahlungen");
        Out(Indent(frame.depth) + StartTag(frame) + Escape(id, false) + "</MsgId>\n");
    }

    // "UMS-" with the local date and time of the engine's clock and a random number: 27 characters.
    static std::string MakeMessageId() {
        const LocalTime now = NowDate();
        const auto day = std::chrono::floor<std::chrono::days>(now);
        const std::chrono::year_month_day date{day};
        const std::chrono::hh_mm_ss<std::chrono::seconds> time{now - day};
        std::random_device random;
        char id[40];
        std::snprintf(id, sizeof id, "UMS-%04d%02u%02u%02d%02d%02d-%08X", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count()), static_cast<unsigned>(random()));
        return id;
    }

    const ConvertOptions& m_options;
    ConversionResult& m_result;
    const Locator* m_locator = nullptr;
    ElementGuard m_guard;
    std::vector<Frame> m_stack;
    int m_skip = 0;
    int m_blockIndex = -1, m_transactionIndex = -1, m_addressIndex = -1, m_agentIndex = -1;
    std::vector<std::string> m_agentIds;  // the Id of each original debtor agent of amendment details
    bool m_indentSeen = false;
    std::string m_out;
    int m_outLine = 2;  // the declaration is the first line
};

// One pass of the reader over `text`, as safe as the check's: no external
// entity, no document type declaration read, entity expansion bounded.
void RunPass(const std::string& text, ConversionPass& pass) {
    std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
    SafeEntityResolver resolver{std::string()};
    SecurityManager security;
    security.setEntityExpansionLimit(kEntityExpansionLimit);
    if (auto* impl = dynamic_cast<SAX2XMLReaderImpl*>(reader.get())) impl->setXMLEntityResolver(&resolver);
    else throw ParserFailure("no entity resolver");
    reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    reader->setProperty(XMLUni::fgXercesScannerName, const_cast<XMLCh*>(XMLUni::fgSGXMLScanner));
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, true);
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setContentHandler(&pass);
    reader->setErrorHandler(&pass);
    reader->setLexicalHandler(&pass);
    pass.Reset();
    MemBufInputSource input(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "InMem", false);
    input.setCopyBufToStream(false);
    reader->parse(input);
}

}  // namespace

std::string ChangeLine::Line() const {
    if (oldLine <= 0) return text;
    return "Zeile " + std::to_string(oldLine) + " → " + std::to_string(newLine) + ": " + text;
}

ConversionResult ConvertToCurrent(const std::string& text, const ConvertOptions& options) {
    ConversionResult result;
    const auto refuse = [&](std::string why) {
        result.refusals.push_back(std::move(why));
        result.changes.clear();
        result.text.clear();
        result.converted = false;
        return result;
    };
    // The reader ends its input at a NUL byte: whatever follows would be lost.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n'));
        return refuse("Die Datei enthält in Zeile " + std::to_string(line) +
                      " ein NUL-Byte (0x00), das in XML nicht erlaubt ist, und wird nicht umgesetzt.");
    }
    try {
        XercesSession session;
        ConversionPass pass(options, result);
        try {
            RunPass(text, pass);
        } catch (const StopPass&) {
            return result;
        }
        pass.Decide();
        if (!result.refusals.empty()) return result;
        pass.m_writing = true;
        RunPass(text, pass);
        result.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + pass.TakeOutput();
        result.converted = true;
        return result;
    } catch (const NotWellFormed& e) {
        return refuse("Die Datei ist nicht wohlgeformt und wird nicht umgesetzt (Zeile " + std::to_string(e.line) +
                      ", Spalte " + std::to_string(e.column) + "): " + e.text);
    } catch (const LimitExcess& e) {
        return refuse("Die Datei wird nicht umgesetzt (Zeile " + std::to_string(e.line) + "): " + Cp1252ToUtf8(e.text));
    } catch (const ParserFailure& e) {
        return refuse("Die Datei kann nicht gelesen werden: " + Cp1252ToUtf8(e.Text()));
    } catch (const XMLException& e) {
        return refuse("Die Datei kann nicht gelesen werden: " + Utf8(e.getMessage()));
    } catch (const OutOfMemoryException&) {
        return refuse("Für die Umsetzung der Datei reicht der Arbeitsspeicher nicht aus.");
    } catch (const std::bad_alloc&) {
        return refuse("Für die Umsetzung der Datei reicht der Arbeitsspeicher nicht aus.");
    }
}

}  // namespace valorix
