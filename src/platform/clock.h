// Local time as the engine sees it: the date and time of day of the wall
// clock, in whole seconds. Tests set a fixed time.
#pragma once
#include <chrono>
#include <optional>

namespace valorix {

/// A date and time of the local wall clock.
using LocalTime = std::chrono::local_seconds;

LocalTime NowDate();
/// Fixes the clock at `date` (nullopt returns to the real local time).
void SetClock(std::optional<LocalTime> date);
/// The local time of a calendar date and time of day.
LocalTime MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
/// `time` as a count of days since 30.12.1899 with the time of day as
/// fraction, the form in which the check history keeps its times.
double DayCount(LocalTime time);

}  // namespace valorix
