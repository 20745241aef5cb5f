/*
 * Turns a command line into Options and the one row of the mode table that will run. CLI11 fills
 * the Options, and an unknown option or an option without its value ends the parse. A help or
 * version flag then wins at once. Otherwise the typed texts of -j and --history-days are
 * range-checked, and PickedMode holds the line against its row: one mode flag, a number of
 * arguments the row allows, only optional values the row takes, and the row's own fits rule. Every
 * rejection writes kUsage to err and returns nullptr.
 */
#include "cli/args.h"

#include <algorithm>
#include <iterator>
#include <ostream>

#include <CLI/CLI.hpp>

#include "cli/modes.h"
#include "platform/codepage.h"
#include "platform/strutil.h"

namespace valorix::cli {

// Printed after every usage error, alone or after a line naming the fault; its lines are the modes
// of kModeTable, with the check first.
const char* const kUsage =
    "Aufruf: valorix-check [--sax] [--json] [--parser-text] [--data-dir ORDNER] [--scl DATEI] [--recursive] [-j N] DATEI|ORDNER|-...\n"
    "        valorix-check [--sax] [--json] --html BERICHT DATEI|-\n"
    "        valorix-check [--data-dir ORDNER] --import-scl SCL-DATEI [ZIELDATEI]\n"
    "        valorix-check [--data-dir ORDNER] [--valid-from TT.MM.JJJJ] --import-blz BLZ-DATEI [ZIELDATEI]\n"
    "        valorix-check [--json] [--data-dir ORDNER] --update-scl\n"
    "        valorix-check [--data-dir ORDNER] --publish-scl SCL-DATEI AUSGABEORDNER [--formats DATEI]\n"
    "                      [--program-version V --update-url URL]\n"
    "        valorix-check [--data-dir ORDNER] --history | --clear-history\n"
    "        valorix-check [--data-dir ORDNER] [--scl DATEI] --convert NEUE-DATEI [--new-message-id] [--drop-addresses]\n"
    "                      [--change-list HTML] DATEI\n"
    "        valorix-check --help | --version\n";

// --help: the usage lines, then one line per option.
const char* const kOptionHelp =
    "\n"
    "Prüft SEPA XML Dateien und gibt je Datei die Zeilen des Ausgabefensters aus.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help             diese Hilfe ausgeben\n"
    "  --version              Programmversion, Stand des SCL Verzeichnisses und Version des Schemasatzes ausgeben\n"
    "  --sax                  im Ereignismodus (SAX) prüfen, wie bei großen Dateien\n"
    "  --json                 je Datei ein JSON Objekt auf einer Zeile ausgeben\n"
    "  --html DATEI           einen Prüfbericht der (einen) geprüften Datei als HTML Datei schreiben\n"
    "  --parser-text          Meldungen des XML Parsers im Originaltext (englisch) statt als deutscher Satz\n"
    "  --summary              nach dem Bericht einer Zahlungsdatei den Begleitzettel ausgeben\n"
    "  --recursive            bei einem Ordner alle Dateien *.xml darunter in sortierter Reihenfolge prüfen\n"
    "  -j, --jobs N           N Dateien zugleich prüfen (Vorgabe: die Zahl der Prozessorkerne); die Ausgabe\n"
    "                         bleibt die eines Laufs nach dem anderen, in der Reihenfolge der Dateien\n"
    "  --name NAME            Name der von der Standardeingabe (-) gelesenen Datei im Bericht\n"
    "  --data-dir ORDNER      Datenordner (Schemas, XSDVERS.INI, NVSCL.INI)\n"
    "  --scl DATEI            SCL Verzeichnis für die BIC Prüfung\n"
    "  --import-scl           SCL-DATEI der Bundesbank in das SCL Verzeichnis umsetzen (ZIELDATEI, sonst NVSCL.INI im Datenordner)\n"
    "  --import-blz           BLZ-DATEI (Bankleitzahlendatei der Bundesbank) für den Abgleich von IBAN und BIC\n"
    "                         umsetzen (ZIELDATEI, sonst BLZBIC.TXT im Datenordner)\n"
    "  --valid-from DATUM     mit --import-blz: gültig ab TT.MM.JJJJ (sonst das Änderungsdatum der BLZ-DATEI)\n"
    "  --update-scl           neueres SCL Verzeichnis vom Aktualisierungsserver laden\n"
    "  --publish-scl          Statusseite, SCL Verzeichnis und Fristen der Formate (NVFORMAT.INI) für einen\n"
    "                         Aktualisierungsserver schreiben\n"
    "  --formats DATEI        mit --publish-scl: diese Fristen der Formate (sonst NVFORMAT.INI im Datenordner)\n"
    "  --program-version V    mit --publish-scl: angekündigte Programmversion\n"
    "  --update-url URL       mit --publish-scl: Adresse der neuen Programmversion\n"
    "  --no-history           die geprüften Dateien diesmal nicht mit dem Prüfverlauf vergleichen und nicht eintragen\n"
    "  --history-days N       Einträge des Prüfverlaufs nach N Tagen vergessen (N ab 1, Vorgabe 60)\n"
    "  --history              den Prüfverlauf (geprüfte Zahlungsdateien) ausgeben\n"
    "  --clear-history        den Prüfverlauf löschen\n"
    "  --convert NEUE-DATEI   eine Überweisung oder Lastschrift eines älteren Formats (pain.001.001.03, pain.001.002.03,\n"
    "                         pain.001.003.03, pain.008.001.02, pain.008.002.02, pain.008.003.02) in das Format des\n"
    "                         DK 3.9 (pain.001.001.09, pain.008.001.08) umsetzen, prüfen und nur korrekt schreiben\n"
    "  --new-message-id       mit --convert: neue Nachrichtenreferenz <MsgId> statt der alten\n"
    "  --drop-addresses       mit --convert: Adressen ohne erkennbaren Ort oder Land weglassen, wo sie freiwillig sind\n"
    "  --change-list HTML     mit --convert: die Liste der Änderungen als HTML Datei schreiben\n"
    "\n"
    "Statt einer DATEI liest - die Datei von der Standardeingabe.\n"
    "Rückgabewert: 0 alle Dateien korrekt, 1 eine Datei nicht korrekt, 2 Aufruffehler oder eine Datei nicht lesbar.\n";

namespace {

// Standard input at most once, and a name only for it; a report to share
// for one file, not for a folder's, under a name.
bool CheckLineFits(const Options& o) {
    // Counts the "-" arguments: "a.xml - -" gives 2 and is rejected, and --name without any "-" is
    // rejected too. --html needs exactly one file, no --recursive and a non-empty report path, so
    // "--html r.html a.xml b.xml" fails.
    const long standardInputs = std::count(o.files.begin(), o.files.end(), std::string("-"));
    if (standardInputs > 1 || (o.name && standardInputs == 0)) return false;
    return !o.html || (o.files.size() == 1 && !o.recursive && !o.html->empty());
}

// The status page announces a program version with its address, or neither.
bool PublishLineFits(const Options& o) { return o.programVersion.has_value() == o.updateUrl.has_value(); }

// The new file and the change list go elsewhere than each other.
bool ConvertLineFits(const Options& o) {
    // Only called after PickedMode has seen exactly one argument, so files.front() exists. The
    // source may not be standard input, and neither the new file nor the change list may be an
    // empty path.
    return o.convertTo && !o.convertTo->empty() && o.files.front() != "-" && (!o.changeList || !o.changeList->empty());
}

// Flag, where it is noted, fewest and most arguments, the options of Takes
// it takes, its own rule, its function, whether it overrides the rest.
const Mode kModeTable[] = {
    {"-h,--help", &Options::help, 0, kAnyNumber, ~0u, nullptr, PrintHelp, true},
    {"--version", &Options::version, 0, kAnyNumber, ~0u, nullptr, PrintVersion, true},
    {"--import-scl", &Options::importScl, 1, 2, kTakesNone, nullptr, ImportScl, false},
    {"--import-blz", &Options::importBlz, 1, 2, kTakesValidFrom, nullptr, ImportBlz, false},
    {"--update-scl", &Options::updateScl, 0, 0, kTakesNone, nullptr, UpdateScl, false},
    {"--publish-scl", &Options::publishScl, 2, 2, kTakesUpdateMarks | kTakesFormats, PublishLineFits, PublishScl, false},
    {"--history", &Options::listHistory, 0, 0, kTakesNone, nullptr, ListHistory, false},
    {"--clear-history", &Options::clearHistory, 0, 0, kTakesNone, nullptr, ClearHistory, false},
    {"--convert", &Options::convert, 1, 1, kTakesConversion, ConvertLineFits, ConvertFile, false},
    {nullptr, nullptr, 1, kAnyNumber, kTakesRecursive | kTakesName | kTakesHtml, CheckLineFits, RunChecks, false},
};

// The options of Takes the line gives.
unsigned Given(const Options& o) {
    // Each optional value set on the line raises its bit. For example --program-version alone sets
    // kTakesUpdateMarks, which --publish-scl takes, but PublishLineFits then rejects the line
    // because --update-url is missing.
    return (o.recursive ? kTakesRecursive : 0u) | (o.name ? kTakesName : 0u) | (o.html ? kTakesHtml : 0u) |
           (o.programVersion || o.updateUrl ? kTakesUpdateMarks : 0u) | (o.validFrom ? kTakesValidFrom : 0u) |
           (o.formats ? kTakesFormats : 0u) |
           (o.newMessageId || o.dropAddresses || o.changeList ? kTakesConversion : 0u);
}

// The mode the line picks: the one flag given, or the check when none is;
// nullptr when the line names more than one, or gives its mode options or a
// number of arguments it does not take.
const Mode* PickedMode(const Options& o) {
    // Holds the mode flag found so far; a second one makes the line invalid.
    const Mode* mode = nullptr;
    for (const Mode& m : kModeTable) {
        // The check row has no member pointer, so it is skipped here rather than dereferenced.
        if (!m.picked || !(o.*m.picked)) continue;
        if (mode) return nullptr;  // two modes
        mode = &m;
    }
    // No mode flag was given, so the row without a flag (the check) is used; the table always
    // holds that row.
    if (!mode) mode = std::find_if(std::begin(kModeTable), std::end(kModeTable), [](const Mode& m) { return !m.flag; });
    const unsigned given = Given(o);
    // "--history a.xml" fails because 1 argument exceeds maxArgs 0. "--import-scl x --recursive"
    // fails because the given bit kTakesRecursive is not in that row's takes. The fits rule runs
    // last, so it can rely on the argument count.
    if (o.files.size() < mode->minArgs || o.files.size() > mode->maxArgs || (given & ~mode->takes) != 0 ||
        (mode->fits && !mode->fits(o)))
        return nullptr;
    return mode;
}

// A number written in decimal digits alone (an optional sign), or none.
std::optional<long long> WholeNumber(const std::string& text) { return ParseNumber(text); }

}  // namespace

// The rows in table order, so help and version come first.
std::span<const Mode> Modes() { return kModeTable; }

const Mode* ParseArgs(const std::vector<std::string>& args, Options& o, std::ostream& err) {
    CLI::App cli("valorix-check", "valorix-check");
    cli.set_help_flag();                     // --help prints the German text of its mode
    cli.allow_extras();                      // unknown options are named in German after the parse
    cli.allow_windows_style_options(false);  // "/..." is a path on every system
    // --convert is skipped because it carries a value. It is added below as an option into
    // convertTo, and o.convert is derived from it after the parse.
    for (const Mode& mode : kModeTable)
        if (mode.flag && mode.picked != &Options::convert) cli.add_flag(mode.flag, o.*mode.picked);
    // Flags that pick no mode; they only change how a mode runs.
    for (auto [name, flag] :
         {std::pair{"--recursive", &o.recursive}, std::pair{"--sax", &o.sax}, std::pair{"--json", &o.json},
          std::pair{"--parser-text", &o.parserText}, std::pair{"--summary", &o.summary},
          std::pair{"--no-history", &o.noHistory}, std::pair{"--new-message-id", &o.newMessageId},
          std::pair{"--drop-addresses", &o.dropAddresses}})
        cli.add_flag(name, *flag);
    // Each of these takes a value, and when one is given twice the last wins ("-j 2 -j 4" leaves
    // "4"). -j and --history-days are kept as text here and checked after the parse.
    for (auto [name, value] : {std::pair{"--history-days", &o.historyDaysText}, std::pair{"-j,--jobs", &o.jobsText},
                               std::pair{"--data-dir", &o.dataDir}, std::pair{"--scl", &o.scl},
                               std::pair{"--name", &o.name}, std::pair{"--html", &o.html},
                               std::pair{"--program-version", &o.programVersion}, std::pair{"--update-url", &o.updateUrl},
                               std::pair{"--valid-from", &o.validFrom}, std::pair{"--formats", &o.formats},
                               std::pair{"--convert", &o.convertTo}, std::pair{"--change-list", &o.changeList}})
        cli.add_option(name, *value)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Collects every argument that is not an option, in order.
    cli.add_option("files", o.files);
    try {
        cli.parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 takes them last first
    } catch (const CLI::ArgumentMismatch& e) {
        // "--data-dir: 1 required TEXT missing": an option without its value
        const std::string what = e.what();
        // Cuts the message at its first ':' to get the option name, for example "--data-dir".
        // Without a ':' the whole message is kept.
        err << "valorix-check: " << what.substr(0, what.find(':')) << " braucht einen Wert\n" << kUsage;
        return nullptr;
    } catch (const CLI::ParseError&) {
        // Any other parse error gets the usage alone, without a reason line.
        err << kUsage;
        return nullptr;
    }
    // Extras kept by allow_extras: a lone "--" is passed over, and the first unknown option is
    // named before the usage.
    for (const std::string& extra : cli.remaining()) {
        if (extra == "--") continue;
        err << "valorix-check: unbekannte Option '" << extra << "'\n" << kUsage;
        return nullptr;
    }
    // Sets the flag that --convert's table row reads in PickedMode and in the override scan.
    o.convert = o.convertTo.has_value();
    // Help and version return before any range check, so "--help -j 0" still prints the help.
    for (const Mode& mode : kModeTable)
        if (mode.overrides && o.*mode.picked) return &mode;
    // A value out of range is named, then the usage follows.
    if (o.jobsText) {
        const std::optional<long long> jobs = WholeNumber(*o.jobsText);
        // "0", "300" and "x" are all rejected. VisibleControls makes control characters in the
        // typed text visible in the message.
        if (!jobs || *jobs < 1 || *jobs > 256) {
            err << "valorix-check: -j braucht eine Zahl von 1 bis 256, nicht '" << VisibleControls(*o.jobsText) << "'\n"
                << kUsage;
            return nullptr;
        }
        o.jobs = static_cast<unsigned>(*jobs);
    }
    if (o.historyDaysText) {
        // 0 would forget every entry at once: the shortest memory is one day.
        const std::optional<long long> days = WholeNumber(*o.historyDaysText);
        // The upper bound keeps the cast to int below from overflowing; "0" and "-3" are rejected.
        if (!days || *days < 1 || *days > std::numeric_limits<int>::max()) {
            err << "valorix-check: --history-days braucht eine Zahl ab 1, nicht '"
                << VisibleControls(*o.historyDaysText) << "'\n"
                << kUsage;
            return nullptr;
        }
        o.historyDays = static_cast<int>(*days);
    }
    // "--name ''" is rejected here; a missing --name stays empty and needs no check.
    if (o.name && o.name->empty()) {
        err << "valorix-check: --name braucht einen Namen, nicht ''\n" << kUsage;
        return nullptr;
    }
    // A line that no mode accepts gets only the usage text, with no reason named.
    const Mode* mode = PickedMode(o);
    if (!mode) err << kUsage;
    return mode;
}

}  // namespace valorix::cli
