// Private profile (INI) files with the semantics the program relies on:
// sections and keys compare case-insensitively, values are trimmed and cut
// to the caller's buffer size, lines without "=" and ";" comments are ignored.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace valorix {

/// One line of an INI file; white space around its parts, a carriage return
/// too, is no part of them.
struct IniLine {
    enum Kind {
        Blank,    // nothing but white space
        Comment,  // ";" first
        Section,  // "[name]"
        Entry,    // "key=value"
        Other     // anything else, such as text without "="
    } kind = Blank;
    std::string name;   // the section's name or the entry's key
    std::string value;  // the entry's value
};
IniLine ParseIniLine(std::string_view text);

/// Value of `key` in `section`, cut to `bufSize - 1` characters; `def` when absent.
std::string ReadIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& def, size_t bufSize);
/// Every key and value (both trimmed) of `section`, in file order; a key may repeat.
std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string& path, const std::string& section);
/// Leading (optionally signed) decimal digits of the value; `def` when the key is
/// absent, 0 when the value does not begin with digits.
int ReadIniInt(const std::string& path, const std::string& section, const std::string& key, int def);
/// Sets `key` in `section`, creating the file, section or key as needed; the
/// file is replaced in one step. Returns false when it cannot be written.
bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace valorix
