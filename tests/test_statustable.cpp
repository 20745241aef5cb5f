// The bank's answer as tables: the rows the page "Status" and the report
// page show, their order, the German amounts, the HTML and the print text.
#include <gtest/gtest.h>

#include "../fuzz/markup.h"
#include "rules/statuscodes.h"
#include "support.h"
#include "ui/htmlpage.h"
#include "ui/statustable.h"

namespace valorix::test {

namespace {

// "RJCT – abgelehnt" as the code table words it.
std::string Status(const char* code) { return std::string(code) + " – " + U8(CodeText(CodeKind::Status, code)); }
// Expected cell prefix: the code, an en dash, then the code table's text converted to UTF-8.
// Passing kind lets name-check codes use their own list.
std::string Reason(const char* code, CodeKind kind = CodeKind::Reason) {
    return std::string(code) + " – " + U8(CodeText(kind, code));
}

// Builds a transaction with a fixed IBAN and EUR as currency. The instruction id is "I-" plus the
// end-to-end id, so expected rows can predict the OrgnlInstrId column.
StatusTransaction Tx(const char* status, const char* endToEnd, const char* amount, const std::string& name,
                     long originalLine, std::vector<StatusReason> reasons = {}) {
    StatusTransaction t;
    t.status = status;
    t.instructionId = std::string("I-") + endToEnd;
    t.endToEndId = endToEnd;
    t.amount = amount;
    t.currency = "EUR";
    t.name = name;
    t.iban = "DE02120300000000202051";
    t.reasons = std::move(reasons);
    t.originalLine = originalLine;
    return t;
}

// A partly accepted payroll: an accepted transaction, one the name check
// flagged, a rejected one with markup in its name, and a block rejected as a
// whole for a reason of the bank's own; matched to its sent file.
StatusReport Payroll() {
    StatusReport r;
    StatusGroup g;
    g.messageId = "STS-1";
    g.originalMessageId = "LOHN-12";
    g.originalMessageName = "pain.001.001.09";
    g.originalCount = "4";
    // The sum is written in the file's dot notation with one decimal. The group table is expected
    // to show it as 1.234.567,50.
    g.originalSum = "1234567.5";
    g.status = "PART";
    // originalPath and originalChecked mark the group as matched to a sent file. Rows then carry
    // this path for opening, and the head sentence uses only its file name.
    g.originalPath = "/home/anna/Zahlungen/Lohn Dezember.xml";
    g.originalChecked = "12.12.2026 09:14";
    StatusBlock b1;
    b1.paymentInfoId = "PMT-1";
    b1.transactions.push_back(Tx("ACCP", "E2E-1", "850.5", "Erika Muster", 20));
    StatusTransaction flagged = Tx("ACCP", "E2E-2", "1000", "Max Mustermann", 31, {{"RVMC", true, ""}});
    flagged.proposedName = "Max Mustermann GmbH";
    b1.transactions.push_back(flagged);
    // The name is converted by A() into the code page. The table hands it back as UTF-8 with its
    // markup characters untouched, because only the HTML output escapes them.
    b1.transactions.push_back(Tx("RJCT", "E2E-3", "4711", A("Jörg <Sohn> & Co"), 42,
                                 {{"AC04", false, "Konto erloschen"}}));
    g.blocks.push_back(b1);
    StatusBlock b2;
    b2.paymentInfoId = "PMT-2";
    // A block rejected as a whole, with no transactions, becomes a row of its own with empty
    // transaction columns and no line to open.
    b2.status = "RJCT";
    b2.sum = "12.3";
    // With the flag set, X123 is shown as the bank's own code ("Code der Bank") together with the
    // given text, not looked up in the table.
    b2.reasons = {{"X123", true, "Doppelt eingereicht"}};
    g.blocks.push_back(b2);
    r.groups.push_back(g);
    return r;
}

// Reduces each row to its cell strings so whole tables can be compared with one EXPECT_EQ.
std::vector<std::vector<std::string>> Cells(const StatusTable& t) {
    std::vector<std::vector<std::string>> out;
    for (const StatusRow& r : t.rows) out.push_back(r.cells);
    return out;
}

}  // namespace

TEST(StatusTable, TransactionsRejectedFirstThenFlaggedWithTheirMatch) {
    const StatusReport report = Payroll();
    const StatusTable t = TransactionTable(report);
    EXPECT_EQ(t.columns, (std::vector<std::string>{"Status", "Block (OrgnlPmtInfId)", "OrgnlInstrId", "OrgnlEndToEndId",
                                                   "Betrag", "Name", "IBAN", "Grund", "Zeile im Original"}));
    const std::string iban = "DE02120300000000202051";
    // Rows come in this order: rejected rows (the transaction, then the whole block), then the
    // name-check hit, then plain acceptances, whatever their order in the block. Amounts get
    // German separators and two decimals, so 4711 becomes "4.711,00 EUR". The block sum 12.3
    // becomes "12,30" with no currency.
    EXPECT_EQ(Cells(t),
              (std::vector<std::vector<std::string>>{
                  {Status("RJCT"), "PMT-1", "I-E2E-3", "E2E-3", "4.711,00 EUR", "Jörg <Sohn> & Co", iban,
                   Reason("AC04") + ": Konto erloschen", "42"},
                  {Status("RJCT"), "PMT-2", "", "", "12,30", "", "", "X123 – Code der Bank: Doppelt eingereicht", ""},
                  {Status("ACCP"), "PMT-1", "I-E2E-2", "E2E-2", "1.000,00 EUR", "Max Mustermann", iban,
                   Reason("RVMC", CodeKind::NameCheck) + "\nName bei der Bank des Empfängers: 'Max Mustermann GmbH'", "31"},
                  {Status("ACCP"), "PMT-1", "I-E2E-1", "E2E-1", "850,50 EUR", "Erika Muster", iban, "", "20"},
              }));
    std::vector<TransactionOutcome> outcomes;
    std::vector<std::pair<std::string, long>> opens;
    for (const StatusRow& r : t.rows) {
        outcomes.push_back(r.outcome);
        opens.emplace_back(r.originalPath, r.originalLine);
    }
    // The outcome follows the row's meaning, not its status code. The RVMC row has status ACCP yet
    // counts as NameCheck.
    EXPECT_EQ(outcomes, (std::vector<TransactionOutcome>{TransactionOutcome::Rejected, TransactionOutcome::Rejected,
                                                         TransactionOutcome::NameCheck, TransactionOutcome::Accepted}));
    const std::string sent = "/home/anna/Zahlungen/Lohn Dezember.xml";
    // Transaction rows point into the sent file at their line. The block row has no line and
    // therefore gets neither a path nor a line.
    EXPECT_EQ(opens, (std::vector<std::pair<std::string, long>>{{sent, 42}, {"", 0}, {sent, 31}, {sent, 20}}));

    // Transactions without a status of their own have their block's, not their group's.
    StatusReport inherited = Payroll();
    // All transaction statuses are emptied and the block gets RJCT while the group stays PART.
    // This shows the status falls back to the nearest enclosing level.
    for (StatusTransaction& tx : inherited.groups[0].blocks[0].transactions) tx.status.clear();
    inherited.groups[0].blocks[0].status = "RJCT";
    inherited.groups[0].originalPath.clear();  // not matched: nothing to open
    const StatusTable u = TransactionTable(inherited);
    for (const StatusRow& r : u.rows) {
        EXPECT_EQ(r.cells[0], Status("RJCT"));
        EXPECT_TRUE(r.originalPath.empty());
        EXPECT_EQ(r.originalLine, 0);
    }
}

TEST(StatusTable, GroupsHeadLinesAndReturns) {
    StatusReport report = Payroll();
    StatusGroup second;
    second.originalMessageId = "M<2>";
    second.status = "RJCT";
    // A reason with no code shows only its text. Reasons in one cell are joined by newlines, and
    // each becomes its own "Grund:" head line.
    second.reasons = {{"AM05", false, ""}, {"", false, "nur Text"}};
    report.groups.push_back(second);
    // The group sum 1234567.5 is shown as 1.234.567,50 without currency. Fields left empty in the
    // second group give empty cells, and markup in its id stays raw.
    EXPECT_EQ(Cells(GroupTable(report)), (std::vector<std::vector<std::string>>{
                                             {"LOHN-12", "pain.001.001.09", "4", "1.234.567,50", Status("PART"), ""},
                                             {"M<2>", "", "", "", Status("RJCT"), Reason("AM05") + "\nnur Text"},
                                         }));
    // The first head line uses only the file name of the sent path. Groups without count or sum
    // leave those parts out of the sentence.
    EXPECT_EQ(StatusHeadLines(report),
              (std::vector<std::string>{
                  "Statusbericht zu 'Lohn Dezember.xml', geprüft am 12.12.2026 09:14",
                  "Nachricht 'LOHN-12' (pain.001.001.09), 4 Transaktionen, Summe 1.234.567,50: Status " + Status("PART"),
                  "Nachricht 'M<2>': Status " + Status("RJCT"),
                  "Grund: " + Reason("AM05"),
                  "Grund: nur Text",
              }));
    StatusGroup unchecked;
    // A path with backslashes still reduces to its file name. Without a check time, the "geprüft
    // am" part is left out.
    unchecked.originalPath = "C:\\Daten\\Lohn.xml";
    EXPECT_EQ(SentFileSentence(unchecked), "Statusbericht zu 'Lohn.xml'");

    StatusReport statement;
    // With isStatusReport false, the head lines become a single count of the returns.
    statement.isStatusReport = false;
    StatementReturn ret;
    ret.entryReference = "REF-9";
    ret.endToEndId = "E2E-9";
    ret.mandateId = "MAND-1";
    ret.amount = "59.9";
    ret.currency = "EUR";
    ret.bookingDate = "2026-12-10";
    ret.name = A("Müller");
    ret.iban = "DE89370400440532013000";
    ret.reasons = {{"MD06", false, "Widerspruch"}};
    statement.returns.push_back(ret);
    // An ISO booking date is rewritten as day.month.year and a decimal amount gets German form. A
    // date or amount in any other form passes through unchanged, with the amount still followed by
    // its currency.
    ret.bookingDate = "10.12.26";  // no ISO date, no amount: as given
    ret.amount = "1e5";
    ret.reasons.clear();
    statement.returns.push_back(ret);
    const StatusTable t = ReturnTable(statement);
    EXPECT_EQ(t.columns,
              (std::vector<std::string>{"Referenz", "EndToEndId", "Mandat", "Betrag", "Datum", "Name", "IBAN", "Grund"}));
    EXPECT_EQ(Cells(t), (std::vector<std::vector<std::string>>{
                            {"REF-9", "E2E-9", "MAND-1", "59,90 EUR", "10.12.2026", "Müller", "DE89370400440532013000",
                             Reason("MD06") + ": Widerspruch"},
                            {"REF-9", "E2E-9", "MAND-1", "1e5 EUR", "10.12.26", "Müller", "DE89370400440532013000", ""},
                        }));
    EXPECT_EQ(StatusHeadLines(statement), std::vector<std::string>{"Rückgaben und Rücklastschriften: 2"});
}

// The page's print text: head lines, column names and rows, in the engine's code page.
TEST(StatusTable, PrintText) {
    StatusReport report;
    StatusGroup g;
    g.originalMessageId = "M1";
    g.status = "RJCT";
    StatusBlock b;
    b.paymentInfoId = "P1";
    // The empty transaction status falls back to the group's RJCT because the block has none. Its
    // two reasons share one cell, joined by "; ".
    b.transactions.push_back(Tx("", "E1", "5", A("Bäcker"), 0, {{"AC01", false, "a"}, {"AC04", false, "b"}}));
    g.blocks.push_back(b);
    report.groups.push_back(g);
    // The print text is built in the code page, hence U8 before comparing. Lines end in CRLF and a
    // blank line follows the head lines. Cells are separated by " | ", and the zero original line
    // leaves the last cell empty with no trailing line break.
    EXPECT_EQ(U8(StatusPrintText(report)),
              "Nachricht 'M1': Status " + Status("RJCT") +
                  "\r\n\r\nStatus | Block (OrgnlPmtInfId) | OrgnlInstrId | OrgnlEndToEndId | Betrag | Name | IBAN | "
                  "Grund | Zeile im Original\r\n" +
                  Status("RJCT") + " | P1 | I-E1 | E1 | 5,00 EUR | Bäcker | DE02120300000000202051 | " +
                  Reason("AC01") + ": a; " + Reason("AC04") + ": b | ");
}

TEST(StatusTable, LineSpans) {
    const std::string text = "<a>\r\n  <b>x</b>\n\t<c/>\n";
    const struct {
        long line, from, to;
    } cases[] = {{1, 0, 3}, {2, 7, 15}, {3, 17, 21}, {4, -1, -1}, {0, -1, -1}, {-3, -1, -1}, {99, -1, -1}};
    for (const auto& c : cases) {
        const TextSpan s = LineSpan(text, c.line);
        EXPECT_EQ(std::make_pair(s.from, s.to), std::make_pair(c.from, c.to)) << c.line;
    }
    // Text with no final newline ends its last line at the text's length, here 15.
    EXPECT_EQ(LineSpan("ohne Zeilenende", 1).to, 15);
}

// The HTML: every value escaped, rows marked by outcome, the sentence of
// the sent file; on both pages at the top, before the summary and the lines.
TEST(StatusTable, HtmlTablesAtTheTopOfBothPages) {
    StatusReport report;
    StatusGroup g;
    g.originalMessageId = "M<1>";
    g.originalMessageName = "pain.008.001.02";
    g.originalCount = "1";
    g.originalSum = "4711";
    g.status = "RJCT";
    g.originalPath = "/tmp/a&b.xml";
    g.originalChecked = "12.12.2026 09:14";
    StatusBlock b;
    b.paymentInfoId = "P\"1";
    b.transactions.push_back(Tx("RJCT", "E<2>", "4711", A("Jörg & Söhne"), 7,
                                {{"AC04", false, "<script>alert(1)</script>"}}));
    g.blocks.push_back(b);
    report.groups.push_back(g);
    // Every value is HTML-escaped: the quotes around the file name become &#39;, the double quote
    // in the block id becomes &quot;, and the script tag in the reason shows as text. The sentence
    // names only the file, not its directory.
    const std::string html = StatusHtml(report);
    EXPECT_EQ(html,
              "<h2>Statusbericht</h2>\n<p class=\"sent\">Statusbericht zu &#39;a&amp;b.xml&#39;, geprüft am 12.12.2026 "
              "09:14</p>\n<table class=\"slip status\">\n<tr><th>Nachricht (OrgnlMsgId)</th><th>Art "
              "(OrgnlMsgNmId)</th><th>Transaktionen</th><th>Summe</th><th>Status</th><th>Grund</th></tr>\n<tr "
              "class=\"rjct\"><td>M&lt;1&gt;</td><td>pain.008.001.02</td><td class=\"num\">1</td><td "
              "class=\"num\">4.711,00</td><td>" +
                  Status("RJCT") +
                  "</td><td></td></tr>\n</table>\n<h2>Transaktionen</h2>\n<table class=\"slip "
                  "status\">\n<tr><th>Status</th><th>Block (OrgnlPmtInfId)</th><th>OrgnlInstrId</th><th>OrgnlEndToEndId</"
                  "th><th>Betrag</th><th>Name</th><th>IBAN</th><th>Grund</th><th>Zeile im Original</th></tr>\n<tr "
                  "class=\"rjct\"><td>" +
                  Status("RJCT") +
                  "</td><td>P&quot;1</td><td>I-E&lt;2&gt;</td><td>E&lt;2&gt;</td><td class=\"num\">4.711,00 "
                  "EUR</td><td>Jörg &amp; Söhne</td><td>DE02120300000000202051</td><td>" +
                  Reason("AC04") +
                  ": &lt;script&gt;alert(1)&lt;/script&gt;</td><td class=\"num\">7</td></tr>\n</table>\n");

    // Minimal page input whose report holds one verdict line. With no status report, or with an
    // empty one, the page has no status section.
    const std::string text = "<?xml version=\"1.0\"?>\n<Doc/>";
    OutputLines lines;
    lines.AddLine("Urteil", 0);
    HtmlPageInput in;
    in.text = &text;
    in.title = "s.xml";
    in.report = &lines;
    EXPECT_EQ(HtmlPage(in).find("Statusbericht"), std::string::npos);
    const StatusReport empty;
    in.status = &empty;
    EXPECT_EQ(HtmlPage(in).find("Statusbericht"), std::string::npos);
    in.status = &report;
    const std::string page = HtmlPage(in);
    // Once a report is given, the page's style gains a rule for rejected rows, and the status HTML
    // sits between the h1 title and the report list.
    EXPECT_NE(page.find("tr.rjct td{"), std::string::npos);
    EXPECT_NE(page.find("<h1>s.xml</h1>\n" + html + "<ul class=\"report\">"), std::string::npos);
    // With report facts, the page gets a table of its own and the status HTML follows that table
    // instead of the title. The test expects MarkupFault to find nothing when the page is read as
    // XML.
    const HtmlReportFacts facts;
    in.facts = &facts;
    const std::string shared = HtmlPage(in);
    EXPECT_NE(shared.find("</table>\n" + html + "<ul class=\"report\">"), std::string::npos);
    EXPECT_EQ(fuzz::MarkupFault(shared, fuzz::Markup::Xml), "");

    // A statement: its returns under their own heading.
    StatusReport statement;
    // A return row is marked rjct. Amount 1 becomes 1,00 with no currency because none is set, and
    // an MD06 reason with empty text shows without a colon.
    statement.isStatusReport = false;
    StatementReturn ret;
    ret.endToEndId = "E&9";
    ret.amount = "1";
    ret.reasons = {{"MD06", false, ""}};
    statement.returns.push_back(ret);
    in.status = &statement;
    const std::string returns = HtmlPage(in);
    EXPECT_NE(returns.find("<h2>Rückgaben und Rücklastschriften</h2>\n<table class=\"slip status\">"), std::string::npos);
    EXPECT_NE(returns.find("<tr class=\"rjct\"><td></td><td>E&amp;9</td><td></td><td class=\"num\">1,00</td><td></td>"
                           "<td></td><td></td><td>" +
                           Reason("MD06") + "</td></tr>"),
              std::string::npos);
    // A statement page shows the returns heading and leaves out the status report heading.
    EXPECT_EQ(returns.find("<h2>Statusbericht</h2>"), std::string::npos);
    EXPECT_EQ(fuzz::MarkupFault(returns, fuzz::Markup::Xml), "");
}

// The bank's files as the reader gives them: the name check's results as
// the status, the flagged ones first, the close match with the name the
// payee's bank holds; a statement's returns.
TEST(StatusTable, TablesOfTheBanksFiles) {
    // The name-check results stand in the status column. The two flagged payments come before the
    // full match, and the close match carries the name the payee's bank holds.
    const StatusReport names = ReadStatusReport(ReadFile(FixturesDir() + "/status/pain.002.001.10-name-check.xml"), true);
    const StatusTable t = TransactionTable(names);
    std::vector<std::string> rows;
    for (const StatusRow& r : t.rows) rows.push_back(r.cells[0] + " | " + r.cells[3] + " | " + r.cells[7]);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        Status("RVMC") + " | MIETE-1 | Name bei der Bank des Empfängers: 'Hausverwaltung Kühn GmbH'",
                        Status("RVNM") + " | MIETE-3 | ",
                        Status("RCVC") + " | MIETE-2 | ",
                    }));
    std::vector<TransactionOutcome> outcomes;
    for (const StatusRow& r : t.rows) outcomes.push_back(r.outcome);
    EXPECT_EQ(outcomes, (std::vector<TransactionOutcome>{TransactionOutcome::NameCheck, TransactionOutcome::NameCheck,
                                                         TransactionOutcome::Accepted}));
    // These returns carry no entry reference, so the first column stays empty. The bank's added
    // text follows the reason after a colon, and a reason without one stands alone.
    const StatusReport returns = ReadStatusReport(ReadFile(FixturesDir() + "/status/camt.054-two-returns.xml"), false);
    EXPECT_EQ(Cells(ReturnTable(returns)),
              (std::vector<std::vector<std::string>>{
                  {"", "BEITRAG-17", "MANDAT-17", "48,00 EUR", "09.12.2026", "Gerd Hansen", "DE02120300000000202051",
                   Reason("MD06") + ": Rueckgabe auf Verlangen des Zahlers"},
                  {"", "BEITRAG-23", "MANDAT-23", "1.250,00 EUR", "09.12.2026", "Helga Ott", "DE02500105170137075030",
                   Reason("AM04")},
              }));
}

}  // namespace valorix::test
