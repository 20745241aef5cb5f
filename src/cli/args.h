// The command line of valorix-check: its options, its modes as a table (one
// row per mode: the flag that picks it, the options and number of arguments
// it takes, the function that runs it) and the parse that holds a command
// line against that table.
#pragma once
#include <cstddef>
#include <iosfwd>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace valorix::cli {

struct Options {
    bool help = false;
    bool version = false;
    bool recursive = false;
    std::optional<std::string> name;
    bool sax = false;
    bool parserText = false;
    bool json = false;
    bool summary = false;
    bool importScl = false;
    bool importBlz = false;
    std::optional<std::string> validFrom;
    bool updateScl = false;
    bool publishScl = false;
    bool noHistory = false;
    bool listHistory = false;
    bool clearHistory = false;
    int historyDays = 60;
    unsigned jobs = 0;                                     // 0: one per core
    std::optional<std::string> historyDaysText, jobsText;  // as typed, read after the parse
    std::optional<std::string> programVersion;
    std::optional<std::string> updateUrl;
    std::optional<std::string> formats;  ///< --publish-scl: the table of the formats' dates to publish
    std::optional<std::string> dataDir;
    std::optional<std::string> scl;
    std::optional<std::string> html;
    bool convert = false;                   ///< --convert was given (its value in convertTo)
    std::optional<std::string> convertTo;   ///< --convert: the new file
    bool newMessageId = false;              ///< --new-message-id
    bool dropAddresses = false;             ///< --drop-addresses
    std::optional<std::string> changeList;  ///< --change-list: the change list as an HTML page
    std::vector<std::string> files;         ///< the arguments that are no option
};

/// What a mode runs with.
struct Invocation {
    const Options& o;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool standardInputUsable;  ///< standard input could be read when the run began
};

/// The options that only some modes take; every mode takes the others
/// (--sax, --json, --summary, -j, --data-dir, --scl, --no-history,
/// --history-days), whether it uses them or not.
enum Takes : unsigned {
    kTakesNone = 0,
    kTakesRecursive = 1u << 0,    ///< --recursive
    kTakesName = 1u << 1,         ///< --name
    kTakesHtml = 1u << 2,         ///< --html
    kTakesUpdateMarks = 1u << 3,  ///< --program-version, --update-url
    kTakesValidFrom = 1u << 4,    ///< --valid-from
    kTakesFormats = 1u << 5,      ///< --formats
    kTakesConversion = 1u << 6,   ///< --new-message-id, --drop-addresses, --change-list
};

constexpr size_t kAnyNumber = std::numeric_limits<size_t>::max();

struct Mode {
    const char* flag;         ///< the option that picks it; nullptr for the check, the mode of no flag
    bool Options::*picked;    ///< where the parse notes that flag
    size_t minArgs, maxArgs;  ///< how many arguments it takes
    unsigned takes;           ///< the options of Takes it takes
    /// Its own rule of how the options and arguments go together; nullptr: none.
    bool (*fits)(const Options&);
    /// Runs it; returns the exit status.
    int (*run)(const Invocation&);
    /// It wins over any other mode and the rest of the line is not looked at.
    bool overrides;
};

/// Every mode, in the order in which a flag that overrides the rest is looked for.
std::span<const Mode> Modes();

/// The usage lines, printed after every usage error; --help adds kOptionHelp.
extern const char* const kUsage;
extern const char* const kOptionHelp;

/// Parses the arguments into `o` and returns the mode the line picks;
/// nullptr after printing why the line is not one of the usage.
const Mode* ParseArgs(const std::vector<std::string>& args, Options& o, std::ostream& err);

}  // namespace valorix::cli
