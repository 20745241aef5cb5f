#include "cli/cli.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/history.h"
#include "app/statusmatch.h"
#include "cli/args.h"
#include "cli/batch.h"
#include "cli/modes.h"
#include "cli/report.h"
#include "cli/stderrprompt.h"
#include "core/messages.h"
#include "core/precheck.h"
#include "core/checkdocument.h"
#include "online/help.h"
#include "online/version.h"
#include "platform/codepage.h"
#include "platform/inputfile.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/strutil.h"
#include "ui/htmlpage.h"
#include "rules/summary.h"
#include "ui/checkreport.h"
#include "xml/textpage.h"
#include "xml/parserfailure.h"
#include "xml/xercessession.h"

namespace valorix {
namespace {

using cli::Options;

// One file to check: a path, or standard input ("-") under its report name;
// or an argument refused before any check, with the reason.
struct CheckInput {
    std::string path;
    std::string name;
    bool standardInput = false;
    std::string refusal;  ///< UTF-8, printed after "valorix-check: "; empty for a file to check
};

// Every regular *.xml below `folder` (symbolic links to folders are not
// followed) and every folder below it that cannot be read, in sorted order of
// their paths.
std::vector<CheckInput> WalkFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, bool>> found;  // path, readable
    std::vector<fs::path> pending{FsPath(folder)};
    while (!pending.empty()) {
        const fs::path dir = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(dir, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_directory(typeError) && !it->is_symlink(typeError)) pending.push_back(it->path());
            else if (it->path().extension() == ".xml" && it->is_regular_file(typeError))
                found.emplace_back(PathString(it->path()), true);
        }
        if (ec) found.emplace_back(PathString(dir), false);
    }
    std::sort(found.begin(), found.end());
    std::vector<CheckInput> inputs;
    for (const auto& [path, readable] : found)
        inputs.push_back({path, path, false,
                          readable ? std::string() : "Ordner '" + VisibleControls(path) + "' kann nicht gelesen werden"});
    if (inputs.empty())  // nothing to check, and nothing that could not be read
        inputs.push_back({folder, folder, false,
                          "Im Ordner '" + VisibleControls(folder) + "' wurde keine Datei *.xml gefunden"});
    return inputs;
}

// The files the arguments name, in their order: a folder only with
// --recursive, as every regular *.xml below it in sorted order. An argument
// that names nothing to check stays in the list with the reason.
std::vector<CheckInput> CollectInputs(const Options& o) {
    std::vector<CheckInput> inputs;
    for (const std::string& file : o.files) {
        std::error_code ec;
        if (file == "-") {
            inputs.push_back({file, o.name.value_or("-"), true, {}});
        } else if (!std::filesystem::is_directory(FsPath(file), ec)) {
            inputs.push_back({file, file, false, {}});
        } else if (!o.recursive) {
            inputs.push_back({file, file, false, "'" + file + "' ist ein Ordner und wird nur mit --recursive geprüft!"});
        } else {
            for (CheckInput& input : WalkFolder(file)) inputs.push_back(std::move(input));
        }
    }
    return inputs;
}

// --html: the report to share, from the file's bytes as read (`bytes` for
// standard input, else read again from `path`). False after saying why.
bool WriteReport(const Options& o, const AppValues& app, const CheckDocument& doc, const OutputLines& report,
                 const TextPageModel& text, const std::string& path, const std::string* bytes, const std::string& name,
                 const FileSummary* summary, std::ostream& err) {
    std::string read;
    if (!bytes) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            err << "valorix-check: '" << path << "' kann für den Bericht nicht gelesen werden\n";
            return false;
        }
        std::ostringstream all;
        all << file.rdbuf();
        read = all.str();
        bytes = &read;
    }
    const HtmlReportFacts facts = ReportFacts(*bytes, name, doc.CheckTime(), app.Version(),
                                              Cp1252ToUtf8(SclDateText(app.SclStand())),
                                              bytes->size() >= kLargeFileBytes || app.SaxMode());
    HtmlPageInput input;
    input.text = &text.GetText();
    input.utf8 = doc.TextIsUtf8();
    input.title = name;
    input.report = &report;
    input.facts = &facts;
    input.summary = summary;
    if (doc.Result().status) input.status = &*doc.Result().status;
    if (WriteHtmlPage(*o.html, input)) return true;
    err << "valorix-check: Bericht '" << *o.html << "' kann nicht geschrieben werden\n";
    return false;
}

// A file that could not be read or checked: its message, and its JSON line
// with --json. Returns its exit status, 2.
int Unchecked(const Options& o, const std::string& name, const std::string& message, std::ostream& out,
              std::ostream& err) {
    err << "valorix-check: " << message << '\n';
    if (o.json) PrintJsonUnchecked(name, message, out);
    return 2;
}

// "Für die Prüfung der Datei '…' reicht der Arbeitsspeicher nicht aus!" (UTF-8).
std::string NoMemoryText(const std::string& name) {
    return Cp1252ToUtf8(Format(msg::kNoMemoryForFile.c_str(), PathText(name).c_str()));
}

// Checks one file and prints its report; returns its exit status.
int CheckOne(const Options& o, AppValues& app, IPrompt& prompt, std::istream& file, const std::string& name,
             std::ostream& out, std::ostream& err, CheckHistory* history, BatchTurn& turn, const std::string& path = {},
             const std::string* bytes = nullptr) {
    CheckDocument doc(app, prompt);
    OutputLines report;
    TextPageModel text;
    try {
        CheckOptions options;
        options.oneEventPass = true;  // nothing draws the rows: one pass where its guess holds
        // The slip is made once, for every use of it: the history, --summary,
        // the JSON and the report to share.
        options.slip = history || o.summary || o.json || o.html;
        // The history's steps go in the order of the files, as one after the
        // other would find them: the turn is taken once and held to the end of the check.
        bool inTurn = false;
        const auto takeTurn = [&] {
            if (!inTurn) turn.Begin();
            inTurn = true;
        };
        if (history) {
            options.history = [&](const FileSummary& slip) {
                std::error_code ec;
                const std::filesystem::path full = path.empty() ? std::filesystem::path(name)
                                                                : std::filesystem::absolute(FsPath(path), ec);
                takeTurn();
                return history->Record(slip, PathString(full.lexically_normal()));
            };
            options.matchStatus = [&](StatusReport& status) {
                takeTurn();
                MatchStatusReport(status, *history);
            };
        }
        doc.Run({file, PathText(name)}, options);
        if (inTurn) turn.End();
        LayOutReport(doc, text, report);
        TellCheckTime(doc, app, prompt);
    } catch (const ParserFailure& e) {
        return Unchecked(o, name, "'" + VisibleControls(name) + "' kann nicht geprüft werden: " + Cp1252ToUtf8(e.Text()),
                         out, err);
    } catch (const std::bad_alloc&) {
        return Unchecked(o, name, NoMemoryText(name), out, err);
    }
    const std::optional<FileSummary>& summary = doc.Result().slip;
    // A slip belongs to payment files only: those with payment blocks.
    const FileSummary* slip = summary && !summary->blocks.empty() ? &*summary : nullptr;
    // The JSON names the file as it is (its own escaping applies).
    if (o.json) PrintJson(doc, report, Utf8ToCp1252(name), app.SclStand(), out, slip);
    else PrintReport(report, out);
    if (o.html && !WriteReport(o, app, doc, report, text, path, bytes, name, slip, err)) return 2;
    if (o.summary && !o.json && slip) {
        out << '\n';
        for (const std::string& line : SummaryLines(*slip)) out << Cp1252ToUtf8(line) << '\n';
    }
    // The status report's every transaction, not only the rejected ones.
    if (o.summary && !o.json && doc.Result().status) {
        out << '\n';
        for (const std::string& line : StatusLines(*doc.Result().status, true)) out << Cp1252ToUtf8(line) << '\n';
    }
    return CheckPassed(doc) ? 0 : 1;
}

// Standard input ("-"): read whole into memory, no further than a file may
// be large, then checked from there (the check reads its file more than once).
int CheckStandardInput(const Options& o, AppValues& app, IPrompt& prompt, std::istream& in, const std::string& name,
                       std::ostream& out, std::ostream& err, CheckHistory* history, BatchTurn& turn, bool usable) {
    const std::string unreadable = "'" + VisibleControls(name) + "' kann nicht gelesen werden";
    if (!usable) return Unchecked(o, name, unreadable, out, err);
    const unsigned long long maxBytes = MaxFileBytes(app.GetOptionInt("MAXFILEMB", 0));
    std::string bytes;
    unsigned long long size = 0;
    StreamRead read;
    try {
        read = ReadBounded(in, maxBytes, bytes, &size);
    } catch (const std::bad_alloc&) {
        std::string().swap(bytes);
        return Unchecked(o, name, NoMemoryText(name), out, err);
    }
    if (read == StreamRead::TooLarge) {
        std::string().swap(bytes);
        const std::string why = size ? Format(msg::kFileTooLarge.c_str(), (size + (1ULL << 20) - 1) >> 20, maxBytes >> 20)
                                     : Format(msg::kStreamTooLarge.c_str(), maxBytes >> 20, maxBytes >> 20);
        return Unchecked(o, name, "'" + VisibleControls(name) + "' kann nicht geprüft werden: " + Cp1252ToUtf8(why),
                         out, err);
    }
    if (read == StreamRead::Failed || (&in == &std::cin && StandardInputFailed()))
        return Unchecked(o, name, unreadable, out, err);
    MemoryStream stream(bytes);
    return CheckOne(o, app, prompt, stream, name, out, err, history, turn, {}, &bytes);
}

}  // namespace

int RunValorixCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunValorixCheck(args, std::cin, out, err);
}

int RunValorixCheck(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Before the run opens a file of its own, which could take a closed
    // standard input's place.
    const bool standardInputUsable = &in != &std::cin || StandardInputUsable();
    cli::Options o;
    const cli::Mode* mode = cli::ParseArgs(args, o, err);
    if (!mode) return 2;
    return mode->run(cli::Invocation{o, in, out, err, standardInputUsable});
}

// The check of the files, folders and standard input the arguments name.
int cli::RunChecks(const Invocation& i) {
    const Options& o = i.o;
    std::istream& in = i.in;
    std::ostream &out = i.out, &err = i.err;
    const bool standardInputUsable = i.standardInputUsable;
    AppValues app;
    // The report goes through a new file and a rename: never in the place of the file it reports on.
    if (o.html && o.files.front() != "-" && OverwritesInput(*o.html, o.files.front(), err)) return 2;
    if (o.html && o.scl && OverwritesInput(*o.html, *o.scl, err)) return 2;
    // Standard input redirected from the file the report would replace.
    if (o.html && o.files.front() == "-" && &in == &std::cin &&
        OverwritesInput(*o.html, o.name.value_or("-"), err, StandardInputIsFile(*o.html)))
        return 2;
    if (o.sax) app.ForceSaxMode(true);
    if (o.parserText) app.ForceParserText(true);
    if (!StartUp(app, o, true, err)) return 2;
    if (!app.SchemasWritten())
        err << "valorix-check: Die Schemadateien können nicht in den Datenordner '"
            << VisibleControls(NativeSeparators(app.DataFolder()))
            << "' geschrieben werden! Dateien können nicht gegen ihr Schema geprüft werden.\n";
    // The history is kept unless this run or the profile switches it off.
    std::unique_ptr<CheckHistory> history;
    if (!o.noHistory && HistorySwitchedOn(app.GetOptionInt("HISTORY", 1)))
        history = std::make_unique<CheckHistory>(HistorySettings{app.DataFolder(), o.historyDays, 0});
    const std::vector<CheckInput> inputs = CollectInputs(o);
    // One set-up of the parser library for the whole run, shared by every thread.
    XercesSession session;
    auto checkFile = [&](size_t index, std::ostream& fileOut, std::ostream& fileErr, BatchTurn& turn) {
        const CheckInput& input = inputs[index];
        cli::StderrPrompt prompt(fileErr);
        if (!input.refusal.empty()) return Unchecked(o, input.name, input.refusal, fileOut, fileErr);
        if (input.standardInput)
            return CheckStandardInput(o, app, prompt, in, input.name, fileOut, fileErr, history.get(), turn,
                                      standardInputUsable);
        InputFile file;
        const InputFile::Status opened = file.Open(input.path);
        if (opened == InputFile::Status::Open)
            return CheckOne(o, app, prompt, file.Stream(), input.name, fileOut, fileErr, history.get(), turn, input.path);
        return Unchecked(o, input.name,
                         opened == InputFile::Status::NotRegular
                             ? Cp1252ToUtf8(NotRegularFileText(PathText(input.path)))
                             : "'" + VisibleControls(input.path) + "' kann nicht gelesen werden",
                         fileOut, fileErr);
    };
    const unsigned threads = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (threads > 1 && inputs.size() > 1) app.SetSpareCore(false);  // the files keep every core busy
    return RunBatch(inputs.size(), threads, checkFile, out, err);
}

}  // namespace valorix
