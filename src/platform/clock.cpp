#include "platform/clock.h"

#include <ctime>

namespace valorix {
namespace {
std::optional<LocalTime> g_fixed;
}  // namespace

LocalTime MakeDate(int year, int month, int day, int hour, int minute, int second) {
    const std::chrono::year_month_day date(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day)));
    return std::chrono::local_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second);
}

double DayCount(LocalTime time) {
    const std::chrono::local_days kDayZero(std::chrono::year(1899) / 12 / 30);
    const std::chrono::local_days day = std::chrono::floor<std::chrono::days>(time);
    return static_cast<double>((day - kDayZero).count()) + static_cast<double>((time - day).count()) / 86400.0;
}

LocalTime NowDate() {
    if (g_fixed) return *g_fixed;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void SetClock(std::optional<LocalTime> date) { g_fixed = date; }

}  // namespace valorix
