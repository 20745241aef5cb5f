#include "rules/lifecycle.h"

#include <chrono>
#include <mutex>

#include "platform/codepage.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/strutil.h"
#include "rules/scldirectory.h"

namespace valorix {

namespace {

// A file larger than this is no lifecycle table: it has a dozen entries.
constexpr long long kLifecycleFileLimit = 64 * 1024;

struct BuiltInRow {
    const char* key;
    const char* name;  // UTF-8
    const char* from;  // TT.MM.JJJJ or ""
    const char* until;
    const char* source;  // UTF-8
};

constexpr const char* kBuiltInStand = "20261213";

// The editions of the edition table (src/core/detect.cpp) name these keys.
const BuiltInRow kBuiltIn[] = {
    {"DK-2.3-2.6", "DK-Formate 2.3 bis 2.6 (SEPADE, SWIFT, ISO 2.5/2.6) mit Containern und Statusberichten", "",
     "20.11.2022", "Durch 2.7 und 3.0 abgelöst; hier mit dem Datum von 2.7"},
    {"DK-2.7", "DK-Formate 2.7 bis 2.9 (pain.001.003.03, pain.008.003.02) mit Container und Statusbericht",
     "04.11.2013", "20.11.2022",
     "DK: ab 20.11.2022 nicht mehr verpflichtend zu unterstützen; einzelne Banken nahmen sie bis März 2026 an"},
    {"DK-3.0", "DK-Formate 3.0 bis 3.6 (ISO 2009: pain.001.001.03, pain.008.001.02, pain.002.001.03; GBIC_1 bis GBIC_3)",
     "20.11.2016", "14.11.2026", "Versionshinweise der Anlage 3 (DK)"},
    {"DK-3.0-CONTAINER", "Container container.nnn.001.02 der DK-Formate 3.0 bis 3.6", "20.11.2016", "14.12.2026",
     "Versionshinweise der Anlage 3 (DK)"},
    {"CAMT-2", "Kontoinformationen camt.052.001.02, camt.053.001.02, camt.054.001.02", "01.11.2009", "16.11.2025",
     "Versionshinweise der Anlage 3 (DK): mit 3.9 im November 2025 abgelöst"},
    {"DK-3.7", "DK-Format 3.7 (GBIC_4)", "19.11.2023", "", "Anlage 3 Version 3.7 (DK)"},
    {"DK-3.7-BERICHTE", "Statusbericht pain.002.001.10, Kontoinformationen camt.05x.001.08", "19.11.2023", "",
     "Anlage 3 Version 3.7 (DK)"},
    {"DK-3.9", "DK-Format 3.9 (GBIC_5); ab 16.11.2026 Anlage 3 Fassung 26.11, weiter mit den Schemas GBIC_5",
     "16.11.2025", "", "Anlage 3 Version 3.9 (DK); ab 16.11.2026 nach Jahr und Monat benannt (26.11), ohne neue Schemas"},
    {"EMW", "EMW Einlieferung (Meldungen an die Deutsche Bundesbank)", "", "", "Deutsche Bundesbank"},
    {"AT", "Österreichische Formate (STUZZA)", "", "", "Keine Fristen der DK"},
};

bool IsDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

CalendarDay RealDay(int year, int month, int day) {
    if (year < 2000 || year > 2099) return 0;
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    if (month < 1 || month > 12 || day < 1 || !ymd.ok()) return 0;
    return year * 10000 + month * 100 + day;
}

LifecycleTable MakeBuiltIn() {
    LifecycleTable t;
    t.stand = kBuiltInStand;
    for (const BuiltInRow& r : kBuiltIn)
        t.entries.push_back({r.key, A(r.name), ParseDayText(r.from), ParseDayText(r.until), A(r.source)});
    return t;
}

}  // namespace

CalendarDay ParseDayText(const std::string& text) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return 0;
    const std::string_view t(text);
    if (!IsDigits(t.substr(0, 2)) || !IsDigits(t.substr(3, 2)) || !IsDigits(t.substr(6, 4))) return 0;
    return RealDay(std::stoi(text.substr(6, 4)), std::stoi(text.substr(3, 2)), std::stoi(text.substr(0, 2)));
}

CalendarDay ParseStandDay(const std::string& stand) {
    if (stand.size() != 8 || !IsDigits(stand)) return 0;
    return RealDay(std::stoi(stand.substr(0, 4)), std::stoi(stand.substr(4, 2)), std::stoi(stand.substr(6, 2)));
}

std::string DayText(CalendarDay day) {
    if (day == 0) return {};
    return Format("%02d.%02d.%04d", day % 100, day / 100 % 100, day / 10000);
}

CalendarDay DayOf(LocalTime time) {
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(time)};
    return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(ymd.day()));
}

const LifecycleEntry* LifecycleTable::Find(const std::string& key) const {
    for (const LifecycleEntry& e : entries)
        if (EqualsNoCase(e.key, key)) return &e;
    return nullptr;
}

const LifecycleTable& BuiltInLifecycle() {
    static const LifecycleTable table = MakeBuiltIn();
    return table;
}

std::string LifecycleFileText(const LifecycleTable& table) {
    std::string text = A("; Valorix: Fristen der Formate bei deutschen Banken\r\n"
                         "; AB     = erster Tag, an dem die Banken das Format annehmen (TT.MM.JJJJ, leer: unbekannt)\r\n"
                         "; ENDE   = erster Tag, an dem sie es nicht mehr annehmen; Statusberichte und Kontoinformationen\r\n"
                         ";          versenden sie ab dann nicht mehr (TT.MM.JJJJ, leer: kein Ende bekannt)\r\n"
                         "; QUELLE = woher die Daten stammen\r\n"
                         "; Eine fehlerhafte Datei gilt als Ganzes nicht: dann gelten die Fristen des Programms.\r\n"
                         "[FORMATE]\r\nSTAND=") +
                       table.stand + "\r\n";
    for (const LifecycleEntry& e : table.entries)
        text += "\r\n[" + e.key + "]\r\nNAME=" + e.name + "\r\nAB=" + DayText(e.from) + "\r\nENDE=" + DayText(e.until) +
                "\r\nQUELLE=" + e.source + "\r\n";
    return text;
}

Outcome<LifecycleTable> ReadLifecycleFile(const std::string& path) {
    const FileStamp stamp = StatFile(path);
    if (!stamp.exists || !stamp.regular) return Failure{A("Die Datei fehlt.")};
    if (stamp.size > kLifecycleFileLimit)
        return Failure{Format(A("Die Datei ist größer als %lld Bytes.").c_str(), kLifecycleFileLimit)};
    LifecycleTable table;
    std::string failure;
    LifecycleEntry* current = nullptr;
    bool inHeader = false;
    std::vector<std::string> seenSections;
    const bool read = ForEachLine(path, [&](std::string_view text, long number, bool tooLong) {
        const IniLine line = tooLong ? IniLine{IniLine::Other, {}, {}} : ParseIniLine(text);
        auto fail = [&](const char* why) {
            failure = Format("Zeile %ld %s", number, A(why).c_str());
            return false;
        };
        switch (line.kind) {
        case IniLine::Blank:
        case IniLine::Comment: return true;
        case IniLine::Other: return fail("ist weder Abschnitt noch Eintrag.");
        case IniLine::Section: {
            for (const std::string& s : seenSections)
                if (EqualsNoCase(s, line.name)) return fail("wiederholt einen Abschnitt.");
            seenSections.push_back(line.name);
            inHeader = EqualsNoCase(line.name, "FORMATE");
            current = nullptr;
            if (!inHeader && BuiltInLifecycle().Find(line.name)) {
                table.entries.push_back({ToUpperAscii(line.name), {}, 0, 0, {}});
                current = &table.entries.back();
            }
            return true;
        }
        case IniLine::Entry: break;
        }
        if (inHeader) {
            if (!EqualsNoCase(line.name, "STAND")) return true;
            if (!ParseStandDay(line.value)) return fail("nennt keinen gültigen STAND (JJJJMMTT).");
            table.stand = line.value;
            return true;
        }
        if (!current) return true;  // an entry this program does not know
        if (EqualsNoCase(line.name, "NAME")) current->name = line.value;
        else if (EqualsNoCase(line.name, "QUELLE")) current->source = line.value;
        else if (EqualsNoCase(line.name, "AB") || EqualsNoCase(line.name, "ENDE")) {
            const CalendarDay day = ParseDayText(line.value);
            if (!line.value.empty() && !day) return fail("nennt kein gültiges Datum (TT.MM.JJJJ).");
            (EqualsNoCase(line.name, "AB") ? current->from : current->until) = day;
            if (current->from && current->until && current->from >= current->until)
                return fail("nennt ein Ende, das nicht nach dem Beginn liegt.");
        }
        return true;
    });
    if (!failure.empty()) return Failure{failure};
    if (!read) return Failure{A("Die Datei kann nicht gelesen werden.")};
    if (table.stand.empty()) return Failure{A("Der STAND fehlt.")};
    for (const LifecycleEntry& e : BuiltInLifecycle().entries)
        if (!table.Find(e.key)) return Failure{Format("Der Abschnitt [%s] fehlt.", e.key.c_str())};
    return table;
}

LifecycleInUse LifecycleFor(const std::string& path) {
    // One table per version of the file, shared by the checks that run at once.
    static std::mutex guard;
    static std::string cachedPath;
    static FileStamp cachedStamp;
    static LifecycleInUse cached;
    const FileStamp stamp = StatFile(path);
    const std::lock_guard<std::mutex> lock(guard);
    if (cached.table && path == cachedPath && stamp.exists == cachedStamp.exists &&
        stamp.modifiedNs == cachedStamp.modifiedNs && stamp.size == cachedStamp.size)
        return cached;
    LifecycleInUse use;
    if (!stamp.exists) {
        use.source = LifecycleInUse::Missing;
    } else if (Outcome<LifecycleTable> file = ReadLifecycleFile(path)) {
        use.source = LifecycleInUse::File;
        use.table = std::make_shared<const LifecycleTable>(std::move(file.Value()));
    } else {
        use.source = LifecycleInUse::Damaged;
    }
    if (!use.table)
        use.table = std::shared_ptr<const LifecycleTable>(&BuiltInLifecycle(), [](const LifecycleTable*) {});
    cachedPath = path;
    cachedStamp = stamp;
    cached = use;
    return use;
}

std::string LifecycleFallbackHint(LifecycleInUse::Source source) {
    switch (source) {
    case LifecycleInUse::File: return {};
    case LifecycleInUse::Missing:
        return A("Hinweis: Die Tabelle der Formatfristen (NVFORMAT.INI) fehlt, es gelten die Fristen des Programms.");
    case LifecycleInUse::Damaged:
        return A("Hinweis: Die Tabelle der Formatfristen (NVFORMAT.INI) ist fehlerhaft, es gelten die Fristen des "
                 "Programms.");
    }
    return {};
}

bool InstallLifecycleFile(const std::string& dataFolder) {
    const std::string path = dataFolder + "/" + kLifecycleFileName;
    if (EntryExists(path)) {
        const Outcome<LifecycleTable> installed = ReadLifecycleFile(path);
        if (!installed || installed->stand >= BuiltInLifecycle().stand) return true;
    }
    return WriteFileAtomically(path, LifecycleFileText(BuiltInLifecycle()));
}

}  // namespace valorix
