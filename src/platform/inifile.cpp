#include "platform/inifile.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/paths.h"
#include "platform/strutil.h"

namespace valorix {
namespace {

std::vector<std::string> ReadLines(const std::string& path, bool* exists) {
    std::vector<std::string> lines;
    std::ifstream in(FsPath(path), std::ios::binary);
    *exists = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

IniLine ParseIniLine(std::string_view text) {
    IniLine l;
    const std::string t = Trim(text);
    if (t.empty()) return l;
    if (t.size() >= 2 && t.front() == '[') {
        const size_t close = t.find(']');
        if (close != std::string::npos) {
            l.kind = IniLine::Section;
            l.name = Trim(std::string_view(t).substr(1, close - 1));
            return l;
        }
    }
    const size_t eq = t.find('=');
    if (t[0] == ';' || eq == std::string::npos) {
        l.kind = t[0] == ';' ? IniLine::Comment : IniLine::Other;
        return l;
    }
    l.kind = IniLine::Entry;
    l.name = Trim(std::string_view(t).substr(0, eq));
    l.value = Trim(std::string_view(t).substr(eq + 1));
    return l;
}

std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string& path, const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    bool exists = false;
    bool inSection = false;
    for (const std::string& line : ReadLines(path, &exists)) {
        IniLine l = ParseIniLine(line);
        if (l.kind == IniLine::Section) inSection = EqualsNoCase(l.name, section);
        else if (inSection && l.kind == IniLine::Entry) entries.emplace_back(std::move(l.name), std::move(l.value));
    }
    return entries;
}

namespace {
std::optional<std::string> Lookup(const std::string& path, const std::string& section, const std::string& key) {
    const std::string wanted = Trim(key);
    for (auto& [k, v] : ReadIniSection(path, section)) {
        if (!EqualsNoCase(k, wanted)) continue;
        // One pair of matching quotes around the value is not part of it.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            return v.substr(1, v.size() - 2);
        return v;
    }
    return std::nullopt;
}
}  // namespace

std::string ReadIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& def, size_t bufSize) {
    std::string value = Lookup(path, section, key).value_or(def);
    if (bufSize == 0) return {};
    if (value.size() > bufSize - 1) value.resize(bufSize - 1);
    return value;
}

int ReadIniInt(const std::string& path, const std::string& section, const std::string& key, int def) {
    auto value = Lookup(path, section, key);
    if (!value) return def;
    // Clamped to the 32-bit range, the same bound either side.
    return static_cast<int>(std::clamp<long long>(ReadLeadingNumber(*value).value, -0x7FFFFFFF, 0x7FFFFFFF));
}

bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
    bool exists = false;
    std::vector<std::string> lines = ReadLines(path, &exists);
    const std::string entry = key + "=" + value;
    bool inSection = false, done = false;
    size_t sectionEnd = std::string::npos;  // line index after the last line of the section
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        const IniLine l = ParseIniLine(lines[i]);
        if (l.kind == IniLine::Section) {
            if (inSection) break;
            inSection = EqualsNoCase(l.name, section);
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (l.kind != IniLine::Blank) sectionEnd = i + 1;
        if (l.kind == IniLine::Entry && EqualsNoCase(l.name, Trim(key))) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (sectionEnd != std::string::npos) {
            lines.insert(lines.begin() + static_cast<long>(sectionEnd), entry);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }
    // Through a new file and a rename: a reader sees the old file or the new one, never a part.
    std::string content;
    for (const std::string& line : lines) content += line + "\r\n";
    return WriteFileAtomically(path, content);
}

}  // namespace valorix
