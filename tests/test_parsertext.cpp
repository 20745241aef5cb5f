// The parser's findings in German: one case per class of its messages, on a
// small correct transfer changed at one place, in both modes; the parser's
// own text beside the sentence and, when asked for, instead of it; the codes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "rules/parsertext.h"
#include "support.h"

namespace valorix::test {

namespace {

std::string Transfer() { return ReadFile(FixturesDir() + "/parsertext/transfer.xml"); }

struct Expected {
    int line, column;
    const char* code;
    const char* text;  // UTF-8
};

struct Case {
    const char* name;
    const char* from;  // the text replaced in the transfer, once
    std::string to;
    std::vector<Expected> expected;
};

const std::string kMissingTown = "In der Anschrift fehlt der Ort <TwnNm>; seit 15.11.2026 sind Ort und Land Pflicht";

const Case kCases[] = {
    {"town missing", "<TwnNm>Berlin</TwnNm>", "", {{17, 99, "S012", kMissingTown.c_str()}}},
    {"address lines only",
     "<StrtNm>Hauptstr.</StrtNm><BldgNb>1</BldgNb><PstCd>10115</PstCd><TwnNm>Berlin</TwnNm><Ctry>DE</Ctry>",
     "<AdrLine>Hauptstr. 1</AdrLine><AdrLine>10115 Berlin</AdrLine>",
     {{17, 81, "S012",
       "In der Anschrift fehlen der Ort <TwnNm> und das Land <Ctry>; seit 15.11.2026 sind Ort und Land Pflicht"}}},
    {"three address lines",
     "<Ctry>DE</Ctry>",
     "<Ctry>DE</Ctry><AdrLine>a</AdrLine><AdrLine>b</AdrLine><AdrLine>c</AdrLine>",
     {{17, 180, "S004", "In der Anschrift sind höchstens zwei Adresszeilen <AdrLine> erlaubt"}}},
    {"misspelt element",
     "<BldgNb>1</BldgNb>",
     "<Floor>1</Floor>",
     {{17, 43, "S006",
       "Das Element <Floor> ist in diesem Format unbekannt; bitte die Schreibweise prüfen (auch Groß- und "
       "Kleinschreibung)"},
      {17, 118, "S002", "Das Element <Floor> im Element Anschrift <PstlAdr> ist nicht erlaubt"}}},
    {"decimal comma",
     "12.34</InstdAmt>",
     "12,34</InstdAmt>",
     {{15, 42, "S030",
       "Der Wert '12,34' im Element Betrag <InstdAmt> ist kein gültiger Betrag; Beträge mit Punkt als "
       "Dezimaltrennzeichen, z. B. 1234.56"}}},
    {"empty content",
     "<PmtId><EndToEndId>E1</EndToEndId></PmtId>",
     "<PmtId></PmtId>",
     {{14, 16, "S005",
       "Das Element Zahlungsreferenzen <PmtId> darf nicht leer sein; es fehlt das Pflichtelement "
       "Ende-zu-Ende-Referenz <EndToEndId>"}}},
    {"too long",
     "<Nm>Max Muster</Nm>",
     "<Nm>" + std::string(71, 'M') + "</Nm>",
     {{16, 87, "S023",
       "Der Wert 'MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM' im Element Name <Nm> ist 71 "
       "Zeichen lang; erlaubt sind höchstens 70 Zeichen"}}},
    {"no date",
     "<Dt>2026-12-14</Dt>",
     "<Dt>2026-12-32</Dt>",
     {{8, 33, "S031",
       "Der Wert '2026-12-32' im Element Datum <Dt> ist kein gültiges Datum; ein Datum hat die Form JJJJ-MM-TT, z. B. "
       "2026-12-31"}}},
    {"wrong order",
     "<PmtId><EndToEndId>E1</EndToEndId></PmtId>\n<Amt><InstdAmt Ccy=\"EUR\">12.34</InstdAmt></Amt>",
     "<Amt><InstdAmt Ccy=\"EUR\">12.34</InstdAmt></Amt>\n<PmtId><EndToEndId>E1</EndToEndId></PmtId>",
     {{20, 15, "S003",
       "Das Element Betrag <Amt> steht im Element Überweisung <CdtTrfTxInf> an falscher Stelle; es gehört hinter "
       "Zahlungsreferenzen <PmtId>"}}},
    {"required attribute",
     " Ccy=\"EUR\"",
     "",
     {{15, 16, "S009", "Beim Element Betrag <InstdAmt> fehlt die Währung im Attribut Ccy, z. B. Ccy=\"EUR\""}}},
    {"code not in the list",
     "<ChrgBr>SLEV</ChrgBr>",
     "<ChrgBr>SHAR</ChrgBr>",
     {{12, 22, "S020", "Der Wert 'SHAR' im Element Entgeltverteilung <ChrgBr> ist nicht zulässig; zulässig ist nur SLEV"}}},
    {"pattern",
     "<IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct>",
     "<IBAN>DE89 3704 0044 0532 0130 00</IBAN></Id></CdtrAcct>",
     {{18, 55, "S021",
       "Der Wert 'DE89 3704 0044 0532 0130 00' im Element IBAN <IBAN> ist keine IBAN in der vorgeschriebenen Form: zwei "
       "Großbuchstaben für das Land, zwei Prüfziffern, dann Großbuchstaben und Ziffern, ohne Leerzeichen"}}},
    {"fraction digits",
     "12.34</InstdAmt>",
     "12.345</InstdAmt>",
     {{15, 43, "S027",
       "Der Wert '12.345' im Element Betrag <InstdAmt> hat zu viele Nachkommastellen; Beträge haben höchstens zwei "
       "Nachkommastellen, z. B. 1234.56"}}},
    {"range",
     "12.34</InstdAmt>",
     "0.00</InstdAmt>",
     {{15, 41, "S029", "Der Wert '0.00' im Element Betrag <InstdAmt> ist zu klein; ein Betrag muss mindestens 0.01 sein"}}},
    {"text in a group",
     "<PmtId><EndToEndId>",
     "<PmtId>x<EndToEndId>",
     {{14, 9, "S007", "Im Element Zahlungsreferenzen <PmtId> ist kein Text erlaubt, nur Unterelemente"}}},
    // Well-formedness.
    {"bare ampersand",
     "<Nm>Max Muster</Nm>",
     "<Nm>Max & Muster</Nm>",
     {{16, 16, "S045", "Das Zeichen & muss in XML als &amp; geschrieben werden (z. B. \"Müller &amp; Co\")"}}},
    {"end tag missing",
     "</PstlAdr>",
     "",
     {{17, 112, "S041",
       "Hier wird das Ende-Tag </PstlAdr> erwartet; jedes Element muss mit seinem eigenen Ende-Tag geschlossen werden"}}},
    {"control character",
     "Rechnung 1",
     "Rechnung\x01"
     "1",
     {{19, 25, "S040",
       "Die Datei enthält hier das Zeichen 0x1, das in XML nicht erlaubt ist; bitte das Zeichen entfernen"}}},
};

std::string Changed(const Case& c) {
    std::string text = Transfer();
    const size_t at = text.find(c.from);
    EXPECT_NE(at, std::string::npos) << c.name;
    if (at != std::string::npos) text.replace(at, std::strlen(c.from), c.to);
    return text;
}

// The parser's findings of a check (those with an "S" code).
std::vector<const Finding*> ParserFindings(const CheckDocument& doc) {
    std::vector<const Finding*> out;
    for (const Finding& f : doc.Result().findings)
        if (!f.code.empty() && f.code[0] == 'S') out.push_back(&f);
    return out;
}

}  // namespace

using ParserText = CheckTest;

TEST_F(ParserText, EveryClassInGermanInBothModes) {
    for (const bool eventMode : {false, true}) {
        m_app->ForceSaxMode(eventMode);
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (eventMode ? " (event mode)" : " (tree mode)"));
            auto doc = Check(Changed(c));
            const auto found = ParserFindings(*doc);
            ASSERT_EQ(found.size(), c.expected.size());
            for (size_t i = 0; i < found.size(); ++i) {
                const Finding& f = *found[i];
                EXPECT_EQ(U8(f.text), c.expected[i].text);
                EXPECT_EQ(f.code, c.expected[i].code);
                EXPECT_EQ(f.line, c.expected[i].line);
                EXPECT_EQ(f.column, c.expected[i].column);
                EXPECT_FALSE(f.parserText.empty());
                EXPECT_NE(f.parserText, f.text);
            }
        }
    }
}

TEST_F(ParserText, ParserTextOptionShowsTheParsersOwnText) {
    const Case& town = kCases[0];
    m_app->ForceParserText(true);
    auto doc = Check(Changed(town));
    const auto found = ParserFindings(*doc);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->text,
              "element 'Ctry' is not allowed for content model "
              "'(Dept?,SubDept?,StrtNm?,BldgNb?,BldgNm?,Flr?,PstBx?,Room?,PstCd?,TwnNm,TwnLctnNm?,DstrctNm?,"
              "CtrySubDvsn?,Ctry,AdrLine*)'");
    EXPECT_EQ(found[0]->parserText, found[0]->text);
    EXPECT_EQ(found[0]->code, "S012");
}

TEST(ParserSentence, UnknownMessageAndPlaceWithoutText) {
    // A message of no known class keeps its words in a German frame; a
    // place the text does not tell leaves the element out.
    EXPECT_EQ(U8(GermanParserSentence("something new happened", ParserPlace{}).text),
              "Abweichung vom Schema oder fehlerhafter Aufbau der Datei: something new happened");
    EXPECT_EQ(GermanParserSentence("something new happened", ParserPlace{}).code, "S090");
    EXPECT_EQ(
        U8(GermanParserSentence("element 'Ctry' is not allowed for content model '(TwnNm,Ctry)'", ParserPlace{}).text),
        "Das Element Land <Ctry> ist an dieser Stelle nicht erlaubt");
}

TEST(ParserSentence, PlaceIsReadFromTheText) {
    const std::string text = "<a><b x='1'>v</b><c/><d>\n<e>w</e></d></a>";
    size_t budget = 1000;
    // After </b>: b with its value, in a, nothing before it.
    ParserPlace p = ReadParserPlace(text, text.find("</b>") + 4, true, true, budget);
    EXPECT_EQ(p.element, "b");
    EXPECT_TRUE(p.atEndTag);
    EXPECT_EQ(p.value, "v");
    EXPECT_EQ(p.parent, "a");
    EXPECT_TRUE(p.before.empty());
    // After </d>: its children; what stands around it is not read.
    p = ReadParserPlace(text, text.find("</d>") + 4, true, true, budget);
    EXPECT_EQ(p.element, "d");
    EXPECT_EQ(p.children, (std::vector<std::string>{"e"}));
    EXPECT_EQ(p.parent, "");
    EXPECT_TRUE(p.before.empty());
    // After a start tag: its attributes.
    p = ReadParserPlace(text, text.find("'1'>") + 4, true, true, budget);
    EXPECT_EQ(p.element, "b");
    EXPECT_FALSE(p.atEndTag);
    ASSERT_EQ(p.attributes.size(), 1u);
    EXPECT_EQ(p.attributes[0], (std::pair<std::string, std::string>{"x", "1"}));
    // Inside text: the element around it.
    p = ReadParserPlace(text, text.find('w') + 1, true, true, budget);
    EXPECT_EQ(p.element, "");
    EXPECT_EQ(p.parent, "e");
}

TEST(FindingCodes, UniqueAndListedInTheManual) {
    const std::vector<FindingCode> codes = FindingCodes();
    std::set<std::string> seen;
    for (const FindingCode& c : codes) {
        EXPECT_TRUE(std::regex_match(c.code, std::regex("[RS][0-9]{3}"))) << c.code;
        EXPECT_TRUE(seen.insert(c.code).second) << "twice: " << c.code;
        EXPECT_STRNE(c.meaning, "") << c.code;
    }
    // The manual lists each code with its meaning, one line each.
    std::ifstream manual(std::string(VALORIX_SOURCE_DIR) + "/doc/Valorix.ms");
    std::map<std::string, std::string> listed;
    std::string line, code;
    const std::regex item(R"(^\.IP \\f\(CW([RS][0-9]{3})\\fP.*)");
    std::smatch m;
    while (std::getline(manual, line)) {
        if (!code.empty()) {
            listed[code] = line;
            code.clear();
        } else if (std::regex_match(line, m, item)) {
            code = m[1];
        }
    }
    ASSERT_EQ(listed.size(), codes.size());
    for (const FindingCode& c : codes) EXPECT_EQ(listed[c.code], c.meaning) << c.code;
}

TEST(FindingCodes, EveryCodeTheSourcesGiveIsListed) {
    // The codes written where findings are made, read from the sources.
    std::set<std::string> known;
    for (const FindingCode& c : FindingCodes()) known.insert(c.code);
    const std::regex literal("\"([RS][0-9]{3})\"");
    for (const auto& entry : fs::recursive_directory_iterator(std::string(VALORIX_SOURCE_DIR) + "/src")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadFile(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            EXPECT_TRUE(known.count((*it)[1])) << (*it)[1] << " in " << entry.path();
    }
}

}  // namespace valorix::test
