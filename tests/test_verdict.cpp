/*
 * Checks how parser findings become a verdict. RewriteCharsetFindings rewrites character-pattern
 * messages in place and reports whether only those remain. JudgeFindings reduces the findings'
 * severities to a FindingsVerdict, and ComposeVerdict turns a VerdictInput into a sentence, a note
 * and a positive flag. CheckCreditorIdPlacement walks a parsed direct-debit tree and must leave
 * the cursor at the root, while HasSeveralPaymentBlocks reads raw text. Texts go in as CP1252 and
 * are compared after U8 against UTF-8 literals.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "core/verdict.h"
#include "support.h"
#include "xml/parsedtree.h"

namespace valorix::test {

namespace {
// This is the tail of a parser message for the basic pattern; the cases put "value '" and the
// offending value in front of it, so the rewrite has a value to quote.
const std::string kBasicFacet = "' does not match regular expression facet '([ \\-':?,+()/\\.a-zA-Z0-9])*'";
const std::string kBasicExplanation =
    "enthält nicht unterstützte Zeichen. Erlaubt sind \"0-9\" \"a-z\" \"A-Z\" die Zeichen \"-':?,+()/.\" sowie "
    "Leerzeichen.";
// The explanation for the extended pattern, which also admits umlauts, ß and the signs &*$%; the
// rewrite picks it by the pattern in the message.
const std::string kExtendedExplanation =
    "enthält nicht unterstützte Zeichen. Erlaubt sind \"0-9\" \"a-z\" \"A-Z\" \"äöüÜÖÄß\" die Zeichen "
    "&*%$\"-':?,+()/.\" sowie Leerzeichen.";
}  // namespace

TEST(CharsetRule, RewritesFindingsAndTellsWhetherOnlyCharsetRemains) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // UTF-8
        // Kinds are given as their numbers; a rewrite leaves a 2, a fatal record is a 1, and
        // everything else stays a 0.
        std::vector<uint8_t> kinds;
        std::vector<std::string> rewritten;
        std::vector<uint8_t> newKinds;
        // The expected return value: true only if every finding left after the rewrite is a
        // character-set finding, and an empty list counts as true.
        bool onlyCharset;
    } cases[] = {
        {"two euro signs, basic pattern",
         {"value 'Euro €" + kBasicFacet, "value 'Müller €" + kBasicFacet},
         {0, 0},
         {"Der Wert: 'Euro €'" + kBasicExplanation, "Der Wert: 'Müller €'" + kBasicExplanation},
         {2, 2},
         true},
        {"extended pattern",
         {"value 'A_B' does not match regular expression facet '([ \\-':?,+()/\\.a-zA-Z0-9äöüÄÖÜß&*$%])*'"},
         {0},
         {"Der Wert: 'A_B'" + kExtendedExplanation},
         {2},
         true},
        {"with a missing mandatory element",
         {"value 'x€" + kBasicFacet, "element 'Nm' is not allowed for content model '(Id)'"},
         {0, 0},
         {"Der Wert: 'x€'" + kBasicExplanation, "element 'Nm' is not allowed for content model '(Id)'"},
         {2, 0},
         false},
        {"empty dates, old and new wording",
         {"Typ:SchemaDateTimeException, Text:buffer not initialized yet!.", "invalid date value ''",
          "invalid dateTime value ''"},
         {0, 0, 0},
         {"Leeres Datumsfeld ist nicht erlaubt!", "Leeres Datumsfeld ist nicht erlaubt!",
          "Leeres Datumsfeld ist nicht erlaubt!"},
         {0, 0, 0},
         false},
        {"pattern at the start is not a finding about characters",
         {"([ \\-':?,+()/\\.a-zA-Z0-9])* and more"},
         {0},
         {"([ \\-':?,+()/\\.a-zA-Z0-9])* and more"},
         {0},
         false},
        {"no closing apostrophe gives an empty value",
         {"value 'abc ([ \\-':?,+()/\\.a-zA-Z0-9])*"},
         {0},
         {"Der Wert: 'abc ([ \\-'" + kBasicExplanation},
         {2},
         true},
        {"fatal records are passed over", {"value 'x€" + kBasicFacet}, {1}, {"value 'x€" + kBasicFacet}, {1}, false},
        {"empty list", {}, {}, {}, {}, true},
    };
    // The case in which the text starts with the pattern stays unchanged, because only a message
    // that begins with "value '" is rewritten. In the case without a closing apostrophe, the
    // quoted value runs up to the next apostrophe, which here lies inside the pattern.
    for (auto& c : cases) {
        Findings findings;
        // The texts are converted to CP1252 first, since the rewrite matches and writes CP1252
        // text; the line and column stay 0 because they play no part.
        for (size_t i = 0; i < c.texts.size(); ++i)
            findings.push_back(Finding{Utf8ToCp1252(c.texts[i]), 0, 0, static_cast<FindingKind>(c.kinds[i])});
        // The findings are changed in place, so they must be read only after this call.
        EXPECT_EQ(RewriteCharsetFindings(findings), c.onlyCharset) << c.name;
        std::vector<std::string> texts;
        std::vector<uint8_t> kinds;
        for (const Finding& f : findings) {
            texts.push_back(f.text);
            kinds.push_back(static_cast<uint8_t>(f.kind));
            // A rewritten finding is a character-set finding; the others stay errors.
            EXPECT_EQ(f.severity, f.kind == FindingKind::Warning ? Severity::Charset : Severity::Error) << c.name;
        }
        EXPECT_EQ(U8(texts), c.rewritten) << c.name;
        EXPECT_EQ(kinds, c.newKinds) << c.name;
    }
}

// What the findings leave of a verdict is their severities': any error fails,
// character-set findings alone leave the variant for unsupported characters.
TEST(Verdict, FindingsJudgedBySeverity) {
    using S = Severity;
    // Case by case: no findings, or only hints and warnings, give Valid; a character-set finding
    // without any error gives OnlyCharset; any error gives Invalid.
    struct Case {
        std::vector<Severity> severities;
        FindingsVerdict verdict;
    } cases[] = {
        {{}, FindingsVerdict::Valid},
        {{S::Hint, S::Warning}, FindingsVerdict::Valid},
        {{S::Charset, S::Hint, S::Warning}, FindingsVerdict::OnlyCharset},
        {{S::Charset, S::Error}, FindingsVerdict::Invalid},
        {{S::Warning, S::Hint, S::Error}, FindingsVerdict::Invalid},
    };
    // An index loop, so that a failure names the case by its number.
    for (size_t i = 0; i < std::size(cases); ++i) {
        Findings findings;
        // Texts and kinds that say otherwise: only the severity counts.
        for (Severity s : cases[i].severities)
            findings.push_back(Finding{"Fehler: Hinweis:", 1, 1, FindingKind::Warning, s});
        EXPECT_EQ(JudgeFindings(findings), cases[i].verdict) << "case " << i;
    }
}

TEST(Verdict, EveryVariant) {
    const std::string p = "f.xml";
    struct Case {
        const char* name;
        // The fields of VerdictInput are positional. As the cases show, the first two flags select
        // the valid or the only-characters sentence, and the third takes
        // CheckCreditorIdPlacement's result. The fourth flag gives the short "eine korrekte ..."
        // form, and the last two pick the document type.
        VerdictInput in;
        std::string sentence;
        std::string note;
        bool positive;
    } cases[] = {
        {"valid",
         {true, false, 0, false, p, "3.0 aktuell ab 20.11.2016", FormatCode::Edition30, 0},
         "'f.xml' enthält ein korrektes SEPA XML Dokument (3.0 aktuell ab 20.11.2016)!",
         "",
         true},
        {"valid urgent transfer",
         {true, false, 0, false, p, Utf8ToCp1252("Eilüberweisungen im pain.001 Format gültig seit 04.11.2013"),
          FormatCode::Edition30, 2},
         "'f.xml' enthält ein korrektes XML Dokument (Eilüberweisungen im pain.001 Format gültig seit 04.11.2013)!",
         "",
         true},
        {"valid statement",
         {true, false, 0, false, p, Utf8ToCp1252("CAMT 2.x gültig seit 01.11.2009"), FormatCode::Camt053, 1},
         "'f.xml' enthält ein korrektes CAMT.053 Dokument (CAMT 2.x gültig seit 01.11.2009)!",
         "",
         true},
        {"valid foreign-trade report",
         {true, false, 0, true, p, "EMW Einlieferung", FormatCode::ForeignTradeReport, 0},
         "'f.xml' enthält eine korrekte EMW Einlieferung!",
         "",
         true},
        {"valid, identifiers on both levels",
         {true, false, 1, false, p, "3.0 aktuell ab 20.11.2016", FormatCode::Edition30, 0},
         "'f.xml' enthält ein korrektes SEPA XML Dokument (3.0 aktuell ab 20.11.2016)!",
         "SEPA Gläubigeridentifikationen <CdtrSchmeId> sollten nur auf Sammler oder Transaktionsebene vorhanden sein!",
         true},
        {"valid, identifiers missing",
         {true, false, -1, false, p, "3.0 aktuell ab 20.11.2016", FormatCode::Edition30, 0},
         "'f.xml' enthält ein XML Dokument, das nicht der Schemadefinition (3.0 aktuell ab 20.11.2016) entspricht!",
         "Es fehlen SEPA Gläubigeridentifikationen <CdtrSchmeId>!",
         false},
        {"only characters",
         {false, true, 0, false, p, "3.0 aktuell ab 20.11.2016", FormatCode::Edition30, 0},
         "'f.xml' enthält ein korrektes SEPA XML Dokument (3.0 aktuell ab 20.11.2016), das nicht unterstützte Zeichen "
         "enthält!",
         "",
         true},
        {"statement, only characters",
         {false, true, 0, false, p, Utf8ToCp1252("CAMT 2.x gültig seit 01.11.2009"), FormatCode::Camt054, 1},
         "'f.xml' enthält ein korrektes CAMT.054 Dokument (CAMT 2.x gültig seit 01.11.2009), das nicht unterstützte "
         "Zeichen enthält!",
         "",
         true},
        {"invalid",
         {false, false, 0, false, p, "2.3 aktuell bis 31.10.2009", FormatCode::Sepade23, 0},
         "'f.xml' enthält ein XML Dokument, das nicht der Schemadefinition (2.3 aktuell bis 31.10.2009) entspricht!",
         "",
         false},
    };
    for (const auto& c : cases) {
        // Descriptions with umlauts are passed as CP1252, because the verdict is built in CP1252
        // and U8 converts it back for the comparison.
        Verdict v = ComposeVerdict(c.in);
        EXPECT_EQ(U8(v.sentence), c.sentence) << c.name;
        EXPECT_EQ(U8(v.note), c.note) << c.name;
        EXPECT_EQ(v.positive, c.positive) << c.name;
    }
}

TEST(Verdict, CreditorIdentifierPlacement) {
    // Builds one PmtInf with atBlock creditor identifiers directly under it and one direct-debit
    // transaction per list entry, each holding that many identifiers.
    auto block = [](int atBlock, std::initializer_list<int> perTransaction) {
        std::string b = "<PmtInf>";
        for (int i = 0; i < atBlock; ++i) b += "<CdtrSchmeId/>";
        for (int n : perTransaction) {
            b += "<DrctDbtTxInf><DrctDbtTx>";
            for (int i = 0; i < n; ++i) b += "<CdtrSchmeId/>";
            b += "</DrctDbtTx></DrctDbtTxInf>";
        }
        return b + "</PmtInf>";
    };
    struct Case {
        const char* name;
        std::string body;
        // 0 means that each block has the identifier either on its own level or in every one of
        // its transactions; -1 means some block lacks it in both places; 1 means both levels carry
        // it.
        int result;
    } cases[] = {
        {"block level only", block(1, {0, 0}), 0},
        {"in every transaction", block(0, {1, 1}), 0},
        {"one transaction lacks it", block(0, {1, 0, 1}), -1},
        {"block and transactions", block(1, {1, 1}), 1},
        {"second block lacks it", block(1, {0}) + block(0, {0}), -1},
        {"block without transactions", block(1, {}), 0},
        {"no blocks", "<GrpHdr/>", 0},
    };
    for (const auto& c : cases) {
        // An empty schema path parses without a schema, so only the tree's shape matters here.
        ParsedTree doc("<Document><CstmrDrctDbtInitn>" + c.body + "</CstmrDrctDbtInitn></Document>", "");
        Findings findings;
        ASSERT_TRUE(doc.Parse(findings));
        // Even a block with no transactions passes if it holds the identifier itself, and a
        // document with no PmtInf gives 0.
        EXPECT_EQ(CheckCreditorIdPlacement(doc), c.result) << c.name;
        EXPECT_EQ(doc.GetName(), "Document") << c.name;  // the cursor is back at the root
    }
}

TEST(Verdict, SeveralPaymentBlocks) {
    struct Case {
        std::string text;
        bool several;
    } cases[] = {
        {"<a><PmtInf>1</PmtInf><PmtInf>2</PmtInf></a>", true},
        {"<a><PmtInf>1</PmtInf></a>", false},
        {"<p:a><p:PmtInf>1</p:PmtInf><p:PmtInf>2</p:PmtInf></p:a>", true},
        {"<a><PmtInf>1</PmtInf><q:PmtInf>2</q:PmtInf></a>", false},
        {"<a></PmtInf></PmtInf></a>", true},
        {"PmtInf></PmtInf></PmtInf>", false},
        {"<a/>", false},
    };
    // This reads raw text, not a tree. As the cases show, only closing tags with the root's prefix
    // count; a second block under another prefix does not make two, and two stray closing tags
    // count under an element root but not in text that starts without one.
    for (const auto& c : cases) EXPECT_EQ(HasSeveralPaymentBlocks(c.text), c.several) << c.text;
}

}  // namespace valorix::test
