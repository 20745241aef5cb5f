/*
 * Checks the German texts that rules/statuscodes gives for status, reason and name-check codes.
 * CodeText and KnownCode are checked per kind, including codes that belong to another kind or are
 * malformed. The name-check helpers are tested against their four results. The whole
 * StatusCodeTable is checked for duplicates, code form and text length. Expected texts are written
 * in UTF-8 and passed through A() before comparison, because CodeText returns text in the narrow
 * code page.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/codepage.h"
#include "rules/statuscodes.h"

namespace valorix::test {

TEST(CodeText, GivesTheGermanMeaningInTheNarrowCodePage) {
    struct Case {
        CodeKind kind;
        const char* code;
        const char* text;  // UTF-8
    } cases[] = {
        {CodeKind::Status, "RJCT", "abgelehnt"},
        {CodeKind::Status, "ACCP", "angenommen (Kundenprofil geprüft)"},
        {CodeKind::Status, "PART", "teilweise angenommen"},
        {CodeKind::Status, "PDNG", "in Bearbeitung (noch offen)"},
        {CodeKind::Status, "ACCC", "ausgeführt, dem Konto des Empfängers gutgeschrieben"},  // first row
        {CodeKind::Status, "RVCM", "Empfängerüberprüfung abgeschlossen, nicht jeder Name stimmt überein"},
        {CodeKind::Reason, "AB01", "Abbruch im Clearing: Zeit überschritten"},  // first reason
        {CodeKind::Reason, "AC04", "Konto erloschen"},
        {CodeKind::Reason, "AM04", "Deckung nicht ausreichend"},
        {CodeKind::Reason, "AM12", "Betrag fehlt oder ist ungültig"},
        {CodeKind::Reason, "MD01", "Mandat liegt nicht vor / ungültig"},
        {CodeKind::Reason, "MD06", "Widerspruch des Zahlungspflichtigen (Rückgabe innerhalb von 8 Wochen)"},
        {CodeKind::Reason, "DS0A", "Unterschrift unter der Datei erforderlich"},  // a letter after the digit
        {CodeKind::Reason, "AGNT", "Falsche Bank im Zahlungsweg angegeben"},
        {CodeKind::Reason, "FOCR", "Rückzahlung nach Rückrufanfrage"},
        {CodeKind::Reason, "UPAY", "Zahlung nicht gerechtfertigt"},  // last reason
        {CodeKind::NameCheck, "RCVC", "Empfängername stimmt überein"},
        {CodeKind::NameCheck, "RVMC", "Empfängername stimmt nur nahezu überein (Bank nennt den hinterlegten Namen)"},
        {CodeKind::NameCheck, "RVNM", "Empfängername stimmt nicht überein"},
        {CodeKind::NameCheck, "RVNA", "Empfängerüberprüfung nicht möglich"},  // last row
        // The banks write the name check's result where a status stands.
        {CodeKind::Status, "RVMC", "Empfängername stimmt nur nahezu überein (Bank nennt den hinterlegten Namen)"},
        {CodeKind::Reason, "RVNM", "Empfängername stimmt nicht überein"},
        // Another kind's code, or not quite a code, is unknown.
        {CodeKind::Status, "AC04", "unbekannter Code"},
        {CodeKind::Reason, "RJCT", "unbekannter Code"},
        {CodeKind::NameCheck, "RJCT", "unbekannter Code"},
        {CodeKind::NameCheck, "RVCM", "unbekannter Code"},
        {CodeKind::Reason, "ac04", "unbekannter Code"},
        {CodeKind::Reason, "AC04 ", "unbekannter Code"},
        {CodeKind::Reason, "AC0", "unbekannter Code"},
        {CodeKind::Reason, "", "unbekannter Code"},
        {CodeKind::Status, "AAAA", "unbekannter Code"},
        {CodeKind::NameCheck, "ZZZZ", "unbekannter Code"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeText(c.kind, c.code), A(c.text)) << c.code;
        // KnownCode must agree with CodeText: it is true exactly when the text differs from the
        // "unbekannter Code" marker.
        EXPECT_EQ(KnownCode(c.kind, c.code), std::string_view(c.text) != "unbekannter Code") << c.code;
    }
    // The expected bytes are written directly instead of through A(), so this line pins the exact
    // narrow encoding rather than relying on A() to produce it.
    EXPECT_EQ(CodeText(CodeKind::Status, "ACWC"), "angenommen mit \xC4nderungen");
    // A five-byte view ending in NUL must not match AC04, so the lookup compares the whole length
    // and does not stop at a terminator.
    EXPECT_EQ(CodeText(CodeKind::Reason, std::string_view("AC04\0", 5)), "unbekannter Code");
}

TEST(NameCheck, KnowsItsFourResultsAndFlagsAllButTheMatch) {
    struct Case {
        const char* code;
        bool nameCheck, flags;
    } cases[] = {
        {"RCVC", true, false},  {"RVMC", true, true},   {"RVNM", true, true},
        {"RVNA", true, true},   {"RVCM", false, false}, {"RJCT", false, false},
        {"AC01", false, false}, {"rvmc", false, false}, {"", false, false},
    };
    // IsNameCheckCode accepts only the four upper-case name-check results. NameCheckFlags is true
    // for RVMC, RVNM and RVNA, false for the full match RCVC, and false for everything else,
    // including the status RVCM.
    for (const Case& c : cases) {
        EXPECT_EQ(IsNameCheckCode(c.code), c.nameCheck) << c.code;
        EXPECT_EQ(NameCheckFlags(c.code), c.flags) << c.code;
    }
}

// Every row is found again through the lookup (the table is sorted), each kind
// and code stands once, codes have the form of the code lists and every text
// is one short line that survives the code page.
TEST(StatusCodeTable, HoldsEachCodeOnceWithAShortGermanText) {
    const auto table = StatusCodeTable();
    // The lower bound stops an empty or cut-down table from letting the loop pass without checking
    // anything.
    ASSERT_GT(table.size(), 200u);
    std::set<std::pair<CodeKind, std::string_view>> seen;
    for (const StatusCodeEntry& entry : table) {
        // emplace sets .second to false for a repeated kind and code pair, so a duplicate row is
        // reported by its code.
        EXPECT_TRUE(seen.emplace(entry.kind, entry.code).second) << entry.code;
        ASSERT_EQ(entry.code.size(), 4u) << entry.code;
        for (char ch : entry.code) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << entry.code;
        // Length and characters are checked on the code-page form, so 80 counts narrow bytes. A
        // question mark there would show a character that did not survive the conversion.
        const std::string text = A(entry.text);
        EXPECT_FALSE(text.empty()) << entry.code;
        EXPECT_LE(text.size(), 80u) << entry.code;
        EXPECT_EQ(text.find_first_of("?\n"), std::string::npos) << entry.code;
        // Looking every entry up again proves the lookup finds each row, which only holds if the
        // table is stored in the order the search expects.
        EXPECT_TRUE(KnownCode(entry.kind, entry.code)) << entry.code;
        EXPECT_EQ(CodeText(entry.kind, entry.code), text) << entry.code;
    }
    // All four name-check results must appear under the NameCheck kind, whatever other kinds also
    // list them.
    for (const char* code : {"RCVC", "RVMC", "RVNM", "RVNA"})
        EXPECT_TRUE(seen.count({CodeKind::NameCheck, code})) << code;
}

}  // namespace valorix::test
