#include "rules/values.h"

#include <algorithm>
#include <cstdint>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/dates.h"
#include "platform/strutil.h"
#include "rules/calendar.h"
#include "rules/findings.h"

namespace valorix {

int32_t ReadLeadingInt(const std::string& text) {
    const size_t start = std::min(text.find_first_not_of(" \t"), text.size());
    // Clamped to the 32-bit range, the same bound either side.
    return static_cast<int32_t>(std::clamp<long long>(ReadLeadingNumber(std::string_view(text).substr(start)).value,
                                                      -INT32_MAX, INT32_MAX));
}

void AmountRun::Add(const Currency& amount) {
    if (!amount.readable) m_readable = false;
    if (!amount.valid || __builtin_add_overflow(m_total, amount.units, &m_total)) m_valid = false;
}

Currency AmountRun::SubtractFrom(Currency sum) const {
    if (!m_readable) sum.readable = false;
    if (!m_valid || !sum.readable || !sum.valid || __builtin_sub_overflow(sum.units, m_total, &sum.units))
        sum.valid = false;
    return sum;
}

const RuleText* SumFinding(const Currency& rest) {
    if (!rest.readable) return &finding::kSumUnreadable;
    if (!rest.valid) return &finding::kSumTooLarge;
    return rest.units != 0 ? &finding::kSumWrong : nullptr;
}

Currency ParseAmount(const std::string& text) {
    Currency c;
    const std::string t = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    // The digits before and after the point, as units; at most 21 places
    // before it, so that the value stays well inside 128 bits.
    constexpr int kMaxWholeDigits = 21;
    unsigned __int128 units = 0;
    int wholeDigits = 0, fractionDigits = 0;
    bool digits = false, point = false, tooLarge = false;
    for (; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '.' && !point) {
            point = true;
            continue;
        }
        if (ch < '0' || ch > '9') {
            c.readable = c.valid = false;
            return c;
        }
        digits = true;
        const int d = ch - '0';
        if (!point) {
            if (wholeDigits == 0 && d == 0) continue;  // leading zeros
            if (++wholeDigits > kMaxWholeDigits) tooLarge = true;
            else units = units * 10 + static_cast<unsigned>(d);
        } else if (fractionDigits < kAmountDigits) {
            units = units * 10 + static_cast<unsigned>(d);
            ++fractionDigits;
        } else if (d != 0) {
            c.readable = c.valid = false;  // finer than the value can hold
            return c;
        }
    }
    if (!digits) {
        c.readable = c.valid = false;
        return c;
    }
    if (tooLarge) {
        c.valid = false;
        return c;
    }
    for (; fractionDigits < kAmountDigits; ++fractionDigits) units *= 10;
    c.units = negative ? -static_cast<__int128>(units) : static_cast<__int128>(units);
    return c;
}

namespace {
// The digits at the start of a few characters, 0 when there are none.
int LeadingDigits(std::string_view s) { return static_cast<int>(ReadLeadingNumber(s, false).value); }
}  // namespace

bool IsXsTrue(const std::string& value) {
    const std::string v = Trim(value);
    return EqualsNoCase(v, "true") || v == "1";
}

std::string DatePart(const std::string& value) {
    // "2020-01-15Z", "2020-01-15+01:00": a date with its time zone.
    if (value.size() > 10 && (value[10] == 'Z' || value[10] == '+' || value[10] == '-')) return value.substr(0, 10);
    return value;
}

std::string DateFinding(const std::string& name, const std::string& fullValue, LocalTime now) {
    const std::string value = DatePart(fullValue);
    if (value.size() < 2) return {};
    const int year = LeadingDigits(value.substr(0, 4));
    const int month = value.size() >= 7 ? LeadingDigits(value.substr(5, 2)) : 0;
    const int day = LeadingDigits(value.substr(value.size() - 2));
    const bool valid = year >= 1 && IsCalendarDay(year, month, day);
    const bool execution = Contains(name, "ReqdExctnDt") || Contains(name, "ReqdColltnDt");
    bool finding = year < 1900;
    if (!finding && valid) {
        const LocalTime date = MakeDate(year, month, day);
        finding = execution ? date < now : date > now;
    }
    if (!finding) return {};
    std::string text = "Hinweis: ";
    if (execution) {
        text += A(Contains(name, "ReqdExctnDt") ? "Der Ausführungstermin" : "Das Einzugsdatum");
        text += " liegt nicht in der Zukunft";
        if (year < 1900) text += "und ein Wert kleiner 1900 kann nicht von jedem Programm verarbeitet werden";
    } else {
        text += "Das Datum '" + fullValue + "' ";
        text += year < 1900 ? "kann nicht von jedem Programm verarbeitet werden." : "liegt nicht in der Vergangenheit!";
    }
    return text + "!";
}

RuleText DateRuleFinding(const std::string& name, const std::string& value, LocalTime now) {
    const std::string date = DateFinding(name, value, now);
    if (!date.empty()) return {date, Severity::Hint, "R034"};
    // The calendar says a date is no business day, or a collection date comes
    // too early; it gives the text alone, filled in from one of the two.
    std::string text = CalendarFinding(name, value, now);
    const RuleText& tooEarly = finding::kCollectionTooEarly;
    const size_t fixed = tooEarly.text.find('%');
    const bool warning = text.compare(0, fixed, tooEarly.text, 0, fixed) == 0;
    const RuleText& kind = warning ? tooEarly : finding::kNotBusinessDay;
    return {std::move(text), kind.severity, kind.code};
}

bool UnnestRequestedDate(std::string& name, const std::string& parent, std::string& value) {
    const size_t colon = name.rfind(':');
    const std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
    if (local != "Dt" && local != "DtTm") return false;
    if (!Contains(parent, "ReqdExctnDt") && !Contains(parent, "ReqdColltnDt")) return false;
    name = parent;
    const std::string trimmed = Trim(value);
    if (local == "DtTm" && trimmed.size() > 10 && trimmed[10] == 'T') value = trimmed.substr(0, 10);
    return true;
}

}  // namespace valorix
