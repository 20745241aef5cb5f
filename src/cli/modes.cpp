#include "cli/modes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/history.h"
#include "app/schemastore.h"
#include "online/help.h"
#include "online/onlinecheck.h"
#include "online/version.h"
#include "platform/codepage.h"
#include "platform/outcome.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/strutil.h"
#include "rules/blzdirectory.h"
#include "rules/lifecycle.h"
#include "rules/sclimport.h"
#include "ui/htmlpage.h"

namespace valorix::cli {

bool StartUp(AppValues& app, const Options& o, bool withScl, std::ostream& err) {
    if (withScl && o.scl && !IsFile(*o.scl)) {
        err << "valorix-check: SCL-Verzeichnis '" << VisibleControls(*o.scl) << "' kann nicht gelesen werden\n";
        return false;
    }
    if (!app.Startup(o.dataDir, withScl ? o.scl : std::nullopt)) {
        err << "valorix-check: Datenordner '" << VisibleControls(*o.dataDir) << "' kann nicht angelegt werden\n";
        return false;
    }
    return true;
}

bool OverwritesInput(const std::string& output, const std::string& input, std::ostream& err, std::optional<bool> same) {
    if (!(same ? *same : SameFile(output, input))) return false;
    err << "valorix-check: Ausgabe '" << VisibleControls(NativeSeparators(output)) << "' ist die Eingabedatei '"
        << VisibleControls(NativeSeparators(input)) << "' selbst und wird nicht überschrieben\n";
    return true;
}

int PrintHelp(const Invocation& i) {
    i.out << kUsage << kOptionHelp;
    return 0;
}

// --version: the program, the SCL directory the checks would use and the
// schema set the program writes into its data folder.
int PrintVersion(const Invocation& i) {
    const Options& o = i.o;
    AppValues app;
    if (o.dataDir) {
        std::error_code ec;
        if (!std::filesystem::is_directory(FsPath(*o.dataDir), ec)) {
            i.err << "valorix-check: Datenordner '" << *o.dataDir << "' kann nicht gelesen werden\n";
            return 2;
        }
        app.SetDataFolder(*o.dataDir);
    } else {
        app.SetDataFolder(app.DetermineDataFolder());
    }
    if (o.scl) app.UseSclDirectory(*o.scl);
    else app.FindSclDirectory();
    i.out << "valorix-check " << app.Version() << '\n'
          << "Stand des SCL Verzeichnisses: " << Cp1252ToUtf8(SclDateText(app.SclStand())) << '\n'
          << "Version des Schemasatzes: " << kSchemaSetVersion << '\n';
    return 0;
}

namespace {

// An import's target: the second argument, else `inDataFolder` of the data
// folder (made when missing). None after saying that it cannot be made.
template <class InDataFolder>
std::optional<std::string> ImportTarget(const Invocation& i, InDataFolder inDataFolder) {
    if (i.o.files.size() == 2) return i.o.files[1];
    AppValues app;
    if (!StartUp(app, i.o, false, i.err)) return std::nullopt;
    return inDataFolder(app);
}

// An import's end: what was written, or why nothing was.
template <class Imported>
int ImportEnd(const Invocation& i, const Outcome<Imported>& imported) {
    if (!imported) {
        i.err << "valorix-check: " << Cp1252ToUtf8(imported.Message()) << '\n';
        return 2;
    }
    i.out << Cp1252ToUtf8(imported->written) << '\n';
    return 0;
}

}  // namespace

int ImportScl(const Invocation& i) {
    const std::optional<std::string> target = ImportTarget(i, [](const AppValues& app) {
        return app.DataFolder() + "/NVSCL.INI";
    });
    if (!target) return 2;
    const Outcome<SclImport> r = ImportSclDirectory(i.o.files[0], *target);
    if (r)
        for (const std::string& warning : r->warnings)
            i.err << "valorix-check: Warnung: " << Cp1252ToUtf8(warning) << '\n';
    return ImportEnd(i, r);
}

int ImportBlz(const Invocation& i) {
    const std::optional<std::string> target = ImportTarget(i, [](const AppValues& app) { return app.BlzTargetPath(); });
    if (!target) return 2;
    return ImportEnd(i, ImportBlzFile(i.o.files[0], *target, i.o.validFrom.value_or("")));
}

namespace {

// The online check and the download for scheduled jobs: messages as lines,
// the directory download accepted, no browser (the announced version and
// address are printed instead).
class BatchPrompt : public IPrompt {
public:
    BatchPrompt(std::ostream& out, bool quiet, const AppValues& app) : m_out(out), m_quiet(quiet), m_app(app) {}
    void Message(const std::string& text) override {
        lines.push_back(Cp1252ToUtf8(text));
        if (!m_quiet) m_out << lines.back() << '\n';
    }
    bool AskYesNo(const std::string& text) override {
        Message(text);
        if (StartsWith(text, "Es liegt ein neues SCL Verzeichnis")) return true;
        Message("Neue Programmversion " + m_app.UpdateVersion() + ": " + m_app.UpdateUrl());
        return false;
    }
    bool AskCredentials(const std::string&, std::string&, std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }
    std::vector<std::string> lines;

private:
    std::ostream& m_out;
    bool m_quiet;
    const AppValues& m_app;
};

}  // namespace

int UpdateScl(const Invocation& i) {
    const Options& o = i.o;
    AppValues app;
    if (!StartUp(app, o, false, i.err)) return 2;
    app.CompleteSclIniPath();
    BatchPrompt prompt(i.out, o.json, app);
    const OnlineSettings settings = OnlineSettings::FromProfile(app.Profile());
    const OnlineOutcome outcome = RunOnlineCheck(app, prompt, settings, false);
    if (outcome == OnlineOutcome::NotConfigured) {
        if (!o.json) i.err << "valorix-check: " << kNoUpdateServer << '\n';
        prompt.lines.push_back(kNoUpdateServer);
    }
    bool replaced = false, failed = outcome == OnlineOutcome::Offline || outcome == OnlineOutcome::Failed;
    if (outcome == OnlineOutcome::WantsSclDirectory) {
        const SclDownload download = DownloadSclDirectory(app, prompt, settings, false);
        replaced = download.outcome == SclDownload::Replaced;
        failed = download.outcome == SclDownload::Failed || download.outcome == SclDownload::Busy;
    }
    const int status = outcome == OnlineOutcome::NotConfigured ? 2 : failed ? 1 : 0;
    if (o.json) {
        nlohmann::ordered_json j;
        j["status"] = status;
        j["stand"] = app.SclStand();
        j["sclFile"] = app.SclIniPath();
        j["replaced"] = replaced;
        j["programVersion"] = app.UpdateVersion();
        j["updateUrl"] = app.UpdateUrl();
        j["messages"] = prompt.lines;
        i.out << j.dump() << '\n';
    }
    return status;
}

namespace {

// A version as the online check compares it: one to four numbers of digits
// joined by dots ("1.8.3").
bool IsVersionNumber(const std::string& v) {
    int parts = 1;
    size_t digits = 0;
    for (char c : v) {
        if (c == '.') {
            if (digits == 0) return false;
            digits = 0;
            ++parts;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
        if (digits > 9 || parts > 4) return false;
    }
    return digits > 0;
}

// An https address of a host, of the characters an address may hold as they
// stand, but no '#' (it ends the marker of the status page).
bool IsHttpsAddress(const std::string& url) {
    static const char kScheme[] = "https://";
    if (url.size() <= 8) return false;
    for (size_t i = 0; i < 8; ++i)
        if ((url[i] >= 'A' && url[i] <= 'Z' ? url[i] - 'A' + 'a' : url[i]) != kScheme[i]) return false;
    if (url[8] == '/' || url[8] == '?') return false;  // no host
    static const std::string kAllowed = "-._~:/?[]@!$&'()*+,;=%";
    for (char c : url)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              kAllowed.find(c) != std::string::npos))
            return false;
    return true;
}

// The bytes of a small file ("" when it cannot be read).
std::string ReadWhole(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// The files an update server serves: the SCL directory, from the
// Bundesbank's SCL file, and the table of the formats' dates. They are
// written to temporary files first and take their places before the page
// that announces their dates, so a client never reads a page that promises
// newer data than it then downloads.
int PublishScl(const Invocation& i) {
    const Options& o = i.o;
    std::ostream& err = i.err;
    if (o.programVersion && !IsVersionNumber(*o.programVersion)) {
        err << "valorix-check: --program-version muss eine Versionsnummer aus Ziffern und Punkten sein, etwa 1.8.3\n";
        return 2;
    }
    if (o.updateUrl && !IsHttpsAddress(*o.updateUrl)) {
        err << "valorix-check: --update-url muss eine https-Adresse ohne '#' sein, nur aus den Zeichen einer Adresse\n";
        return 2;
    }
    const std::string folder = o.files[1] + "/valorix";
    const std::string mapPath = folder + "/NVSCL.map", pagePath = folder + "/SCL2.htm",
                      formatsPath = folder + "/" + kLifecycleFileName;
    if (OverwritesInput(mapPath, o.files[0], err) || OverwritesInput(pagePath, o.files[0], err)) return 2;
    // The table of the formats' dates: the one given, or the data folder's.
    std::string formatsSource;
    if (o.formats) {
        formatsSource = *o.formats;
    } else {
        AppValues app;
        if (!StartUp(app, o, false, err)) return 2;
        formatsSource = app.DataFolder() + "/" + kLifecycleFileName;
    }
    if (OverwritesInput(formatsPath, formatsSource, err)) return 2;
    const Outcome<LifecycleTable> formats = ReadLifecycleFile(formatsSource);
    if (!formats) {
        err << "valorix-check: Fristen der Formate '" << VisibleControls(NativeSeparators(formatsSource))
            << "' sind fehlerhaft: " << Cp1252ToUtf8(formats.Message()) << '\n';
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(FsPath(folder), ec);
    const Outcome<SclImport> read = ReadSclDirectoryCsv(o.files[0]);
    if (!read) {
        err << "valorix-check: " << Cp1252ToUtf8(read.Message()) << '\n';
        return 2;
    }
    const SclImport& r = read.Value();
    for (const std::string& warning : r.warnings) err << "valorix-check: Warnung: " << Cp1252ToUtf8(warning) << '\n';
    std::string markers;
    // The markers in a comment, where the address stands as it is (a '&' too)
    // and, without '<' and '>', cannot end it; the page shows them escaped.
    if (o.programVersion)
        markers += "<!-- PRGVER : #" + *o.programVersion + "# URL : #" + *o.updateUrl +
                   "# -->\n<p>Programmversion: " + HtmlEscape(*o.programVersion) + ", <a href=\"" +
                   HtmlEscape(*o.updateUrl) + "\">" + HtmlEscape(*o.updateUrl) + "</a></p>\n";
    markers += "<p>Stand des SCL Verzeichnisses: STAND2 : #20" + r.stand + "</p>\n";
    markers += "<p>Stand der Fristen der Formate: FORMATE : #" + formats->stand + "</p>\n";
    const std::string page = "<!DOCTYPE html>\n<html lang=\"de\">\n<head><meta charset=\"utf-8\"><title>Valorix "
                             "Aktualisierung</title></head>\n<body>\n<h1>Valorix Aktualisierung</h1>\n" +
                             markers + "</body>\n</html>\n";
    // The served files first, the page that announces them last.
    const std::string mapTemp = WriteTemporaryBeside(mapPath, r.content);
    const std::string formatsTemp = mapTemp.empty() ? std::string()
                                                    : WriteTemporaryBeside(formatsPath, ReadWhole(formatsSource));
    const std::string pageTemp = formatsTemp.empty() ? std::string() : WriteTemporaryBeside(pagePath, page);
    if (pageTemp.empty() || !ReplaceWithTemporary(mapTemp, mapPath) || !ReplaceWithTemporary(formatsTemp, formatsPath)) {
        for (const std::string& t : {mapTemp, formatsTemp, pageTemp})
            if (!t.empty()) std::remove(t.c_str());
        err << "valorix-check: '" << VisibleControls(NativeSeparators(folder)) << "' kann nicht beschrieben werden\n";
        return 2;
    }
    if (!ReplaceWithTemporary(pageTemp, pagePath)) {
        err << "valorix-check: '" << VisibleControls(NativeSeparators(pagePath)) << "' kann nicht geschrieben werden\n";
        return 2;
    }
    i.out << Format("SCL-Verzeichnis mit %d Instituten (Stand %s) nach '%s' geschrieben.", r.banks, r.standText.c_str(),
                    VisibleControls(NativeSeparators(mapPath)).c_str())
          << '\n'
          << "Fristen der Formate (Stand " << formats->stand << ") nach '"
          << VisibleControls(NativeSeparators(formatsPath)) << "' geschrieben.\n"
          << "Statusseite nach '" << VisibleControls(NativeSeparators(pagePath)) << "' geschrieben.\n";
    return 0;
}

namespace {

int HistoryUnusable(const Invocation& i, const AppValues& app, const std::string& why) {
    i.err << "valorix-check: Prüfverlauf '"
          << VisibleControls(NativeSeparators(CheckHistory::FileName(app.DataFolder())))
          << "' ist nicht verwendbar: " << Cp1252ToUtf8(why) << '\n';
    return 2;
}

}  // namespace

// The history of the data folder; the SCL directory of --scl is taken as a
// check would take it.
int ListHistory(const Invocation& i) {
    AppValues app;
    if (!StartUp(app, i.o, true, i.err)) return 2;
    CheckHistory history(HistorySettings{app.DataFolder(), i.o.historyDays, 0});
    const Outcome<std::vector<std::string>> lines = history.List();
    if (!lines) return HistoryUnusable(i, app, lines.Message());
    if (lines->empty()) i.out << "Der Prüfverlauf ist leer.\n";
    for (const std::string& line : lines.Value()) i.out << line << '\n';
    return 0;
}

int ClearHistory(const Invocation& i) {
    AppValues app;
    if (!StartUp(app, i.o, true, i.err)) return 2;
    CheckHistory history(HistorySettings{app.DataFolder(), i.o.historyDays, 0});
    const Outcome<void> cleared = history.Clear();
    if (!cleared) return HistoryUnusable(i, app, cleared.Message());
    i.out << "Prüfverlauf gelöscht.\n";
    return 0;
}

}  // namespace valorix::cli
