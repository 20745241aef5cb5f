#include "rules/addresses.h"

#include <vector>

#include "platform/strutil.h"
#include "rules/sepacountries.h"

namespace valorix {

namespace {

// Upper case of a CP1252 letter: ASCII and the accented letters (ä to Ä).
unsigned char Fold(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    return c;
}

// A letter or digit of a word; every character beyond ASCII counts as a letter.
bool InWord(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// Whether `words` stands in `line` as whole words, in any case or, with
// `exactCase`, as written.
bool HasWords(const std::string& line, const std::string& words, bool exactCase) {
    const size_t n = words.size();
    if (n == 0 || n > line.size()) return false;
    for (size_t at = 0; at + n <= line.size(); ++at) {
        if (at > 0 && InWord(static_cast<unsigned char>(line[at - 1]))) continue;
        if (at + n < line.size() && InWord(static_cast<unsigned char>(line[at + n]))) continue;
        size_t i = 0;
        for (; i < n; ++i) {
            const auto a = static_cast<unsigned char>(line[at + i]), b = static_cast<unsigned char>(words[i]);
            if (exactCase ? a != b : Fold(a) != Fold(b)) break;
        }
        if (i == n) return true;
    }
    return false;
}

// The names a line may give the country by, beside its code.
std::vector<std::string> CountryNames(const std::string& code) {
    if (code == "DE") return {"Deutschland", "Germany"};
    if (code == "AT") return {A("Österreich"), "Oesterreich", "Austria"};
    if (code == "CH") return {"Schweiz", "Switzerland", "Suisse", "Svizzera"};
    return {};
}

}  // namespace

bool IsAddressField(const std::string& localName) {
    return localName == "TwnNm" || localName == "PstCd" || localName == "Ctry";
}

void NoteAddressField(AddressFields& fields, const std::string& localName, const std::string& value) {
    if (localName == "TwnNm") fields.town = Trim(value);
    else if (localName == "PstCd") fields.postCode = Trim(value);
    else if (localName == "Ctry") fields.country = Trim(value);
}

RuleText AddressLineRepeats(const AddressFields& fields, const std::string& line) {
    std::vector<std::string> repeated;
    if (HasWords(line, fields.town, false)) repeated.push_back(Format("den Ort <TwnNm> '%s'", fields.town.c_str()));
    if (HasWords(line, fields.postCode, false))
        repeated.push_back(Format("die Postleitzahl <PstCd> '%s'", fields.postCode.c_str()));
    bool country = HasWords(line, fields.country, true);
    for (const std::string& name : CountryNames(fields.country)) country = country || HasWords(line, name, false);
    if (country) repeated.push_back(Format("das Land <Ctry> '%s'", fields.country.c_str()));
    if (repeated.empty()) return {};
    std::string list = repeated[0];
    for (size_t i = 1; i < repeated.size(); ++i) list += (i + 1 == repeated.size() ? " und " : ", ") + repeated[i];
    return finding::kAddressLineRepeats.With(list.c_str());
}

RuleText RequiredAddressFinding(const std::string& iban, const AddressFields& required, bool debit) {
    const std::string value = Trim(iban);
    if (value.size() < 2 || required.Complete()) return {};
    const std::string country = value.substr(0, 2);
    if (!IsSepaCountryOutsideEea(country)) return {};
    return (debit ? finding::kDebtorAddressRequired : finding::kPayerAddressRequired).With(value.c_str(), country.c_str());
}

}  // namespace valorix
