// The findings of the business rules, each text (CP1252) with its severity:
// those that both modes give, then those that only one of them gives.
#pragma once
#include <string>

#include "platform/codepage.h"
#include "platform/strutil.h"
#include "xml/finding.h"

namespace valorix {

/// A rule's finding before it has a place: its text and its severity. An
/// empty text: no finding.
struct RuleText {
    std::string text;  ///< CP1252
    Severity severity = Severity::Error;
    /// The finding's stable code ("R" and three digits), listed in the manual.
    std::string code;

    bool empty() const { return text.empty(); }
    /// The text, for a template's use as a format.
    const char* c_str() const { return text.c_str(); }
    /// A template's text filled in by Format, with the template's severity.
    template <class... Args>
    RuleText With(Args... args) const {
        return {Format(text.c_str(), args...), severity, code};
    }
    bool operator==(const RuleText&) const = default;
};

namespace finding {

inline const RuleText kSpacesOnlyName{A("Fehler: Pflichtfeld <Nm> ist nur mit Leerzeichen gefüllt!"), Severity::Error,
                                      "R001"};
inline const RuleText kMissingReference{"Hinweis: Die eindeutige Referenz sollte angegeben werden!", Severity::Hint,
                                        "R002"};
inline const RuleText kCountWrong{"Anzahl Transaktionen ist fehlerhaft!", Severity::Error, "R003"};
inline const RuleText kSumWrong{A("Summe der Beträge ist fehlerhaft!"), Severity::Error, "R004"};
/// A control sum or amount beyond the range the sum is computed in.
inline const RuleText kSumTooLarge{A("Summe der Beträge kann nicht geprüft werden, der Wert ist zu groß!"),
                                   Severity::Error, "R005"};
/// A control sum or amount that is not a decimal number.
inline const RuleText kSumUnreadable{A("Summe der Beträge kann nicht geprüft werden, ein Wert ist nicht lesbar!"),
                                     Severity::Error, "R006"};
/// "%s": the element's name.
inline const RuleText kElectronicSignature{"Fehler: Das Element '%s' darf derzeit nicht belegt werden!",
                                           Severity::Error, "R007"};
/// Advice of the usage guidelines: the bank takes the file all the same.
inline const RuleText kGuidelineWarning{A("Warnung: lt. Belegungsrichtlinien sollte das Element '%s' nicht belegt werden!"),
                                        Severity::Warning, "R008"};
inline const RuleText kMissingAmendmentDetails{
    A("Fehler: Wenn eine Mandantsänderung angezeigt wird, müssen auch die Änderungsinformationen gefüllt sein!"),
    Severity::Error, "R009"};
inline const RuleText kAmendmentDetailsNotAllowed{
    A("Fehler: Änderungsdetails <AmdmntInfDtls> sind nicht erlaubt, wenn das Änderungskennzeichen <AmdmntInd> den "
      "Wert 'false' hat oder nicht vorhanden ist."),
    Severity::Error, "R010"};
inline const RuleText kSmndaNeedsFirst{
    A("Fehler: SMNDA ist nur mit erstmaliger Verwendung des Mandats <SeqTp>FRST</SeqTp> zulässig!"), Severity::Error,
    "R011"};

// What goes beyond what a bank accepts (repeated references, dates against
// the bank calendar, a BIC of another bank than the IBAN's): hints and
// warnings for the person who sends the file.
/// "%s": the repeated id; "%d": the line of its first occurrence.
inline const RuleText kDuplicatePaymentBlockId{"Warnung: Die Referenz <PmtInfId> '%s' kommt bereits in Zeile %d vor!",
                                               Severity::Warning, "R012"};
inline const RuleText kDuplicateEndToEndId{
    "Warnung: Die Ende-zu-Ende-Referenz '%s' kommt in diesem Auftrag bereits in Zeile %d vor!", Severity::Warning,
    "R013"};
/// "%s": "Der Ausführungstermin" or "Das Einzugsdatum", the date, the next business day (DD.MM.YYYY).
inline const RuleText kNotBusinessDay{
    A("Hinweis: %s '%s' ist kein TARGET2-Geschäftstag, die Bank führt den Auftrag erst am %s aus!"), Severity::Hint,
    "R014"};
/// "%s": the collection date, the earliest possible one (DD.MM.YYYY).
inline const RuleText kCollectionTooEarly{
    A("Warnung: Das Einzugsdatum '%s' liegt weniger als einen TARGET2-Geschäftstag in der Zukunft (frühestens %s), "
      "die Bank wird die Lastschrift zurückweisen oder verschieben!"),
    Severity::Warning, "R015"};
/// "%s": the agent's BIC, the bank code of the IBAN, the BIC the bank code file lists for it.
inline const RuleText kBicNotOfBankCode{
    "Warnung: Die BIC '%s' passt nicht zur Bankleitzahl '%s' der IBAN (lt. Bankleitzahlendatei: '%s').",
    Severity::Warning, "R016"};

// Postal addresses (the editions that ask for structured addresses).
/// "%s": the repeated fields, e.g. "den Ort <TwnNm> 'Berlin' und das Land <Ctry> 'DE'".
inline const RuleText kAddressLineRepeats{
    A("Warnung: Die Adresszeile <AdrLine> wiederholt %s; Ort, Postleitzahl und Land gehören nur in ihre eigenen "
      "Felder!"),
    Severity::Warning, "R100"};
/// "%s": the creditor's IBAN and its country code.
inline const RuleText kPayerAddressRequired{
    A("Warnung: Die IBAN '%s' ist aus einem SEPA-Land außerhalb des EWR (%s); dafür verlangt die Bank die Adresse "
      "des Zahlers <Dbtr><PstlAdr> mit Ort <TwnNm> und Land <Ctry>!"),
    Severity::Warning, "R101"};
/// "%s": the debtor's IBAN and its country code.
inline const RuleText kDebtorAddressRequired{
    A("Warnung: Die IBAN '%s' ist aus einem SEPA-Land außerhalb des EWR (%s); dafür verlangt die Bank die Adresse "
      "des Zahlungspflichtigen <Dbtr><PstlAdr> mit Ort <TwnNm> und Land <Ctry>!"),
    Severity::Warning, "R102"};

// Tree mode only.
inline const RuleText kTooManyDecimals{"Maximal zwei Nachkommastellen erlaubt!", Severity::Error, "R017"};
/// "%s": the element's name; an error, where the shorter text above is a warning.
inline const RuleText kGuidelineWarningTooLong{
    A("Lt. Belegungsrichtlinien sollte das Element '%s' nicht belegt werden und darf 140 Zeichen nicht übersteigen!"),
    Severity::Error, "R018"};
inline const RuleText kOriginalAccountOrAgent{
    "Fehler: Es darf nur das Element 'OrgnlDbtrAcct' oder 'OrgnlDbtrAgt' belegt werden!", Severity::Error, "R019"};

}  // namespace finding

}  // namespace valorix
