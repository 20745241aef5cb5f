/*
 * Runs the valorix check command end to end on bank status reports (several pain.002 editions, a
 * container and a camt.054 statement) and compares its German text, JSON and HTML output. The
 * StatusReports fixture points the XDG data and config directories at a fresh temporary home and
 * freezes the clock in SetUp, so check times shown in the output are the same on every run.
 * TearDown releases the clock and sets VALORIX_HISTORY back to "0". Call puts a data directory
 * under that home in front of the arguments, supplies empty standard input and captures the exit
 * status and both streams in a CheckRun. The parsing tests run each file once in tree mode and
 * once with --sax and expect the same output from both.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli.h"
#include "platform/clock.h"
#include "support.h"

namespace valorix::test {

namespace {

// Result of one Call: the value returned by RunValorixCheck and everything it wrote to its output
// and error streams.
struct CheckRun {
    int status;
    std::string out, err;
};

// Path of a fixture under FixturesDir()/status. Names with spaces, such as 'Lohn Dezember.xml',
// pass through unchanged.
std::string StatusFixture(const std::string& name) { return FixturesDir() + "/status/" + name; }

// The report without its first line (the verdict, which names the file).
std::string AfterVerdict(const std::string& out) {
    // The verdict is cut at the first newline. Output with no newline gives an empty string, so a
    // comparison fails instead of matching the verdict itself.
    const size_t end = out.find('\n');
    return end == std::string::npos ? std::string() : out.substr(end + 1);
}

}  // namespace

// Each test gets its own fixture object and therefore its own TempDir, so history and data from
// one test never reach another through the file system.
class StatusReports : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 1 makes setenv overwrite an existing value. Without it, XDG settings
        // inherited from the shell would decide where the command reads and writes.
        setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
        // Freezing the clock makes any time the command stamps fixed. The history test expects
        // exactly this time in its "geprüft am" sentence.
        SetClock(MakeDate(2026, 12, 1, 12, 0, 0));
    }
    void TearDown() override {
        // Clearing the clock override and switching VALORIX_HISTORY off keeps the setting made in
        // MatchedToTheSentFileFromTheHistory from reaching later tests in the same process.
        SetClock(std::nullopt);
        setenv("VALORIX_HISTORY", "0", 1);
    }
    // args is taken by value so the data-dir pair can be put at the front without changing the
    // caller's vector. The empty istringstream gives the command nothing on standard input.
    CheckRun Call(std::vector<std::string> args) {
        // Every call in a test uses m_home/d as its data directory, so a file checked in one call
        // can be found through the history in the next.
        args.insert(args.begin(), {"--data-dir", m_home / "d"});
        std::istringstream in;
        std::ostringstream out, err;
        const int status = RunValorixCheck(args, in, out, err);
        return CheckRun{status, out.str(), err.str()};
    }
    // Temporary home shared by SetUp, Call and the tests. Paths are built from it with operator/
    // and used as strings.
    TempDir m_home;
};

// Each edition's report, validated against its own schema, reads as the
// same table in both modes: the rejected payments first, with their reasons in German.
TEST_F(StatusReports, EveryEditionReadsAsATableInBothModes) {
    // Each case pairs a fixture with the edition label the verdict line must name and the exact
    // remainder of the report. Editions no longer sent by banks expect a warning line first, and
    // the container also expects a line saying it cannot be sent by FinTS/HBCI.
    const struct Case {
        const char* file;
        const char* verdict;
        const char* rest;
    } cases[] = {
        {"pain.002.001.03-two-rejected.xml", "Statusbericht 3.0 bis 3.6",
         "Warnung: Das Format pain.002.001.03 wird von deutschen Banken seit dem 14.11.2026 nicht mehr versandt!\n"
         "Statusbericht zur Nachricht 'LOHN-2026-12' (pain.001.001.03), 5 Zahlungen, Summe 8.711,50\n"
         "  2 von 5 Zahlungen abgelehnt, Summe 4.711,00 EUR\n"
         "  3 von 5 Zahlungen angenommen, Summe 4.000,50 EUR\n"
         "  Abgelehnt: Zahlung 'E2E-2' (Block 'PMT-LOHN-1'), 3.000,00 EUR, Bernd Schulz, DE02500105170137075030: "
         "AC04 (Konto erloschen)\n"
         "  Abgelehnt: Zahlung 'E2E-4' (Block 'PMT-LOHN-2'), 1.711,00 EUR, Dieter Roth, DE02300209000106531065: "
         "AM05 (Doppelte Einreichung)\n"},
        {"pain.002.002.03-file-rejected.xml", "Statusbericht 2.5/2.6",
         "Warnung: Das Format pain.002.002.03 wird von deutschen Banken seit dem 20.11.2022 nicht mehr versandt!\n"
         "Statusbericht zur Nachricht 'BEITRAG-2013-05' (pain.008.002.02), 120 Zahlungen, Summe 4.711,00: "
         "RJCT (abgelehnt)\n"
         "  Grund: FF01 (Dateiformat ungültig oder unvollständig)\n"
         "  120 von 120 Zahlungen abgelehnt, Summe 4.711,00 EUR\n"},
        {"pain.002.003.03-block-rejected.xml", "Statusbericht 2.7/2.8/2.9",
         "Warnung: Das Format pain.002.003.03 wird von deutschen Banken seit dem 20.11.2022 nicht mehr versandt!\n"
         "Statusbericht zur Nachricht 'LS-2016-11' (pain.008.003.02)\n"
         "  Abgelehnt: Block 'PMT-FRST': DT01 (Datum ungültig)\n"},
        {"pain.002.002.02-edition24.xml", "Statusbericht 2.4",
         "Warnung: Das Format pain.002.002.02 wird von deutschen Banken seit dem 20.11.2022 nicht mehr versandt!\n"
         "Statusbericht zur Nachricht 'UEB-2010-07' (pain.001.002.02)\n"
         "  1 Zahlung abgelehnt, Summe 99,90 EUR\n"
         "  Abgelehnt: Zahlung 'REF-7' (Block 'PMT-A'), 99,90 EUR, Fritz Lang, DE02100500000054540402: "
         "AC01 (IBAN oder Kontonummer falsch oder fehlt)\n"},
        {"pain.002.001.10-name-check.xml", "Statusbericht 3.7 gültig seit November 2023",
         "Statusbericht zur Nachricht 'MIETE-2026-12' (pain.001.001.09), 3 Zahlungen, Summe 2.400,00: "
         "RVCM (Empfängerüberprüfung abgeschlossen, nicht jeder Name stimmt überein)\n"
         "  1 von 3 Zahlungen: Empfängername stimmt nur nahezu überein (Bank nennt den hinterlegten Namen) (RVMC), "
         "Summe 800,00 EUR\n"
         "  1 von 3 Zahlungen: Empfängername stimmt überein (RCVC), Summe 1.200,00 EUR\n"
         "  1 von 3 Zahlungen: Empfängername stimmt nicht überein (RVNM), Summe 400,00 EUR\n"
         "  Empfängerprüfung: Zahlung 'MIETE-1' (Block 'PMT-MIETE'), 800,00 EUR, Hausverwaltung Kuhn, "
         "DE02120300000000202051: RVMC (Empfängername stimmt nur nahezu überein (Bank nennt den hinterlegten "
         "Namen)); Name bei der Bank des Empfängers: 'Hausverwaltung Kühn GmbH'\n"
         "  Empfängerprüfung: Zahlung 'MIETE-3' (Block 'PMT-MIETE'), 400,00 EUR, Stadtwerke Musterstadt, "
         "DE02100500000054540402: RVNM (Empfängername stimmt nicht überein)\n"},
        {"container.nnn.003.02-two-reports.xml", "2.7/2.8/2.9 aktuell bis 19.11.2016",
         "Warnung: Das Format container.nnn.003.02 wird von deutschen Banken seit dem 20.11.2022 nicht mehr "
         "angenommen!\n"
         "Ein direkter Versand der Datei per FinTS/HBCI ist nicht möglich, da Containerformate nicht unterstützt "
         "werden.\n"
         "Statusbericht zur Nachricht 'UEB-A' (pain.001.003.03)\n"
         "  1 Zahlung abgelehnt, Summe 10,00 EUR\n"
         "  Abgelehnt: Zahlung 'A-1' (Block 'PMT-1'), 10,00 EUR: AC04 (Konto erloschen)\n"
         "Statusbericht zur Nachricht 'UEB-B' (pain.001.003.03)\n"
         "  1 Zahlung abgelehnt, Summe 10,00 EUR\n"
         "  Abgelehnt: Zahlung 'B-1' (Block 'PMT-1'), 10,00 EUR: XY12 (unbekannter Code)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = StatusFixture(c.file);
        // Both parser modes must give byte-identical output. The nested SCOPED_TRACE calls add the
        // file and the mode to any failure, so a mismatch points at the pair that caused it.
        for (const bool sax : {false, true}) {
            SCOPED_TRACE(sax ? "event mode" : "tree mode");
            // --no-history keeps the history out of play, so no "Statusbericht zu" sentence or
            // "(Zeile n)" suffix can appear and the expected text stays fixed.
            const CheckRun run = Call(sax ? std::vector<std::string>{"--no-history", "--sax", path}
                                          : std::vector<std::string>{"--no-history", path});
            // Status 0 means the report was judged correct. run.err is streamed into the failure
            // message so a failing fixture shows the command's diagnostics.
            EXPECT_EQ(run.status, 0) << run.err;
            // The whole output is compared: the verdict built from the path and the case's edition
            // label, followed by the case's remainder word for word.
            EXPECT_EQ(run.out,
                      "'" + path + "' enthält einen korrekten Statusbericht pain.002 (" + c.verdict + ")!\n" + c.rest);
        }
    }
}

// A statement's returned direct debits are listed with their reasons.
TEST_F(StatusReports, StatementListsItsReturns) {
    // Only the text after the verdict is compared, so the fixture path in the verdict does not
    // need to be rebuilt here.
    const CheckRun run = Call({"--no-history", StatusFixture("camt.054-two-returns.xml")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(AfterVerdict(run.out),
              "Warnung: Das Format camt.054.001.02 wird von deutschen Banken seit dem 16.11.2025 nicht mehr versandt!\n"
              "Rückgaben und Rücklastschriften: 2\n"
              "  Zahlung 'BEITRAG-17', Mandat 'MANDAT-17', 48,00 EUR, gebucht am 09.12.2026, Gerd Hansen, "
              "DE02120300000000202051: MD06 (Widerspruch des Zahlungspflichtigen (Rückgabe innerhalb von 8 Wochen)): "
              "Rueckgabe auf Verlangen des Zahlers\n"
              "  Zahlung 'BEITRAG-23', Mandat 'MANDAT-23', 1.250,00 EUR, gebucht am 09.12.2026, Helga Ott, "
              "DE02500105170137075030: AM04 (Deckung nicht ausreichend)\n");
    // The same fixture is run again with --json. nlohmann::json::parse throws on malformed text,
    // which fails the test.
    const nlohmann::json j =
        nlohmann::json::parse(Call({"--no-history", "--json", StatusFixture("camt.054-two-returns.xml")}).out);
    // ASSERT stops the test if the key is missing, because operator[] on a const json with an
    // absent key is undefined behaviour for the lookups below.
    ASSERT_TRUE(j.contains("statusReport"));
    EXPECT_EQ(j["statusReport"]["kind"], "statement-returns");
    ASSERT_EQ(j["statusReport"]["returns"].size(), 2u);
    // The JSON keeps amounts as decimal strings with a dot and two places, and dates in ISO
    // year-month-day form. For example, the text's "1.250,00 EUR" appears as "1250.00".
    EXPECT_EQ(j["statusReport"]["returns"][1]["amount"], "1250.00");
    EXPECT_EQ(j["statusReport"]["returns"][1]["reasons"][0]["code"], "AM04");
    EXPECT_EQ(j["statusReport"]["returns"][1]["bookingDate"], "2026-12-09");
}

// With the sent file in the history, the report names it and each rejected
// payment its line there (by end-to-end id and amount); --summary lists
// every payment, and the JSON carries the same.
TEST_F(StatusReports, MatchedToTheSentFileFromTheHistory) {
    // History is switched on for this test only. TearDown switches it off again.
    setenv("VALORIX_HISTORY", "1", 1);
    const std::string sent = m_home / "Lohn Dezember.xml";
    WriteFile(sent, ReadFile(StatusFixture("Lohn Dezember.xml")));
    // Checking the sent payment file first records it in the history under the frozen clock time.
    // The report checked later is matched against that record.
    ASSERT_EQ(Call({sent}).status, 0);
    // The clock moves forward before the report is checked. The expected sentence still shows the
    // earlier time, which proves it names when the sent file was checked, not the current time.
    SetClock(MakeDate(2026, 12, 2, 9, 30, 0));
    const std::string report = StatusFixture("pain.002.001.03-two-rejected.xml");
    const CheckRun run = Call({report});
    // lexically_normal removes redundant separators and dot segments from the joined path, giving
    // the form the sentence is expected to show.
    const std::string named = "Statusbericht zu '" + std::filesystem::path(sent).lexically_normal().string() +
                              "', geprüft am 01.12.2026 12:00\n";
    EXPECT_NE(run.out.find(named), std::string::npos) << run.out;
    // Each rejected payment's reason line ends with the line where that payment stands in the sent
    // file, found by end-to-end id and amount.
    EXPECT_NE(run.out.find("AC04 (Konto erloschen) (Zeile 57)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("AM05 (Doppelte Einreichung) (Zeile 121)\n"), std::string::npos) << run.out;

    // --summary adds the payments the report accepts.
    const std::string checked = StatusFixture("pain.002.001.10-name-check.xml");
    const std::string accepted = "  Empfängerprüfung: Zahlung 'MIETE-2' (Block 'PMT-MIETE'), 1.200,00 EUR, Garagen "
                                 "Weber, DE02500105170137075030: RCVC (Empfängername stimmt überein)\n";
    // Only with --summary is the accepted payment MIETE-2 listed. The following call proves the
    // default output leaves it out.
    EXPECT_NE(Call({"--summary", checked}).out.find(accepted), std::string::npos);
    EXPECT_EQ(Call({checked}).out.find(accepted), std::string::npos);

    // With history on, each JSON group carries the matched original's check time and line numbers
    // for the block and for each of its transactions.
    const nlohmann::json j = nlohmann::json::parse(Call({"--json", report}).out);
    const nlohmann::json& group = j["statusReport"]["groups"][0];
    EXPECT_EQ(group["original"]["checked"], "01.12.2026 12:00");
    EXPECT_EQ(group["blocks"][0]["originalLine"], 13);
    EXPECT_EQ(group["blocks"][0]["transactions"][0]["originalLine"], 57);
    EXPECT_EQ(group["blocks"][0]["transactions"][0]["outcome"], "rejected");
    EXPECT_EQ(group["blocks"][0]["transactions"][0]["reasons"][0]["text"], "Konto erloschen");

    // The HTML report shows the table at its top, before the report's lines.
    const std::string html = m_home / "bericht.html";
    // The status is asserted before the page is read, so a failed run is not reported as a
    // puzzling read of a missing file.
    ASSERT_EQ(Call({"--html", html, report}).status, 0);
    const std::string page = ReadFile(html);
    const size_t table = page.find("<h2>Statusbericht</h2>");
    EXPECT_NE(table, std::string::npos);
    // Comparing positions proves the status table comes before the report's verdict line on the
    // page.
    EXPECT_LT(table, page.find("enthält einen korrekten Statusbericht"));
    EXPECT_NE(page.find("Konto erloschen"), std::string::npos);

    // Without the history the table stands alone.
    const CheckRun alone = Call({"--no-history", report});
    // The history still holds the sent file, but --no-history must suppress both the sent-file
    // sentence and every line reference.
    EXPECT_EQ(alone.out.find("Statusbericht zu '"), std::string::npos);
    EXPECT_EQ(alone.out.find("(Zeile "), std::string::npos);
}

// A report that breaks its schema is still read to its end without harm:
// groups inside blocks, sums beyond any amount, reasons inside reasons.
TEST_F(StatusReports, BrokenReportsAreReadWithoutHarm) {
    // Minimal pain.002.001.03 envelope. Each case body goes inside CstmrPmtStsRpt, and the
    // document is closed after it.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
                             "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>";
    // Sixty nines are beyond the range of any 64-bit integer and beyond the exact precision of a
    // double, so the control sum and amount must be handled without fitting a numeric type.
    const std::string nines(60, '9');
    const struct Case {
        const char* what;
        std::string body;
        const char* line;  ///< a line the report must hold
    } cases[] = {
        {"a group inside a block",
         "<OrgnlGrpInfAndSts><OrgnlMsgId>A</OrgnlMsgId></OrgnlGrpInfAndSts><OrgnlPmtInfAndSts>"
         "<OrgnlGrpInfAndSts><OrgnlMsgId>B</OrgnlMsgId></OrgnlGrpInfAndSts><OrgnlGrpInfAndSts/><OrgnlGrpInfAndSts/>"
         "<TxInfAndSts><OrgnlEndToEndId>X</OrgnlEndToEndId><TxSts>RJCT</TxSts></TxInfAndSts></OrgnlPmtInfAndSts>",
         "  Abgelehnt: Zahlung 'X'"},
        {"sums beyond any amount",
         "<OrgnlGrpInfAndSts><OrgnlMsgId>A</OrgnlMsgId><OrgnlNbOfTxs>3</OrgnlNbOfTxs><OrgnlCtrlSum>" + nines +
             "</OrgnlCtrlSum></OrgnlGrpInfAndSts><OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Amt>"
             "<InstdAmt Ccy=\"EUR\">" +
             nines + "</InstdAmt></Amt></OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>",
         "  1 von 3 Zahlungen abgelehnt\n"},
        {"reasons inside reasons",
         "<OrgnlGrpInfAndSts><OrgnlMsgId>A</OrgnlMsgId><StsRsnInf><StsRsnInf><Rsn><Cd>AC04</Cd></Rsn></StsRsnInf>"
         "<AddtlInf>x</AddtlInf></StsRsnInf></OrgnlGrpInfAndSts>",
         "Statusbericht zur Nachricht 'A'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_home / "broken.xml";
        // Every case overwrites the same file, so no case depends on what an earlier one wrote.
        WriteFile(path, head + c.body + "</CstmrPmtStsRpt></Document>\n");
        for (const bool sax : {false, true}) {
            const CheckRun run = Call(sax ? std::vector<std::string>{"--no-history", "--sax", path}
                                          : std::vector<std::string>{"--no-history", path});
            // Exit status 1 marks the file as not a correct report. The output must still hold the
            // case's line, which shows that reading went on past the schema break.
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        }
    }
}

}  // namespace valorix::test
