// The conversion of payment files of the 2009 messages into the current DK
// subset: the change list, the addresses, the refusals, every older file of
// the corpus, valorix-check --convert and the desktop command's logic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/schemastore.h"
#include "cli/cli.h"
#include "core/convertfile.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "rules/convert.h"
#include "ui/convertcommand.h"
#include "xml/parsedtree.h"
#include "xml/saxpass.h"
#include "support.h"

namespace valorix::test {
namespace {

// Namespace of the 2009 credit transfer message pain.001.003.03; the built transfers and several
// refusal cases declare it, and it is the one message here whose namespace the tests write out.
const std::string kCtNs = "urn:iso:std:iso:20022:tech:xsd:pain.001.003.03";

// Renders each change with ChangeLine::Line in the order of r.changes, so tests compare the whole
// list, order included, with a single EXPECT_EQ.
std::vector<std::string> Lines(const ConversionResult& r) {
    std::vector<std::string> lines;
    for (const ChangeLine& c : r.changes) lines.push_back(c.Line());
    return lines;
}

// The schemas of the build, written once into a folder of the tests.
const std::string& SchemaFolder() {
    // Function-local statics are set up once, on the first call, so the schemas are extracted a
    // single time and the folder lasts until the process ends. The EXPECT_TRUE runs on each call,
    // so a failed extraction is reported in every test that needs a schema.
    static TempDir dir;
    static const bool written = ExtractSchemas(dir.Path());
    EXPECT_TRUE(written);
    return dir.Path();
}

// Schema of the converted message in the GBIC_5 folder: for toMessage "pain.001.001.09" the path
// ends in "/GBIC_5/pain.001.001.09.xsd".
std::string CurrentSchema(const ConversionResult& r) { return SchemaFolder() + "/GBIC_5/" + r.toMessage + ".xsd"; }

// A credit transfer of one transaction whose payee holds `address` as its <PstlAdr> content;
// `payeeIban` is the payee's account.
std::string TransferWithAddress(const std::string& address, const std::string& payeeIban = "DE02120300000000202051") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Document xmlns=\"" +
           kCtNs +
           "\">\n"
           "<CstmrCdtTrfInitn>\n"
           "<GrpHdr><MsgId>M1</MsgId><CreDtTm>2026-11-20T08:00:00</CreDtTm><NbOfTxs>1</NbOfTxs><CtrlSum>10.00</CtrlSum>"
           "<InitgPty><Nm>Firma</Nm></InitgPty></GrpHdr>\n"
           "<PmtInf><PmtInfId>P1</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>1</NbOfTxs><CtrlSum>10.00</CtrlSum>"
           "<PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf><ReqdExctnDt>2027-01-04</ReqdExctnDt>\n"
           "<Dbtr><Nm>Firma</Nm></Dbtr><DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct>"
           "<DbtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt><ChrgBr>SLEV</ChrgBr>\n"
           "<CdtTrfTxInf><PmtId><EndToEndId>E1</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">10.00</InstdAmt></Amt>\n"
           "<Cdtr><Nm>Empf</Nm>\n"
           "<PstlAdr>" +
           address +
           "</PstlAdr>\n"
           "</Cdtr><CdtrAcct><Id><IBAN>" +
           payeeIban +
           "</IBAN></Id></CdtrAcct></CdtTrfTxInf>\n"
           "</PmtInf></CstmrCdtTrfInitn></Document>\n";
}

// The written <PstlAdr> element of a converted file, on one line.
std::string WrittenAddress(const std::string& text) {
    // Only the first <PstlAdr> is taken, so callers pass a suffix to reach a later one. The 10 is
    // the length of "</PstlAdr>", so the closing tag is kept. Spaces are removed inside values as
    // well, which is why expected results read "Weg2". A text without the element gives "", which
    // is also what a refused conversion yields.
    const size_t b = text.find("<PstlAdr>"), e = text.find("</PstlAdr>");
    if (b == std::string::npos || e == std::string::npos) return {};
    std::string out;
    for (char c : text.substr(b, e + 10 - b))
        if (c != '\n' && c != ' ') out += c;
    return out;
}

// ---- every leaf value of a payment file, transaction by transaction ----

// The local name of an element, without its prefix.
std::string Local(const DomNode* node) {
    // Everything after the first colon, so "xsi:foo" gives "foo" and an unprefixed name stays as
    // it is.
    const std::string name = ParsedTree::NameOf(node);
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// A name as the 2009 messages spell it.
std::string OldName(const std::string& local) {
    // Maps the newer element names back to the old ones, so that a converted file and its original
    // yield the same paths and can be compared.
    if (local == "BICFI") return "BIC";
    if (local == "AnyBIC") return "BICOrBEI";
    return local;
}

using Values = std::map<std::string, std::string>;

// The leaves below `node` (not below `skip` elements) as "path" → "text", with the attributes as "path@name".
void Leaves(ParsedTree& tree, const DomNode* node, const std::string& path, Values& out,
            const std::function<bool(const std::string&)>& skip) {
    // Attributes are recorded as well, apart from namespace declarations and schemaLocation,
    // because the conversion rewrites those. GetAttributes reads the node made current by
    // SetCurrent, so the call order matters.
    std::vector<std::string> names, values;
    tree.SetCurrent(const_cast<DomNode*>(node));
    tree.GetAttributes(names, values);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].rfind("xmlns", 0) != 0 && names[i].find("schemaLocation") == std::string::npos)
            out[path + "@" + names[i]] = values[i];
    const DomNode* child = ParsedTree::FirstChild(node);
    // A leaf's text is appended with +=, so repeated elements on one path, such as two <AdrLine>
    // or <Ustrd>, are joined into one value rather than overwriting each other.
    if (!child) {
        // SMNDA of the original debtor agent is the original debtor account's in the new messages.
        const std::string agent = "OrgnlDbtrAgt/FinInstnId/Othr/Id";
        // The length test requires something before the suffix. For
        // "Tx/.../OrgnlDbtrAgt/FinInstnId/Othr/Id" the value is stored under
        // "Tx/.../OrgnlDbtrAcct/Id/Othr/Id", which is where the converted file holds it.
        if (path.size() > agent.size() && path.substr(path.size() - agent.size()) == agent)
            out[path.substr(0, path.size() - agent.size()) + "OrgnlDbtrAcct/Id/Othr/Id"] += ParsedTree::TextOf(node);
        else out[path] += ParsedTree::TextOf(node);
        return;
    }
    for (; child; child = ParsedTree::NextSibling(child)) {
        const std::string local = OldName(Local(child));
        // `skip` is tested on the old-style name, so one list of names serves both the old files
        // and the converted ones.
        if (skip(local)) continue;
        // <ReqdExctnDt><Dt> of the new messages is the date <ReqdExctnDt> of the old.
        if (local == "Dt" && path.size() >= 11 && path.substr(path.size() - 11) == "ReqdExctnDt") {
            Leaves(tree, child, path, out, skip);
            continue;
        }
        Leaves(tree, child, path + "/" + local, out, skip);
    }
}

// Per transaction: its own leaves and those of its payment block, without the
// counts, sums and addresses that the conversion may make.
std::vector<Values> Transactions(const std::string& text) {
    // The root's first child is taken as the message element, and its children as the blocks. Only
    // <PmtInf> blocks count, so the group header, and with it the <MsgId> the conversion may
    // replace, is left out of the comparison.
    ParsedTree tree(text, "");
    Findings findings;
    EXPECT_TRUE(tree.Parse(findings));
    std::vector<Values> result;
    const DomNode* root = ParsedTree::FirstChild(tree.GetDocument());
    const DomNode* message = root ? ParsedTree::FirstChild(root) : nullptr;
    for (const DomNode* block = message ? ParsedTree::FirstChild(message) : nullptr; block;
         block = ParsedTree::NextSibling(block)) {
        if (Local(block) != "PmtInf") continue;
        Values common;
        // Values shared by a block's transactions: its transactions are skipped here and walked
        // one at a time below. Counts and sums are skipped because the conversion may add them.
        Leaves(tree, block, "PmtInf", common, [](const std::string& l) {
            return l == "CdtTrfTxInf" || l == "DrctDbtTxInf" || l == "NbOfTxs" || l == "CtrlSum" || l == "PstlAdr";
        });
        for (const DomNode* tx = ParsedTree::FirstChild(block); tx; tx = ParsedTree::NextSibling(tx)) {
            if (Local(tx) != "CdtTrfTxInf" && Local(tx) != "DrctDbtTxInf") continue;
            // Each transaction starts from a copy of its block's values, so a change to the block
            // shows in each of its transactions. Comparing the resulting vectors also checks the
            // order and number of transactions.
            Values values = common;
            Leaves(tree, tx, "Tx", values, [](const std::string& l) { return l == "PstlAdr"; });
            result.push_back(std::move(values));
        }
    }
    return result;
}

// The older payment files of the corpus, the examples and the fixtures.
std::vector<std::string> OlderPaymentFiles() {
    // Three folders are searched recursively for .xml files.
    std::vector<std::string> files;
    const std::vector<std::string> folders = {SamplesDir(), std::string(VALORIX_SOURCE_DIR) + "/examples", FixturesDir()};
    const std::vector<std::string> messages = {"pain.001.001.03", "pain.001.002.03", "pain.001.003.03",
                                               "pain.008.001.02", "pain.008.002.02", "pain.008.003.02"};
    for (const std::string& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".xml") continue;
            const std::string text = ReadFile(entry.path().string());
            for (const std::string& m : messages)
                if (text.find("urn:iso:std:iso:20022:tech:xsd:" + m + "\"") != std::string::npos) {
                    files.push_back(entry.path().string());
                    break;
                }
        }
    // Sorted, so the files run in the same order on every platform, whatever order the directory
    // listing returns.
    std::sort(files.begin(), files.end());
    return files;
}

// The schema of the 2009 message a file declares, in the schema folder of the tests.
std::string OldSchema(const ConversionResult& r) { return SchemaFolder() + "/" + r.fromMessage + ".xsd"; }

}  // namespace

TEST(Convert, TransferChangeListAndText) {
    const std::string original = ReadFile(FixturesDir() + "/convert/transfer-003.xml");
    // Default options: addresses are not dropped and the message id is kept.
    const ConversionResult r = ConvertToCurrent(original, {});
    ASSERT_TRUE(r.converted) << r.refusals.front();
    EXPECT_EQ(r.fromMessage, "pain.001.003.03");
    EXPECT_EQ(r.toMessage, "pain.001.001.09");
    const std::vector<std::string> expected = {
        "Zeile 2 → 2: xsi:schemaLocation \"urn:iso:std:iso:20022:tech:xsd:pain.001.003.03 pain.001.003.03.xsd\" wird "
        "zu \"urn:iso:std:iso:20022:tech:xsd:pain.001.001.09 pain.001.001.09.xsd\"",
        "Zeile 2 → 2: Namensraum urn:iso:std:iso:20022:tech:xsd:pain.001.003.03 wird zu "
        "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09",
        "Zeile 5 → 5: <MsgId> LOHN-2026-11 bleibt: wurde das Original schon geprüft, sieht der Prüfverlauf die "
        "umgesetzte Datei als zweite Einreichung derselben Zahlungen",
        "Zeile 8 → 8: <CtrlSum> 3345.77 ergänzt (in pain.001.001.09 Pflicht: Summe der Beträge der Datei)",
        "Zeile 12 → 13: <BICOrBEI> wird zu <AnyBIC>",
        "Zeile 21 → 22: <NbOfTxs> 2 ergänzt (in pain.001.001.09 Pflicht: Zahl der Transaktionen des Sammlers)",
        "Zeile 21 → 23: <CtrlSum> 3345.77 ergänzt (in pain.001.001.09 Pflicht: Summe der Beträge des Sammlers)",
        "Zeile 29 → 32: <ReqdExctnDt> wird zu <ReqdExctnDt><Dt>",
        "Zeile 32 → 37: Adresse des Zahlers 'Müller & Söhne GmbH' (<Dbtr>) aus den Adresszeilen aufgeteilt: <PstCd> "
        "12345, <TwnNm> Musterstadt",
        "Zeile 45 → 51: <BIC> wird zu <BICFI>",
        "Zeile 58 → 64: <BIC> wird zu <BICFI>",
        "Zeile 63 → 69: Adresse des Zahlungsempfängers 'Jörg Meier' (<Cdtr>) aus den Adresszeilen aufgeteilt: "
        "<PstCd> 10115, <TwnNm> Berlin, <Ctry> DE",
        "Zeile 91 → 98: <BICOrBEI> wird zu <AnyBIC>",
    };
    EXPECT_EQ(Lines(r), expected);
    // Every new line the list names holds what it says, indented like the original.
    std::vector<std::string> lines;
    std::istringstream in(r.text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(lines[12], "            <AnyBIC>COBADEFFXXX</AnyBIC>");
    EXPECT_EQ(lines[21], "      <NbOfTxs>2</NbOfTxs>");
    // <ReqdExctnDt> and its new <Dt> take two lines, 32 and 33, with the child indented two more
    // spaces.
    EXPECT_EQ(lines[31], "      <ReqdExctnDt>");
    EXPECT_EQ(lines[32], "        <Dt>2027-01-04</Dt>");
    EXPECT_EQ(lines[50], "          <BICFI>COBADEFFXXX</BICFI>");
    // Starting the search at <Dbtr> picks the payer's address. The split-out <PstCd>, <TwnNm> and
    // <Ctry> come first and the remaining street line follows as <AdrLine>; the blank inside it is
    // removed by WrittenAddress.
    EXPECT_EQ(WrittenAddress(r.text.substr(r.text.find("<Dbtr>"))),
              "<PstlAdr><PstCd>12345</PstCd><TwnNm>Musterstadt</TwnNm><Ctry>DE</Ctry>"
              "<AdrLine>Hauptstraße1</AdrLine></PstlAdr>");
    // Escaped markup characters in values are written escaped again.
    EXPECT_NE(r.text.find("<Ustrd>Lohn November 2026 &lt;Pers.-Nr. 17&gt;</Ustrd>"), std::string::npos);
    EXPECT_NE(r.text.find("<Nm>Müller &amp; Söhne GmbH</Nm>"), std::string::npos);
    EXPECT_TRUE(IsValidAgainst(r.text, CurrentSchema(r)));
    // Apart from counts, sums, addresses and the group header, each transaction carries the same
    // values as in the original.
    EXPECT_EQ(Transactions(r.text), Transactions(original));
    // The same file in ISO-8859-1 gives the same UTF-8 file.
    std::string latin = Utf8ToCp1252(original);
    // Only the first "UTF-8" is replaced, and that is the one in the XML declaration. The umlauts
    // in the fixture exist in both encodings, so decoding by the declared encoding must give the
    // same output bytes.
    latin.replace(latin.find("UTF-8"), 5, "ISO-8859-1");
    EXPECT_EQ(ConvertToCurrent(latin, {}).text, r.text);
}

TEST(Convert, MessageIdKeptOrNew) {
    // The clock is pinned so that the generated id's timestamp part is known. It is reset at the
    // end of the test.
    SetClock(MakeDate(2026, 12, 1, 12, 0, 0));
    const std::string original = ReadFile(FixturesDir() + "/convert/debit-001.xml");
    ConvertOptions options;
    options.dropAddresses = true;
    options.newMessageId = true;
    options.messageId = "NEU-0001";
    ConversionResult r = ConvertToCurrent(original, options);
    ASSERT_TRUE(r.converted);
    // Index 1, because the namespace change comes first. The debit file has no schemaLocation to
    // rewrite, as the list in the next test shows.
    EXPECT_EQ(Lines(r)[1],
              "Zeile 5 → 5: <MsgId> BEITRAG-2027-01 wird zu NEU-0001: mit der alten Referenz sähe der Prüfverlauf die "
              "umgesetzte Datei als zweite Einreichung derselben Zahlungen");
    EXPECT_NE(r.text.find("<MsgId>NEU-0001</MsgId>"), std::string::npos);
    // Without a given id one is made: new, and within the 35 characters of the field.
    options.messageId.clear();
    r = ConvertToCurrent(original, options);
    // The 7 skips "<MsgId>". The prefix "UMS-" plus the 14 digits of 2026-12-01 12:00:00 plus "-"
    // is 19 characters, and the total of 27 leaves 8 characters after it, well within 35.
    const size_t b = r.text.find("<MsgId>") + 7, e = r.text.find("</MsgId>");
    const std::string made = r.text.substr(b, e - b);
    EXPECT_EQ(made.substr(0, 19), "UMS-20261201120000-");
    EXPECT_EQ(made.size(), 27u);
    EXPECT_TRUE(IsValidAgainst(r.text, CurrentSchema(r)));
    // Two conversions in the same second give two ids.
    EXPECT_NE(ConvertToCurrent(original, options).text, r.text);
    SetClock(std::nullopt);
}

TEST(Convert, DebitAddressNeedsAPersonOrIsDropped) {
    const std::string original = ReadFile(FixturesDir() + "/convert/debit-001.xml");
    // A refusal writes no text at all and gives a single reason naming the address's line in the
    // original.
    ConversionResult r = ConvertToCurrent(original, {});
    EXPECT_FALSE(r.converted);
    EXPECT_TRUE(r.text.empty());
    EXPECT_EQ(r.refusals, std::vector<std::string>{"Zeile 109: Adresse des Zahlungspflichtigen 'Bernd Beispiel' "
                                                   "(<Dbtr>): Ort und Land fehlen"});
    ConvertOptions drop;
    drop.dropAddresses = true;
    r = ConvertToCurrent(original, drop);
    ASSERT_TRUE(r.converted);
    // Dropping is itself a change with its own line, which notes that the address is optional in
    // this position. The split payee address keeps its line number (30 → 30), and the lines after
    // it shift by one.
    const std::vector<std::string> expected = {
        "Zeile 2 → 2: Namensraum urn:iso:std:iso:20022:tech:xsd:pain.008.001.02 wird zu "
        "urn:iso:std:iso:20022:tech:xsd:pain.008.001.08",
        "Zeile 5 → 5: <MsgId> BEITRAG-2027-01 bleibt: wurde das Original schon geprüft, sieht der Prüfverlauf die "
        "umgesetzte Datei als zweite Einreichung derselben Zahlungen",
        "Zeile 30 → 30: Adresse des Zahlungsempfängers 'Turnverein Musterstadt e.V.' (<Cdtr>) aus den Adresszeilen "
        "aufgeteilt: <PstCd> 80331, <TwnNm> München",
        "Zeile 43 → 44: <BIC> wird zu <BICFI>",
        "Zeile 76 → 77: <BIC> wird zu <BICFI>",
        "Zeile 104 → 105: <BIC> wird zu <BICFI>",
        "Zeile 109 → 110: Adresse des Zahlungspflichtigen 'Bernd Beispiel' (<Dbtr>) entfällt: Ort und Land fehlen; "
        "die Adresse ist hier freiwillig",
    };
    EXPECT_EQ(Lines(r), expected);
    // The mandate and its amendment as they were.
    EXPECT_NE(r.text.find("<AmdmntInd>true</AmdmntInd>\n            <AmdmntInfDtls>\n              "
                          "<OrgnlMndtId>ALT-0042</OrgnlMndtId>"),
              std::string::npos);
    // Only the payee's split address is left; the debtor's has gone.
    EXPECT_EQ(Count(r.text, "<PstlAdr>"), 1);
    EXPECT_TRUE(IsValidAgainst(r.text, CurrentSchema(r)));
    EXPECT_EQ(Transactions(r.text), Transactions(original));
}

TEST(Convert, SameMandateWithNewDebtorBankMovesToTheAccount) {
    const std::string original = ReadFile(FixturesDir() + "/convert/debit-003-smnda.xml");
    ConvertOptions drop;
    drop.dropAddresses = true;
    ConversionResult r = ConvertToCurrent(original, drop);
    ASSERT_TRUE(r.converted);
    // The fifth change moves SMNDA from the agent to the account. Transactions() applies the same
    // move, so the comparison below still holds.
    EXPECT_EQ(Lines(r)[4], "Zeile 71 → 72: <OrgnlDbtrAgt><FinInstnId><Othr><Id>SMNDA wird zu "
                           "<OrgnlDbtrAcct><Id><Othr><Id>SMNDA (gleiches Mandat, neues Konto des Zahlungspflichtigen)");
    EXPECT_NE(r.text.find("<OrgnlMndtId>ALT-0042</OrgnlMndtId>\n              <OrgnlDbtrAcct>\n                <Id>\n"
                          "                  <Othr>\n                    <Id>SMNDA</Id>"),
              std::string::npos);
    EXPECT_EQ(r.text.find("OrgnlDbtrAgt"), std::string::npos);
    EXPECT_TRUE(IsValidAgainst(r.text, CurrentSchema(r)));
    EXPECT_EQ(Transactions(r.text), Transactions(original));
    // An original debtor account given as well keeps its place; SMNDA has no other.
    std::string both = original;
    both.insert(both.find("<OrgnlDbtrAgt>"),
                "<OrgnlDbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></OrgnlDbtrAcct>\n");
    r = ConvertToCurrent(both, drop);
    ASSERT_TRUE(r.converted);
    EXPECT_EQ(Lines(r)[4], "Zeile 72 → 77: <OrgnlDbtrAgt><FinInstnId><Othr><Id>SMNDA entfällt: die Änderungsdetails "
                           "nennen schon ein <OrgnlDbtrAcct>, pain.008.001.08 nennt SMNDA nur dort");
    // With an account already given, SMNDA is dropped and appears nowhere.
    EXPECT_EQ(Count(r.text, "SMNDA"), 0);
    EXPECT_TRUE(IsValidAgainst(r.text, CurrentSchema(r)));
    // In the 3.0 message SMNDA is the account's already: nothing moves.
    std::string edition30 = original;
    // The 15 is the length of "pain.008.003.02"; only its first occurrence is replaced.
    edition30.replace(edition30.find("pain.008.003.02"), 15, "pain.008.001.02");
    // The 15 added to the position of "</OrgnlDbtrAgt>" is that tag's length, so the whole agent
    // element, tags included, is replaced by the account form.
    edition30.replace(edition30.find("<OrgnlDbtrAgt>"),
                      edition30.find("</OrgnlDbtrAgt>") + 15 - edition30.find("<OrgnlDbtrAgt>"),
                      "<OrgnlDbtrAcct><Id><Othr><Id>SMNDA</Id></Othr></Id></OrgnlDbtrAcct>");
    r = ConvertToCurrent(edition30, drop);
    ASSERT_TRUE(r.converted);
    EXPECT_EQ(Count(r.text, "<Id>SMNDA</Id>"), 1);
    // The SMNDA account passes through without any change line.
    EXPECT_EQ(std::count_if(r.changes.begin(), r.changes.end(),
                            [](const ChangeLine& c) { return c.text.find("SMNDA") != std::string::npos; }),
              0);
}

TEST(Convert, AddressesSplitOnlyWhereTheLinesSayIt) {
    struct Case {
        const char* address;
        const char* written;  // the new <PstlAdr>, without blanks; "" when refused
        const char* outcome;  // the change line's end, or the refusal's
    };
    // Each case puts one <PstlAdr> content into TransferWithAddress. A postcode-and-town line is
    // split only when a country is known and is DE: from <Ctry> or from a line holding just a
    // country, as in the second case. "1010 Wien" under AT and "75001 Paris" under FR are refused.
    // Two postcode lines, or two sources of a country, are refused as ambiguous.
    const Case cases[] = {
        {"<Ctry>DE</Ctry><AdrLine>Weg 2</AdrLine><AdrLine>12345 Musterstadt</AdrLine>",
         "<PstlAdr><PstCd>12345</PstCd><TwnNm>Musterstadt</TwnNm><Ctry>DE</Ctry><AdrLine>Weg2</AdrLine></PstlAdr>",
         "aufgeteilt: <PstCd> 12345, <TwnNm> Musterstadt"},
        {"<AdrLine>12345 Bad Musterstadt</AdrLine><AdrLine>DE</AdrLine>",
         "<PstlAdr><PstCd>12345</PstCd><TwnNm>BadMusterstadt</TwnNm><Ctry>DE</Ctry></PstlAdr>",
         "aufgeteilt: <PstCd> 12345, <TwnNm> Bad Musterstadt, <Ctry> DE"},
        {"<AdrLine>Weg 2</AdrLine><AdrLine>12345 Musterstadt</AdrLine>", "", "Land fehlt"},
        {"<Ctry>DE</Ctry><AdrLine>Weg 2</AdrLine><AdrLine>Musterstadt</AdrLine>", "", "Ort fehlt"},
        {"<Ctry>DE</Ctry>", "", "Ort fehlt"},
        {"<AdrLine>Weg 2</AdrLine>", "", "Ort und Land fehlen"},
        {"<Ctry>AT</Ctry><AdrLine>1010 Wien</AdrLine>", "", "Ort fehlt"},
        {"<Ctry>FR</Ctry><AdrLine>75001 Paris</AdrLine>", "",
         "Ort fehlt (eine Zeile \"75001 Paris\" gilt nur in Deutschland als Postleitzahl und Ort)"},
        {"<Ctry>DE</Ctry><AdrLine>12345 Musterstadt</AdrLine><AdrLine>54321 Anderswo</AdrLine>", "",
         "Ort nicht eindeutig (mehrere Adresszeilen mit Postleitzahl und Ort)"},
        {"<Ctry>DE</Ctry><AdrLine>12345 Musterstadt</AdrLine><AdrLine>Österreich</AdrLine>", "",
         "Land nicht eindeutig (<Ctry> DE und eine Adresszeile mit einem anderen Land)"},
        {"<AdrLine>12345 Musterstadt</AdrLine><AdrLine>Deutschland</AdrLine><AdrLine>FR</AdrLine>", "",
         "Land nicht eindeutig (mehrere Adresszeilen nennen ein Land)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const ConversionResult r = ConvertToCurrent(TransferWithAddress(c.address), {});
        EXPECT_EQ(WrittenAddress(r.text), c.written);
        // A non-empty expected address marks an accepted case. Refused cases rely on
        // WrittenAddress returning "" for the empty text.
        if (*c.written) {
            ASSERT_TRUE(r.converted);
            EXPECT_EQ(Lines(r).back(), std::string("Zeile 9 → 49: Adresse des Zahlungsempfängers 'Empf' (<Cdtr>) aus "
                                                   "den Adresszeilen ") +
                                           c.outcome);
            EXPECT_TRUE(IsValidAgainst(r.text, CurrentSchema(r)));
        } else {
            EXPECT_EQ(r.refusals, std::vector<std::string>{std::string("Zeile 9: Adresse des Zahlungsempfängers 'Empf' "
                                                                       "(<Cdtr>): ") +
                                                           c.outcome});
        }
    }
}

TEST(Convert, DroppedAddressOnlyWhereTheRulebooksLeaveItOut) {
    ConvertOptions drop;
    drop.dropAddresses = true;
    // The payee's address is optional: it goes, and the list says so.
    ConversionResult r = ConvertToCurrent(TransferWithAddress("<AdrLine>Weg 2</AdrLine>"), drop);
    ASSERT_TRUE(r.converted);
    EXPECT_EQ(Lines(r).back(), "Zeile 9 → 49: Adresse des Zahlungsempfängers 'Empf' (<Cdtr>) entfällt: Ort und Land "
                               "fehlen; die Adresse ist hier freiwillig");
    EXPECT_EQ(r.text.find("PstlAdr"), std::string::npos);
    EXPECT_TRUE(IsValidAgainst(r.text, CurrentSchema(r)));
    // The payer's address of a transfer to an account in a SEPA country outside the EEA stays required.
    std::string text = TransferWithAddress("<Ctry>DE</Ctry>", "CH9300762011623852957");
    const std::string payer = "<Dbtr><Nm>Firma</Nm></Dbtr>";
    text.replace(text.find(payer), payer.size(),
                 "<Dbtr><Nm>Firma</Nm><PstlAdr><AdrLine>Weg 1</AdrLine></PstlAdr></Dbtr>");
    r = ConvertToCurrent(text, drop);
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.refusals, std::vector<std::string>{"Zeile 6: Adresse des Zahlers 'Firma' (<Dbtr>): Ort und Land fehlen; "
                                                   "die Adresse ist hier Pflicht (Konto in einem SEPA-Land außerhalb "
                                                   "des EWR)"});
}

TEST(Convert, ValuesCarriedOverCharacterForCharacter) {
    // Blanks at either end, a character outside Latin-1, markup characters, a
    // CDATA section, a character reference: the parser's values, written anew.
    std::string text = TransferWithAddress("<Ctry>DE</Ctry><AdrLine>12345 Musterstadt</AdrLine>");
    // The 11 is the length of "</CdtrAcct>", so the remittance info goes right after the account
    // element.
    text.replace(text.find("</CdtrAcct>") + 11, 0,
                 "<RmtInf><Ustrd>  Łódź &amp; &lt;Rechnung&gt; <![CDATA[a<b]]> &#x20AC; 5 \"x\"  </Ustrd></RmtInf>");
    // Amounts of different precision, summed exactly where the sum is missing.
    for (const char* sum : {"<CtrlSum>10.00</CtrlSum>", "<CtrlSum>10.00</CtrlSum>"})
        text.erase(text.find(sum), strlen(sum));
    // 17 is the length of ">10.00</InstdAmt>". The amount becomes 0.1, with one decimal.
    text.replace(text.find(">10.00</InstdAmt>"), 17, ">0.1</InstdAmt>");
    // 14 is the length of "</CdtTrfTxInf>", so the copy is the whole transaction element.
    const std::string second = text.substr(text.find("<CdtTrfTxInf>"),
                                           text.find("</CdtTrfTxInf>") + 14 - text.find("<CdtTrfTxInf>"));
    std::string more = second;
    // 15 is the length of ">0.1</InstdAmt>". The copy gets 999999999.27, so the exact sum is 0.1 +
    // 999999999.27 = 999999999.37. Binary floating point would not give that reliably at this
    // size.
    more.replace(more.find(">0.1</InstdAmt>"), 15, ">999999999.27</InstdAmt>");
    text.insert(text.find("</PmtInf>"), more);
    // A comment is no part of a payment: it goes, and the list says so.
    text.insert(text.find("<Cdtr>"), "<!-- intern -->");
    const ConversionResult r = ConvertToCurrent(text, {});
    ASSERT_TRUE(r.converted) << r.refusals.front();
    EXPECT_EQ(Count(r.text, "intern"), 0);
    EXPECT_EQ(Lines(r)[6], "Zeile 8 → 47: Kommentar entfällt");
    // Blanks at both ends are kept. The CDATA content is written as escaped text ("a&lt;b"), and
    // the character reference is written as the character itself.
    EXPECT_NE(r.text.find("<Ustrd>  Łódź &amp; &lt;Rechnung&gt; a&lt;b € 5 \"x\"  </Ustrd>"), std::string::npos);
    // Two missing sums were filled in, the group header's and the block's, and both hold the exact
    // value.
    EXPECT_EQ(Count(r.text, "<CtrlSum>999999999.37</CtrlSum>"), 2);
    EXPECT_EQ(Count(r.text, "<InstdAmt Ccy=\"EUR\">0.1</InstdAmt>"), 1);
}

TEST(Convert, RefusedWithAClearMessage) {
    std::string deep = "<?xml version=\"1.0\"?>\n<Document xmlns=\"" + kCtNs + "\">";
    for (int i = 0; i < 2000; ++i) deep += "<a>";
    // Each entity repeats the one before ten times: a is 10 characters, b 100, c 1,000 and d
    // 10,000, so the seven &d; would expand to 70,000 characters. The file is expected to be
    // refused as not well-formed.
    const std::string bomb =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n"
        "<Document xmlns=\"" +
        kCtNs +
        "\"><CstmrCdtTrfInitn><GrpHdr><MsgId>&d;&d;&d;&d;&d;&d;&d;</MsgId></GrpHdr>"
        "</CstmrCdtTrfInitn></Document>";
    const std::string only = " Umgesetzt werden Überweisungen pain.001.001.03, pain.001.002.03, pain.001.003.03 und "
                             "Lastschriften pain.008.001.02, pain.008.002.02, pain.008.003.02.";
    struct Case {
        std::string text;
        std::string refusal;  // its start
    };
    const Case cases[] = {
        {"", "Die Datei ist nicht wohlgeformt und wird nicht umgesetzt (Zeile 1, Spalte 1)"},
        {"<?xml version=\"1.0\"?>\n<Document xmlns=\"" + kCtNs + "\"><CstmrCdtTrfInitn>\n</Document>",
         "Die Datei ist nicht wohlgeformt und wird nicht umgesetzt (Zeile 3, Spalte 3)"},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.003.03\"/>",
         "Die Datei ist ein Statusbericht (pain.002), keine Zahlungsdatei, und wird nicht umgesetzt." + only},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"/>",
         "Die Datei ist ein Kontoauszug oder eine Umsatzmeldung (camt), keine Zahlungsdatei, und wird nicht "
         "umgesetzt." +
             only},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.09\"/>",
         "Die Datei ist bereits im Format pain.001.001.09 (DK 3.7 oder 3.9) und wird nicht umgesetzt." + only},
        {"<Document xmlns=\"urn:swift:xsd:$pain.001.002.02\"/>",
         "Das Format der Datei (<Document> im Namensraum urn:swift:xsd:$pain.001.002.02) wird nicht umgesetzt." + only},
        {"<CstmrCdtTrfInitn xmlns=\"" + kCtNs + "\"/>",
         "Das Format der Datei (<CstmrCdtTrfInitn> im Namensraum " + kCtNs + ") wird nicht umgesetzt." + only},
        {deep, "Die Datei wird nicht umgesetzt (Zeile 2): "},
        {bomb, "Die Datei ist nicht wohlgeformt und wird nicht umgesetzt"},
        // The reader would end at the NUL byte and lose what follows.
        {"<?xml version=\"1.0\"?>\n<Document xmlns=\"" + kCtNs + "\"/>\n" + std::string(1, '\0') + "<x/>",
         "Die Datei enthält in Zeile 3 ein NUL-Byte (0x00), das in XML nicht erlaubt ist, und wird nicht umgesetzt."},
    };
    // Each refusal leaves no text and no change list, gives exactly one reason, and is compared by
    // its start only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        const ConversionResult r = ConvertToCurrent(c.text, {});
        EXPECT_FALSE(r.converted);
        EXPECT_TRUE(r.text.empty());
        EXPECT_TRUE(r.changes.empty());
        ASSERT_EQ(r.refusals.size(), 1u);
        EXPECT_EQ(r.refusals[0].substr(0, c.refusal.size()), c.refusal);
    }
}

// Every older payment file at hand: converted into a valid file of the current
// subset with the same transactions, or refused for the addresses alone.
TEST(Convert, EveryOlderFileOfTheCorpus) {
    const std::vector<std::string> files = OlderPaymentFiles();
    // Floors on the corpus size, so the test cannot pass by finding few or no files.
    ASSERT_GE(files.size(), 15u);
    // xmllint serves as a second, independent validator, and only where it is installed.
    const bool xmllint = std::system("xmllint --version >/dev/null 2>&1") == 0;
    TempDir dir;
    int converted = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string original = ReadFile(file);
        const ConversionResult r = ConvertToCurrent(original, {});
        // Every file of the corpus names its 2009 message, even when refused.
        ASSERT_FALSE(r.fromMessage.empty());
        if (!r.converted) {
            // Refused for the addresses alone: exactly those that the conversion
            // with --drop-addresses leaves out.
            std::set<std::string> refused, dropped;
            for (const std::string& why : r.refusals) {
                // Each refusal has to be about an address. Its "Zeile N" prefix, the text before
                // the first colon, is the key.
                EXPECT_NE(why.find(": Adresse "), std::string::npos) << why;
                refused.insert(why.substr(0, why.find(':')));
            }
            ConvertOptions drop;
            drop.dropAddresses = true;
            const ConversionResult d = ConvertToCurrent(original, drop);
            EXPECT_TRUE(d.converted);
            // ") entfällt: " matches the dropped-address lines, which end in "(<Dbtr>)" or
            // "(<Cdtr>)". It does not match "Kommentar entfällt" or the SMNDA line. The old line
            // numbers of those lines must be exactly the refused ones.
            for (const ChangeLine& c : d.changes)
                if (c.text.find(") entfällt: ") != std::string::npos)
                    dropped.insert("Zeile " + std::to_string(c.oldLine));
            EXPECT_EQ(refused, dropped);
            EXPECT_EQ(Transactions(d.text), Transactions(original));
            continue;
        }
        ++converted;
        EXPECT_EQ(Transactions(r.text), Transactions(original));
        // A file valid in its own message gives a valid file of the current subset.
        if (!IsValidAgainst(original, OldSchema(r))) continue;
        EXPECT_TRUE(IsValidAgainst(r.text, CurrentSchema(r)));
        if (xmllint) {
            // One path in the temporary folder serves each file in turn and is overwritten every
            // time.
            const std::string path = dir / "converted.xml";
            WriteFile(path, r.text);
            EXPECT_EQ(
                std::system(("xmllint --noout --schema '" + CurrentSchema(r) + "' '" + path + "' 2>/dev/null").c_str()),
                0);
        }
    }
    EXPECT_GE(converted, 10);
}

class ConvertCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Data and configuration go into the test's temporary home, so the check history stays
        // there. The clock is pinned for generated ids.
        setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
        SetClock(MakeDate(2026, 12, 1, 12, 0, 0));
        m_input = m_home / "lohn.xml";
        m_original = ReadFile(FixturesDir() + "/convert/transfer-003.xml");
        WriteFile(m_input, m_original);
    }
    void TearDown() override { SetClock(std::nullopt); }
    // Standard input is an empty stream. Output and errors are kept for the assertions, and the
    // exit status is returned.
    int Call(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        std::istringstream in;
        const int status = RunValorixCheck(args, in, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }
    TempDir m_home;
    std::string m_input, m_original, m_out, m_err;
};

TEST_F(ConvertCli, WritesAPassingFileAndItsChangeList) {
    const std::string output = m_home / "lohn-neu.xml", list = m_home / "lohn.html";
    // Exit status 0 means the file was written and passed the check.
    EXPECT_EQ(Call({"--convert", output, "--change-list", list, "--new-message-id", m_input}), 0) << m_err;
    EXPECT_EQ(m_out.substr(0, m_out.find('\n')),
              "Umsetzung von '" + m_input + "' (pain.001.003.03) nach pain.001.001.09 (DK 3.9):");
    EXPECT_NE(m_out.find("\n'" + output + "' enthält ein korrektes SEPA XML Dokument (3.9 (GBIC_5)"), std::string::npos);
    EXPECT_NE(m_out.find("\n  Zeile 45 → 51: <BIC> wird zu <BICFI>\n"), std::string::npos);
    // The input file is unchanged, and with --new-message-id the old <MsgId> value is gone.
    EXPECT_EQ(ReadFile(m_input), m_original);
    const std::string written = ReadFile(output);
    EXPECT_EQ(Transactions(written), Transactions(m_original));
    EXPECT_EQ(written.find("LOHN-2026-11</MsgId>"), std::string::npos);
    // The HTML list holds each change in an <li>, with its angle brackets escaped.
    EXPECT_NE(ReadFile(list).find("<li>Zeile 45 → 51: &lt;BIC&gt; wird zu &lt;BICFI&gt;</li>"), std::string::npos);
    // Checking the new file afterwards finds it correct.
    EXPECT_EQ(Call({"--no-history", output}), 0) << m_out;
}

TEST_F(ConvertCli, RefusalsWriteNothing) {
    const std::string output = m_home / "neu.xml";
    const std::string link = m_home / "link.xml";
#ifdef _WIN32
    fs::create_hard_link(m_input, link);  // the Windows build's tests run where there are no symbolic links
#else
    fs::create_symlink(m_input, link);
#endif
    // The output is the input itself, by its name or through a link.
    for (const std::string& target : {m_input, link}) {
        EXPECT_EQ(Call({"--convert", target, m_input}), 2);
        EXPECT_EQ(m_err, "valorix-check: Ausgabe '" + NativeSeparators(target) + "' ist die Eingabedatei '" +
                             NativeSeparators(m_input) + "' selbst und wird nicht überschrieben\n");
    }
    // An address that needs a person.
    const std::string debit = m_home / "beitrag.xml";
    const std::string debitText = ReadFile(FixturesDir() + "/convert/debit-001.xml");
    WriteFile(debit, debitText);
    // A refused conversion exits with 1, and the reasons are printed indented under the file name.
    EXPECT_EQ(Call({"--convert", output, debit}), 1);
    EXPECT_EQ(m_out, "'" + debit +
                         "' wird nicht umgesetzt:\n"
                         "  Zeile 109: Adresse des Zahlungspflichtigen 'Bernd Beispiel' (<Dbtr>): Ort und Land fehlen\n"
                         "Bitte die Adressen ergänzen, oder mit --drop-addresses weglassen, wo sie freiwillig sind.\n");
    // A result that would not pass: an IBAN with a wrong check digit.
    std::string bad = m_original;
    // Changing 02 to 03 breaks the IBAN's check digits. The conversion itself succeeds, but the
    // checked result fails, so nothing is written and the input stays as it was.
    bad.replace(bad.find("DE02120300000000202051"), 22, "DE03120300000000202051");
    WriteFile(debit, bad);
    EXPECT_EQ(Call({"--convert", output, debit}), 1);
    EXPECT_NE(m_out.find("Die umgesetzte Datei wäre nicht korrekt: '" + output + "' wird nicht geschrieben.\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(ReadFile(debit), bad);
    // A NUL byte after the document: the check's text ends there, and so would the conversion's.
    WriteFile(debit, m_original + std::string(1, '\0') + "<!-- -->");
    EXPECT_EQ(Call({"--convert", output, debit}), 1);
    EXPECT_EQ(m_out, "'" + debit +
                         "' wird nicht umgesetzt:\n  Zeile 110/1 : Die Datei enthält hier ein NUL-Byte (0x00), das in "
                         "XML nicht erlaubt ist; der Rest der Datei wird nicht gelesen!\n");
    // Usage: no input, standard input, options of the conversion without it.
    EXPECT_EQ(Call({"--convert", output}), 2);
    EXPECT_EQ(Call({"--convert", output, "-"}), 2);
    EXPECT_EQ(Call({"--drop-addresses", m_input}), 2);
    EXPECT_EQ(ReadFile(m_input), m_original);
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace valorix::test

namespace valorix::test {

TEST(Convert, NeverWrittenOverTheOriginal) {
    TempDir dir;
    const std::string original = dir / "alt.xml", link = dir / "link.xml";
    WriteFile(original, "alt");
#ifdef _WIN32
    fs::create_hard_link(original, link);  // the Windows build's tests run where there are no symbolic links
#else
    fs::create_symlink(original, link);
#endif
    // The same path, or a link to it, counts as the original and is not written.
    EXPECT_EQ(WriteConverted(original, original, "neu"), ConvertedWrite::OverOriginal);
    EXPECT_EQ(WriteConverted(link, original, "neu"), ConvertedWrite::OverOriginal);
    // A target in a folder that does not exist fails, and the original keeps its content "alt".
    EXPECT_EQ(WriteConverted(dir / "fehlt/neu.xml", original, "neu"), ConvertedWrite::Failed);
    EXPECT_EQ(ReadFile(original), "alt");
    EXPECT_EQ(WriteConverted(dir / "neu.xml", original, "neu"), ConvertedWrite::Written);
    EXPECT_EQ(ReadFile(dir / "neu.xml"), "neu");
}

}  // namespace valorix::test

namespace valorix::test {

// The desktop command's logic: the name it suggests, when it asks, what the
// output pane shows, and that only a passing file is written.
TEST(ConvertCommand, SuggestedNameAndAddressRefusals) {
    // The last extension is removed in any case, ".XML" too, and " (message).xml" is appended. A
    // dot in a folder name is no extension, so "/da.ten/Lastschrift" keeps its whole name.
    const std::pair<std::string, std::string> names[] = {
        {"/daten/lohn.xml", "/daten/lohn (pain.001.001.09).xml"},
        {"/daten/lohn.2026.XML", "/daten/lohn.2026 (pain.001.001.09).xml"},
        {"/da.ten/Lastschrift", "/da.ten/Lastschrift (pain.001.001.09).xml"},
    };
    for (const auto& [original, suggested] : names)
        EXPECT_EQ(ConvertedFileName(original, "pain.001.001.09"), suggested) << original;
    EXPECT_EQ(ConvertedFileName("beitrag.xml", "pain.008.001.08"), "beitrag (pain.008.001.08).xml");

    const std::string address = "Zeile 109: Adresse des Zahlungspflichtigen 'B' (<Dbtr>): Ort und Land fehlen";
    const std::string sum = "Zeile 8: <CtrlSum> der Datei 1.00 stimmt nicht mit der Summe 2.00 überein";
    // True only when there is at least one reason and every reason is an address refusal;
    // duplicates are allowed. The last reason contains ": Adresse " as a substring, which the
    // corpus test's find would accept, yet here it does not count as an address refusal.
    const std::pair<std::vector<std::string>, bool> refusals[] = {
        {{}, false},
        {{address}, true},
        {{address, address}, true},
        {{address, sum}, false},
        {{"Die Datei ist nicht wohlgeformt und wird nicht umgesetzt (Zeile 3, Spalte 1): Adresse "}, false},
    };
    for (const auto& [reasons, only] : refusals) EXPECT_EQ(RefusedForAddressesOnly(reasons), only) << reasons.size();
}

class ConvertCommandRun : public CheckTest {
protected:
    void SetUp() override {
        // CheckTest sets up the application, the prompt and the temporary home first; then the
        // clock is pinned for generated ids.
        CheckTest::SetUp();
        SetClock(MakeDate(2026, 12, 1, 12, 0, 0));
    }
    void TearDown() override { SetClock(std::nullopt); }
    // Runs the command on `original`; the save dialog answers `choose` with
    // the suggested path, and records what it was offered.
    ConvertCommandResult Run(const std::string& original, std::function<std::string(const std::string&)> choose = {}) {
        m_suggested.clear();
        m_lines.Clear();
        return RunConvertCommand(
            *m_app, m_prompt, original,
            [&](const std::string& suggested) {
                m_suggested = suggested;
                return choose ? choose(suggested) : suggested;
            },
            m_lines);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        // The pane's lines are CP1252 and are converted back to UTF-8 for comparison. Its change
        // lines read "->" where the change list has "→".
        for (const OutputLine& l : m_lines.Lines()) out.push_back(Cp1252ToUtf8(l.text));
        return out;
    }
    std::string m_suggested;
    OutputLines m_lines;
};

TEST_F(ConvertCommandRun, PassingFileIsWrittenBesideTheOriginal) {
    const std::string original = m_home / "lohn.xml", bytes = ReadFile(FixturesDir() + "/convert/transfer-003.xml");
    WriteFile(original, bytes);
    // The prompt's queued answers go to the questions in the order asked, and here the only
    // question is whether to keep the message id.
    m_prompt.answers = {true};  // the message id stays
    const ConvertCommandResult r = Run(original);
    const std::string target = m_home / "lohn (pain.001.001.09).xml";
    ASSERT_EQ(r.end, ConvertEnd::Written) << ::testing::PrintToString(Texts());
    EXPECT_EQ(r.target, target);
    EXPECT_EQ(m_suggested, target);
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{KeepMessageIdQuestion()});
    EXPECT_EQ(ReadFile(original), bytes);
    const std::string written = ReadFile(target);
    EXPECT_NE(written.find("<MsgId>LOHN-2026-11</MsgId>"), std::string::npos);
    EXPECT_TRUE(CheckFile(target)->Result().verdictPositive);

    const std::vector<std::string> texts = Texts();
    // Header at 0, the thirteen changes at 1 to 13, a blank line at 14, the verdict at 15, and the
    // "geschrieben" line last.
    ASSERT_GE(texts.size(), 17u);
    EXPECT_EQ(texts[0],
              "Umsetzung von '" + NativeSeparators(original) + "' (pain.001.003.03) nach pain.001.001.09 (DK 3.9):");
    // Each change one line, in the order of the file.
    EXPECT_EQ(texts[1].substr(0, 49), "Zeile 2 -> 2: xsi:schemaLocation \"urn:iso:std:iso");
    EXPECT_EQ(texts[10], "Zeile 45 -> 51: <BIC> wird zu <BICFI>");
    EXPECT_EQ(texts[13], "Zeile 91 -> 98: <BICOrBEI> wird zu <AnyBIC>");
    EXPECT_EQ(texts[14], "");
    // The verdict names the file as the check does, as given.
    const std::string verdict = "'" + target + "' enthält ein korrektes SEPA XML Dokument (3.9 (GBIC_5)";
    EXPECT_EQ(texts[15].substr(0, verdict.size()), verdict);
    EXPECT_EQ(texts.back(), "'" + NativeSeparators(target) + "' geschrieben.");
    // No line leads into the original's text.
    for (const OutputLine& l : m_lines.Lines()) EXPECT_EQ(l.position, 0) << l.text;
}

// Every way the command ends without writing, and the address question.
TEST_F(ConvertCommandRun, EndsWithoutWritingOrAfterTheAddressQuestion) {
    const std::string transfer = ReadFile(FixturesDir() + "/convert/transfer-003.xml");
    const std::string debit = ReadFile(FixturesDir() + "/convert/debit-001.xml");
    std::string badIban = transfer;
    badIban.replace(badIban.find("DE02120300000000202051"), 22, "DE03120300000000202051");
    const std::string addressQuestion = DropAddressesQuestion(
        {"Zeile 109: Adresse des Zahlungspflichtigen 'Bernd Beispiel' (<Dbtr>): Ort und Land fehlen"});
    // `suggested` is only the shared prefix of the offered names, since the message part depends
    // on the input.
    const std::string original = m_home / "zahlung.xml", suggested = m_home / "zahlung (pain.00";
    struct Case {
        const char* name;
        std::string bytes;          // of the original; empty: there is none
        std::vector<bool> answers;  // keep the id, leave the addresses out
        std::string choice;         // "=": the suggested path, "": cancelled
        ConvertEnd end;
        size_t questions;
        bool offered;      // the save dialog was shown
        std::string last;  // the pane's last line
    };
    const std::string current = ReadFile(std::string(VALORIX_SOURCE_DIR) + "/examples/ueberweisung-pain.001.001.09.xml");
    // Cases run in order against one home folder. The answers go to the id question and then the
    // address question, and `questions` is how many of the two were asked. "missing" writes no
    // original, so reading it fails before any question.
    const Case cases[] = {
        {"current edition",
         current,
         {},
         "=",
         ConvertEnd::Refused,
         0,
         false,
         "  Die Datei ist bereits im Format pain.001.001.09 (DK 3.7 oder 3.9) und wird nicht umgesetzt. Umgesetzt "
         "werden Überweisungen pain.001.001.03, pain.001.002.03, pain.001.003.03 und Lastschriften pain.008.001.02, "
         "pain.008.002.02, pain.008.003.02."},
        {"missing", "", {}, "=", ConvertEnd::Refused, 0, false, "'" + original + "' kann nicht gelesen werden."},
        {"addresses kept",
         debit,
         {true, false},
         "=",
         ConvertEnd::Cancelled,
         2,
         false,
         "Umwandlung abgebrochen: bitte die Adressen in der Datei ergänzen."},
        {"addresses dropped",
         debit,
         {false, true},
         "=",
         ConvertEnd::Written,
         2,
         true,
         "'" + m_home / "zahlung (pain.008.001.08).xml" + "' geschrieben."},
        {"dialog cancelled", transfer, {true}, "", ConvertEnd::Cancelled, 1, true, ""},
        {"over the original",
         transfer,
         {true},
         original,
         ConvertEnd::NotWritten,
         1,
         true,
         "'" + original + "' ist die Originaldatei selbst und wird nicht überschrieben."},
        {"not correct",
         badIban,
         {true},
         "=",
         ConvertEnd::NotPassing,
         1,
         true,
         "Die umgesetzte Datei wäre nicht korrekt: '" + m_home / "zahlung (pain.001.001.09).xml" +
             "' wird nicht geschrieben."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of earlier cases starting with "zahlung" are removed, so that each case counts
        // only its own output.
        for (const auto& entry : fs::directory_iterator(m_home.Path()))
            if (entry.path().filename().string().rfind("zahlung", 0) == 0) fs::remove(entry.path());
        if (!c.bytes.empty()) WriteFile(original, c.bytes);
        m_prompt.shown.clear();
        m_prompt.answers = c.answers;
        m_prompt.answer = false;
        // "=" takes the offered path, an empty choice cancels the dialog, and any other value is
        // used as given.
        const ConvertCommandResult r = Run(original,
                                           [&](const std::string& s) { return c.choice == "=" ? s : c.choice; });
        EXPECT_EQ(r.end, c.end) << ::testing::PrintToString(Texts());
        std::vector<std::string> questions = {KeepMessageIdQuestion(), addressQuestion};
        // The questions asked must be, in order, the first `questions` of the id question and the
        // address question.
        questions.resize(c.questions);
        EXPECT_EQ(m_prompt.shown, questions);
        EXPECT_EQ(m_suggested.substr(0, suggested.size()), c.offered ? suggested : std::string());
        // The pane's last line, or "" when the pane stays empty; the expected line is compared in
        // native separators.
        EXPECT_EQ(Texts().empty() ? std::string() : Texts().back(), NativeSeparators(c.last));
        // The original as it was; written only what passed.
        EXPECT_EQ(c.bytes.empty() || ReadFile(original) == c.bytes, true);
        size_t files = 0;
        // Exactly one converted file exists, and only when the command ended with Written.
        for (const auto& entry : fs::directory_iterator(m_home.Path()))
            files += entry.path().filename().string().rfind("zahlung (", 0) == 0;
        EXPECT_EQ(files, c.end == ConvertEnd::Written ? 1u : 0u);
        if (c.end == ConvertEnd::Written) {
            // A new message id, the optional address left out.
            const std::string written = ReadFile(r.target);
            // Only "addresses dropped" writes, and it answered no to keeping the id, so the
            // generated UMS id with the pinned timestamp replaces the old one.
            EXPECT_EQ(written.find("<MsgId>BEITRAG-2027-01</MsgId>"), std::string::npos);
            EXPECT_NE(written.find("<MsgId>UMS-20261201120000-"), std::string::npos);
            EXPECT_TRUE(CheckFile(r.target)->Result().verdictPositive);
        }
    }
}

}  // namespace valorix::test
