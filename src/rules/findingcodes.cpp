// The codes of the rules' findings. A code stays with its finding for good:
// scripts filter by it and people look it up; a finding that goes leaves its
// code unused.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "rules/parsertext.h"

namespace valorix {

namespace {

const FindingCode kRuleCodes[] = {
    {"R001", "Pflichtfeld <Nm> nur mit Leerzeichen gefüllt"},
    {"R002", "eindeutige Referenz fehlt (Hinweis)"},
    {"R003", "Anzahl der Transaktionen <NbOfTxs> falsch"},
    {"R004", "Kontrollsumme <CtrlSum> falsch"},
    {"R005", "Summe nicht prüfbar: Wert zu groß"},
    {"R006", "Summe nicht prüfbar: Wert nicht lesbar"},
    {"R007", "elektronische Unterschrift <ElctrncSgntr> nicht erlaubt"},
    {"R008", "Element lt. Belegungsrichtlinien nicht zu belegen (Warnung)"},
    {"R009", "Mandatsänderung ohne Änderungsinformationen"},
    {"R010", "Änderungsdetails ohne Änderungskennzeichen"},
    {"R011", "SMNDA nur mit Sequenztyp FRST"},
    {"R012", "Referenz des Sammlers <PmtInfId> doppelt (Warnung)"},
    {"R013", "Ende-zu-Ende-Referenz <EndToEndId> doppelt (Warnung)"},
    {"R014", "Datum ist kein TARGET2-Geschäftstag (Hinweis)"},
    {"R015", "Einzugsdatum zu früh (Warnung)"},
    {"R016", "BIC passt nicht zur Bankleitzahl der IBAN (Warnung)"},
    {"R017", "mehr als zwei Nachkommastellen"},
    {"R018", "Element lt. Belegungsrichtlinien nicht zu belegen und zu lang"},
    {"R019", "nur ursprüngliches Konto oder ursprüngliche Bank des Zahlers"},
    {"R020", "IBAN eines Landes außerhalb von SEPA"},
    {"R021", "Länge der IBAN falsch für ihr Land"},
    {"R022", "IBAN ohne gültige Länderangabe"},
    {"R023", "IBAN ungültig (Prüfziffern)"},
    {"R024", "Gläubiger-Identifikationsnummer ohne Ländercode und Prüfziffern"},
    {"R025", "Länge der Gläubiger-Identifikationsnummer falsch"},
    {"R026", "nationaler Teil der Gläubiger-Identifikationsnummer falsch"},
    {"R027", "Gläubiger-Identifikationsnummer ungültig (Prüfziffern)"},
    {"R028", "BIC nicht eines deutschen oder österreichischen Instituts"},
    {"R029", "BIC eines Landes außerhalb von SEPA"},
    {"R030", "SCL Verzeichnis fehlerhaft"},
    {"R031", "BIC nicht im SCL Verzeichnis"},
    {"R032", "Institut nimmt an dieser Lastschriftart nicht teil"},
    {"R033", "Überweisungen an das Institut nicht direkt möglich (Warnung)"},
    {"R034", "Datum auffällig (Hinweis)"},
    {"R100", "Adresszeile wiederholt Ort, Postleitzahl oder Land (Warnung)"},
    {"R101", "Adresse des Zahlers fehlt bei einer IBAN aus einem SEPA-Land außerhalb des EWR (Warnung)"},
    {"R102", "Adresse des Zahlungspflichtigen fehlt bei einer IBAN aus einem SEPA-Land außerhalb des EWR (Warnung)"},
};

}  // namespace

std::vector<FindingCode> FindingCodes() {
    std::vector<FindingCode> all(std::begin(kRuleCodes), std::end(kRuleCodes));
    const std::vector<FindingCode>& parser = ParserCodes();
    all.insert(all.end(), parser.begin(), parser.end());
    std::sort(all.begin(), all.end(),
              [](const FindingCode& a, const FindingCode& b) { return std::strcmp(a.code, b.code) < 0; });
    return all;
}

}  // namespace valorix
