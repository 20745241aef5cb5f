// IBAN, creditor identifier and BIC: our tables of cases, and the public test
// vectors of other libraries where our country tables agree with them.
#include <gtest/gtest.h>

#include "rules/checkdigits.h"
#include "rules/findings.h"
#include "rules/scldirectory.h"
#include "platform/strutil.h"
#include "support.h"

namespace valorix::test {

namespace {

struct Vector {
    std::string value, expected, source, note;
};

std::vector<Vector> LoadVectors(const std::string& name) {
    std::vector<Vector> out;
    std::istringstream in(ReadFile(CorpusDir() + "/vectors/" + name));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        const std::vector<std::string> cols = SplitTabs(line, 4);
        out.push_back({cols[0], cols[1], cols[2], cols[3]});
    }
    return out;
}

bool HasLowerCase(const std::string& s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

bool KnownSepaCountry(const std::string& compactUpper) {
    if (compactUpper.size() < 2) return false;
    const std::string country = compactUpper.substr(0, 2);
    bool inTable = false;
    for (size_t i = 0; i < kIbanLengthCount; ++i) inTable = inTable || country == kIbanLengths[i].country;
    return inTable && IsSepaCountry(country);
}

std::string CompactUpper(const std::string& s) {
    std::string out;
    for (char c : ToUpperAscii(s))
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
    return out;
}

}  // namespace

TEST(Iban, TableOfCases) {
    struct Case {
        const char* value;
        int result;
        const char* text;
    } cases[] = {
        {"DE89370400440532013000", 1, ""},
        {"DE89 3704 0044 0532 0130 00", 1, ""},           // blanks are dropped
        {"de89370400440532013000", 0, "IBAN ungültig!"},  // lower case
        {"DE88370400440532013000", 0, "IBAN ungültig!"},  // check digits
        {"DE8937040044053201300", -3, "Länge der IBAN ungültig für das angegebene Land"},
        {"AD1200012030200359100100", 1, ""},  // SEPA countries today
        {"VA59001123000012345678", 1, ""},
        {"AL47212110090000000235698741", 1, ""},
        {"ME25505000012345678951", 1, ""},
        {"MD24AG000225100013104168", 1, ""},
        {"MK07250120000058984", 1, ""},
        {"RS35260005601001611379", 1, ""},
        {"CS35260005601001611379", -4, "Länderangabe der IBAN enthält kein SEPA fähiges Land"},  // no code any more
        {"DE02370400440000000024", 1, ""},
        {"DE99370400440000000024", 0, "IBAN ungültig!"},  // same remainder as 02, no valid check digits
        {"DE00370400440532013000", 0, "IBAN ungültig!"},
        {"DE01370400440532013000", 0, "IBAN ungültig!"},
        {"GF7630006000011234567890189", -4, "Länderangabe der IBAN enthält kein SEPA fähiges Land"},
        {"US12345678901234", -4, "Länderangabe der IBAN enthält kein SEPA fähiges Land"},
        {"1234DE89370400440532013000", -2, "IBAN enthält keine gültige Länderangabe!"},
        {"DE 89", -1, "Länge der IBAN ungültig für das angegebene Land"},
        {"AT611904300234573201", 1, ""},
        {"CH9300762011623852957", 1, ""},
    };
    for (const auto& c : cases) {
        const int result = CheckIban(c.value);
        EXPECT_EQ(result, c.result) << c.value;
        if (result < 1) {
            EXPECT_EQ(U8(IbanFinding(result).text), c.text) << c.value;
            EXPECT_EQ(IbanFinding(result).severity, Severity::Error) << c.value;
        }
    }
    EXPECT_EQ(U8(IbanFinding(7).text), "IBAN ungültig!");
}

// The public vectors agree with our check wherever their verdict rests on the
// ISO rules (country, length, MOD 97-10) for one of our SEPA countries written
// in capitals. Our tables differ on purpose elsewhere: countries outside SEPA
// or outside our length table are rejected (-4); lower-case letters are
// rejected (0, a payment file must carry capitals); and rules beyond ISO 13616
// that some libraries add (national account formats, check digits 00/01/99,
// spacing conventions) are not ours: such vectors pass MOD 97 and are skipped.
TEST(Iban, PublicVectorsWhereOurTablesAgree) {
    int compared = 0;
    for (const Vector& v : LoadVectors("iban.tsv")) {
        const int result = CheckIban(v.value);
        const std::string compact = CompactUpper(v.value);
        const bool valid = v.expected == "valid";
        if (!KnownSepaCountry(compact)) {
            if (compact.size() > 4 && valid) {
                EXPECT_EQ(result, -4) << v.value;
            }
            continue;
        }
        if (HasLowerCase(v.value)) {
            if (valid) {
                EXPECT_LE(result, 0) << v.value;
            }
            continue;
        }
        if (!valid && Contains(v.note, "mod97=pass")) continue;  // a rule beyond ISO 13616
        ++compared;
        EXPECT_EQ(result == 1, valid) << v.value << " (" << v.source << ": " << v.note << ")";
    }
    EXPECT_GT(compared, 100);
}

TEST(CreditorId, TableOfCases) {
    struct Case {
        const char* value;
        const char* message;  // "" when valid
    } cases[] = {
        {"DE98ZZZ09999999999", ""},
        {"de98zzz09999999999", ""},
        {"DE98ZZZ0999999999", "Gläubigeridentifikation für dieses Land hat die Länge 18!"},
        {"DE98ZZZ19999999999",
         "Für dieses Land ist der nationale Anteil der Gläubigeridentifikation 11-stellig numerisch mit einer "
         "führenden '0'!"},
        {"DE98ZZZ0999999999A",
         "Für dieses Land ist der nationale Anteil der Gläubigeridentifikation 11-stellig numerisch mit einer "
         "führenden '0'!"},
        {"DE9", "Gläubigeridentifikation beginnt mit 2-stelligem Ländercode + 2 Prüfziffern!"},
        {"D", "Gläubigeridentifikation beginnt mit 2-stelligem Ländercode + 2 Prüfziffern!"},
        {"DEX8ZZZ09999999999", "Gläubigeridentifikation beginnt mit 2-stelligem Ländercode + 2 Prüfziffern!"},
        {"DE97ZZZ09999999999", "Gläubigeridentfikation ist ungültig!"},
        {"AT61ZZZ01234567890", ""},
        {"AT62ZZZ01234567890", "Gläubigeridentfikation ist ungültig!"},
    };
    for (const auto& c : cases) {
        RuleText message;
        EXPECT_EQ(CheckCreditorId(c.value, message), std::string(c.message).empty()) << c.value;
        EXPECT_EQ(U8(message.text), c.message) << c.value;
        if (!message.empty()) {
            EXPECT_EQ(message.severity, Severity::Error) << c.value;
        }
    }
}

// Our check agrees with the public vectors on the check digits. Deliberate
// differences: a German identifier must have 18 characters and a national part
// of "0" and ten digits (vectors that break this are skipped), and other
// countries' lengths are not tested.
TEST(CreditorId, PublicVectors) {
    int compared = 0;
    for (const Vector& v : LoadVectors("creditor_id.tsv")) {
        RuleText message;
        const bool ok = CheckCreditorId(v.value, message);
        const bool mod97 = Contains(v.note, "mod97=pass");
        const std::string compact = CompactUpper(v.value);
        const bool germanForm = compact.size() == 18 && compact[7] == '0' &&
                                compact.find_first_not_of("0123456789", 8) == std::string::npos;
        if (compact.rfind("DE", 0) == 0 && !germanForm) continue;
        if (v.expected == "valid" && mod97) {
            EXPECT_TRUE(ok) << v.value << ": " << U8(message.text);
            ++compared;
        } else if (!mod97 && !Contains(v.note, "mod97=n/a")) {
            EXPECT_FALSE(ok) << v.value;
            ++compared;
        }
    }
    EXPECT_GT(compared, 30);
}

TEST(Bic, DirectoryLookup) {
    TempDir dir;
    const std::string scl = dir / "NVSCL.INI";
    WriteFile(scl, "[BIC]\r\nSTAND=261201\r\nABCDDEFFXXX=1111\r\nHEADDEFF=1101\r\nDAMGDEFFXXX=1\r\nTHREDEFFXXX=111\r\n"
                   "emptDEFFXXX=\r\nATBKATWWXXX=1111\r\nNOCTDEFFXXX=0000\r\nSCTODEFFXXX=1000\r\n");
    struct Case {
        const char* bic;
        int position;
        int result;
    } cases[] = {
        {"ABCDDEFF", 0, 1},                              // 8 characters, listed under its 11-character key
        {"ABCDDEFFXXX", 3, 1},  {"HEADDEFF123", 2, 0},   // branch not listed: the head's flags apply
        {"HEADDEFF123", 3, 1},  {"THREDEFFXXX", 3, 0},   // three flags say nothing about COR1
        {"DAMGDEFFXXX", 1, -3},                          // damaged entry
        {"DAMGDEFFXXX", 0, 1},  {"EMPTDEFFXXX", 0, -2},  // an empty value is not listed
        {"UNKNDEFFXXX", 0, -2}, {"BANKUS33XXX", 0, -4},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckBic(c.bic, c.position, scl), c.result) << c.bic << " " << c.position;

    // Without a valid directory no BIC is "not listed": the check says once
    // in its summary why the directory was not asked; country and own-bank
    // tests still apply.
    const std::string kMissing = "Hinweis: Kein SCL Verzeichnis vorhanden, die BICs wurden nicht gegen das SEPA SCL "
                                 "Verzeichnis der Bundesbank geprüft.";
    const std::string kDamaged = "Hinweis: Das SCL Verzeichnis ist beschädigt (nicht lesbar oder ohne gültigen "
                                 "STAND), die BICs wurden nicht gegen das SEPA SCL Verzeichnis der Bundesbank geprüft.";
    WriteFile(dir / "nobank.ini", "[BIC]\r\nSTAND=261201\r\n");
    WriteFile(dir / "badstand.ini", "[BIC]\r\nSTAND=263101\r\nABCDDEFFXXX=1111\r\n");
    WriteFile(dir / "nostand.ini", "[BIC]\r\nABCDDEFFXXX=1111\r\n");
    fs::create_directories(dir / "folder.ini");
    struct Without {
        std::string file;
        SclDirectoryState state;
        const std::string& hint;
    } withouts[] = {
        {dir / "missing.ini", SclDirectoryState::Missing, kMissing},
        {dir / "nobank.ini", SclDirectoryState::Missing, kMissing},
        {dir / "badstand.ini", SclDirectoryState::Damaged, kDamaged},
        {dir / "nostand.ini", SclDirectoryState::Damaged, kDamaged},
        {dir / "folder.ini", SclDirectoryState::Damaged, kDamaged},
    };
    for (const Without& w : withouts) {
        RevisitSclDirectory();
        SclDirectoryState notUsed = SclDirectoryState::Valid;  // the check's own
        EXPECT_EQ(SclDirectoryStateOf(w.file), w.state) << w.file;
        EXPECT_EQ(SclDirectoryHint(notUsed), "") << w.file;  // nothing asked yet
        EXPECT_EQ(CheckBic("ABCDDEFFXXX", 0, w.file, &notUsed), -6) << w.file;
        EXPECT_EQ(U8(BicFinding("UNKNDEFFXXX", false, 0, 0, w.file, &notUsed).text), "") << w.file;
        EXPECT_EQ(U8(BicFinding("ATBKATWWXXX", true, 0, 0, w.file, &notUsed).text),
                  "Die BIC 'ATBKATWWXXX' gehört nicht zu einem deutschen Institut.")
            << w.file;
        EXPECT_EQ(U8(BicFinding("BANKUS33XXX", false, 0, 0, w.file, &notUsed).text),
                  "Länderangabe der BIC 'BANKUS33XXX enthält kein SEPA fähiges Land.")
            << w.file;
        EXPECT_EQ(U8(SclDirectoryHint(notUsed)), w.hint) << w.file;
    }
    // A damaged directory met after a missing one is what the hint names.
    SclDirectoryState notUsed = SclDirectoryState::Valid;
    NoteSclDirectoryNotUsed(notUsed, SclDirectoryState::Missing);
    NoteSclDirectoryNotUsed(notUsed, SclDirectoryState::Damaged);
    NoteSclDirectoryNotUsed(notUsed, SclDirectoryState::Missing);
    EXPECT_EQ(notUsed, SclDirectoryState::Damaged);
    RevisitSclDirectory();
    notUsed = SclDirectoryState::Valid;
    EXPECT_EQ(CheckBic("ABCDDEFFXXX", 0, scl, &notUsed), 1);
    EXPECT_EQ(SclDirectoryHint(notUsed), "");

    struct Rule {
        const char* bic;
        bool own;
        int debitKind;
        int austrian;
        const char* text;
        Severity severity = Severity::Error;  // of a finding
    } rules[] = {
        {"ABCDDEFFXXX", true, 0, 0, ""},
        {"ATBKATWWXXX", true, 0, 0, "Die BIC 'ATBKATWWXXX' gehört nicht zu einem deutschen Institut."},
        {"ABCDDEFFXXX", true, 1, 1, "Die BIC 'ABCDDEFFXXX' gehört nicht zu einem Institut aus Österreich."},
        {"BANKUS33XXX", false, 0, 0, "Länderangabe der BIC 'BANKUS33XXX enthält kein SEPA fähiges Land."},
        {"DAMGDEFFXXX", false, 1, 0, "Das gespeicherte SEPA SCL Verzeichnis hat einen fehlerhaften Aufbau!"},
        {"UNKNDEFFXXX", false, 0, 0, "BIC 'UNKNDEFFXXX' ist nicht im SEPA SCL Verzeichnis der Bundesbank enthalten!"},
        {"NOCTDEFFXXX", false, 0, 0,
         "Warnung : Überweisungen an 'NOCTDEFFXXX' sind lt. SEPA Verzeichnis der Bundesbank nicht direkt möglich!",
         Severity::Warning},
        {"THREDEFFXXX", false, 3, 0,
         "Das Institut mit der BIC 'THREDEFFXXX' unterstützt lt. SEPA Verzeichnis der Bundesbank noch keine COR1 "
         "Lastschriften."},
        {"NOCTDEFFXXX", false, 2, 0,
         "Das Institut mit der BIC 'NOCTDEFFXXX' unterstützt lt. SEPA Verzeichnis der Bundesbank noch keine B2B "
         "Lastschriften."},
        {"NOCTDEFFXXX", true, 1, 0,
         "Das Institut mit der BIC 'NOCTDEFFXXX' unterstützt lt. SEPA Verzeichnis der Bundesbank noch keine "
         "Lastschriften."},
        // The creditor's own bank is asked for the file's scheme, not for transfers.
        {"SCTODEFFXXX", true, 0, 0, ""},
        {"SCTODEFFXXX", true, 1, 0,
         "Das Institut mit der BIC 'SCTODEFFXXX' unterstützt lt. SEPA Verzeichnis der Bundesbank noch keine "
         "Lastschriften."},
        {"ABCDDEFFXXX", true, 2, 0, ""},
    };
    for (const auto& r : rules) {
        const RuleText finding = BicFinding(r.bic, r.own, r.debitKind, r.austrian, scl);
        EXPECT_EQ(U8(finding.text), r.text) << r.bic;
        if (!finding.empty()) {
            EXPECT_EQ(finding.severity, r.severity) << r.bic;
        }
    }

    // Within one check the directory file is looked at once; the next check
    // reads a changed one again.
    WriteFile(scl, "[bic]\r\nstand=261202\r\nunkndeffxxx=1111\r\n");
    EXPECT_EQ(CheckBic("UNKNDEFFXXX", 0, scl), -2);
    RevisitSclDirectory();
    EXPECT_EQ(CheckBic("UNKNDEFFXXX", 0, scl), 1);
}

}  // namespace valorix::test
