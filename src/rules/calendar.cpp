#include "rules/calendar.h"

#include <chrono>

#include "platform/dates.h"
#include "platform/strutil.h"
#include "rules/findings.h"
#include "rules/values.h"

namespace valorix {

namespace {
std::string GermanDate(int dayNumber) {
    int y = 0, m = 0, d = 0;
    CalendarDate(dayNumber, y, m, d);
    return Format("%02d.%02d.%04d", d, m, y);
}

// "YYYY-MM-DD" of a real calendar date; false for anything else.
bool ReadIsoDate(const std::string& text, int& dayNumber) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string_view t(text);
    const auto y = ParseNumber(t.substr(0, 4), false), m = ParseNumber(t.substr(5, 2), false),
               d = ParseNumber(t.substr(8, 2), false);
    if (!y || !m || !d) return false;
    const int year = static_cast<int>(*y), month = static_cast<int>(*m), day = static_cast<int>(*d);
    if (!IsCalendarDay(year, month, day)) return false;
    dayNumber = DayNumber(year, month, day);
    return true;
}
}  // namespace

// Days from civil dates and back in the proleptic Gregorian calendar.
int DayNumber(int year, int month, int day) {
    const std::chrono::year_month_day date(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day)));
    return static_cast<int>(std::chrono::sys_days(date).time_since_epoch().count());
}

void CalendarDate(int dayNumber, int& year, int& month, int& day) {
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(dayNumber))};
    year = static_cast<int>(date.year());
    month = static_cast<int>(static_cast<unsigned>(date.month()));
    day = static_cast<int>(static_cast<unsigned>(date.day()));
}

// The anonymous Gregorian computus.
int EasterSunday(int year) {
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return DayNumber(year, month, day);
}

bool IsTarget2BusinessDay(int dayNumber) {
    const int weekday = ((dayNumber % 7) + 7 + 3) % 7;  // 0 Monday; 1 January 1970 was a Thursday
    if (weekday >= 5) return false;
    int y = 0, m = 0, d = 0;
    CalendarDate(dayNumber, y, m, d);
    if ((m == 1 && d == 1) || (m == 5 && d == 1) || (m == 12 && (d == 25 || d == 26))) return false;
    const int easter = EasterSunday(y);
    return dayNumber != easter - 2 && dayNumber != easter + 1;
}

int NextBusinessDay(int dayNumber) {
    do ++dayNumber;
    while (!IsTarget2BusinessDay(dayNumber));
    return dayNumber;
}

int EarliestCollectionDay(int today) {
    const int received = IsTarget2BusinessDay(today) ? today : NextBusinessDay(today);
    return NextBusinessDay(received);
}

std::string CalendarFinding(const std::string& name, const std::string& value, LocalTime now) {
    const bool execution = Contains(name, "ReqdExctnDt");
    if (!execution && !Contains(name, "ReqdColltnDt")) return {};
    int date = 0;
    if (!ReadIsoDate(DatePart(Trim(value)), date)) return {};
    const int today = static_cast<int>(std::chrono::floor<std::chrono::days>(now).time_since_epoch().count());
    if (date <= today) return {};  // the date rules say that it lies in the past
    const int executed = IsTarget2BusinessDay(date) ? date : NextBusinessDay(date);
    const std::string shown = DatePart(Trim(value));
    if (!execution && executed < EarliestCollectionDay(today))
        return Format(finding::kCollectionTooEarly.c_str(), shown.c_str(),
                      GermanDate(EarliestCollectionDay(today)).c_str());
    if (executed != date)
        return Format(finding::kNotBusinessDay.c_str(),
                      execution ? A("Der Ausführungstermin").c_str() : "Das Einzugsdatum", shown.c_str(),
                      GermanDate(executed).c_str());
    return {};
}

std::string DateOrCalendarFinding(const std::string& name, const std::string& value, LocalTime now) {
    std::string finding = DateFinding(name, value, now);
    return finding.empty() ? CalendarFinding(name, value, now) : finding;
}

}  // namespace valorix
