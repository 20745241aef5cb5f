/*
 * Tests format detection: DetectTree parses a document without a schema, copies its root name,
 * namespace, attributes and text into a DetectInput and runs DetectFormat over it, returning the
 * Detection and any messages as UTF-8. Doc builds the smallest document with a given root,
 * namespace and body, so most cases need no file. The tests compare the detected format code,
 * debit kind, schema file, edition text and expected namespace with fixed tables. They also check
 * that the edition table agrees with the stored schemas, SelectSchema and the lifecycle table, and
 * they cover lifecycle hints under a fixed clock, early stops, foreign payments, and the
 * structural checks in tree and event mode.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/schemastore.h"
#include "core/detect.h"
#include "platform/clock.h"
#include "platform/strutil.h"
#include "rules/lifecycle.h"
#include "support.h"
#include "xml/parsedtree.h"

namespace valorix::test {

namespace {

// The detection result together with the messages DetectFormat wrote, already converted to UTF-8
// so that tests can compare them with plain string literals.
struct Detected {
    Detection d;
    std::vector<std::string> messages;  // UTF-8
};

// Tree mode: parses `text` without schema and runs detection over it.
Detected DetectTree(const std::string& text, DetectInput* overrides = nullptr) {
    // An empty schema path makes the parse purely syntactic; when it fails, the first finding's
    // text is printed with the failure.
    ParsedTree parser(text, "");
    Findings findings;
    EXPECT_TRUE(parser.Parse(findings)) << (findings.empty() ? "" : findings[0].text);
    // A caller's DetectInput is copied so that its event-mode fields, collected codes and subset
    // reach DetectFormat, while root, namespace, attributes and text are always taken from the
    // parse.
    DetectInput in = overrides ? *overrides : DetectInput{};
    in.root = parser.GetName();
    in.ns = parser.GetNamespace();
    parser.GetAttributes(in.attrNames, in.attrValues);
    in.text = &text;
    // Only tree mode gets the parsed tree; in event mode detection has only what the DetectInput
    // carries, as the event-mode test sets by hand.
    if (!in.eventMode) in.tree = &parser;
    std::vector<std::string> messages;
    Detected out{DetectFormat(in, messages), {}};
    out.messages = U8(messages);
    return out;
}

// Example: Doc("Document", "urn:x", "<a/>") gives the XML declaration, a newline, then <Document
// xmlns="urn:x"><a/></Document>; an empty namespace leaves out the xmlns attribute.
std::string Doc(const std::string& root, const std::string& ns, const std::string& body) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root;
    if (!ns.empty()) xml += " xmlns=\"" + ns + "\"";
    return xml + ">" + body + "</" + root + ">";
}

// Empty payment blocks used as bodies: kCt marks a credit transfer and kDd a direct debit; kIso is
// joined with a message name to form an ISO namespace.
const std::string kCt = "<CstmrCdtTrfInitn/>";
const std::string kDd = "<CstmrDrctDbtInitn/>";
const std::string kIso = "urn:iso:std:iso:20022:tech:xsd:";

}  // namespace

// One fixture per format code and schema row: a corpus file where one exists.
TEST(Detect, FormatCodesAndSchemaRows) {
    // In the cases below, debitKind is 0 for credit transfers and 1 for direct debits, and
    // austrian is 1 for a STUZZA namespace and 2 for an ISO namespace whose text holds an AT IBAN.
    struct Case {
        const char* name;
        std::string text;
        int format;
        int debitKind;
        int austrian;
        const char* schema;
        const char* edition;
        std::string expectedNs;
    } cases[] = {
        {"foreign-trade report", Doc("LIEFERUNG-AWZEL", kBbkNamespace, ""), -10, 0, 0, "BbkXmwAwzel.xsd",
         "EMW Einlieferung", kBbkNamespace},
        {"camt.054", ReadFile(SamplesDir() + "/camt054.v2.xml"), -4, 0, 0, "ZKA.camt.054.001.02.v02.xsd",
         "CAMT 2.x gültig seit 01.11.2009", kIso + "camt.054.001.02"},
        {"camt.053", ReadFile(SamplesDir() + "/camt053.v2.minimal.xml"), -3, 0, 0, "ZKA.camt.053.001.02.v02.xsd",
         "CAMT 2.x gültig seit 01.11.2009", kIso + "camt.053.001.02"},
        {"camt.052", ReadFile(SamplesDir() + "/camt052.v2.xml"), -2, 0, 0, "ZKA.camt.052.001.02.v02.xsd",
         "CAMT 2.x gültig seit 01.11.2009", kIso + "camt.052.001.02"},
        {"2.3 CT", ReadFile(SamplesDir() + "/test-pain-parse-00100102.xml"), 0, 0, 0, "pain.001.001.02.xsd",
         "2.3 aktuell bis 31.10.2009", "urn:sepade:xsd:pain.001.001.02"},
        {"2.3 DD", Doc("Document", "urn:sepade:xsd:pain.008.001.01", "<pain.008.001.01/>"), 0, 1, 0,
         "pain.008.001.01.xsd", "2.3 aktuell bis 31.10.2009", "urn:sepade:xsd:pain.008.001.01"},
        {"2.3 container CT", Doc("sepade", "urn:sepade:xsd:pain.001.001.02.con", "<pain.001.001.02/>"), 1, 0, 0,
         "pain.001.001.02.con.xsd", "2.3 aktuell bis 31.10.2009", "urn:sepade:xsd:pain.001.001.02.con"},
        {"2.3 container DD", Doc("sepade", "urn:sepade:xsd:pain.008.001.01.con", "<pain.008.001.01/>"), 1, 1, 0,
         "pain.008.001.01.con.xsd", "2.3 aktuell bis 31.10.2009", "urn:sepade:xsd:pain.008.001.01.con"},
        {"2.3 grouped CT", Doc("Document", "urn:sepade:xsd:pain.001.001.02.grp", "<pain.001.001.02/>"), 2, 0, 0,
         "pain.001.001.02.grp.xsd", "2.3 aktuell bis 31.10.2009", "urn:sepade:xsd:pain.001.001.02.grp"},
        {"2.3 grouped DD", Doc("Document", "urn:sepade:xsd:pain.008.001.01.grp", "<pain.008.001.01/>"), 2, 1, 0,
         "pain.008.001.01.grp.xsd", "2.3 aktuell bis 31.10.2009", "urn:sepade:xsd:pain.008.001.01.grp"},
        {"2.4 container", Doc("conxml", "urn:conxml:xsd:container.nnn.002", ""), 3, 0, 0, "container.nnn.002.xsd",
         "2.4 aktuell bis 01.11.2009", "urn:conxml:xsd:container.nnn.002"},
        {"2.4 CT", ReadFile(SamplesDir() + "/test-pain-parse-00100202.xml"), 4, 0, 0, "pain.001.002.02.xsd",
         "2.4 aktuell bis 01.11.2010", "urn:swift:xsd:$pain.001.002.02"},
        {"2.4 DD", Doc("Document", "urn:swift:xsd:$pain.008.002.01", kDd), 4, 1, 0, "pain.008.002.01.xsd",
         "2.4 aktuell bis 01.11.2010", "urn:swift:xsd:$pain.008.002.01"},
        {"Austrian version 2 CT", Doc("Document", "APC:STUZZA:payments:ISO:pain:001:001:02:austrian:002", kCt), 4, 0, 1,
         "ISO.pain.001.001.02.austrian.002.xsd", "SEPA CORE Version 2 (Österreich)",
         "APC:STUZZA:payments:ISO:pain:001:001:02:austrian:002"},
        {"Austrian version 2 DD", Doc("Document", "APC:STUZZA:payments:ISO:pain:008:001:01:austrian:002", kDd), 4, 1, 1,
         "ISO.pain.008.001.01.austrian.002.xsd", "SEPA CORE & B2B Version 2 (Österreich)",
         "APC:STUZZA:payments:ISO:pain:008:001:01:austrian:002"},
        {"2.5 container", Doc("conxml", "urn:conxml:xsd:container.nnn.002.02", ""), 5, 0, 0, "container.nnn.002.02.xsd",
         "2.5/2.6 aktuell bis 03.11.2013", "urn:conxml:xsd:container.nnn.002.02"},
        {"2.5 CT", ReadFile(SamplesDir() + "/test-pain-parse-00100203.xml"), 6, 0, 0, "pain.001.002.03.xsd",
         "2.5/2.6 aktuell bis 03.11.2013", kIso + "pain.001.002.03"},
        {"2.5 DD", ReadFile(SamplesDir() + "/php-sepa-xml_pain.008.002.02.xml"), 6, 1, 0, "pain.008.002.02.xsd",
         "2.5/2.6 aktuell bis 03.11.2013", kIso + "pain.008.002.02"},
        {"Austrian version 3 CT", Doc("Document", "ISO:pain.001.001.03:APC:STUZZA:payments:001", kCt), 6, 0, 1,
         "ISO.pain.001.001.03.austrian.001.xsd", "SEPA TRF Version 3 (Österreich)",
         "ISO:pain.001.001.03:APC:STUZZA:payments:001"},
        {"Austrian version 3 DD", Doc("Document", "ISO:pain.008.001.02:APC:STUZZA:payments:001", kDd), 6, 1, 1,
         "ISO.pain.008.001.02.austrian.001.xsd", "SEPA CORE & B2B Version 3 (Österreich)",
         "ISO:pain.008.001.02:APC:STUZZA:payments:001"},
        {"2.7 container", Doc("conxml", "urn:conxml:xsd:container.nnn.003.02", ""), 7, 0, 0, "container.nnn.003.02.xsd",
         "2.7/2.8/2.9 aktuell bis 19.11.2016", "urn:conxml:xsd:container.nnn.003.02"},
        {"2.7 CT", ReadFile(SamplesDir() + "/sepa_king_pain.001.003.03.xml"), 8, 0, 0, "pain.001.003.03.xsd",
         "2.7/2.8/2.9 aktuell bis 19.11.2016", kIso + "pain.001.003.03"},
        {"2.7 DD", ReadFile(SamplesDir() + "/sepa_king_pain.008.003.02.xml"), 8, 1, 0, "pain.008.003.02.xsd",
         "2.7/2.8/2.9 aktuell bis 19.11.2016", kIso + "pain.008.003.02"},
        {"Austrian version 5 CT", Doc("Document", "ISO:pain.001.001.03:APC:STUZZA:payments:003", kCt), 8, 0, 1,
         "ISO.pain.001.001.03.austrian.003.xsd", "SEPA TRF Version 5 (Österreich)",
         "ISO:pain.001.001.03:APC:STUZZA:payments:003"},
        {"Austrian version 5 DD", Doc("Document", "ISO:pain.008.001.02:APC:STUZZA:payments:003", kDd), 8, 1, 1,
         "ISO.pain.008.001.02.austrian.003.xsd", "SEPA CORE & B2B Version 5 (Österreich)",
         "ISO:pain.008.001.02:APC:STUZZA:payments:003"},
        {"ISO namespace, Austrian IBAN, CT",
         Doc("Document", kIso + "pain.001.001.03",
             "<CstmrCdtTrfInitn><IBAN>AT611904300234573201</IBAN></CstmrCdtTrfInitn>"),
         8, 0, 2, "ISO.A.pain.001.001.03.xsd", "SEPA TRF Version 5 (Österreich)", kIso + "pain.001.001.03"},
        {"ISO namespace, Austrian IBAN, DD",
         Doc("Document", kIso + "pain.008.001.02",
             "<CstmrDrctDbtInitn><IBAN>AT611904300234573201</IBAN></CstmrDrctDbtInitn>"),
         8, 1, 2, "ISO.A.pain.008.001.02.xsd", "SEPA CORE & B2B Version 5 (Österreich)", kIso + "pain.008.001.02"},
        {"3.0 container", Doc("conxml", "urn:conxml:xsd:container.nnn.001.02", ""), 9, 0, 0, "container.nnn.001.02.xsd",
         "3.0 aktuell ab 20.11.2016", "urn:conxml:xsd:container.nnn.001.02"},
        {"3.0 CT", ReadFile(SamplesDir() + "/sepa_king_pain.001.001.03.xml"), 10, 0, 0, "pain.001.001.03.xsd",
         "3.0 aktuell ab 20.11.2016", kIso + "pain.001.001.03"},
        {"3.0 DD", ReadFile(SamplesDir() + "/php-sepa-xml_pain.008.001.02.xml"), 10, 1, 0, "pain.008.001.02.xsd",
         "3.0 aktuell ab 20.11.2016", kIso + "pain.008.001.02"},
        // the editions after 3.0
        {"3.9 CT", ReadFile(SamplesDir() + "/php-sepa-xml_pain.001.001.09.xml"), 11, 0, 0, "GBIC_5/pain.001.001.09.xsd",
         "3.9 (GBIC_5) aktuell ab November 2025", kIso + "pain.001.001.09"},
        {"3.9 DD", ReadFile(SamplesDir() + "/php-sepa-xml_pain.008.001.08.xml"), 11, 1, 0, "GBIC_5/pain.008.001.08.xsd",
         "3.9 (GBIC_5) aktuell ab November 2025", kIso + "pain.008.001.08"},
        {"GBIC container CT",
         Doc("conxml", "urn:conxml:xsd:container.nnn.001.GBIC4", "<MsgPain001>" + kCt + "</MsgPain001>"), 12, 0, 0,
         "GBIC_5/container.nnn.001.GBIC4.xsd", "3.9 (GBIC_5) aktuell ab November 2025",
         "urn:conxml:xsd:container.nnn.001.GBIC4"},
        {"GBIC container DD",
         Doc("conxml", "urn:conxml:xsd:container.nnn.001.GBIC4", "<MsgPain008>" + kDd + "</MsgPain008>"), 12, 1, 0,
         "GBIC_5/container.nnn.001.GBIC4.xsd", "3.9 (GBIC_5) aktuell ab November 2025",
         "urn:conxml:xsd:container.nnn.001.GBIC4"},
        {"status report", ReadFile(SamplesDir() + "/test-pain-parse-0020110-03.xml"), 13, 0, 0, "pain.002.001.10.xsd",
         "Statusbericht 3.7 gültig seit November 2023", kIso + "pain.002.001.10"},
        {"reversal", Doc("Document", kIso + "pain.007.001.09", "<CstmrPmtRvsl/>"), 14, 0, 0,
         "GBIC_5/pain.007.001.09.xsd", "3.9 (GBIC_5) aktuell ab November 2025", kIso + "pain.007.001.09"},
        {"camt.052 3.7", ReadFile(SamplesDir() + "/camt052.v8.xml"), -5, 0, 0, "camt.052.001.08.xsd",
         "CAMT 3.7 gültig seit November 2023", kIso + "camt.052.001.08"},
        {"camt.053 3.7", ReadFile(SamplesDir() + "/camt053.v8.xml"), -6, 0, 0, "camt.053.001.08.xsd",
         "CAMT 3.7 gültig seit November 2023", kIso + "camt.053.001.08"},
        {"camt.054 3.7", ReadFile(SamplesDir() + "/camt054.v8.xml"), -7, 0, 0, "camt.054.001.08.xsd",
         "CAMT 3.7 gültig seit November 2023", kIso + "camt.054.001.08"},
    };
    // Every row must be detected without a stop and without messages.
    for (const auto& c : cases) {
        Detected r = DetectTree(c.text);
        EXPECT_FALSE(r.d.stopped) << c.name;
        EXPECT_EQ(CodeOf(r.d.formatCode), c.format) << c.name;
        EXPECT_EQ(r.d.debitKind, c.debitKind) << c.name;
        EXPECT_EQ(r.d.austrianVariant, c.austrian) << c.name;
        EXPECT_EQ(r.d.schemaFile, c.schema) << c.name;
        EXPECT_EQ(U8(r.d.edition), c.edition) << c.name;
        EXPECT_EQ(r.d.expectedNamespace, c.expectedNs) << c.name;
        EXPECT_EQ(r.messages, std::vector<std::string>{}) << c.name;
        // Container codes are 1, 3, 5, 7, 9 and 12. Direct sending must be possible only for a
        // non-container, non-Austrian row: for example 10 with austrian 0 is true, while 8 with
        // austrian 2 is false.
        const bool container = c.format == 1 || c.format == 3 || c.format == 5 || c.format == 7 || c.format == 9 ||
                               c.format == 12;
        EXPECT_EQ(r.d.directPossible, !container && c.austrian == 0) << c.name;
    }
}

// What detection and the schema selection rely on in the edition table.
TEST(Detect, EditionTableIsComplete) {
    // File names of every schema in kSchemaTable, so that each edition's schema can be looked up.
    std::set<std::string> stored;
    for (const SchemaRow& row : kSchemaTable) stored.insert(row.fileName);
    for (const EditionRow& e : Editions()) {
        // Label for failure output: the edition's format code and its namespace.
        const std::string name = std::to_string(CodeOf(e.code)) + " " + e.ns;
        ASSERT_NE(e.edition, nullptr) << name;
        // every schema an edition names is written into the data folder
        ASSERT_NE(e.schema, nullptr) << name;
        EXPECT_TRUE(stored.count(e.schema)) << name << ": " << e.schema;
        // Foreign payment rows are reached through the text, so SelectSchema is not asked to find
        // them again.
        if (e.step == EditionStep::ForeignPayment) continue;  // chosen by the text, not by its code
        // A status report of an edition up to 3.0 shares its code with the
        // edition's payments and is found by its namespace alone.
        if (e.noOrders && !IsEditionAfter30(e.code) && !IsStatement(e.code)) continue;
        // the schema selection finds the row again
        for (int debit : {0, 1}) {
            // A row whose debit kind comes from the text is tried with both kinds; any other row
            // only with its own.
            if (e.debitKind != kDebitFromText && e.debitKind != debit) continue;
            // SelectSchema must lead from code, debit kind, Austrian variant and subset back to
            // this row's schema file and edition text.
            const SchemaChoice c = SelectSchema(e.code, debit != 0, e.austrian, e.subset);
            EXPECT_STREQ(c.file, e.schema) << name << " debit " << debit;
            EXPECT_STREQ(c.edition, e.edition) << name << " debit " << debit;
        }
    }
    // Every step after the first three ends, for either debit kind, with a
    // row whose test always holds: detection never comes away without a row.
    for (EditionStep step :
         {EditionStep::AustrianIban, EditionStep::Austrian, EditionStep::Iso, EditionStep::Swift, EditionStep::Grouped,
          EditionStep::Sepade, EditionStep::SepadeContainer, EditionStep::Container})
        for (int debit : {0, 1}) {
            // A step passes for a debit kind when it has a row of that kind, or a row taking the
            // kind from the text, whose test string is empty.
            bool ends = false;
            for (const EditionRow& e : Editions())
                if (e.step == step && (e.debitKind == debit || e.debitKind == kDebitFromText) && *e.test == '\0')
                    ends = true;
            EXPECT_TRUE(ends) << static_cast<int>(step) << " debit " << debit;
        }
}

// A namespace may hold the tests of two rows: the first row in the order of
// the tests wins.
TEST(Detect, NamespaceTestsKeepTheirOrder) {
    // In each case the namespace holds text for two rows, and the row tested first decides the
    // format, schema, edition and expected namespace.
    struct Case {
        const char* name;
        std::string text;
        int format;
        const char* schema;
        const char* edition;
        std::string expectedNs;
    } cases[] = {
        {"CT: 2.7 before 3.0", Doc("Document", kIso + "pain.001.003.03.001.03", kCt), 8, "pain.001.003.03.xsd",
         "2.7/2.8/2.9 aktuell bis 19.11.2016", kIso + "pain.001.003.03"},
        {"DD: 3.0 before 2.7", Doc("Document", kIso + "pain.008.003.02.001.02", kDd), 10, "pain.008.001.02.xsd",
         "3.0 aktuell ab 20.11.2016", kIso + "pain.008.001.02"},
        {"container: 2.5 before 3.0", Doc("conxml", "urn:conxml:xsd:container.nnn.001.02.nnn.002.02", ""), 5,
         "container.nnn.002.02.xsd", "2.5/2.6 aktuell bis 03.11.2013", "urn:conxml:xsd:container.nnn.002.02"},
        {"Austrian: the words in any order", Doc("Document", "payments:003:STUZZA:pain.001.001.03", kCt), 8,
         "ISO.pain.001.001.03.austrian.003.xsd", "SEPA TRF Version 5 (Österreich)",
         "ISO:pain.001.001.03:APC:STUZZA:payments:003"},
        {"Austrian: another message is version 2", Doc("Document", "ISO:pain.008.001.02:APC:STUZZA:payments:003", kCt),
         4, "ISO.pain.001.001.02.austrian.002.xsd", "SEPA CORE Version 2 (Österreich)",
         "APC:STUZZA:payments:ISO:pain:001:001:02:austrian:002"},
        // a container in an Austrian namespace is told the container's name alone
        {"container in an Austrian namespace", Doc("conxml", "APC:STUZZA:container.nnn.003.02", ""), 7,
         "container.nnn.003.02.xsd", "2.7/2.8/2.9 aktuell bis 19.11.2016", "container.nnn.003.02"},
        {"a camt namespace decides before the root", Doc("conxml", kIso + "camt.053.001.02", ""), -3,
         "ZKA.camt.053.001.02.v02.xsd", "CAMT 2.x gültig seit 01.11.2009", kIso + "camt.053.001.02"},
        {"another camt message is a credit transfer", Doc("Document", kIso + "camt.055.001.01", kDd), 6,
         "pain.001.002.03.xsd", "2.5/2.6 aktuell bis 03.11.2013", kIso + "pain.001.002.03"},
        {"foreign-trade report without a namespace", Doc("LIEFERUNG-AWZEL", "", ""), -10, "BbkXmwAwzel.xsd", "", ""},
    };
    // Only the chosen row is compared here; stops and messages are left to other tests.
    for (const auto& c : cases) {
        Detected r = DetectTree(c.text);
        EXPECT_EQ(CodeOf(r.d.formatCode), c.format) << c.name;
        EXPECT_EQ(r.d.schemaFile, c.schema) << c.name;
        EXPECT_EQ(U8(r.d.edition), c.edition) << c.name;
        EXPECT_EQ(r.d.expectedNamespace, c.expectedNs) << c.name;
    }
}

// Near misses: an unknown ISO number falls back to code 6, a sepade or container namespace on
// Document to code 0, and camt.053.001.04 to the older camt code -3.
TEST(Detect, EditionsAfterThreeZero) {
    // Only the exact namespace with its own root makes one of them; near misses stay older editions.
    struct Case {
        const char* name;
        std::string text;
        int format;
    } near[] = {
        {"unknown ISO edition", Doc("Document", kIso + "pain.008.001.09", kDd), 6},
        {"sepade namespace", Doc("Document", "urn:sepade:xsd:pain.001.001.09", kCt), 0},
        {"container namespace on Document", Doc("Document", "urn:conxml:xsd:container.nnn.001.GBIC4", kCt), 0},
        {"camt.053 edition 4", Doc("Document", kIso + "camt.053.001.04", ""), -3},
    };
    for (const auto& c : near) EXPECT_EQ(CodeOf(DetectTree(c.text).d.formatCode), c.format) << c.name;

    // Credit transfers and direct debits in one file stop as in the older editions.
    Detected mixed = DetectTree(Doc("Document", kIso + "pain.001.001.09", kCt + kDd));
    EXPECT_TRUE(mixed.d.stopped);
    EXPECT_EQ(mixed.messages,
              std::vector<std::string>{"Es handelt sich nicht um eine SEPA Datei aus Lastschriften oder Überweisungen!"});

    // The subset: 5 unless 4 is asked for; only the DK subsets have one.
    const std::string ct = Doc("Document", kIso + "pain.001.001.09", kCt);
    // Asked subsets 0, 5 and 7 all give 5 and the GBIC_5 schema; only 4 gives the GBIC_4 schema
    // and its edition text.
    for (int asked : {0, 4, 5, 7}) {
        DetectInput in;
        in.subset = asked;
        Detected r = DetectTree(ct, &in);
        EXPECT_EQ(r.d.subset, asked == 4 ? 4 : 5) << asked;
        EXPECT_EQ(r.d.schemaFile, asked == 4 ? "GBIC_4/pain.001.001.09.xsd" : "GBIC_5/pain.001.001.09.xsd") << asked;
        EXPECT_EQ(U8(r.d.edition),
                  asked == 4 ? "3.7 (GBIC_4) aktuell ab November 2023" : "3.9 (GBIC_5) aktuell ab November 2025");
    }
    // A status report and a 3.0 credit transfer carry no subset, so it stays 0.
    EXPECT_EQ(DetectTree(Doc("Document", kIso + "pain.002.001.10", "")).d.subset, 0);
    EXPECT_EQ(DetectTree(Doc("Document", kIso + "pain.001.001.03", kCt)).d.subset, 0);
}

// A credit transfer of the current edition is a foreign payment when it
// names another currency than euro, an IBAN outside SEPA or an account
// without IBAN; the look at the text is a quick one, over tags only.
TEST(Detect, ForeignPayments) {
    // The base body holds one euro transaction to a CH IBAN; each case changes one piece of it.
    const std::string tx = "<CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt>";
    const std::string iban = "<CdtrAcct><Id><IBAN>CH9300762011623852957</IBAN></Id></CdtrAcct></CdtTrfTxInf>";
    // Replaces the first match of from with to. With from empty, find returns 0 and nothing is
    // replaced, so body("", "") is the unchanged base.
    auto body = [&](const std::string& from, const std::string& to) {
        std::string b = "<CstmrCdtTrfInitn>" + tx + iban + "</CstmrCdtTrfInitn>";
        b.replace(b.find(from), from.size(), to);
        return b;
    };
    struct Case {
        const char* name;
        std::string body;
        bool foreign;
    } cases[] = {
        {"euro to a SEPA IBAN outside the EEA", body("", ""), false},
        {"dollars", body("\"EUR\"", "\"USD\""), true},
        {"in single quotes", body("\"EUR\"", "'CHF'"), true},
        {"a currency that merely begins as the euro", body("\"EUR\"", "\"EURO\""), true},
        {"an IBAN outside SEPA", body("CH93", "TR33"), true},
        {"a prefixed IBAN outside SEPA",
         body("<IBAN>CH9300762011623852957</IBAN>", "<p:IBAN xmlns:p=\"x\">US9300762011623852957</p:IBAN>"), true},
        {"an account without IBAN",
         body("<Id><IBAN>CH9300762011623852957</IBAN></Id>", "<Id>\n  <Othr><Id>123</Id></Othr></Id>"), true},
        {"another id with <Othr>",
         body("<CdtTrfTxInf>", "<CdtTrfTxInf><Cdtr><Id><OrgId><Othr><Id>1</Id></Othr></OrgId></Id></Cdtr>"), false},
        {"USD as text, not as currency", body("<CdtTrfTxInf>", "<CdtTrfTxInf><Ustrd>Ccy=\"USD\"</Ustrd>"), false},
    };
    // Foreign means the ISO schema, no subset and exactly one message; otherwise GBIC_5, subset 5
    // and no message.
    for (const auto& c : cases) {
        const Detected r = DetectTree(Doc("Document", kIso + "pain.001.001.09", c.body));
        EXPECT_EQ(r.d.foreignPayment, c.foreign) << c.name;
        EXPECT_EQ(r.d.schemaFile, c.foreign ? "ISO/pain.001.001.09.xsd" : "GBIC_5/pain.001.001.09.xsd") << c.name;
        EXPECT_EQ(r.d.subset, c.foreign ? 0 : 5) << c.name;
        EXPECT_EQ(r.messages.size(), c.foreign ? 1u : 0u) << c.name;
    }
    // Only the credit transfer: a direct debit in dollars stays in its edition.
    const Detected dd = DetectTree(Doc("Document", kIso + "pain.008.001.08",
                                       "<CstmrDrctDbtInitn><InstdAmt Ccy=\"USD\">1</InstdAmt></CstmrDrctDbtInitn>"));
    EXPECT_FALSE(dd.d.foreignPayment);
    EXPECT_EQ(dd.d.schemaFile, "GBIC_5/pain.008.001.08.xsd");
}

// The hint on a format's end names the file's own message and its edition's
// end date: a hint before that day, a warning from it on.
TEST(Detect, FormatLifecycleHint) {
    // The lambdas build the expected texts: ends gives the hint before the end day, ended gives
    // the warning from it on, and status reports and statements use the verb "versandt" instead of
    // "angenommen".
    const std::string kCt30 = Doc("Document", kIso + "pain.001.001.03", kCt);
    const std::string kContainer30 = Doc("conxml", "urn:conxml:xsd:container.nnn.001.02", "");
    auto ends = [](const char* message, const char* date, const char* verb = "angenommen") {
        return Format("Hinweis: Das Format %s wird von deutschen Banken ab dem %s nicht mehr %s!", message, date, verb);
    };
    auto ended = [](const char* message, const char* date, const char* verb = "angenommen") {
        return Format("Warnung: Das Format %s wird von deutschen Banken seit dem %s nicht mehr %s!", message, date, verb);
    };
    struct Case {
        const char* name;
        std::string text;
        LocalTime now;
        std::string hint;
    } cases[] = {
        {"3.0 CT, the day before", kCt30, MakeDate(2026, 11, 13, 23, 59, 59), ends("pain.001.001.03", "14.11.2026")},
        {"3.0 CT, the day itself", kCt30, MakeDate(2026, 11, 14), ended("pain.001.001.03", "14.11.2026")},
        {"3.0 DD, later", Doc("Document", kIso + "pain.008.001.02", kDd), MakeDate(2027, 1, 1),
         ended("pain.008.001.02", "14.11.2026")},
        {"3.0 container, after the messages", kContainer30, MakeDate(2026, 11, 20),
         ends("container.nnn.001.02", "14.12.2026")},
        {"3.0 container, its day", kContainer30, MakeDate(2026, 12, 14), ended("container.nnn.001.02", "14.12.2026")},
        {"2.7 DD", Doc("Document", kIso + "pain.008.003.02", kDd), MakeDate(2022, 11, 19),
         ends("pain.008.003.02", "20.11.2022")},
        {"2.3 container", Doc("sepade", "urn:sepade:xsd:pain.001.001.02.con", "<pain.001.001.02/>"),
         MakeDate(2026, 12, 1), ended("pain.001.001.02", "20.11.2022")},
        {"2.3 grouped DD", Doc("Document", "urn:sepade:xsd:pain.008.001.01.grp", "<pain.008.001.01/>"),
         MakeDate(2026, 12, 1), ended("pain.008.001.01", "20.11.2022")},
        // Status reports and statements are the bank's: it stops sending them.
        // A status report is checked as its edition's credit transfer, but
        // named as itself.
        {"status report 3.0", Doc("Document", kIso + "pain.002.001.03", "<CstmrPmtStsRpt/>"), MakeDate(2026, 11, 1),
         ends("pain.002.001.03", "14.11.2026", "versandt")},
        {"2.4 status report", Doc("Document", "urn:swift:xsd:$pain.002.002.02", ""), MakeDate(2026, 12, 1),
         ended("pain.002.002.02", "20.11.2022", "versandt")},
        {"camt .02, before", Doc("Document", kIso + "camt.053.001.02", ""), MakeDate(2025, 11, 15),
         ends("camt.053.001.02", "16.11.2025", "versandt")},
        {"camt .02, after", Doc("Document", kIso + "camt.053.001.02", ""), MakeDate(2026, 12, 1),
         ended("camt.053.001.02", "16.11.2025", "versandt")},
        // No end date, no namespace of an edition, Austrian: nothing.
        {"3.9 CT", Doc("Document", kIso + "pain.001.001.09", kCt), MakeDate(2030, 1, 1), ""},
        {"camt .08", Doc("Document", kIso + "camt.053.001.08", ""), MakeDate(2030, 1, 1), ""},
        {"GBIC container", Doc("conxml", "urn:conxml:xsd:container.nnn.001.GBIC4", ""), MakeDate(2030, 1, 1), ""},
        {"unknown DD edition", Doc("Document", kIso + "pain.008.001.10", kDd), MakeDate(2030, 1, 1), ""},
        {"unknown CT edition", Doc("Document", kIso + "pain.001.001.05", kCt), MakeDate(2030, 1, 1), ""},
        {"no namespace", Doc("Document", "", kCt), MakeDate(2030, 1, 1), ""},
        {"Austrian", Doc("Document", "ISO:pain.001.001.03:APC:STUZZA:payments:003", kCt), MakeDate(2030, 1, 1), ""},
        {"foreign-trade report", Doc("LIEFERUNG-AWZEL", kBbkNamespace, ""), MakeDate(2030, 1, 1), ""},
    };
    for (const auto& c : cases) {
        // The clock is fixed per case, so the day passed on below is the case's date, in the
        // yyyymmdd form also used directly further down, for example 20261114.
        SetClock(c.now);
        const LifecycleHint h = FormatLifecycleHint(DetectTree(c.text).d, BuiltInLifecycle(), DayOf(NowDate()), false);
        EXPECT_EQ(U8(h.text), c.hint) << c.name;
        // The ended flag must match a warning; an empty expected hint therefore needs ended to be
        // false.
        EXPECT_EQ(h.ended, StartsWith(c.hint, "Warnung")) << c.name;
    }
    // Releases the fixed clock so that later tests see the real date again.
    SetClock(std::nullopt);
    // The profile's strict reading words an ended format as an error, and
    // only an ended one; a table's other date moves the hint.
    const Detection d = DetectTree(kCt30).d;
    // With the strict flag the end day itself gives an error text, while the day before still
    // gives the plain hint.
    EXPECT_EQ(U8(FormatLifecycleHint(d, BuiltInLifecycle(), 20261114, true).text),
              "Fehler: Das Format pain.001.001.03 wird von deutschen Banken seit dem 14.11.2026 nicht mehr angenommen!");
    EXPECT_EQ(U8(FormatLifecycleHint(d, BuiltInLifecycle(), 20261113, true).text), ends("pain.001.001.03", "14.11.2026"));
    // A copy of the built-in table whose DK-3.0 entry ends on 20270301: on 20261213 the 3.0 credit
    // transfer then gets a hint naming 01.03.2027.
    LifecycleTable later = BuiltInLifecycle();
    for (LifecycleEntry& e : later.entries)
        if (e.key == "DK-3.0") e.until = 20270301;
    EXPECT_EQ(U8(FormatLifecycleHint(d, later, 20261213, false).text), ends("pain.001.001.03", "01.03.2027"));
    // An unknown edition such as pain.001.001.05 consults no entry at all, even with day 0.
    EXPECT_FALSE(
        FormatLifecycleHint(DetectTree(Doc("Document", kIso + "pain.001.001.05", kCt)).d, later, 0, false).consulted);
}

// Every row of the edition table names an entry of the lifecycle table, and
// every entry is some row's.
TEST(Detect, EveryEditionHasALifecycleEntry) {
    // Lifecycle keys that some edition row names; at the end each table entry must be among them.
    std::set<std::string> used;
    for (const EditionRow& e : Editions()) {
        ASSERT_NE(e.lifecycle, nullptr) << e.ns;
        EXPECT_NE(BuiltInLifecycle().Find(e.lifecycle), nullptr) << e.ns << " " << e.lifecycle;
        used.insert(e.lifecycle);
    }
    for (const LifecycleEntry& e : BuiltInLifecycle().entries) EXPECT_TRUE(used.count(e.key)) << e.key;
}

TEST(Detect, EarlyStopsAndDirectSendingReasons) {
    // A root other than the expected one stops detection even under a valid ISO namespace.
    Detected r = DetectTree(Doc("Foo", kIso + "pain.001.001.03", kCt));
    EXPECT_TRUE(r.d.stopped);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Es handelt sich nicht um eine SEPA XML Datei!"});

    // Mixed payment kinds stop with format code -1.
    r = DetectTree(Doc("Document", kIso + "pain.001.001.03", kCt + kDd));
    EXPECT_TRUE(r.d.stopped);
    EXPECT_EQ(CodeOf(r.d.formatCode), -1);
    EXPECT_EQ(r.messages,
              std::vector<std::string>{"Es handelt sich nicht um eine SEPA Datei aus Lastschriften oder Überweisungen!"});

    // Direct sending reasons: an Austrian namespace is refused as a non-German format, and a
    // container as an unsupported container format.
    r = DetectTree(Doc("Document", "ISO:pain.001.001.03:APC:STUZZA:payments:003", kCt));
    EXPECT_EQ(U8(r.d.directReason), ", da es sich nicht um ein deutsches Format handelt.");
    r = DetectTree(Doc("conxml", "urn:conxml:xsd:container.nnn.001.02", ""));
    EXPECT_EQ(U8(r.d.directReason), ", da Containerformate nicht unterstützt werden.");
}

TEST(Detect, StructuralAndNamespaceChecksInTreeMode) {
    // blocks builds a direct-debit body with one element per code, each wrapping that code in Cd;
    // transfers does the same with SvcLvl inside a credit transfer; located builds a Document
    // whose xsi:schemaLocation holds the given text.
    const std::string ct = kIso + "pain.001.001.03";
    const std::string dd = kIso + "pain.008.001.02";
    auto blocks = [](std::initializer_list<const char*> codes, const char* element) {
        std::string body = "<CstmrDrctDbtInitn>";
        for (const char* c : codes) body += std::string("<") + element + "><Cd>" + c + "</Cd></" + element + ">";
        return body + "</CstmrDrctDbtInitn>";
    };
    auto transfers = [](std::initializer_list<const char*> codes) {
        std::string body = "<CstmrCdtTrfInitn>";
        for (const char* c : codes) body += std::string("<SvcLvl><Cd>") + c + "</Cd></SvcLvl>";
        return body + "</CstmrCdtTrfInitn>";
    };
    const std::string xsi = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"";
    auto located = [&](const std::string& ns, const std::string& location) {
        return "<Document xmlns=\"" + ns + "\" " + xsi + location + "\">" + kCt + "</Document>";
    };
    // The cases show how the codes turn into values: debitKind 1 for CORE, 2 for B2B and 3 for
    // COR1, and subtype 2 for all-URGP transfers and 1 for status reports and statements.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> messages;
        int debitKind;
        int subtype;
        const char* edition;
    } cases[] = {
        {"prefixed root",
         "<p:Document xmlns:p=\"" + ct + "\">" + kCt + "</p:Document>",
         {"Elementnamen mit mit Präfix sollten nicht verwendet werden!"},
         0,
         0,
         "3.0 aktuell ab 20.11.2016"},
        {"prefixed document in a container",
         "<conxml xmlns=\"urn:conxml:xsd:container.nnn.003.02\"><MsgPain001><p:Document xmlns:p=\"" + ct +
             "\"/></MsgPain001></conxml>",
         {"Elementnamen mit mit Präfix sollten nicht verwendet werden!"},
         0,
         0,
         "2.7/2.8/2.9 aktuell bis 19.11.2016"},
        {"all COR1 in 3.0",
         Doc("Document", dd, blocks({"COR1", "COR1"}, "LclInstrm")),
         {"COR1 ist in Version 3.0 nicht mehr zulässig!"},
         3,
         0,
         "3.0 aktuell ab 20.11.2016"},
        {"B2B", Doc("Document", dd, blocks({"B2B", "B2B"}, "LclInstrm")), {}, 2, 0, "3.0 aktuell ab 20.11.2016"},
        {"CORE, CORE, B2B",
         Doc("Document", dd, blocks({"CORE", "CORE", "B2B"}, "LclInstrm")),
         {"B2B,COR1 und CORE Lastschriften dürfen nicht in einer Datei enthalten sein!"},
         1,
         0,
         "3.0 aktuell ab 20.11.2016"},
        {"codes before the scheme are passed over",
         Doc("Document", dd, blocks({"XYZ", "CORE"}, "LclInstrm")),
         {},
         1,
         0,
         "3.0 aktuell ab 20.11.2016"},
        {"urgent credit transfer",
         Doc("Document", ct, transfers({"URGP", "URGP"})),
         {},
         0,
         2,
         "Eilüberweisungen im pain.001 Format gültig seit 04.11.2013"},
        {"mixed service levels",
         Doc("Document", ct, transfers({"SEPA", "URGP"})),
         {"SEPA Überweisungen und Eilüberweisungen dürfen nicht in einer Datei enthalten sein!"},
         0,
         0,
         "3.0 aktuell ab 20.11.2016"},
        {"schemaLocation matches", located(ct, ct + " pain.001.001.03.xsd"), {}, 0, 0, "3.0 aktuell ab 20.11.2016"},
        {"schemaLocation with a local path",
         located(ct, ct + " C:\\sepa\\pain.001.001.03.xsd"),
         {"Die Angabe eines lokalen Pfades im Attribut 'schemaLocation' kann in den Verarbeitungssystemen zur "
          "Abweisung der gesamten Datei führen."},
         0,
         0,
         "3.0 aktuell ab 20.11.2016"},
        {"schemaLocation names another schema",
         located(ct, ct + " pain.001.003.03.xsd"),
         {"Das Attribut 'schemaLocation' enthält eine nicht zum Namensraum passende XSD Datei-Angabe : "
          "pain.001.003.03.xsd"},
         0,
         0,
         "3.0 aktuell ab 20.11.2016"},
        {"schemaLocation of another namespace",
         located(ct, "urn:other pain.001.001.03.xsd"),
         {"Das Attribut 'schemaLocation' enthält eine vom Namensraum abweichende Angabe!"},
         0,
         0,
         "3.0 aktuell ab 20.11.2016"},
        {"no namespace",
         Doc("Document", "", kCt),
         {"Es ist kein Namensraum für das Root-Element 'Document' angegeben!"},
         0,
         0,
         "2.3 aktuell bis 31.10.2009"},
        {"payment status report: its own edition, no orders",
         Doc("Document", kIso + "pain.002.001.03", "<CstmrPmtStsRpt/>"),
         {},
         0,
         1,
         "Statusbericht 3.0 bis 3.6"},
        {"container of status reports",
         Doc("conxml", "urn:conxml:xsd:container.nnn.003.02", "<MsgPain002/><MsgPain002/>"),
         {},
         0,
         1,
         "2.7/2.8/2.9 aktuell bis 19.11.2016"},
        {"camt.053.001.04",
         Doc("Document", kIso + "camt.053.001.04", "<BkToCstmrStmt/>"),
         {"Der Namensraum '" + kIso +
          "camt.053.001.04' des Wurzelelements 'Document' entspricht nicht dem "
          "erforderlichen Namensraum '" +
          kIso + "camt.053.001.02'"},
         0,
         1,
         "CAMT 2.x gültig seit 01.11.2009"},
        {"edition 2.3 has no structural checks",
         "<p:Document xmlns:p=\"urn:sepade:xsd:pain.001.001.02\"><pain.001.001.02/></p:Document>",
         {},
         0,
         0,
         "2.3 aktuell bis 31.10.2009"},
    };
    // Messages, debit kind, subtype and edition are all checked, so a case with an empty message
    // list requires that no message was written.
    for (const auto& c : cases) {
        Detected r = DetectTree(c.text);
        EXPECT_EQ(r.messages, c.messages) << c.name;
        EXPECT_EQ(r.d.debitKind, c.debitKind) << c.name;
        EXPECT_EQ(r.d.subtype, c.subtype) << c.name;
        EXPECT_EQ(U8(r.d.edition), c.edition) << c.name;
    }
}

// In event mode the codes and the prefix count come from the DetectInput instead of the tree:
// all-COR1 in 3.0 still yields debit kind 3 but no message, and a prefix count of 2 alone yields
// the prefix message.
TEST(Detect, EventModeUsesTheCollectedCodes) {
    const std::string dd = Doc("Document", kIso + "pain.008.001.02", kDd);
    const std::string ct27 = Doc("Document", kIso + "pain.001.003.03", kCt);
    struct Case {
        const char* name;
        std::string text;
        int prefixCount;
        std::vector<std::string> instruments;
        std::vector<std::string> serviceLevels;
        std::vector<std::string> messages;
        int debitKind;
        int subtype;
    } cases[] = {
        {"COR1 in 3.0: no message in event mode", dd, 0, {"COR1", "COR1"}, {}, {}, 3, 0},
        {"codes must be equal",
         dd,
         0,
         {"CORE", "B2B"},
         {},
         {"B2B,COR1 und CORE Lastschriften dürfen nicht in einer Datei enthalten sein!"},
         1,
         0},
        {"prefix counted", dd, 2, {}, {}, {"Elementnamen mit mit Präfix sollten nicht verwendet werden!"}, 1, 0},
        {"one urgent service level", ct27, 0, {}, {"URGP"}, {}, 0, 2},
        {"two service levels",
         ct27,
         0,
         {},
         {"SEPA", "URGP"},
         {"SEPA Überweisungen und Eilüberweisungen dürfen nicht in einer Datei enthalten sein!"},
         0,
         0},
    };
    // Each case gets its own DetectInput with eventMode set, so DetectTree passes no tree and only
    // the collected lists and count are used.
    for (const auto& c : cases) {
        DetectInput in;
        in.eventMode = true;
        in.prefixCount = c.prefixCount;
        in.localInstruments = c.instruments;
        in.serviceLevels = c.serviceLevels;
        Detected r = DetectTree(c.text, &in);
        EXPECT_EQ(r.messages, c.messages) << c.name;
        EXPECT_EQ(r.d.debitKind, c.debitKind) << c.name;
        EXPECT_EQ(r.d.subtype, c.subtype) << c.name;
    }
}

}  // namespace valorix::test
