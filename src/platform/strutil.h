// Small string helpers for the engine's narrow (CP1252) text.
#pragma once
#include <cstdarg>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace valorix {

/// printf-style formatting into a std::string (C99 conversions on every system).
#ifdef _WIN32
std::string Format(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#endif

/// True for space, tab, line feed, vertical tab, form feed and carriage return.
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string Trim(std::string_view s);
/// ASCII upper case; other bytes stay as they are.
std::string ToUpperAscii(std::string_view s);
/// Case-insensitive ASCII comparison.
bool EqualsNoCase(std::string_view a, std::string_view b);
inline bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
inline bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
inline bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
/// True when `s` ends with one of `tails`.
inline bool EndsWithAny(std::string_view s, std::initializer_list<const char*> tails) {
    for (const char* t : tails)
        if (EndsWith(s, t)) return true;
    return false;
}
/// True when the text holds a control character (below 0x20, or DEL).
bool HasControlCharacters(std::string_view s);
/// Removes every occurrence of `what` from `s`.
std::string RemoveAll(std::string s, std::string_view what);

/// The decimal number at the start of a text: an optional sign ('+' or '-',
/// none when `sign` is false), then digits. `length` counts the characters
/// read, 0 when the text begins with no number; a number beyond long long is
/// `overflow`, its `value` the nearest bound.
struct LeadingNumber {
    long long value = 0;
    size_t length = 0;
    bool overflow = false;
};
LeadingNumber ReadLeadingNumber(std::string_view text, bool sign = true);
/// The number that all of `text` writes in decimal digits, with an optional
/// sign when `sign`; nothing for an empty text, any other character or a
/// number beyond long long.
std::optional<long long> ParseNumber(std::string_view text, bool sign = true);

}  // namespace valorix
