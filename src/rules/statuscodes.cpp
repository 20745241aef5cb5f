#include "rules/statuscodes.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "platform/codepage.h"

namespace valorix {

namespace {

using K = CodeKind;

// Status codes of the ISO 20022 payment status lists, the reason codes the
// SEPA schemes use for rejects, returns, refunds and recalls (and the wider
// ISO status and return reason lists as far as a customer's report carries
// them), the codes of the EBICS transfer and signature (VEU) that German banks
// report in the same element, and the results of the name check. Where the
// status and the return reason lists give a code two meanings (AC14, AC16,
// BE08), the text follows the one a SEPA report or return uses. Sorted by
// kind, then by code in byte order; the texts are UTF-8.
constexpr StatusCodeEntry kCodes[] = {
    // Status of the file, the payment block or the payment.
    {"ACCC", K::Status, "ausgeführt, dem Konto des Empfängers gutgeschrieben"},
    {"ACCP", K::Status, "angenommen (Kundenprofil geprüft)"},
    {"ACFC", K::Status, "angenommen (Deckung geprüft)"},
    {"ACSC", K::Status, "ausgeführt (Buchung abgeschlossen)"},
    {"ACSP", K::Status, "angenommen, Ausführung läuft"},
    {"ACTC", K::Status, "angenommen (technisch geprüft)"},
    {"ACWC", K::Status, "angenommen mit Änderungen"},
    {"ACWP", K::Status, "angenommen, aber nicht gebucht"},
    {"BLCK", K::Status, "gesperrt"},
    {"CANC", K::Status, "storniert"},
    {"PART", K::Status, "teilweise angenommen"},
    {"PATC", K::Status, "teilweise freigegeben (weitere Unterschriften fehlen)"},
    {"PDNG", K::Status, "in Bearbeitung (noch offen)"},
    {"RCVD", K::Status, "eingegangen (noch nicht geprüft)"},
    {"RJCT", K::Status, "abgelehnt"},
    {"RVCM", K::Status, "Empfängerüberprüfung abgeschlossen, nicht jeder Name stimmt überein"},

    // Reason of a rejection, return, refund or recall.
    {"AB01", K::Reason, "Abbruch im Clearing: Zeit überschritten"},
    {"AB02", K::Reason, "Abbruch im Clearing wegen eines schweren Fehlers"},
    {"AB03", K::Reason, "Verrechnung abgebrochen: Zeit überschritten"},
    {"AB04", K::Reason, "Verrechnung abgebrochen wegen eines schweren Fehlers"},
    {"AB05", K::Reason, "Zeit bei der Bank des Empfängers überschritten"},
    {"AB06", K::Reason, "Zeit bei einer beauftragten Bank überschritten"},
    {"AB07", K::Reason, "Eine beteiligte Bank ist nicht erreichbar"},
    {"AB08", K::Reason, "Bank des Empfängers nicht erreichbar"},
    {"AB09", K::Reason, "Fehler bei der Bank des Empfängers"},
    {"AB10", K::Reason, "Fehler bei einer beauftragten Bank"},
    {"AB11", K::Reason, "Zeit bei der Bank des Zahlers überschritten"},
    {"AC01", K::Reason, "IBAN oder Kontonummer falsch oder fehlt"},
    {"AC02", K::Reason, "IBAN des Zahlers falsch oder fehlt"},
    {"AC03", K::Reason, "IBAN des Empfängers falsch oder fehlt"},
    {"AC04", K::Reason, "Konto erloschen"},
    {"AC05", K::Reason, "Konto des Zahlers erloschen"},
    {"AC06", K::Reason, "Konto gesperrt"},
    {"AC07", K::Reason, "Konto des Empfängers erloschen"},
    {"AC08", K::Reason, "Filialkennung falsch oder fehlt"},
    {"AC09", K::Reason, "Kontowährung falsch oder fehlt"},
    {"AC10", K::Reason, "Kontowährung des Zahlers falsch oder fehlt"},
    {"AC11", K::Reason, "Kontowährung des Empfängers falsch oder fehlt"},
    {"AC12", K::Reason, "Kontoart falsch oder fehlt"},
    {"AC13", K::Reason, "Kontoart des Zahlers ungeeignet (z. B. Privatkonto bei Firmenlastschrift)"},
    {"AC14", K::Reason, "Kontoart des Empfängers ungeeignet"},
    {"AC15", K::Reason, "Kontodaten der Gegenseite haben sich geändert"},
    {"AC16", K::Reason, "Konto beschlagnahmt oder unter Zwangsverwaltung"},
    {"AC17", K::Reason, "Konto in Liquidation"},
    {"AG01", K::Reason, "Zahlung für dieses Konto nicht zulässig (z. B. Sparkonto)"},
    {"AG02", K::Reason, "Vorgangsart falsch oder für die Bank nicht zulässig"},
    {"AG03", K::Reason, "Zahlungsart für dieses Konto nicht angeboten"},
    {"AG04", K::Reason, "Länderkennung der Bank falsch oder fehlt"},
    {"AG05", K::Reason, "Länderkennung der Bank des Zahlers falsch oder fehlt"},
    {"AG06", K::Reason, "Länderkennung der Bank des Empfängers falsch oder fehlt"},
    {"AG07", K::Reason, "Konto kann nicht belastet werden"},
    {"AG08", K::Reason, "Keine Berechtigung für diesen Auftrag"},
    {"AG09", K::Reason, "Ursprüngliche Zahlung nie eingegangen"},
    {"AG10", K::Reason, "Eine beteiligte Bank ist vom Echtzeitverfahren ausgeschlossen"},
    {"AG11", K::Reason, "Bank des Empfängers vom Echtzeitverfahren ausgeschlossen"},
    {"AG12", K::Reason, "Überweisung innerhalb derselben Bank nicht erlaubt"},
    {"AG13", K::Reason, "Eine schon zurückgegebene Zahlung kann nicht zurückgegeben werden"},
    {"AGNT", K::Reason, "Falsche Bank im Zahlungsweg angegeben"},
    {"AM01", K::Reason, "Betrag ist null"},
    {"AM02", K::Reason, "Betrag über dem zulässigen Höchstbetrag"},
    {"AM03", K::Reason, "Währung nicht zulässig"},
    {"AM04", K::Reason, "Deckung nicht ausreichend"},
    {"AM05", K::Reason, "Doppelte Einreichung"},
    {"AM06", K::Reason, "Betrag unter dem vereinbarten Mindestbetrag"},
    {"AM07", K::Reason, "Betrag von einer Behörde gesperrt"},
    {"AM09", K::Reason, "Betrag entspricht nicht dem vereinbarten Betrag"},
    {"AM10", K::Reason, "Kontrollsumme stimmt nicht mit der Summe der Beträge überein"},
    {"AM11", K::Reason, "Währung der Zahlung falsch oder fehlt"},
    {"AM12", K::Reason, "Betrag fehlt oder ist ungültig"},
    {"AM13", K::Reason, "Betrag über dem Limit des Zahlungsverkehrssystems"},
    {"AM14", K::Reason, "Betrag über dem mit der Bank vereinbarten Limit"},
    {"AM15", K::Reason, "Betrag unter dem Mindestbetrag des Zahlungsverkehrssystems"},
    {"AM16", K::Reason, "Kontrollsumme der Datei falsch"},
    {"AM17", K::Reason, "Kontrollsumme des Sammlers falsch"},
    {"AM18", K::Reason, "Anzahl der Zahlungen falsch oder fehlt"},
    {"AM19", K::Reason, "Anzahl der Zahlungen in der Datei falsch oder fehlt"},
    {"AM20", K::Reason, "Anzahl der Zahlungen im Sammler falsch"},
    {"AM21", K::Reason, "Vereinbartes Limit überschritten"},
    {"AM23", K::Reason, "Betrag über dem Verrechnungslimit"},
    {"ARDT", K::Reason, "Zahlung wurde bereits zurückgegeben"},
    {"BE01", K::Reason, "Name des Kunden passt nicht zum Konto"},
    {"BE04", K::Reason, "Anschrift des Empfängers fehlt oder ist falsch"},
    {"BE05", K::Reason, "Einreicher unbekannt (z. B. Gläubiger-ID falsch)"},
    {"BE06", K::Reason, "Kunde bei der Bank unbekannt"},
    {"BE07", K::Reason, "Anschrift des Zahlers fehlt oder ist falsch"},
    {"BE08", K::Reason, "Name des Zahlers fehlt"},
    {"BE09", K::Reason, "Länderkennung fehlt oder ist falsch"},
    {"BE10", K::Reason, "Land des Zahlers fehlt oder ist falsch"},
    {"BE11", K::Reason, "Land des Empfängers fehlt oder ist falsch"},
    {"BE15", K::Reason, "Identifikation fehlt oder ist ungültig"},
    {"BE16", K::Reason, "Identifikation des Zahlers fehlt oder ist ungültig"},
    {"BE17", K::Reason, "Identifikation des Empfängers fehlt oder ist ungültig"},
    {"BE19", K::Reason, "Entgeltregelung für diese Zahlungsart ungültig"},
    {"BE20", K::Reason, "Name zu lang für diese Zahlungsart"},
    {"BE21", K::Reason, "Name fehlt oder ist ungültig"},
    {"BE22", K::Reason, "Name des Empfängers fehlt"},
    {"CH03", K::Reason, "Ausführungstermin zu weit in der Zukunft"},
    {"CH04", K::Reason, "Ausführungstermin zu weit in der Vergangenheit"},
    {"CH07", K::Reason, "Angabe auf dieser Ebene nicht erlaubt"},
    {"CH09", K::Reason, "Mandatsänderung nicht erlaubt"},
    {"CH10", K::Reason, "Angaben zur Mandatsänderung fehlen"},
    {"CH11", K::Reason, "Gläubiger-Identifikationsnummer falsch"},
    {"CH12", K::Reason, "Gläubiger-Identifikationsnummer in der Zahlung nicht eindeutig"},
    {"CH13", K::Reason, "Ursprüngliches Konto des Zahlers darf nicht angegeben werden"},
    {"CH14", K::Reason, "Ursprüngliche Bank des Zahlers darf nicht angegeben werden"},
    {"CH15", K::Reason, "Strukturierter Verwendungszweck länger als 140 Zeichen"},
    {"CH16", K::Reason, "Inhalt fehlerhaft"},
    {"CH17", K::Reason, "Angabe nicht erlaubt"},
    {"CH19", K::Reason, "Termin auf den nächsten TARGET-Geschäftstag verschoben"},
    {"CH20", K::Reason, "Zu viele Nachkommastellen für die Währung"},
    {"CH21", K::Reason, "Pflichtangabe fehlt"},
    {"CH22", K::Reason, "Basis- und Firmenlastschriften nicht in derselben Datei erlaubt"},
    {"CN01", K::Reason, "Autorisierung widerrufen"},
    {"CNOR", K::Reason, "Bank des Empfängers im Verfahren nicht erreichbar"},
    {"CURR", K::Reason, "Währung falsch"},
    {"CUST", K::Reason, "Auf Wunsch des Kunden"},
    {"DNOR", K::Reason, "Bank des Zahlers im Verfahren nicht erreichbar"},
    {"DS01", K::Reason, "Elektronische Unterschriften korrekt"},
    {"DS02", K::Reason, "Auftrag von einem Berechtigten storniert"},
    {"DS03", K::Reason, "Stornierung des Auftrags nicht gelungen"},
    {"DS04", K::Reason, "Auftrag von der Bank abgelehnt (inhaltlich)"},
    {"DS05", K::Reason, "Auftrag korrekt, zur Weiterverarbeitung weitergeleitet"},
    {"DS06", K::Reason, "Auftrag an die Verteilte Elektronische Unterschrift (VEU) übergeben"},
    {"DS07", K::Reason, "Auftrag vom Bankrechner vollständig bearbeitet"},
    {"DS08", K::Reason, "Datei konnte nicht entpackt werden"},
    {"DS09", K::Reason, "Datei konnte nicht entschlüsselt werden"},
    {"DS0A", K::Reason, "Unterschrift unter der Datei erforderlich"},
    {"DS0B", K::Reason, "Unterschrift für dieses Format fehlt oder ist ungültig"},
    {"DS0C", K::Reason, "Zertifikat des Unterzeichners gesperrt"},
    {"DS0D", K::Reason, "Zertifikat des Unterzeichners ungültig"},
    {"DS0E", K::Reason, "Zertifikat des Unterzeichners fehlt"},
    {"DS0F", K::Reason, "Aussteller des Zertifikats unbekannt"},
    {"DS0G", K::Reason, "Unterzeichner für diese Auftragsart nicht berechtigt"},
    {"DS0H", K::Reason, "Unterzeichner für dieses Konto nicht berechtigt"},
    {"DS0K", K::Reason, "Zu viele Zahlungen für diesen Unterzeichner"},
    {"DS10", K::Reason, "Zertifikat des ersten Unterzeichners gesperrt"},
    {"DS11", K::Reason, "Zertifikat des ersten Unterzeichners ungültig"},
    {"DS12", K::Reason, "Zertifikat des ersten Unterzeichners fehlt"},
    {"DS13", K::Reason, "Aussteller des Zertifikats des ersten Unterzeichners unbekannt"},
    {"DS14", K::Reason, "Teilnehmer dem Bankrechner unbekannt"},
    {"DS15", K::Reason, "Dieselbe Unterschrift wurde schon übermittelt"},
    {"DS16", K::Reason, "Version des öffentlichen Schlüssels falsch"},
    {"DS17", K::Reason, "Auftragsdaten und Unterschriften passen nicht zusammen"},
    {"DS18", K::Reason, "Prüfung nicht möglich, Auftrag bitte neu senden"},
    {"DS19", K::Reason, "Unterschriftsberechtigung reicht nicht aus"},
    {"DS20", K::Reason, "Zertifikat des zweiten Unterzeichners gesperrt"},
    {"DS21", K::Reason, "Zertifikat des zweiten Unterzeichners ungültig"},
    {"DS22", K::Reason, "Zertifikat des zweiten Unterzeichners fehlt"},
    {"DS23", K::Reason, "Aussteller des Zertifikats des zweiten Unterzeichners unbekannt"},
    {"DS24", K::Reason, "Wartezeit abgelaufen, Unterschriften unvollständig"},
    {"DS25", K::Reason, "Auftragsdatei vom Bankrechner gelöscht"},
    {"DS26", K::Reason, "Derselbe Teilnehmer hat mehrfach unterschrieben"},
    {"DS27", K::Reason, "Teilnehmer noch nicht freigeschaltet"},
    {"DS28", K::Reason, "Technischer Fehler bei der Verarbeitung"},
    {"DT01", K::Reason, "Datum ungültig"},
    {"DT02", K::Reason, "Erstellungszeitpunkt der Datei ungültig"},
    {"DT03", K::Reason, "Termin ist kein Bankarbeitstag"},
    {"DT04", K::Reason, "Termin in der Zukunft nicht möglich"},
    {"DT05", K::Reason, "Nach dem Annahmeschluss eingegangen (Termin überschritten)"},
    {"DT06", K::Reason, "Ausführungstermin wurde geändert"},
    {"DU01", K::Reason, "Nachrichtenreferenz nicht eindeutig"},
    {"DU02", K::Reason, "Referenz des Sammlers nicht eindeutig"},
    {"DU03", K::Reason, "Zahlung nicht eindeutig"},
    {"DU04", K::Reason, "Ende-zu-Ende-Referenz nicht eindeutig"},
    {"DU05", K::Reason, "Auftragsreferenz nicht eindeutig"},
    {"DUPL", K::Reason, "Doppelte Zahlung"},
    {"ED05", K::Reason, "Verrechnung fehlgeschlagen"},
    {"ED06", K::Reason, "Zahlungsverkehrssystem nicht verfügbar"},
    {"ERIN", K::Reason, "Erweiterter Verwendungszweck wird nicht unterstützt"},
    {"FF01", K::Reason, "Dateiformat ungültig oder unvollständig"},
    {"FF02", K::Reason, "Syntaxfehler (Einzelheiten im Zusatztext)"},
    {"FF03", K::Reason, "Zahlungsart fehlt oder ist ungültig"},
    {"FF04", K::Reason, "Service-Level fehlt oder ist ungültig"},
    {"FF05", K::Reason, "Verfahrensart (z. B. CORE, B2B, INST) fehlt oder ist ungültig"},
    {"FF06", K::Reason, "Kategorie-Zweck fehlt oder ist ungültig"},
    {"FF07", K::Reason, "Zahlungszweck fehlt oder ist ungültig"},
    {"FF08", K::Reason, "Ende-zu-Ende-Referenz fehlt oder ist ungültig"},
    {"FF10", K::Reason, "Technisches Problem bei der Bank"},
    {"FF11", K::Reason, "Clearing-Auftrag abgebrochen"},
    {"FOCR", K::Reason, "Rückzahlung nach Rückrufanfrage"},
    {"FR01", K::Reason, "Rückgabe wegen Betrugs"},
    {"FRAD", K::Reason, "Betrügerisch veranlasste Zahlung"},
    {"ID01", K::Reason, "Unterschrift ohne zugehörige Auftragsdatei eingegangen"},
    {"LEGL", K::Reason, "Rechtliche Gründe (behördliche oder gerichtliche Anordnung)"},
    {"MD01", K::Reason, "Mandat liegt nicht vor / ungültig"},
    {"MD02", K::Reason, "Mandatsangaben fehlen oder sind falsch"},
    {"MD05", K::Reason, "Lastschrift hätte nicht eingezogen werden dürfen"},
    {"MD06", K::Reason, "Widerspruch des Zahlungspflichtigen (Rückgabe innerhalb von 8 Wochen)"},
    {"MD07", K::Reason, "Zahlungspflichtiger verstorben"},
    {"MS02", K::Reason, "Vom Kunden veranlasst, ohne Angabe von Gründen"},
    {"MS03", K::Reason, "Von der Bank veranlasst, ohne Angabe von Gründen"},
    {"NARR", K::Reason, "Grund steht im Zusatztext"},
    {"NOAS", K::Reason, "Keine Antwort des Empfängers"},
    {"NOOR", K::Reason, "Ursprüngliche Zahlung nicht eingegangen"},
    {"RC01", K::Reason, "BIC falsch"},
    {"RC02", K::Reason, "Bankkennung fehlt oder ist ungültig"},
    {"RC03", K::Reason, "Kennung der Bank des Zahlers fehlt oder ist ungültig"},
    {"RC04", K::Reason, "Kennung der Bank des Empfängers fehlt oder ist ungültig"},
    {"RC05", K::Reason, "BIC fehlt oder ist ungültig"},
    {"RC06", K::Reason, "BIC des Zahlers fehlt oder ist ungültig"},
    {"RC07", K::Reason, "BIC des Empfängers fehlt oder ist ungültig"},
    {"RC08", K::Reason, "Clearing-Kennung fehlt oder ist ungültig"},
    {"RC11", K::Reason, "Zwischengeschaltete Bank falsch oder fehlt"},
    {"RC12", K::Reason, "Gläubiger-Identifikationsnummer fehlt oder ist ungültig"},
    {"RF01", K::Reason, "Referenz in der Datei nicht eindeutig"},
    {"RR01", K::Reason, "Konto oder Identifikation des Zahlers fehlt (gesetzliche Pflicht)"},
    {"RR02", K::Reason, "Name oder Anschrift des Zahlers fehlt (gesetzliche Pflicht)"},
    {"RR03", K::Reason, "Name oder Anschrift des Empfängers fehlt (gesetzliche Pflicht)"},
    {"RR04", K::Reason, "Aufsichtsrechtliche Gründe"},
    {"RR05", K::Reason, "Meldeangaben fehlen oder sind ungültig"},
    {"RR06", K::Reason, "Steuerangaben fehlen oder sind ungültig"},
    {"RR07", K::Reason, "Verwendungszweck entspricht nicht den Regeln der Zahlungsart"},
    {"RR08", K::Reason, "Verwendungszweck wurde gekürzt"},
    {"RR09", K::Reason, "Strukturierte Gläubigerreferenz fehlt oder ist ungültig"},
    {"RR10", K::Reason, "Unzulässige Zeichen"},
    {"RR11", K::Reason, "Kennung eines Bankdienstes fehlt oder ist ungültig"},
    {"RR12", K::Reason, "Vorgeschriebene Identifikation fehlt oder ist ungültig"},
    {"RUTA", K::Reason, "Rückgabe nach Nachforschung, keine Abhilfe möglich"},
    {"SL01", K::Reason, "Besonderer Dienst der Bank des Zahlers (z. B. Lastschriftsperre)"},
    {"SL02", K::Reason, "Besonderer Dienst der Bank des Empfängers"},
    {"SL03", K::Reason, "Besonderer Dienst des Zahlungsverkehrssystems"},
    {"SL11", K::Reason, "Empfänger steht nicht auf der Positivliste des Zahlers"},
    {"SL12", K::Reason, "Empfänger steht auf der Sperrliste des Zahlers"},
    {"SL13", K::Reason, "Höchstzahl an Lastschriften im Zeitraum überschritten"},
    {"SL14", K::Reason, "Höchstbetrag je Lastschrift überschritten"},
    {"TA01", K::Reason, "Übertragung der Datei abgebrochen"},
    {"TD01", K::Reason, "Keine Daten zum Abholen vorhanden"},
    {"TD02", K::Reason, "Datei nicht lesbar (z. B. unbekanntes Format)"},
    {"TD03", K::Reason, "Dateiformat unvollständig oder ungültig"},
    {"TECH", K::Reason, "Rückruf wegen eines technischen Fehlers"},
    {"TM01", K::Reason, "Nach dem Annahmeschluss eingegangen"},
    {"TS01", K::Reason, "Übertragung der Datei erfolgreich"},
    {"TS04", K::Reason, "Auftrag zur Freigabe per Begleitzettel übergeben"},
    {"UPAY", K::Reason, "Zahlung nicht gerechtfertigt"},

    // Result of the name check of the payee.
    {"RCVC", K::NameCheck, "Empfängername stimmt überein"},
    {"RVMC", K::NameCheck, "Empfängername stimmt nur nahezu überein (Bank nennt den hinterlegten Namen)"},
    {"RVNA", K::NameCheck, "Empfängerüberprüfung nicht möglich"},
    {"RVNM", K::NameCheck, "Empfängername stimmt nicht überein"},
};

constexpr bool Before(const StatusCodeEntry& a, const StatusCodeEntry& b) {
    return std::tie(a.kind, a.code) < std::tie(b.kind, b.code);
}

constexpr bool SortedWithoutRepeats() {
    for (size_t i = 1; i < std::size(kCodes); ++i)
        if (!Before(kCodes[i - 1], kCodes[i])) return false;
    return true;
}
static_assert(SortedWithoutRepeats(), "the code table must be sorted by kind and code, each pair once");

const StatusCodeEntry* Find(CodeKind kind, std::string_view code) {
    const StatusCodeEntry key{code, kind, {}};
    const auto it = std::lower_bound(std::begin(kCodes), std::end(kCodes), key, Before);
    return it != std::end(kCodes) && it->kind == kind && it->code == code ? it : nullptr;
}

// The DK reports carry the name check's result as the status of the payment
// (and its summary in the block's and group's status), so a lookup of any
// kind finds it.
const StatusCodeEntry* FindWithNameCheck(CodeKind kind, std::string_view code) {
    if (const StatusCodeEntry* entry = Find(kind, code)) return entry;
    return kind == CodeKind::NameCheck ? nullptr : Find(CodeKind::NameCheck, code);
}

}  // namespace

std::string CodeText(CodeKind kind, std::string_view code) {
    const StatusCodeEntry* entry = FindWithNameCheck(kind, code);
    return entry ? A(entry->text) : std::string("unbekannter Code");
}

bool KnownCode(CodeKind kind, std::string_view code) { return FindWithNameCheck(kind, code) != nullptr; }

bool IsNameCheckCode(std::string_view code) { return Find(CodeKind::NameCheck, code) != nullptr; }

bool NameCheckFlags(std::string_view code) { return IsNameCheckCode(code) && code != "RCVC"; }

std::span<const StatusCodeEntry> StatusCodeTable() { return kCodes; }

}  // namespace valorix
