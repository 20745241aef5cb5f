// Every real payment file of the shared corpus, checked end to end: its
// format code and verdict, and Xerces' valid/invalid answer against the
// selected schema next to xmllint's on the same schema file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/strutil.h"
#include "support.h"
#include "xml/parsedtree.h"

namespace valorix::test {

namespace {

// One row of corpus-expectations.tsv holds the format code the check must report and a verdict of
// "valid" or "schema". Its difference text stays empty when Xerces and xmllint must agree on the
// file, and otherwise names why they differ.
struct Expectation {
    int formatCode;
    std::string verdict;
    std::string oracleDifference;
};

// Rows are keyed by file name, blank lines and lines beginning with '#' are skipped, and a
// repeated name keeps its last row. std::atoi reads a non-numeric code column as 0.
std::map<std::string, Expectation> LoadExpectations() {
    std::map<std::string, Expectation> table;
    std::istringstream in(ReadFile(FixturesDir() + "/corpus-expectations.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cols = SplitTabs(line, 4);
        table[cols[0]] = {std::atoi(cols[1].c_str()), cols[2], cols[3]};
    }
    return table;
}

// The whole string is wrapped in single quotes for the shell, and each quote inside it becomes
// '\'' (close, escaped quote, reopen), so a'b is passed as 'a'\''b'.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

using Corpus = CheckTest;

TEST_F(Corpus, EverySampleHasItsFormatVerdictAndOracleAnswer) {
    const auto table = LoadExpectations();
    // xmllint, the independent validator, is a program of the host: a Windows
    // build checks the verdicts and leaves the oracle to the Linux build.
#ifdef _WIN32
    constexpr bool kOracle = false;
#else
    constexpr bool kOracle = true;
    // std::system returns 0 only when the probe exits successfully; otherwise the test ends here.
    const bool haveXmllint = std::system("xmllint --version >/dev/null 2>&1") == 0;
    ASSERT_TRUE(haveXmllint) << "xmllint (libxml2-utils) is needed as the independent validator";
#endif
    int files = 0;
    for (const auto& entry : fs::directory_iterator(SamplesDir())) {
        const std::string name = entry.path().filename().string();
        // Only .xml files are counted and looked up, so other files in the samples folder need no
        // row.
        if (entry.path().extension() != ".xml") continue;
        ++files;
        auto it = table.find(name);
        ASSERT_NE(it, table.end()) << name << " has no row in corpus-expectations.tsv";
        const Expectation& e = it->second;
        auto doc = CheckFile(entry.path().string());
        EXPECT_EQ(CodeOf(doc->Result().classification.formatCode), e.formatCode) << name;
        // messages[0] is read next, so an empty list ends the test before that index is used.
        ASSERT_FALSE(doc->Result().messages.empty()) << name;
        // The verdict is "valid" exactly when the first message contains "korrekte"; every other
        // first message counts as "schema".
        const bool positive = Contains(doc->Result().messages[0], "korrekte");
        EXPECT_EQ(positive ? "valid" : "schema", e.verdict) << name << ": " << U8(doc->Result().messages[0]);

        // Xerces's own answer: the text against the schema the check chose, without the rules.
        bool xercesValid = false;
        // Below state 2 the text is not parsed again and xercesValid stays false, so the
        // comparison then expects xmllint to reject the file too, or to differ for a row with a
        // difference text.
        if (doc->Result().state >= 2) {
            ParsedTree validating(doc->Text(), doc->SchemaPath());
            Findings schemaFindings;
            xercesValid = validating.Parse(schemaFindings);
        }
        // On Windows the loop moves on to the next file here, after the format and verdict checks.
        if (!kOracle) continue;
        const std::string cmd = "xmllint --noout --schema " + ShellQuote(doc->SchemaPath()) + " " +
                                ShellQuote(entry.path().string()) + " >/dev/null 2>&1";
        const bool xmllintValid = std::system(cmd.c_str()) == 0;
        // A recorded difference must still hold: if the two validators come to agree, the row's
        // text fails the test.
        if (e.oracleDifference.empty())
            EXPECT_EQ(xercesValid, xmllintValid) << name << " against " << doc->SchemaPath();
        else EXPECT_NE(xercesValid, xmllintValid) << name << ": " << e.oracleDifference;
    }
    // Each file was found in the table, so an equal count means no row lacks a file, since file
    // names in one folder are distinct.
    EXPECT_EQ(files, static_cast<int>(table.size()));
}

// The fixtures of the editions after 3.0: each format checked in both modes,
// and xmllint's answer on the schema file the check chose.
TEST_F(Corpus, EditionsAfterThreeZeroFixtures) {
    const std::string fixtures = FixturesDir() + "/current/";
    struct Case {
        std::string file;
        int formatCode;
        const char* verdict;
        const char* schema;
    } cases[] = {
        {std::string(VALORIX_SOURCE_DIR) + "/examples/ueberweisung-pain.001.001.09.xml", 11,
         "enthält ein korrektes SEPA XML Dokument (3.9 (GBIC_5) aktuell ab November 2025)!", "GBIC_5/pain.001.001.09.xsd"},
        {fixtures + "container-gbic4.xml", 12,
         "enthält ein korrektes SEPA XML Dokument (3.9 (GBIC_5) aktuell ab November 2025)!",
         "GBIC_5/container.nnn.001.GBIC4.xsd"},
        {fixtures + "reversal-pain.007.001.09.xml", 14,
         "enthält ein korrektes SEPA XML Dokument (3.9 (GBIC_5) aktuell ab November 2025)!", "GBIC_5/pain.007.001.09.xsd"},
        {SamplesDir() + "/test-pain-parse-0020110-03.xml", 13,
         "enthält einen korrekten Statusbericht pain.002 (Statusbericht 3.7 gültig seit November 2023)!",
         "pain.002.001.10.xsd"},
        {SamplesDir() + "/camt053.v8.xml", -6,
         "enthält ein korrektes CAMT.053 Dokument (CAMT 3.7 gültig seit November 2023)!", "camt.053.001.08.xsd"},
    };
    // The INI is written and handed to the app before the loop, so both modes read the same file.
    WriteFile(DataFolder() + "/NVSCL.INI", "[BIC]\r\nSTAND=261201\r\nHYVEDEMMXXX=1111\r\n");
    m_app->UseSclDirectory(DataFolder() + "/NVSCL.INI");
    // Each case runs first in tree mode (false) and then in event mode (true), and must give the
    // same code, verdict, schema and findings in both.
    for (bool eventMode : {false, true}) {
        m_app->ForceSaxMode(eventMode);
        for (const auto& c : cases) {
            auto doc = CheckFile(c.file);
            ASSERT_FALSE(doc->Result().messages.empty()) << c.file;
            EXPECT_EQ(CodeOf(doc->Result().classification.formatCode), c.formatCode) << c.file;
            // The first message is the file path in single quotes, a space, and then the verdict.
            EXPECT_EQ(U8(doc->Result().messages[0]), "'" + c.file + "' " + c.verdict) << eventMode;
            EXPECT_EQ(doc->SchemaPath(), DataFolder() + "/" + c.schema);
            EXPECT_EQ(U8(Texts(doc->Result().findings)), std::vector<std::string>{}) << c.file << " " << eventMode;
#ifndef _WIN32  // the oracle is the host's (see above)
            const std::string cmd = "xmllint --noout --schema " + ShellQuote(doc->SchemaPath()) + " " +
                                    ShellQuote(c.file) + " >/dev/null 2>&1";
            // xmllint must accept every fixture against the schema the check chose.
            EXPECT_EQ(std::system(cmd.c_str()), 0) << c.file;
#endif
        }
    }
}

}  // namespace valorix::test
