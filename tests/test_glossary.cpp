#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "platform/codepage.h"
#include "rules/glossary.h"
#include "support.h"

namespace valorix::test {

// Exact words, in CP1252: umlauts and ß are single bytes, not UTF-8 pairs.
TEST(ElementWord, GivesTheGermanWordInTheNarrowCodePage) {
    struct Case {
        const char* name;
        const char* word;  // UTF-8
    } cases[] = {
        {"TwnNm", "Ort"},
        {"PstCd", "Postleitzahl"},
        {"StrtNm", "Straße"},
        {"PstlAdr", "Anschrift"},
        {"InstdAmt", "Betrag"},
        {"EndToEndId", "Ende-zu-Ende-Referenz"},
        {"Cdtr", "Zahlungsempfänger"},
        {"UltmtDbtr", "abweichender Zahler"},
        {"CdtrSchmeId", "Gläubiger-Identifikationsnummer"},
        {"ReqdExctnDt", "Ausführungstermin"},
        {"CdtTrfTxInf", "Überweisung"},
        {"BICFI", "BIC"},
        {"Ntry", "Buchung"},
        {"HP-STRASSE-NR", "Straße des Handelspartners"},  // Bundesbank names, with hyphens
        {"pain.008.001.01", "Lastschriftauftrag"},        // the old editions' message element
        {"ABSENDER", "Absender"},                         // the first name in byte order
        {"conxml", "Container"},                          // lowercase sorts after every uppercase name
    };
    for (const Case& c : cases) EXPECT_EQ(ElementWord(c.name), A(c.word)) << c.name;
    EXPECT_EQ(ElementWord("StrtNm"), "Stra\xDF"
                                     "e");
}

TEST(ElementWord, IsEmptyForNamesItDoesNotKnow) {
    for (const char* name : {"", "twnnm", "TWNNM", "TwnNm ", "Twn", "TwnNmX", "AAA", "zzz", "Bk", "Basic"})
        EXPECT_EQ(ElementWord(name), "") << '"' << name << '"';
    EXPECT_EQ(ElementWord(std::string_view("TwnNm\0", 6)), "");
}

// Every element any message schema declares has a word, and every word
// survives the code page: a character CP1252 lacks would show as '?'.
TEST(ElementWord, KnowsEveryElementTheSchemasDeclare) {
    const std::regex declaration(R"(<xs:element\b[^>]*?\bname="([^"]+)\")");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VALORIX_SCHEMA_DIR)) {
        if (entry.path().extension() != ".xsd") continue;
        const std::string text = ReadFile(entry.path().string());
        for (std::sregex_iterator m(text.begin(), text.end(), declaration), end; m != end; ++m) names.insert((*m)[1]);
    }
    ASSERT_GT(names.size(), 500u);
    for (const std::string& name : names) {
        const std::string word = ElementWord(name);
        EXPECT_FALSE(word.empty()) << name;
        EXPECT_EQ(word.find('?'), std::string::npos) << name << ": " << word;
    }
}

}  // namespace valorix::test
