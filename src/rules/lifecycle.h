// The calendar of the formats: from when and until when German banks accept
// (or, for status reports and statements, send) each edition.
//
// The program carries the table built in (BuiltInLifecycle); the data folder
// holds the same table as the INI file "NVFORMAT.INI", written at start-up
// when it is missing or older than the built-in one, replaced by a newer one
// from the update server, and editable by hand. A check reads the file (once
// per version of it); a missing or damaged file leaves the built-in table in
// force, and the check says so.
//
// The file: a section [FORMATE] with STAND=YYYYMMDD (the table's date), then
// one section per entry, its name the entry's key, with
//   NAME=   what the entry covers
//   AB=     the first day the banks accept the format (TT.MM.JJJJ, or empty)
//   ENDE=   the first day they no longer accept it (TT.MM.JJJJ, or empty: no end known)
//   QUELLE= a short note where the dates come from
// Every key of the built-in table must be there; sections the program does not
// know are read over (a newer table may know more editions).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/outcome.h"

namespace valorix {

/// The file's name in the data folder.
inline constexpr const char* kLifecycleFileName = "NVFORMAT.INI";

/// A calendar day as YYYYMMDD; 0 is no day.
using CalendarDay = int;
/// "TT.MM.JJJJ" of a real day (years 2000 to 2099) as a CalendarDay, 0 when it is none.
CalendarDay ParseDayText(const std::string& text);
/// YYYYMMDD of a real day (years 2000 to 2099), 0 when it is none.
CalendarDay ParseStandDay(const std::string& stand);
/// "14.11.2026"; "" for 0.
std::string DayText(CalendarDay day);
/// The calendar day of a local time.
CalendarDay DayOf(LocalTime time);

struct LifecycleEntry {
    std::string key;   ///< the section name
    std::string name;  ///< what it covers (CP1252)
    CalendarDay from = 0;
    CalendarDay until = 0;  ///< the first day no longer accepted; 0: no end known
    std::string source;     ///< CP1252
};

struct LifecycleTable {
    std::string stand;  ///< YYYYMMDD
    std::vector<LifecycleEntry> entries;
    /// The entry of `key` (case-insensitive), or null.
    const LifecycleEntry* Find(const std::string& key) const;
};

/// The table the program was built with.
const LifecycleTable& BuiltInLifecycle();
/// The table as the file holds it (CP1252, CRLF line ends).
std::string LifecycleFileText(const LifecycleTable& table);
/// Reads and validates a lifecycle file: at most 64 KiB, only sections,
/// entries, comments and blank lines, a valid STAND, every entry of the
/// built-in table with valid dates (AB before ENDE). A failure says why (CP1252).
Outcome<LifecycleTable> ReadLifecycleFile(const std::string& path);

/// The table a check uses, and where it comes from.
struct LifecycleInUse {
    enum Source { File, Missing, Damaged } source = Missing;
    std::shared_ptr<const LifecycleTable> table;  ///< never null
};
/// The file at `path` when it is valid, else the built-in table; the file is
/// read again only when it changed (path, modification time, size).
LifecycleInUse LifecycleFor(const std::string& path);
/// The report's line for a check that used the built-in table in place of
/// the file (CP1252), "" for `File`.
std::string LifecycleFallbackHint(LifecycleInUse::Source source);

/// At start-up: writes the built-in table to the data folder's file when
/// there is none, or when the one there is valid and older. A damaged file
/// (edited by hand) is left as it is. False when it had to be written and
/// could not.
bool InstallLifecycleFile(const std::string& dataFolder);

}  // namespace valorix
