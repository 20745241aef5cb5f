// Calendar days of the Gregorian calendar.
#pragma once
#include <chrono>

namespace valorix {

/// True when `year`, `month` and `day` name a day of the Gregorian calendar:
/// a month from 1 to 12, a day within its month, 29 February in leap years only.
inline bool IsCalendarDay(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    // Leap years repeat every 400 years: any year is tested as its like in
    // 2000..2399, inside the range std::chrono::year holds.
    const int like = (year % 400 + 400) % 400 + 2000;
    return std::chrono::year_month_day(std::chrono::year(like), std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day)))
        .ok();
}

}  // namespace valorix
