// The tree-mode fill: rows, tree items, the rule chain with exact texts,
// lines and columns, the whole-document checks and the report.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/strutil.h"
#include "support.h"
#include "ui/displaytext.h"
#include "rules/summary.h"
#include "rules/values.h"
#include "ui/htmlpage.h"
#include "ui/report.h"
#include "xml/textcolumns.h"
#include "ui/structureview.h"
#include "ui/visiblerows.h"

namespace valorix::test {

namespace {

// Column just after the n-th `closing` on a line of `text` (1-based line).
int ColumnAfter(const std::string& text, int line, const std::string& closing, int nth = 1) {
    size_t start = 0;
    for (int l = 1; l < line; ++l) start = text.find('\n', start) + 1;
    // The line without its newline; on a last line with no newline, find returns npos and substr
    // takes the rest of the text.
    const std::string lineText = text.substr(start, text.find('\n', start) - start);
    size_t p = std::string::npos;
    // Each search starts one byte past the previous hit, so nth=2 gives the second occurrence of
    // closing on the line.
    for (int i = 0; i < nth; ++i) p = lineText.find(closing, p == std::string::npos ? 0 : p + 1);
    // Converts the 0-based match index to a 1-based column just past the tag: on the line
    // "<a></a>" with "</a>", p is 3 and the result is 3+4+1=8. It counts bytes, so it equals a
    // character column only where the line up to the tag is single-byte text.
    return static_cast<int>(p + closing.size() + 1);
}

// A flat copy of one check finding (text as UTF-8, line, column, kind as int) so whole vectors can
// be compared with == and printed on failure.
struct Finding {
    std::string text;
    int line, column, kind;
    // All four fields must match; vectors of these compare element by element, so order counts
    // too.
    bool operator==(const Finding& o) const {
        return text == o.text && line == o.line && column == o.column && kind == o.kind;
    }
};
// Found by googletest through argument-dependent lookup and used in failure messages, as
// "line/column kKind text".
void PrintTo(const Finding& f, std::ostream* os) {
    *os << f.line << "/" << f.column << " k" << f.kind << " " << f.text;
}

}  // namespace

// Fixture for the fill tests: SetUp pins the clock and gives the application a BIC directory file,
// so date rules and directory rules give the same findings on every run.
class Fill : public CheckTest {
protected:
    void SetUp() override {
        CheckTest::SetUp();
        // A fixed moment makes the "not in the future" and "not in the past" date findings depend
        // only on the fixture's dates.
        SetClock(MakeDate(2026, 12, 10, 12, 0, 0));
        m_scl = DataFolder() + "/NVSCL.INI";
        // A directory with a [BIC] section listing two BICs; a BIC not listed, such as UNKNDEFFXXX
        // in the direct-debit fixture, yields the "nicht im SEPA SCL Verzeichnis" finding.
        WriteFile(m_scl, "[BIC]\r\nSTAND=261201\r\nATBKATWWXXX=1111\r\nGOODDEFFXXX=1111\r\n");
        // Registered before any Run, so every CheckDocument built later reads this directory.
        m_app->UseSclDirectory(m_scl);
    }
    // Clears the pinned clock so later tests see the real time again.
    void TearDown() override { SetClock(std::nullopt); }

    /// Checks `xml` and fills the view.
    FillResult Run(const std::string& xml, const std::string& path = "test.xml") {
        // A new document and view per call; the row, text and output models are fixture members
        // that outlive them, so tests read the last Run's results from them.
        m_doc = std::make_unique<CheckDocument>(*m_app, m_prompt);
        // The view writes into these three models through pointers, so they must live at least as
        // long as m_view.
        ViewTargets t;
        t.structure = &m_rows;
        t.text = &m_text;
        t.output = &m_output;
        m_view = std::make_unique<StructureView>(*m_doc, *m_app, m_prompt, t);
        // The XML is read from a string stream; path only names the file in rows and messages, as
        // in "'l.xml' ist kein ...".
        std::istringstream in(xml);
        // Checks the stream and fills the view in one step; the FillResult tells Filled, NoFile or
        // NotWellFormed apart.
        return CheckAndFill(*m_doc, *m_view, {in, path});
    }
    // Copies every finding of the last check in the result's own order, texts converted to UTF-8.
    std::vector<Finding> Findings() const {
        std::vector<Finding> out;
        for (size_t i = 0; i < m_doc->Result().findings.size(); ++i)
            out.push_back({U8(m_doc->Result().findings[i].text), m_doc->Result().findings[i].line,
                           m_doc->Result().findings[i].column, static_cast<int>(m_doc->Result().findings[i].kind)});
        return out;
    }
    /// Only the findings of the walk and the whole-document checks (not the schema's).
    std::vector<Finding> RuleFindings() const {
        std::vector<Finding> out;
        for (const Finding& f : Findings())
            if (f.text.find(' ') != std::string::npos &&
                (StartsWith(f.text, "Hinweis") || StartsWith(f.text, "Fehler") || StartsWith(f.text, "Warnung") ||
                 StartsWith(f.text, "IBAN") || StartsWith(f.text, "BIC") || StartsWith(f.text, "Die BIC") ||
                 StartsWith(f.text, "Maximal") || StartsWith(f.text, "Summe") || StartsWith(f.text, "Anzahl") ||
                 StartsWith(f.text, "Lt.") || StartsWith(f.text, "Das Institut") || StartsWith(f.text, "Länge")))
                out.push_back(f);
        return out;
    }
    // The text of each report line in order, as UTF-8.
    std::vector<std::string> Report() const {
        std::vector<std::string> out;
        for (const auto& l : m_output.Lines()) out.push_back(U8(l.text));
        return out;
    }

    // Path of the directory file written in SetUp.
    std::string m_scl;
    std::unique_ptr<CheckDocument> m_doc;
    /// The last of the view's rows named `name`.
    RowId LastRow(std::string_view name) const {
        RowId found = kNoRow;
        for (RowId r : m_view->m_rows)
            if (m_rows.Name(r) == name) found = r;
        return found;
    }

    // Declared before m_view so that, as members are destroyed in reverse order, the view goes
    // first and never outlives the models it points to.
    StructureModel m_rows;
    TextPageModel m_text;
    OutputLines m_output;
    std::unique_ptr<StructureView> m_view;
};

// A direct debit that breaks one rule per line (not schema-valid: the rules run all the same).
const std::string kDirectDebit = ReadFile(FixturesDir() + "/rules/direct-debit.xml");

TEST_F(Fill, EveryRuleWithItsTextAndPosition) {
    ASSERT_EQ(Run(kDirectDebit), FillResult::Filled);
    // For this fixture the check result is expected to carry state 2.
    ASSERT_EQ(m_doc->Result().state, 2);
    const std::string& t = kDirectDebit;
    const std::vector<Finding> expected = {
        {"Maximal zwei Nachkommastellen erlaubt!", 4, ColumnAfter(t, 4, "</CtrlSum>"), 0},
        {"Fehler: Pflichtfeld <Nm> ist nur mit Leerzeichen gefüllt!", 4, ColumnAfter(t, 4, "</Nm>"), 0},
        {"Hinweis: Das Einzugsdatum liegt nicht in der Zukunft!", 8, ColumnAfter(t, 8, "</ReqdColltnDt>"), 0},
        {"Warnung: lt. Belegungsrichtlinien sollte das Element 'PstlAdr' nicht belegt werden!", 9,
         ColumnAfter(t, 9, "</PstlAdr>"), 2},
        {"Die BIC 'ATBKATWWXXX' gehört nicht zu einem deutschen Institut.", 11, ColumnAfter(t, 11, "</BIC>"), 0},
        {"Fehler: Gläubigeridentfikation ist ungültig!", 12, ColumnAfter(t, 12, "</Id>"), 0},
        {"Hinweis: Die eindeutige Referenz sollte angegeben werden!", 13, ColumnAfter(t, 13, "</EndToEndId>"), 0},
        {"Hinweis: Das Datum '2027-01-01' liegt nicht in der Vergangenheit!!", 13, ColumnAfter(t, 13, "</DtOfSgntr>"), 0},
        {"BIC 'UNKNDEFFXXX' ist nicht im SEPA SCL Verzeichnis der Bundesbank enthalten!", 13,
         ColumnAfter(t, 13, "</BIC>"), 0},
        {"IBAN ungültig!", 13, ColumnAfter(t, 13, "</IBAN>"), 0},
        {"Summe der Beträge ist fehlerhaft!", 4, ColumnAfter(t, 4, "</CtrlSum>"), 0},
        {"Summe der Beträge ist fehlerhaft!", 6, ColumnAfter(t, 6, "</CtrlSum>"), 0},
    };
    // Exact comparison: an extra, missing or reordered rule finding fails the test.
    EXPECT_EQ(RuleFindings(), expected);
    // Two transactions lack the reference; the first is reported and the report line adds the one
    // further transaction, hence "in einem weiteren Auftrag".
    EXPECT_EQ(m_doc->Result().missingReferences, 2u);
    // The report completes the hint with the number of further transactions.
    const auto report = Report();
    // The completed hint is searched anywhere in the report, since only its text and position are
    // fixed, not its index.
    EXPECT_NE(std::find(report.begin(), report.end(),
                        "Zeile 13/" + std::to_string(ColumnAfter(t, 13, "</EndToEndId>")) +
                            " : Hinweis: Die eindeutige Referenz sollte angegeben werden! Diese ist auch in einem "
                            "weiteren Auftrag nicht angegeben."),
              report.end());
}

TEST_F(Fill, CountsAndSumsInDocumentOrder) {
    // The edits make both levels declare 3 transactions and a sum of 2.01; the two existing
    // amounts add up to 2.00, so one inserted transaction of 0.01 makes every declaration right.
    std::string t = kDirectDebit;
    // 24 is the length of "<CtrlSum>3.001</CtrlSum>" (9 + 5 + 10), so exactly that element is
    // replaced.
    t = t.replace(t.find("<CtrlSum>3.001</CtrlSum>"), 24, "<CtrlSum>2.01</CtrlSum>");
    t = t.replace(t.find("<CtrlSum>3.00</CtrlSum>"), 23, "<CtrlSum>2.01</CtrlSum>");
    // The same search twice on purpose: after the first replacement the first hit is gone, so the
    // second call changes the next level's NbOfTxs.
    t = t.replace(t.find("<NbOfTxs>2</NbOfTxs>"), 20, "<NbOfTxs>3</NbOfTxs>");
    t = t.replace(t.find("<NbOfTxs>2</NbOfTxs>"), 20, "<NbOfTxs>3</NbOfTxs>");
    // Inserting before the last closing PmtInf puts the new transaction inside the last payment
    // block.
    const size_t last = t.rfind("</PmtInf>");
    t.insert(last, "<DrctDbtTxInf><InstdAmt Ccy=\"EUR\">0.01</InstdAmt></DrctDbtTxInf>\n");
    Run(t);
    std::vector<Finding> counts;
    for (const Finding& f : RuleFindings())
        if (StartsWith(f.text, "Anzahl") || StartsWith(f.text, "Summe")) counts.push_back(f);
    const std::vector<Finding> none;
    EXPECT_EQ(counts, none);

    // Amount texts 1, 1.0 and 1.00 count the same; a fourth transaction breaks both levels.
    t.insert(t.rfind("</PmtInf>"), "<DrctDbtTxInf><InstdAmt Ccy=\"EUR\">0.01</InstdAmt></DrctDbtTxInf>\n");
    Run(t);
    counts.clear();
    for (const Finding& f : RuleFindings())
        if (StartsWith(f.text, "Anzahl") || StartsWith(f.text, "Summe")) counts.push_back(f);
    const std::vector<Finding> expected = {
        {"Anzahl Transaktionen ist fehlerhaft!", 4, ColumnAfter(t, 4, "</NbOfTxs>"), 0},
        {"Anzahl Transaktionen ist fehlerhaft!", 6, ColumnAfter(t, 6, "</NbOfTxs>"), 0},
        {"Summe der Beträge ist fehlerhaft!", 4, ColumnAfter(t, 4, "</CtrlSum>"), 0},
        {"Summe der Beträge ist fehlerhaft!", 6, ColumnAfter(t, 6, "</CtrlSum>"), 0},
    };
    EXPECT_EQ(counts, expected);
}

TEST_F(Fill, RowsTreeItemsAndOccurrences) {
    ASSERT_EQ(Run(kDirectDebit), FillResult::Filled);
    const StructureModel& m = m_rows;
    // Two top rows: the declaration row and the Document element.
    ASSERT_EQ(m.ChildCount(kGridRoot), 2u);
    const RowId xml = m.Child(kGridRoot, 0);
    EXPECT_EQ(m.Name(xml), "xml");
    EXPECT_EQ(m.Value(xml), "version=\"1.0\" encoding=\"UTF-8\"");
    EXPECT_EQ(m.Description(xml), "Xml Deklaration");
    EXPECT_EQ(m.Name(m.Child(kGridRoot, 1)), "Document");
    EXPECT_EQ(m.Parent(m.Child(kGridRoot, 1)), kGridRoot);
    // The third Nm of the file has index 2 wherever it stands; rows know their start tags.
    std::vector<RowId> nm;
    // The view's row list is in fill order, so the Nm rows come in file order.
    for (RowId r : m_view->m_rows)
        if (m.Name(r) == "Nm") nm.push_back(r);
    ASSERT_EQ(nm.size(), 4u);
    // Occurrence is the 0-based index among all elements of that name in the file, regardless of
    // parent, so the third Nm has 2.
    EXPECT_EQ(m.Occurrence(nm[2]), 2);
    EXPECT_EQ(m.Value(nm[2]), "D");
    EXPECT_FALSE(m.IsGroup(nm[2]));
    // TextPos is the offset of the row's start tag in the text page; six characters from there
    // cover the start tag, the value and the next '<'.
    EXPECT_EQ(m_text.GetText().substr(static_cast<size_t>(m.TextPos(nm[2])), 6), "<Nm>D<");
    EXPECT_EQ(m.Name(m.Parent(nm[2])), "Dbtr");
    // A leaf with an attribute: a group with the attribute row (icon 3) and a "Text" row (icon 5).
    const RowId amount = LastRow("InstdAmt");
    ASSERT_NE(amount, kNoRow);
    EXPECT_TRUE(m.IsGroup(amount));
    ASSERT_EQ(m.ChildCount(amount), 2u);
    EXPECT_EQ(m.Name(m.Child(amount, 0)), "Ccy");
    EXPECT_EQ(m.Icon(m.Child(amount, 0)), 3u);
    EXPECT_EQ(m.Name(m.Child(amount, 1)), "Text");
    EXPECT_EQ(m.Value(m.Child(amount, 1)), "1.00");
    EXPECT_EQ(m.Icon(m.Child(amount, 1)), 5u);
    // The amount row is expected to show tree image 4.
    EXPECT_EQ(m.TreeImage(amount), 4);
    EXPECT_EQ(m.TreeChildCount(amount), 0u);  // attribute and text rows are not tree items
    // Tree: the root item (image 0) holds the message element (image 1); every item is expanded.
    ASSERT_EQ(m.TreeChildCount(kGridRoot), 1u);
    const RowId root = m.TreeChild(kGridRoot, 0);
    EXPECT_EQ(m.TreeImage(root), 0);
    EXPECT_EQ(m.Name(m.TreeChild(root, 0)), "CstmrDrctDbtInitn");
    EXPECT_EQ(m.TreeImage(m.TreeChild(root, 0)), 1);
    // Visits every tree item with its depth and counts those that have tree children but are
    // collapsed.
    int collapsed = 0, items = 0;
    m.ForEachTreeItem([&](RowId item, int) {
        ++items;
        collapsed += m.TreeChildCount(item) != 0 && !m.IsTreeExpanded(item);
    });
    EXPECT_EQ(collapsed, 0);
    // One item for every element row and the root.
    size_t elements = 0;
    // IsTreeItem is true only for rows registered as tree items, so this counts them; the test
    // expects it to equal the number of items the tree walk visited.
    for (RowId r : m_view->m_rows) elements += m.IsTreeItem(r);
    EXPECT_EQ(static_cast<size_t>(items), elements);
}

TEST_F(Fill, ExpandOptionZeroLimitsTheLevels) {
    // Written before Run so the fill reads the option while it expands rows.
    m_app->Profile().WriteInt("OPTION", "EXPAND", 0);
    Run(kDirectDebit);
    m_rows.ForEachTreeItem([&](RowId item, int depth) {
        if (m_rows.TreeChildCount(item) != 0) {
            // Only items above depth 3 are expected expanded: depths 0, 1 and 2 open, anything
            // deeper closed.
            EXPECT_EQ(m_rows.IsTreeExpanded(item), depth < 3) << m_rows.Name(item) << " at depth " << depth;
        }
    });
    const RowId othr = LastRow("Othr");  // Document/CstmrDrctDbtInitn/PmtInf/CdtrSchmeId/Id/PrvtId/Othr: level 7
    ASSERT_NE(othr, kNoRow);
    // The grid row of a deep element stays collapsed while the Document row stays open.
    EXPECT_FALSE(m_rows.IsExpanded(othr));
    EXPECT_TRUE(m_rows.IsExpanded(m_rows.Child(kGridRoot, 1)));
}

TEST_F(Fill, NoFileAndNotWellFormedStates) {
    // A document never given a file; FillView alone must produce the placeholder row, and no text
    // target is set at all.
    CheckDocument empty(*m_app, m_prompt);
    ViewTargets t;
    t.structure = &m_rows;
    t.output = &m_output;
    StructureView view(empty, *m_app, m_prompt, t);
    EXPECT_EQ(view.FillView(), FillResult::NoFile);
    ASSERT_EQ(m_rows.ChildCount(kGridRoot), 1u);
    const RowId file = m_rows.Child(kGridRoot, 0);
    EXPECT_EQ(m_rows.Name(file), "Dateiname");
    EXPECT_EQ(m_rows.Value(file), "unbenannt");
    EXPECT_EQ(U8(std::string(m_rows.Description(file))), "Bitte wählen Sie eine Datei über das Menü.");
    // The placeholder row is selected and the report stays empty.
    EXPECT_EQ(m_rows.GetCurSel(), file);
    EXPECT_TRUE(m_output.Lines().empty());

    // A Latin-1 file declared as UTF-8: stray characters in text order, then the parser's finding.
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n<b>M\xFCller \xC4rger</b>\n<c>\xDF \xF6</c>\n</a>";
    // Text that does not parse gives a single row named after the file.
    EXPECT_EQ(Run(latin1, "l.xml"), FillResult::NotWellFormed);
    ASSERT_EQ(m_rows.ChildCount(kGridRoot), 1u);
    EXPECT_EQ(m_rows.Name(m_rows.Child(kGridRoot, 0)), "l.xml");
    EXPECT_EQ(U8(std::string(m_rows.Value(m_rows.Child(kGridRoot, 0)))), "Keine gültige XML Datei");
    const auto report = Report();
    // Six lines: the verdict, one line per stray character of the four, and the parser's own
    // finding.
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[0], "'l.xml' ist kein oder ein formal fehlerhaftes XML Dokument!");
    EXPECT_EQ(report[1], "Zeile 3/5 : Text enthält ungültige(s) Zeichen!");
    EXPECT_EQ(report[2], "Zeile 3/11 : Text enthält ungültige(s) Zeichen!");
    EXPECT_EQ(report[3], "Zeile 4/4 : Text enthält ungültige(s) Zeichen!");
    EXPECT_EQ(report[4], "Zeile 4/6 : Text enthält ungültige(s) Zeichen!");
    EXPECT_EQ(report[5].find("ungültige(s)"), std::string::npos);  // the parser's finding follows
    // Offset of the first stray byte: the declaration is 38 characters, plus its newline 39,
    // "<a>\n" makes 43 and "<b>M" 47.
    EXPECT_EQ(m_output.Lines()[1].position, 47);
    ASSERT_GE(m_text.Marks().size(), 4u);
    EXPECT_EQ(m_text.Marks()[0].start, 47);
    EXPECT_EQ(m_text.Marks()[0].rgb, kRed);

    // Many stray characters: the first hundred are listed, the rest counted in
    // one line; each is marked, a run of adjacent ones as one mark.
    Run("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>" + std::string(250, '\xE4') + " \xFC</a>", "v.xml");
    const auto many = Report();
    // Verdict, 100 listed characters, one summary line and the parser finding: 103 lines.
    ASSERT_EQ(many.size(), 1u + 100 + 1 + 1);
    EXPECT_EQ(many[100], "Zeile 2/103 : Text enthält ungültige(s) Zeichen!");
    // 251 - 100 = 151 characters are only counted.
    EXPECT_EQ(many[101], "151 weitere ungültige Zeichen werden nicht einzeln aufgeführt!");
    // The summary line points at the first character not listed, offset 42 + 100.
    EXPECT_EQ(m_output.Lines()[101].position, 42 + 100);
    ASSERT_GE(m_text.Marks().size(), 2u);
    EXPECT_EQ(m_text.Marks()[0].start, 42);
    // The 250 adjacent bytes form one mark; the byte after the space gets its own.
    EXPECT_EQ(m_text.Marks()[0].end, 42 + 250);
    EXPECT_EQ(m_text.Marks()[1].start, 42 + 251);

    // Without an XML declaration no stray-character lines.
    Run("<a>\n<b>M\xFCller</b>\n</a>", "n.xml");
    for (const auto& line : Report()) EXPECT_EQ(line.find("ungültige(s)"), std::string::npos) << line;
}

TEST_F(Fill, VerdictReadsAsFailureWhenTheWalkFindsAnError) {
    // 25 is the length of the replaced Nm element (4 + 16 + 5); its content becomes spaces only,
    // which the walk reports as an error.
    std::string text = ReadFile(std::string(VALORIX_SOURCE_DIR) + "/examples/ueberweisung-pain.001.001.03.xml");
    text.replace(text.find("<Nm>Erika Mustermann</Nm>"), 25, "<Nm>   </Nm>");
    Run(text, "b.xml");
    // The check composes the negative verdict itself; the report shows it as it is.
    EXPECT_EQ(U8(m_doc->Result().messages[0]), "'b.xml' enthält ein XML Dokument, das nicht der Schemadefinition (3.0 "
                                               "aktuell ab 20.11.2016) entspricht!");
    EXPECT_EQ(m_doc->Result().state, 2);
    EXPECT_FALSE(m_doc->Result().verdictPositive);
    const auto report = Report();
    EXPECT_EQ(report[0], "'b.xml' enthält ein XML Dokument, das nicht der Schemadefinition (3.0 aktuell ab "
                         "20.11.2016) entspricht!");
    // The second report line is expected to be the kRetiredCt30 text.
    EXPECT_EQ(report[1], kRetiredCt30);
    // Skips the "Zeile l/c" prefix: find gives the colon, +2 steps past it and the following
    // space.
    EXPECT_EQ(report[2].substr(report[2].find(':') + 2), "Fehler: Pflichtfeld <Nm> ist nur mit Leerzeichen gefüllt!");
    std::string print;
    // The print text is every report line joined by "\r" in order, none before the first.
    for (const auto& line : m_output.Lines()) print += (print.empty() ? "" : "\r") + line.text;
    EXPECT_EQ(m_view->m_printText, print);
}

TEST_F(Fill, RecordWithoutPositionReadsLineZero) {
    // An empty schema file in the data folder makes loading the schema fail, which yields a
    // finding without position.
    WriteFile(DataFolder() + "/pain.001.001.03.xsd", "");
    Run(ReadFile(std::string(VALORIX_SOURCE_DIR) + "/examples/ueberweisung-pain.001.001.03.xml"), "b.xml");
    const auto report = Report();
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[2], "Zeile 0/0 : Das Schema '" + U8(NativeSeparators(DataFolder() + "/pain.001.001.03.xsd")) +
                             "' konnte nicht geladen werden!");
    // Its output line has position -1, so it points nowhere in the text.
    EXPECT_EQ(m_output.Lines()[2].position, -1);
}

TEST_F(Fill, ClosingTagWithSpaceEndsTheElement) {
    const std::string text =
        "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
        "<CstmrCdtTrfInitn><GrpHdr><InitgPty>\n  <Nm>   </Nm ></InitgPty></GrpHdr></CstmrCdtTrfInitn></Document>";
    // ColumnAfter would not find "</Nm >", so the column is given literally.
    Run(text);
    const auto findings = RuleFindings();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].line, 3);
    EXPECT_EQ(findings[0].column, 16);  // just after "</Nm >"
}

TEST_F(Fill, GuidelineWarnings) {
    const std::string longText(150, 'x');
    const std::string text =
        "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>\n"
        "<RmtInf><Ustrd>a</Ustrd></RmtInf>\n"
        "<RmtInf><Strd><AddtlRmtInf>b</AddtlRmtInf></Strd></RmtInf>\n"
        "<RmtInf><Strd><AddtlRmtInf>" +
        longText +
        "</AddtlRmtInf></Strd></RmtInf>\n"
        "<UltmtCdtr><Nm>U</Nm><Id><OrgId><BICOrBEI>GOODDEFF</BICOrBEI></OrgId></Id></UltmtCdtr>\n"
        "<CdtrAgt><FinInstnId><BIC>GOODDEFFXXX</BIC></FinInstnId><BrnchId><Id>1</Id></BrnchId></CdtrAgt>\n"
        "</CstmrCdtTrfInitn></Document>";
    Run(text);
    const std::vector<Finding> expected = {
        {"Warnung: lt. Belegungsrichtlinien sollte das Element 'Strd' nicht belegt werden!", 4,
         ColumnAfter(text, 4, "</Strd>"), 2},
        {"Lt. Belegungsrichtlinien sollte das Element 'Strd' nicht belegt werden und darf 140 Zeichen nicht "
         "übersteigen!",
         5, ColumnAfter(text, 5, "</Strd>"), 0},
        {"Warnung: lt. Belegungsrichtlinien sollte das Element 'Id' nicht belegt werden!", 6,
         ColumnAfter(text, 6, "</Id>"), 2},
    };
    EXPECT_EQ(RuleFindings(), expected);

    // The 140 characters are those of the text: indentation and markup of a
    // pretty-printed reference do not count; an entity counts one.
    auto strd = [](const std::string& inner) {
        return "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>"
               "<RmtInf><Strd>" +
               inner + "</Strd></RmtInf></CstmrCdtTrfInitn></Document>";
    };
    // The text of this reference is "SCOR" and the 16-character reference, 20 characters; the line
    // breaks, the indentation and the 60 trailing spaces must not push it over 140.
    const std::string pretty = "\n        <CdtrRefInf>\n            <Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp>\n"
                               "            <Ref>RF18539007547034</Ref>\n        </CdtrRefInf>\n" +
                               std::string(60, ' ');
    // Worked bounds: 136 characters plus "&amp;" count 137 and stay a kind 2 warning, while
    // counting the entity as five would make 141; 141 plain characters exceed 140 and give kind 0.
    for (const auto& [inner, kind] :
         std::vector<std::pair<std::string, uint8_t>>{{pretty, 2},
                                                      {"<AddtlRmtInf>" + std::string(136, 'x') + "&amp;</AddtlRmtInf>", 2},
                                                      {"<AddtlRmtInf>" + std::string(141, 'x') + "</AddtlRmtInf>", 0}}) {
        Run(strd(inner));
        // Exactly one rule finding per variant: the warning or the over-length message, never
        // both.
        ASSERT_EQ(RuleFindings().size(), 1u) << inner;
        EXPECT_EQ(RuleFindings()[0].kind, kind) << inner;
    }

    // Nested blocks, the outer one first: each warns at the end of its own
    // child; the text of the inner block counts for the outer Strd too (151
    // characters), a comment does not.
    const std::string nested =
        "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>\n"
        "<RmtInf><Ustrd>a</Ustrd><Strd>\n<RmtInf><Ustrd>b</Ustrd><Strd><!-- <x> -->" +
        std::string(100, 'y') + "</Strd>\n</RmtInf>" + std::string(50, 'z') +
        "</Strd>\n</RmtInf></CstmrCdtTrfInitn></Document>";
    Run(nested);
    const std::vector<Finding> nestedExpected = {
        {"Lt. Belegungsrichtlinien sollte das Element 'Strd' nicht belegt werden und darf 140 Zeichen nicht "
         "übersteigen!",
         5, ColumnAfter(nested, 5, "</Strd>"), 0},
        {"Warnung: lt. Belegungsrichtlinien sollte das Element 'Strd' nicht belegt werden!", 4,
         ColumnAfter(nested, 4, "</Strd>"), 2},
    };
    // The outer block's finding is expected first although it ends later in the text.
    EXPECT_EQ(RuleFindings(), nestedExpected);
}

TEST_F(Fill, MandateRulesOfTreeMode) {
    // Builds a pain.008.003.02 mandate fixture with the given content and sequence type, RCUR
    // unless stated.
    auto mandate = [](const std::string& inner, const std::string& seq = "RCUR") {
        return MandateFixture("pain.008.003.02", inner, seq);
    };
    const std::string& missingDetails = kMissingDetails;
    const std::string& notAllowed = kDetailsNotAllowed;
    const std::string& smnda = kSmnda;
    const std::string bothOriginals = "Fehler: Es darf nur das Element 'OrgnlDbtrAcct' oder 'OrgnlDbtrAgt' belegt werden!";
    const std::string details = "<AmdmntInfDtls><OrgnlDbtrAgt><FinInstnId><Othr><Id>SMNDA</Id></Othr></FinInstnId>"
                                "</OrgnlDbtrAgt></AmdmntInfDtls>";
    struct Case {
        const char* name;
        std::string inner;
        std::vector<std::pair<std::string, std::string>> findings;  // text, closing tag after which it stands
    } cases[] = {
        {"signature date last", "<MndtId>1</MndtId><DtOfSgntr>2020-01-01</DtOfSgntr>", {}},
        {"indicator without details", "<MndtId>1</MndtId><AmdmntInd>TRUE</AmdmntInd>", {{missingDetails, "</AmdmntInd>"}}},
        {"details with indicator false", "<AmdmntInd>false</AmdmntInd>" + details, {{notAllowed, "</AmdmntInd>"}}},
        {"details without indicator", "<MndtId>1</MndtId>" + details, {{notAllowed, "</MndtId>"}}},
        {"SMNDA with RCUR below 3.0", "<AmdmntInd>true</AmdmntInd>" + details, {{smnda, "</OrgnlDbtrAgt>"}}},
        {"signature and both originals",
         "<AmdmntInd>true</AmdmntInd><AmdmntInfDtls><OrgnlDbtrAcct><Id><IBAN>X</IBAN></Id></OrgnlDbtrAcct>"
         "<OrgnlDbtrAgt><FinInstnId><BIC>A</BIC></FinInstnId></OrgnlDbtrAgt></AmdmntInfDtls><ElctrncSgntr>s</ElctrncSgntr>",
         {{"Fehler: Das Element 'ElctrncSgntr' darf derzeit nicht belegt werden!", "</ElctrncSgntr>"},
          {bothOriginals, "</OrgnlDbtrAgt>"}}},
        {"each signature after the date at its own end",
         "<DtOfSgntr>2020-01-01</DtOfSgntr><ElctrncSgntr>s</ElctrncSgntr><ElctrncSgntr/>",
         {{"Fehler: Das Element 'ElctrncSgntr' darf derzeit nicht belegt werden!", "<ElctrncSgntr/>"},
          {"Fehler: Das Element 'ElctrncSgntr' darf derzeit nicht belegt werden!", "</ElctrncSgntr>"}}},
        {"a later edition's last child stops the walk", "<AmdmntInd>true</AmdmntInd><Frqcy>MNTH</Frqcy>", {}},
    };
    // Every case runs on a fresh document; only findings starting with "Fehler" are compared, in
    // order, so warnings and hints of the fixture do not count.
    for (const auto& c : cases) {
        const std::string text = mandate(c.inner);
        Run(text);
        std::vector<Finding> expected;
        for (const auto& [message, closing] : c.findings)
            expected.push_back({message, 4, ColumnAfter(text, 4, closing), 0});
        std::vector<Finding> got;
        for (const Finding& f : RuleFindings())
            if (StartsWith(f.text, "Fehler")) got.push_back(f);
        EXPECT_EQ(got, expected) << c.name;
    }
    // SMNDA with FRST is fine.
    Run(mandate("<AmdmntInd>true</AmdmntInd>" + details, "FRST"));
    for (const Finding& f : RuleFindings()) EXPECT_FALSE(StartsWith(f.text, "Fehler")) << f.text;
}

TEST_F(Fill, SelectElementAndGoToPosition) {
    Run(kDirectDebit);
    const RowId ctry = LastRow("PstlAdr");
    ASSERT_NE(ctry, kNoRow);
    // Collapsing the parent first lets the test see that selecting the element opens it again.
    m_rows.SetExpanded(m_rows.Parent(ctry), false);
    m_view->SelectElement("PstlAdr", ctry);
    // The selection spans the whole element, start tag through end tag, in the text page.
    EXPECT_EQ(m_text.GetText().substr(static_cast<size_t>(m_text.SelStart()),
                                      static_cast<size_t>(m_text.SelEnd() - m_text.SelStart())),
              "<PstlAdr><Ctry>DE</Ctry></PstlAdr>");
    EXPECT_EQ(m_rows.GetCurSel(), ctry);
    EXPECT_TRUE(m_rows.IsExpanded(m_rows.Parent(ctry)));

    // Without a start position the (n+1)-th start tag of the name is used.
    RowId nm = kNoRow;
    for (RowId r : m_view->m_rows)
        if (m_rows.Name(r) == "Nm" && m_rows.Occurrence(r) == 1) nm = r;
    ASSERT_NE(nm, kNoRow);
    // A start position of 0 drops the row's stored position, so the view must find the element by
    // counting start tags of its name: occurrence 1 gives the second Nm.
    m_rows.SetTextPos(nm, 0);
    m_view->SelectElement("Nm", nm);
    EXPECT_EQ(m_text.GetText().substr(static_cast<size_t>(m_text.SelStart()),
                                      static_cast<size_t>(m_text.SelEnd() - m_text.SelStart())),
              "<Nm>Glaeubiger</Nm>");

    m_view->GoToPosition(m_rows.TextPos(ctry));
    EXPECT_EQ(m_rows.GetCurSel(), ctry);
    EXPECT_EQ(m_text.SelStart(), m_rows.TextPos(ctry));
    EXPECT_EQ(m_text.GetFirstVisibleLine(), 8);
}

TEST(StructureModel, RowsByIndexAndTruncation) {
    // Rows are built by hand here: AddRow takes parent, name, value and optionally icon and
    // description, and SetTreeItem also registers a row as a tree item with its image.
    StructureModel m;
    const RowId a = m.AddRow(kGridRoot, "A", "");
    m.SetTreeItem(a, 0);
    const RowId b = m.AddRow(a, "B", "b-value", 0, "beschrieben");
    m.SetTreeItem(b, 4);
    const RowId attr = m.AddRow(a, "Ccy", "EUR", 3);
    // A row is a group as soon as it has children.
    EXPECT_TRUE(m.IsGroup(a));
    EXPECT_FALSE(m.IsGroup(b));
    ASSERT_EQ(m.ChildCount(a), 2u);
    EXPECT_EQ(m.Child(a, 1), attr);
    // Only rows passed to SetTreeItem count as tree children; the attribute row was only added.
    EXPECT_EQ(m.TreeChildCount(a), 1u);  // the attribute row is no tree item
    EXPECT_EQ(m.Description(b), "beschrieben");
    EXPECT_EQ(m.Description(attr), "");
    // Asked once, then grown: children by index follow the new rows.
    const RowId c = m.AddRow(a, "C", "c");
    m.SetTreeItem(c, 1);
    const RowId d = m.AddRow(c, "D", "d");
    EXPECT_EQ(m.ChildCount(a), 3u);
    // The tree child index counts tree items only: B is 0, C is 1.
    EXPECT_EQ(m.TreeChild(a, 1), c);
    // A value given later stays when later rows go; the removed rows' values go.
    m.SetValue(b, "later");
    const RowId e = m.AddRow(c, "E", "e-value");
    m.SetCurSel(e);
    // Dropping C's children removes D and E; as row ids run in order, Size then equals D's id, and
    // the selection on E is reset to kNoRow.
    m.DropChildren(c);
    EXPECT_EQ(m.Size(), static_cast<size_t>(d));
    EXPECT_EQ(m.ChildCount(c), 0u);
    EXPECT_EQ(m.GetCurSel(), kNoRow);
    // B's later value and C's own value survive because those rows stay.
    EXPECT_EQ(m.Value(b), "later");
    EXPECT_EQ(m.Value(c), "c");
    const RowId f = m.AddRow(c, "F", "f");
    // A row added after the drop gets its own value, not that of a removed row.
    EXPECT_EQ(m.Value(f), "f");
    EXPECT_EQ(m.Child(c, 0), f);
    // Removing the last child of a row leaves it without children.
    m.Truncate(f);
    EXPECT_EQ(m.ChildCount(c), 0u);
    m.EnsureVisible(c);
    m.SetExpanded(a, false);
    // EnsureVisible opens every collapsed ancestor, so A is expanded again.
    m.EnsureVisible(c);
    EXPECT_TRUE(m.IsExpanded(a));
    m.Clear();
    // Clear keeps only the root row.
    EXPECT_EQ(m.Size(), 1u);
    EXPECT_EQ(m.ChildCount(kGridRoot), 0u);
}

TEST(Progress, PercentageArithmetic) {
    struct Case {
        int lower, upper, pos;
        const char* text;
    } cases[] = {{0, 9999, 5000, "50%"}, {0, 100, 100, "100%"}, {0, 100, 150, "50%"},
                 {0, 100, 0, "0%"},      {10, 10, 10, "100%"},  {0, 3, 1, "33%"}};
    for (const auto& c : cases) EXPECT_EQ(ProgressPercentText(c.lower, c.upper, c.pos), c.text);
    CancelFlag flag;
    // Two presses before a check count as one: the first Check reports it and the second finds
    // nothing left.
    flag.Press();
    flag.Press();
    EXPECT_TRUE(flag.Check());
    EXPECT_FALSE(flag.Check());
}


namespace valorix::test {

// MarkFinding marks the element a finding belongs to and returns the mark's start offset, or -1
// when it marks nothing; kind 2 marks blue, others red.
TEST(MarkFinding, TagsFromTheLineOrTheMessage) {
    struct Case {
        const char* name;
        std::string text;
        int line, column;
        std::string message;
        int kind;
        long result;
        // Each case lists text, 1-based line and column of the finding, message, kind, expected
        // result and the marked text.
        std::string marked;  // "" when nothing is marked
        bool utf8 = true;    // how the parser read the text
    } cases[] = {
        {"line tags: closing tag before the column", "<a>\n  <Nm>abc</Nm>\n</a>", 2, 15, "value 'abc' is bad", 0, 6,
         "<Nm>abc</Nm>"},
        {"line tags: opening tag only", "<a>\n  <Nm x=\"1\">abc</Nm>\n</a>", 2, 13, "bad attribute", 0, 6, "<Nm x=\"1\">"},
        {"message tags", "<a>\n<b><Unk>t</Unk></b>\n</a>", 2, 9, "Element 'Unk' is not allowed", 2, 7, "<Unk>t</Unk>"},
        {"empty-element tag: the previous start tag of the name", "<a><Nm>x</Nm>\n<Nm/>\n</a>", 2, 6,
         "Unknown element 'Nm'", 0, 3, "<Nm>x</Nm>"},
        {"umlaut in two bytes before the column", "<a>\n<Nm>M\xC3\xBCller</Nm>\n</a>", 2, 16, "bad", 0, 4,
         "<Nm>M\xC3\xBCller</Nm>"},
        {"no tag in front: character data", "<a>\n  text<b/>\n</a>", 2, 7, "No character data is allowed", 0, 3,
         "\n  text"},
        {"character data at the start of a line: up to the previous line's end", "<a>\n  text\n</a>", 2, 3,
         "No character data is allowed", 0, 3, ""},
        {"no tag in front, other message", "<a>\n  text\n</a>", 2, 3, "something else", 0, -1, ""},
        {"no position", "<a/>", -1, -1, "Das Schema 'x' konnte nicht geladen werden!", 0, -1, ""},
        {"column 0 of an existing line", "<a>\n<b/>\n</a>", 2, 0, "Zeile 0/0", 0, -1, ""},
        // Columns count characters: three bytes of "€", a character beyond U+FFFF (two
        // columns), a byte-order mark (none); a Latin-1 "Ã" is one byte and one column.
        {"euro signs before the column", "<a>\n<Nm>\xE2\x82\xAC\xE2\x82\xAC</Nm>\n</a>", 2, 12, "bad", 0, 4,
         "<Nm>\xE2\x82\xAC\xE2\x82\xAC</Nm>"},
        {"character beyond U+FFFF", "<a>\n<Nm>\xF0\x9F\x98\x80</Nm><X>1</X>\n</a>", 2, 20, "bad", 0, 17, "<X>1</X>"},
        {"byte-order mark on line 1", "\xEF\xBB\xBF<a><Nm>x</Nm></a>", 1, 14, "bad", 0, 6, "<Nm>x</Nm>"},
        {"Latin-1 text with \xC3", "<a>\n<Nm>\xC3</Nm><X>y</X>z\n</a>", 2, 19, "bad", 0, 14, "<X>y</X>", false},
        // The messages of the parser we ship name the element.
        {"no declaration found", "<a>\n<b><Unk>t</Unk></b>\n</a>", 2, 9, "no declaration found for element 'Unk'", 0, 7,
         "<Unk>t</Unk>"},
        {"not allowed for content model", "<a>\n<b><Unk>t</Unk></b>\n</a>", 2, 9,
         "element 'Unk' is not allowed for content model '(x)'", 0, 7, "<Unk>t</Unk>"},
        {"no character data is allowed", "<a>\n  text<b/>\n</a>", 2, 7, "no character data is allowed by content model",
         0, 3, "\n  text"},
    };
    for (const auto& c : cases) {
        TextPageModel page;
        page.SetText(c.text);
        // TextColumns maps the parser's character columns back to byte offsets of the page text,
        // reading it as UTF-8 or as single bytes.
        const TextColumns columns(page.GetText(), c.utf8);
        EXPECT_EQ(MarkFinding(page, columns, c.line, c.column, c.message, c.kind), c.result) << c.name;
        if (c.marked.empty()) {
            EXPECT_TRUE(page.Marks().empty()) << c.name;
            continue;
        }
        // Where something is marked, it is exactly one mark.
        ASSERT_EQ(page.Marks().size(), 1u) << c.name;
        const auto& m = page.Marks()[0];
        EXPECT_EQ(page.GetText().substr(static_cast<size_t>(m.start), static_cast<size_t>(m.end - m.start)), c.marked)
            << c.name;
        EXPECT_EQ(m.rgb, c.kind == 2 ? kBlue : kRed) << c.name;
    }
}

TEST(TextPage, LineEndsCountOneCharacter) {
    TextPageModel page;
    // Carriage return plus line feed and a lone carriage return both become one newline, so each
    // line end counts one character.
    page.SetText("ab\r\ncd\re\nf");
    EXPECT_EQ(page.GetText(), "ab\ncd\ne\nf");
    EXPECT_EQ(page.GetLineCount(), 4);
    // LineIndex(n) is the offset of line n's first character, counted from 0: lines start at 0, 3,
    // 6 and 8; a line past the end gives -1.
    EXPECT_EQ(page.LineIndex(1), 3);
    EXPECT_EQ(page.LineFromChar(4), 1);
    EXPECT_EQ(page.LineIndex(2), 6);
    EXPECT_EQ(page.LineIndex(3), 8);
    EXPECT_EQ(page.LineIndex(9), -1);
    // Whole words, case, directions and ranges.
    page.SetText("<Nm>x</Nm><NmX/><nm/>");
    // As these cases show, the options are direction (true = forward), whole word and match case;
    // from 1 the whole-word, case-sensitive "<Nm" finds nothing, as "<NmX" is no whole word and
    // "<nm" differs in case.
    EXPECT_EQ(page.Find("<Nm", 1, -1, {true, true, true}), -1);
    EXPECT_EQ(page.Find("<nm", 1, -1, {true, false, false}), 10);  // not as a whole word: <NmX matches
    EXPECT_EQ(page.Find("<Nm", 0, -1, {true, true, true}), 0);
    // The range end bounds the whole match: "</Nm>" at 5 ends at 10, so an end of 8 finds nothing
    // and an end of 10 finds it.
    EXPECT_EQ(page.Find("</nm>", 0, 8, {true, false, false}), -1);
    EXPECT_EQ(page.Find("</nm>", 0, 10, {true, false, false}), 5);
    // Backward from the end with case matching and no whole words, the last "<Nm" is the one of
    // "<NmX" at 10.
    EXPECT_EQ(page.Find("<Nm", 21, -1, {false, false, true}), 10);
    EXPECT_EQ(page.Find("\xE4", 0, -1, {true, false, false}), -1);
}

// A shared text is read where it stands unless its line ends must be rewritten.
TEST(TextPage, SharedTextReadsLikeACopy) {
    // The three texts: only newlines, mixed line ends, and empty.
    for (const std::string text : {"<a>\n<b/>\n</a>", "<a>\r\n<b/>\r</a>", ""}) {
        TextPageModel copied, shared;
        copied.SetText(text);
        shared.ShareText(text);
        EXPECT_EQ(shared.GetText(), copied.GetText());
        EXPECT_EQ(shared.GetLineCount(), copied.GetLineCount());
        EXPECT_EQ(shared.Find("<b", 0, -1, {true, true, true}), copied.Find("<b", 0, -1, {true, true, true}));
        // Only a text without carriage returns needs no rewriting, so only then does the page read
        // the caller's string itself, at the same address.
        EXPECT_EQ(&shared.GetText() == &text, text.find('\r') == std::string::npos) << text;
        shared.SetText("x");  // a later own text ends the sharing
        EXPECT_NE(&shared.GetText(), &text);
    }
}

// Searches that remember earlier ones answer as a search on a fresh page does,
// in any order of places, forward and backward.
TEST(TextPage, RememberedSearchesAnswerAsFreshOnes) {
    // The text is 43 characters long, so place 44 is past its end; repeated and reversed places
    // make any remembered earlier search meet every kind of later one.
    const std::string text = "<a><b>x</b><B/><b>y</b>  <c><b></b></c></a>";
    TextPageModel remembering;
    remembering.SetText(text);
    const long places[] = {44, 40, 40, 44, 20, 3, 0, 2, 30, 12, 44, 7, 8, 44, 1};
    for (const char* what : {"<b", "</b>", "<a", "<c", "z"}) {
        for (const SearchOptions& o :
             {SearchOptions{false, false, false}, SearchOptions{false, true, true}, SearchOptions{true, false, false}}) {
            // A fresh page per search is the reference that remembers nothing.
            for (long from : places) {
                TextPageModel fresh;
                fresh.SetText(text);
                EXPECT_EQ(remembering.Find(what, from, -1, o), fresh.Find(what, from, -1, o))
                    << what << " from " << from << (o.forward ? " forward" : " backward");
            }
        }
    }
}

// The text page's bytes on the screen: UTF-8 of a UTF-8 file as it is, every
// other byte above 0x7F as its Windows-1252 character; positions map both ways.
TEST(DisplayText, ShowsTheFilesCharactersAndMapsPositions) {
    struct Case {
        std::string page;
        bool utf8;
        std::string shown;
        // Each pair maps a page byte offset to the byte offset in the shown text and back.
        std::vector<std::pair<long, long>> map;  // page position, screen position
    } cases[] = {
        {"M\xC3\xBCller StraÃŸe", true, "Müller StraÃŸe", {{0, 0}, {1, 1}, {3, 3}, {16, 16}}},
        {"M\xFCller", false, "Müller", {{1, 1}, {2, 3}, {7, 8}}},
        {"M\xC3\xBCller", false, "MÃ¼ller", {{1, 1}, {2, 3}, {3, 5}}},
        // Bytes that are no valid UTF-8 in a UTF-8 file: shown as Windows-1252.
        {"a\xFC\x80"
         "b\xE2\x82",
         true,
         "aü€bâ‚",
         {{1, 1}, {2, 3}, {3, 6}, {4, 7}, {5, 9}, {6, 12}}},
        {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", true, "À¯í\xC2\xA0€ô\xC2\x90€€", {{9, 21}}},
        {"\xF0\x9F\x98\x80!", true, "\xF0\x9F\x98\x80!", {{4, 4}}},
        {"", true, "", {{0, 0}}},
    };
    for (const Case& c : cases) {
        DisplayText display;
        std::string shown;
        // Build passes the shown text to the callback piece by piece; the last argument limits the
        // size of each piece.
        display.Build(
            c.page, c.utf8, [&](std::string_view piece) { shown += piece; }, 4);
        EXPECT_EQ(shown, c.shown) << c.page;
        for (auto [page, screen] : c.map) {
            // Worked case: in a non-UTF-8 page a byte above 0x7F is shown in two bytes, so page
            // offset 2 becomes screen offset 3 and 7 becomes 8.
            EXPECT_EQ(display.ToDisplay(page), screen) << c.page << " at " << page;
            EXPECT_EQ(display.FromDisplay(screen), page) << c.page << " at " << screen;
        }
    }
    // A screen position inside a widened byte gives that byte.
    DisplayText display;
    display.Build("a\xFC"
                  "b",
                  false, [](std::string_view) {});
    // Screen offset 2 lies inside the two bytes shown for page byte 1, so it maps back to 1.
    EXPECT_EQ(display.FromDisplay(2), 1);
    EXPECT_EQ(display.FromDisplay(3), 2);
    // Pieces end between characters.
    std::vector<std::string> pieces;
    display.Build(
        "\xC3\xBC\xC3\xBC\xC3\xBC", true, [&](std::string_view piece) { pieces.emplace_back(piece); }, 3);
    // The pieces split only between the two-byte characters, never inside one.
    EXPECT_EQ(pieces, (std::vector<std::string>{"üü", "ü"}));
}

// The browser page of a file: every piece of the file's text escaped, tags,
// attributes and values in their classes, elements with children collapsible,
// each finding after its element in its colour, the report linking to them.
TEST(HtmlPage, EscapesTheTextAndPlacesTheFindings) {
    const std::string text = "<?xml version=\"1.0\"?>\n<!-- <b>x</b> -->\n<Doc a=\"1&amp;2\" b='&lt;script&gt;'>\n"
                             " <Nm>M\xC3\xBCller &amp; <![CDATA[<script>alert(1)</script>]]></Nm>\n <Leer/>\n"
                             " <Grp><Id>x\xFC</Id></Grp>\n</Doc>";
    // Offsets of two elements, used as the positions of report lines so that their findings are
    // placed after those elements.
    const long nm = static_cast<long>(text.find("<Nm>")), leer = static_cast<long>(text.find("<Leer/>"));
    OutputLines report;
    // A line at position 0 with no severity stays plain text; the lines with a position and a
    // severity become links, with ids f1 and f2 after their index in the report, and the line at
    // -1 stays plain.
    report.AddLine(A("'/d/ä.xml' enthält Fehler"), 0);
    report.AddLine(A("Zeile 4/2 : Fehler: <Nm> ist falsch"), nm, Severity::Error);
    report.AddLine(A("Zeile 5/2 : Hinweis: leer"), leer, Severity::Hint);
    report.AddLine("Zeile 9/9 : ohne Element", -1, Severity::Error);
    HtmlPageInput in;
    in.text = &text;
    in.utf8 = true;
    in.title = "/d/ä <x>.xml";
    in.report = &report;
    const std::string page = HtmlPage(in);
    for (const char* part : {
             "<title>/d/ä &lt;x&gt;.xml</title>", "<li>&#39;/d/ä.xml&#39; enthält Fehler</li>",
             "<li><a class=\"err\" href=\"#f1\" onclick=\"openTo('f1')\">Zeile 4/2 : Fehler: &lt;Nm&gt; ist falsch</a></li>",
             "<li><a class=\"warn\" href=\"#f2\"", "<li>Zeile 9/9 : ohne Element</li>",
             "<div class=\"pi\">&lt;?xml version=&quot;1.0&quot;?&gt;</div>",
             "<div class=\"cm\">&lt;!-- &lt;b&gt;x&lt;/b&gt; --&gt;</div>",
             "<details open><summary><span class=\"tag\">&lt;Doc</span> <span class=\"an\">a</span>=<span "
             "class=\"av\">&quot;1&amp;amp;2&quot;</span> <span class=\"an\">b</span>=<span "
             "class=\"av\">&#39;&amp;lt;script&amp;gt;&#39;</span><span class=\"tag\">&gt;</span></summary>",
             // Text and a CDATA section: each on a line of its own.
             "<details open class=\"err\"><summary><span class=\"tag\">&lt;Nm</span><span class=\"tag\">&gt;</span>"
             "</summary><div class=\"msg err\" id=\"f1\">Zeile 4/2 : Fehler: &lt;Nm&gt; ist falsch</div><div "
             "class=\"in\"><div><span class=\"tx\">Müller &amp;amp;</span></div><div "
             "class=\"tx\">&lt;![CDATA[&lt;script&gt;alert(1)&lt;/script&gt;]]&gt;</div></div><div><span "
             "class=\"tag\">&lt;/Nm&gt;</span></div></details>",
             "<div class=\"warn\"><span class=\"tag\">&lt;Leer</span><span class=\"tag\">/&gt;</span></div><div "
             "class=\"msg warn\" id=\"f2\">Zeile 5/2 : Hinweis: leer</div>",
             "<span class=\"tx\">xü</span>",  // no valid UTF-8: the byte as Windows-1252
         })
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    // Nothing of the file's markup reaches the page unescaped.
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    // The comment in the file contains a b element; escaped, it never appears as markup.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(std::count(page.begin(), page.end(), '\0'), 0);
    size_t opened = 0, closed = 0;
    for (size_t p = 0; (p = page.find("<details", p)) != std::string::npos; ++p) ++opened;
    for (size_t p = 0; (p = page.find("</details>", p)) != std::string::npos; ++p) ++closed;
    // Three collapsible blocks: Doc, Nm (text and CDATA) and Grp; the empty Leer is a single line.
    EXPECT_EQ(opened, 3u);
    EXPECT_EQ(closed, 3u);
    // A text cut off inside its elements still closes every one of them.
    const std::string cut = text.substr(0, text.find("<Id>"));
    in.text = &cut;
    const std::string partial = HtmlPage(in);
    opened = closed = 0;
    for (size_t p = 0; (p = partial.find("<details", p)) != std::string::npos; ++p) ++opened;
    for (size_t p = 0; (p = partial.find("</details>", p)) != std::string::npos; ++p) ++closed;
    EXPECT_EQ(opened, closed);
}

// The report's hash, at the padding's edges: 0, 3, 55 and 56 bytes, and a
// million (several blocks).
TEST(HtmlPage, Sha256KnownVectors) {
    // The 55-byte input is the longest that fits in one 64-byte block with the 0x80 byte and the
    // 8-byte length (55 + 1 + 8 = 64); the 56-byte input needs a second block.
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::string(55, 'a')), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Markup and quotes escaped; control characters, which XML does not allow and
// a browser does not show, as their pictures.
TEST(HtmlPage, EscapeShowsControlCharacters) {
    // The length 13 keeps the trailing NUL; each control character becomes the picture at U+2400
    // plus its code (0x01 to U+2401, ESC to U+241B, NUL to U+2400), while tab, carriage return and
    // line feed stay as they are.
    EXPECT_EQ(HtmlEscape(std::string("a\x01<b>\t&'\"\r\n\x1B\0", 13)),
              "a\u2401&lt;b&gt;\t&amp;&#39;&quot;\r\n\u241B\u2400");
    // What XML does not allow either: U+FFFE and U+FFFF by their code, a
    // byte that is no UTF-8 as its Windows-1252 character. A name (one line)
    // shows its line ends and tabs as pictures, too.
    struct Case {
        std::string text, escaped, line;
    } cases[] = {
        {"x\xEF\xBF\xBFy\xEF\xBF\xBE", "x\\uFFFFy\\uFFFE", "x\\uFFFFy\\uFFFE"},
        {"\xEF\xBF\xBD\xEF\xBF", "\xEF\xBF\xBD\u00EF\u00BF", "\xEF\xBF\xBD\u00EF\u00BF"},
        {"a\x80\xF0\x9F\x98\x80", "a\u20AC\xF0\x9F\x98\x80", "a\u20AC\xF0\x9F\x98\x80"},
        {"a\nb\tc\r", "a\nb\tc\r", "a\u240Ab\u2409c\u240D"},
    };
    // Each case is checked both ways: HtmlEscape keeps tab and line ends, HtmlEscapeLine shows
    // them as pictures too; the other conversions are the same in both.
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlEscape(c.text), c.escaped) << c.text;
        EXPECT_EQ(HtmlEscapeLine(c.text), c.line) << c.text;
    }
}

// A '>' inside a quoted value does not end the tag: the value keeps its
// colour and the element its children. A quote without its partner before
// the next '<' quotes nothing.
TEST(HtmlPage, QuotedGreaterThanStaysInTheValue) {
    // Each tag of the text tests one quoting case: double and single quotes holding '>', an empty
    // element with a quoted '>', and a quote left open before the next '<'.
    const std::string text = "<Doc a=\"x>y\" b='>'>\n <A c=\"1>2\"/>\n <B d=\"o>t</B>\n</Doc>";
    HtmlPageInput in;
    in.text = &text;
    // The title holds a line break, which must show as a picture in both title and heading.
    in.title = "eine\nZeile";
    const std::string page = HtmlPage(in);
    for (const char* part :
         {"<span class=\"tag\">&lt;Doc</span> <span class=\"an\">a</span>=<span class=\"av\">&quot;x&gt;y&quot;</span> "
          "<span class=\"an\">b</span>=<span class=\"av\">&#39;&gt;&#39;</span><span class=\"tag\">&gt;</span>",
          "<span class=\"tag\">&lt;A</span> <span class=\"an\">c</span>=<span class=\"av\">&quot;1&gt;2&quot;</span>"
          "<span class=\"tag\">/&gt;</span>",
          "<span class=\"tag\">&lt;B</span> <span class=\"an\">d</span>=<span class=\"av\">&quot;o</span>"
          "<span class=\"tag\">&gt;</span><span class=\"tx\">t</span>",
          "<title>eine\u240AZeile</title>", "<h1>eine\u240AZeile</h1>"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
}

// A finding whose position starts no element still gets its place on the
// page, so that its link leads somewhere; in a report it gets its line too.
TEST(HtmlPage, EveryFindingHasItsPlace) {
    const std::string text = "<Doc>\n <A>x</A>\n</Doc>";
    OutputLines report;
    // A parser finding: its code, and the parser's own text in small print.
    ::valorix::Finding parser{
        A("Zeile 2/5 : Fehler: im Text"), 2, 5, FindingKind::Error, Severity::Error, "S001", "missing <x>"};
    report.AddFinding(parser.text, static_cast<long>(text.find("x<")), parser);
    // Position 0 with a hint severity: the line still gets a place on the page, id f1.
    report.AddLine(A("Zeile 3/1 : Hinweis: ohne Position"), 0, Severity::Hint);
    HtmlPageInput in;
    in.text = &text;
    in.report = &report;
    const std::string page = HtmlPage(in);
    EXPECT_NE(page.find("<div class=\"msg err\" id=\"f0\">Zeile 2/5"), std::string::npos) << page;
    // The facts are built from the text, file name, check moment and the other values given; the
    // test checks the moment shown day first.
    const HtmlReportFacts facts = ReportFacts(text, "d.xml", MakeDate(2026, 12, 1, 8, 5, 9), "1.0", "n.a.", false);
    EXPECT_EQ(facts.checkTime, "01.12.2026 08:05:09");
    in.facts = &facts;
    const std::string shared = HtmlPage(in);
    // With facts, a table row per finding gives line, column, severity word, code and a link, the
    // parser's text in small print; numbered lines appear in the text listing.
    for (const char* part : {"<td class=\"num\">2</td><td class=\"num\">5</td><td>Fehler</td><td>S001</td><td><a "
                             "class=\"err\" href=\"#f0\">Zeile 2/5 : Fehler: im Text</a><br/><small class=\"pt\">Parser: "
                             "missing &lt;x&gt;</small></td>",
                             "<td class=\"num\">3</td><td class=\"num\">1</td><td>Hinweis</td><td></td><td><a "
                             "class=\"warn\" href=\"#f1\">",
                             "id=\"f0\"", "<div class=\"msg warn\" id=\"f1\">", "<span class=\"ln\">2</span>"})
        EXPECT_NE(shared.find(part), std::string::npos) << part << "\n" << shared;
}

// A finding's colour and word on the page are its severity's, whatever its
// text says; a line with a position but no severity counts as an error.
TEST(HtmlPage, FindingsShowTheirSeverityNotTheirText) {
    const std::string text = "<Doc>\n <A>x</A>\n</Doc>";
    const long a = static_cast<long>(text.find("<A>"));
    struct Case {
        std::optional<Severity> severity;
        const char* cls;
        const char* word;
    } cases[] = {
        {Severity::Error, "err", "Fehler"},  {Severity::Warning, "warn", "Warnung"},
        {Severity::Hint, "warn", "Hinweis"}, {Severity::Charset, "warn", "Hinweis"},
        {std::nullopt, "err", "Fehler"},
    };
    OutputLines report;
    // The same text, with words of all three severities in it, for every case, so only the
    // severity can decide the class and word of a row.
    for (const Case& c : cases) report.AddLine("Zeile 2/9 : Warnung: Hinweis: Fehler", a, c.severity);
    const HtmlReportFacts facts = ReportFacts(text, "d.xml", MakeDate(2026, 12, 1, 8, 5, 9), "1.0", "n.a.", false);
    HtmlPageInput in;
    in.text = &text;
    in.report = &report;
    in.facts = &facts;
    const std::string page = HtmlPage(in);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Row i must show the case's class and word and link to id f plus i.
        const std::string row = Format("<tr class=\"%s\"><td class=\"num\">2</td><td class=\"num\">9</td><td>%s</td>"
                                       "<td></td><td><a class=\"%s\" href=\"#f%u\">",
                                       cases[i].cls, cases[i].word, cases[i].cls, static_cast<unsigned>(i));
        EXPECT_NE(page.find(row), std::string::npos) << row << "\n" << page;
        const std::string message = Format("<div class=\"msg %s\" id=\"f%u\">", cases[i].cls, static_cast<unsigned>(i));
        EXPECT_NE(page.find(message), std::string::npos) << message;
    }
}

TEST(LargeFilePage, LinksTheFile) {
    // A UTF-8 name outside Windows-1252, and characters a URL reads otherwise.
    EXPECT_EQ(LargeFilePageText("/daten/Żabka groß #1.xml"),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r\n"
              "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n<html>\r\n<head>\r\n"
              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n<title>Titel</title>\r\n"
              "</head>\r\n<body>\r\n <p>Große XML Dateien in einem Browser anzuzeigen, kann zu sehr großem "
              "Resoucenverbrauch führen.</p>\r\n <a href=\"file:///daten/%C5%BBabka%20gro%C3%9F%20%231.xml\">Um die "
              "Daten dennoch anzuzeigen, klicken Sie bitte auf diesen Link</a>\r\n</body>\r\n</html> ");
    EXPECT_NE(LargeFilePageText("C:\\daten\\a.xml").find("file:///C:/daten/a.xml"), std::string::npos);
    TempDir dir;
    EXPECT_TRUE(WriteLargeFilePage(dir / "1A2B.htm", "/x.xml"));
    // Writing into a directory that does not exist returns false.
    EXPECT_FALSE(WriteLargeFilePage(dir / "missing/1A2B.htm", "/x.xml"));
}

}  // namespace valorix::test

namespace valorix::test {

TEST_F(Fill, SchemaFindingsOfTheParserAreMarkedAtTheirElement) {
    // Real files through Xerces: each message that names an element, or text
    // where none is allowed, marks that element's text.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>\n";
    struct Case {
        const char* name;
        std::string body;
        std::string messageStart;
        std::string marked;
    } cases[] = {
        {"no declaration found", "<GrpHdr><Unbekannt>x</Unbekannt></GrpHdr>",
         "no declaration found for element 'Unbekannt'", "<Unbekannt>x</Unbekannt>"},
        {"not allowed for content model", "<GrpHdr><MsgId>1</MsgId><MsgId>2</MsgId></GrpHdr>",
         "element 'MsgId' is not allowed for content model", "<MsgId>2</MsgId>"},
        {"no character data", "<GrpHdr>\n\xE2\x82\xAC text\n<MsgId>1</MsgId></GrpHdr>", "no character data is allowed",
         ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh document and view.
        Run(head + c.body + "\n</CstmrCdtTrfInitn></Document>");
        bool found = false;
        for (size_t i = 0; i < m_doc->Result().findings.size() && !found; ++i) {
            // Only the first finding whose parser text starts with the expected message counts.
            if (!StartsWith(m_doc->Result().findings[i].parserText, c.messageStart)) continue;
            found = true;
            // The report ends with one line per finding in the result's order, so finding i is
            // report line size - findings + i.
            const long position = m_output.Lines()[m_output.Lines().size() - m_doc->Result().findings.size() + i].position;
            EXPECT_GE(position, 0) << c.name;
            // With no expected text any mark at all passes; otherwise some mark must begin with
            // the expected element.
            bool marked = c.marked.empty() && !m_text.Marks().empty();
            for (const auto& m : m_text.Marks())
                marked = marked || m_text.GetText()
                                           .substr(static_cast<size_t>(m.start), static_cast<size_t>(m.end - m.start))
                                           .find(c.marked) == 0;
            EXPECT_TRUE(marked) << c.name;
        }
        // Fails if no finding carried the expected message, printing every finding text.
        EXPECT_TRUE(found) << c.name << "\n" << ::testing::PrintToString(U8(Texts(m_doc->Result().findings)));
    }
}

}  // namespace valorix::test

// The lines of a virtual view: collapsing and expanding splice them, and a
// row is revealed by expanding what lies above it.
TEST(VisibleRows, ExpandCollapseAndReveal) {
    // A has children B and D; B has C and the attribute row; the xml row is a top row that is no
    // tree item.
    StructureModel m;
    const RowId a = m.AddRow(kGridRoot, "A", "");
    m.SetTreeItem(a, 0);
    const RowId b = m.AddRow(a, "B", "");
    m.SetTreeItem(b, 1);
    const RowId c = m.AddRow(b, "C", "c");
    m.SetTreeItem(c, 4);
    m.AddRow(b, "attr", "v", 3);
    const RowId d = m.AddRow(a, "D", "d");
    m.SetTreeItem(d, 4);
    const RowId x = m.AddRow(kGridRoot, "xml", "1.0");
    // Lists the visible rows, each prefixed with one dot per level of depth.
    auto names = [&](const VisibleRows& v) {
        std::string out;
        for (size_t i = 0; i < v.Count(); ++i) out += std::string(v.Depth(i), '.') + std::string(m.Name(v.At(i))) + " ";
        return out;
    };
    VisibleRows grid(m, VisibleRows::Kind::Grid);
    grid.Rebuild();  // grid groups start expanded
    EXPECT_EQ(names(grid), "A .B ..C ..attr .D xml ");
    // SetExpanded takes a visible line number and reports whether anything changed: collapsing B
    // works once, the second call is a no-op, and D has no children to expand.
    EXPECT_TRUE(grid.SetExpanded(1, false));
    EXPECT_FALSE(grid.SetExpanded(1, false));
    EXPECT_FALSE(grid.SetExpanded(2, true));  // D has no children
    EXPECT_EQ(names(grid), "A .B .D xml ");
    EXPECT_TRUE(grid.SetExpanded(0, false));
    EXPECT_EQ(names(grid), "A xml ");
    EXPECT_EQ(grid.LineOf(x), 1);
    // Reveal expands every collapsed ancestor and returns the row's new line: C at 2.
    EXPECT_EQ(grid.Reveal(c), 2);  // A and B are expanded again
    EXPECT_EQ(names(grid), "A .B ..C ..attr .D xml ");

    VisibleRows tree(m, VisibleRows::Kind::Tree);
    tree.Rebuild();  // tree items start collapsed; attribute rows and "xml" are no items
    EXPECT_EQ(names(tree), "A ");
    // Revealing C opens A and B in the tree and records the state in the model's tree expansion.
    EXPECT_EQ(tree.Reveal(c), 2);
    EXPECT_EQ(names(tree), "A .B ..C .D ");
    EXPECT_TRUE(m.IsTreeExpanded(a));
    // Rows that are no tree item, and kNoRow, cannot be revealed: -1.
    EXPECT_EQ(tree.Reveal(x), -1);
    EXPECT_EQ(tree.Reveal(kNoRow), -1);
}

// The slip of a payment file at the top of both pages, as tables: the file's
// values, one row per block and the totals, differences marked; engine text
// escaped; a page without a slip is the page it was.
TEST(HtmlPage, SummarySlipAtTheTop) {
    FileSummary slip;
    slip.debit = true;
    slip.messageId = "M<1>";
    slip.created = "2026-12-10T08:30:00";
    slip.initiator = A("Verein Müller");
    slip.sha256 = std::string(64, 'a');
    // The file totals: 3 transactions, declaring 3 and 110.75, summed per currency.
    slip.totals.count = 3;
    slip.totals.declaredCount = "3";
    slip.totals.declaredSum = "110.75";
    slip.totals.sums = {{"CHF", ParseAmount("0.25").units}, {"EUR", ParseAmount("110.5001").units}};
    BlockSummary b;
    b.id = "B1";
    b.scheme = "CORE";
    b.sequence = "FRST";
    b.date = "2026-12-15";
    b.name = A("Verein Müller");
    b.iban = "DE89370400440532013000";
    b.bic = "GOODDEFFXXX";
    b.totals.count = 1;
    // The block holds 1 transaction but declares 2, so its count gets the "abweichend!" marker.
    b.totals.declaredCount = "2";
    b.totals.sums = {{"EUR", ParseAmount("100.50").units}};
    slip.blocks.push_back(b);
    const std::string html = SummaryHtml(slip);
    for (const char* part : {
             "<h2>Begleitzettel</h2>",
             "<tr><th>Nachricht (MsgId)</th><td>M&lt;1&gt;</td></tr>",
             "<tr><th>Einreicher</th><td>Verein Müller</td></tr>",
             "<th>Einzug am</th>",
             "<tr><td class=\"num\">1</td><td>B1</td><td>Lastschrift CORE FRST</td><td>15.12.2026</td><td "
             "class=\"num\">1<br/>(angegeben: 2, <span class=\"diff\">abweichend!</span>)</td><td class=\"num\">100,50 "
             "EUR</td><td>Verein Müller</td><td>DE89370400440532013000</td><td>GOODDEFFXXX</td></tr>",
             "<tr><th colspan=\"4\">Datei gesamt</th><td class=\"num\">3<br/>(angegeben: 3)</td><td "
             "class=\"num\">0,25 CHF<br/>110,5001 EUR<br/>(angegeben: 110,75, <span "
             "class=\"diff\">abweichend!</span>)</td><td colspan=\"3\"></td></tr>",
         })
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    const std::string text = "<?xml version=\"1.0\"?>\n<Doc/>";
    OutputLines report;
    report.AddLine("Urteil", 0);
    HtmlPageInput in;
    in.text = &text;
    in.title = "t.xml";
    in.report = &report;
    const std::string plain = HtmlPage(in);
    // A page without a slip contains neither the heading nor its style rules.
    EXPECT_EQ(plain.find("Begleitzettel"), std::string::npos);
    EXPECT_EQ(plain.find("table.slip"), std::string::npos);
    in.summary = &slip;
    const std::string page = HtmlPage(in);
    EXPECT_NE(page.find("table.slip{"), std::string::npos);
    // With a slip, its tables stand between the page heading and the report list.
    EXPECT_NE(page.find("<h1>t.xml</h1>\n" + html + "<ul class=\"report\">"), std::string::npos);
    const HtmlReportFacts facts;
    in.facts = &facts;
    const std::string shared = HtmlPage(in);
    // With report facts, the slip follows the facts table instead of the heading.
    EXPECT_NE(shared.find("</table>\n" + html + "<ul class=\"report\">"), std::string::npos);
    in.summary = nullptr;
    // Removing the slip again gives a page without it.
    EXPECT_EQ(HtmlPage(in).find("Begleitzettel"), std::string::npos);
}

}  // namespace valorix::test
