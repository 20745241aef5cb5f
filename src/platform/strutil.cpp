#include "platform/strutil.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

namespace valorix {

std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap);
    return out;
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsSpace(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string ToUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string RemoveAll(std::string s, std::string_view what) {
    if (what.empty()) return s;
    size_t pos;
    while ((pos = s.find(what)) != std::string::npos) s.erase(pos, what.size());
    return s;
}

bool HasControlCharacters(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

LeadingNumber ReadLeadingNumber(std::string_view text, bool sign) {
    LeadingNumber n;
    const bool signed_ = sign && !text.empty() && (text[0] == '+' || text[0] == '-');
    const bool negative = signed_ && text[0] == '-';
    const char* begin = text.data() + (signed_ ? 1 : 0);
    // The magnitude unsigned: from_chars then takes digits only, no sign.
    unsigned long long magnitude = 0;
    const auto [at, error] = std::from_chars(begin, text.data() + text.size(), magnitude);
    if (at == begin) return n;
    n.length = static_cast<size_t>(at - text.data());
    const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) +
                                     (negative ? 1 : 0);
    if (error == std::errc::result_out_of_range || magnitude > limit) {
        n.overflow = true;
        magnitude = limit;
    }
    n.value = negative ? -static_cast<long long>(magnitude - 1) - 1 : static_cast<long long>(magnitude);
    if (negative && magnitude == 0) n.value = 0;
    return n;
}

std::optional<long long> ParseNumber(std::string_view text, bool sign) {
    const LeadingNumber n = ReadLeadingNumber(text, sign);
    if (n.length == 0 || n.length != text.size() || n.overflow) return std::nullopt;
    return n.value;
}

}  // namespace valorix
