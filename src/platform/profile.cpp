/*
 * Reads and writes the per-user profile either in the Windows registry under HKEY_CURRENT_USER or
 * in a folder tree under m_root, where each key is a folder and each value a file holding its
 * text. The constructor settles the backing once, and every accessor branches on m_registry, so
 * builds other than Windows only ever use the folder tree. Full key names given to KeyExists and
 * MoveRegistryTree are split into a predefined root and a sub-key path, then mapped to registry
 * handles or to a folder named after the root's short name.
 */
#include "platform/profile.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/strutil.h"

namespace valorix {

namespace {
// Sub-key of the application below HKEY_CURRENT_USER; SectionKey puts each section as a key
// beneath it.
const char kAppKey[] = "Software\\Norvane\\Valorix";

#ifdef _WIN32

// Registry names go through AsUtf8 and then WidePath, the same conversion file paths get.
std::wstring Wide(std::string_view text) { return WidePath(AsUtf8(text)); }

// The predefined key and the sub-key path of a full key name such as
// "HKCU\\Software\\Brelot\\Valorix" (root names long or short, any case).
bool SplitKeyName(const std::string& fullName, HKEY& root, std::wstring& subKey) {
    // Trailing backslashes are dropped, so "HKCU\\" names the root itself with an empty sub-key.
    std::string name = fullName;
    while (!name.empty() && name.back() == '\\') name.pop_back();
    const size_t cut = name.find('\\');
    // With no backslash, cut is npos and substr takes the whole name as the root name.
    const std::string rootName = ToUpperAscii(name.substr(0, cut));
    static const struct {
        const char* longName;
        const char* shortName;
        HKEY key;
    } kRoots[] = {{"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
                  {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
                  {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
                  {"HKEY_USERS", "HKU", HKEY_USERS},
                  {"HKEY_CURRENT_CONFIG", "HKCC", HKEY_CURRENT_CONFIG}};
    for (const auto& r : kRoots) {
        if (rootName != r.longName && rootName != r.shortName) continue;
        root = r.key;
        subKey = cut == std::string::npos ? std::wstring() : Wide(name.substr(cut + 1));
        // A name longer than 292 characters is refused even when its root matched.
        return name.size() <= 292;
    }
    return false;
}

std::wstring SectionKey(const std::string& section) { return Wide(std::string(kAppKey) + "\\" + section); }

#endif
}  // namespace

IniProfile::IniProfile(std::string root) : m_root(std::move(root)) {
    // A given root always selects the folder tree; only an empty root consults XDG_CONFIG_HOME,
    // and an empty value of that variable counts as unset.
    if (m_root.empty()) {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        if (xdg && *xdg) {
            m_root = xdg;
        } else {
#ifdef _WIN32
            m_registry = true;
#else
            const char* home = std::getenv("HOME");
            // Without HOME the root becomes "/.config" at the top of the file system.
            m_root = std::string(home ? home : "") + "/.config";
#endif
        }
    }
}

std::string IniProfile::AppKeyPath() const {
    if (m_registry) return std::string("HKCU\\") + kAppKey;
    return m_root + "/HKCU/Software/Norvane/Valorix";
}

std::string IniProfile::ValuePath(const std::string& section, const std::string& key) const {
    return AppKeyPath() + "/" + section + "/" + key;
}

std::string IniProfile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
#ifdef _WIN32
    if (m_registry) {
        const std::wstring sub = SectionKey(section), name = Wide(key);
        DWORD type = 0, size = 0;
        // The first call passes no buffer and only learns the type and byte size; a DWORD value is
        // read by GetInt and returned as decimal text.
        if (RegGetValueW(HKEY_CURRENT_USER, sub.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, nullptr,
                         &size) != ERROR_SUCCESS)
            return def;
        if (type == REG_DWORD) return std::to_string(GetInt(section, key, 0));
        // Sized from the first call's byte count plus one character; the second call accepts only
        // REG_SZ, so a value whose type changed in between yields def.
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegGetValueW(HKEY_CURRENT_USER, sub.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
            ERROR_SUCCESS)
            return def;
        return Utf8Path(value.c_str());
    }
#endif
    // In the folder tree the whole file is the value, bytes unchanged and untrimmed; a missing
    // file yields def.
    std::ifstream in(FsPath(ValuePath(section, key)), std::ios::binary);
    if (!in) return def;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int IniProfile::GetInt(const std::string& section, const std::string& key, int def) const {
#ifdef _WIN32
    if (m_registry) {
        DWORD value = 0, size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, SectionKey(section).c_str(), Wide(key).c_str(), RRF_RT_REG_DWORD, nullptr,
                         &value, &size) == ERROR_SUCCESS)
            return static_cast<int>(value);
    }
#endif
    // A registry value that is missing or no DWORD falls through to GetString, which reads a
    // REG_SZ text; a text with no leading number gives def.
    std::string text = Trim(GetString(section, key, {}));
    if (text.empty()) return def;
    const LeadingNumber n = ReadLeadingNumber(text);
    if (n.length == 0) return def;
    // Numbers outside int are clamped: 5000000000 becomes INT_MAX.
    return static_cast<int>(std::clamp<long long>(n.value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

bool IniProfile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
#ifdef _WIN32
    if (m_registry) {
        const std::wstring text = Wide(value);
        // The byte count includes the terminating wide character; RegSetKeyValueW creates the
        // section key when it is missing.
        return RegSetKeyValueW(HKEY_CURRENT_USER, SectionKey(section).c_str(), Wide(key).c_str(), REG_SZ, text.c_str(),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
#endif
    std::error_code ec;
    // A failure here is not checked; the open below then fails, and the stream's state reports it.
    std::filesystem::create_directories(FsPath(AppKeyPath() + "/" + section), ec);
    std::ofstream out(FsPath(ValuePath(section, key)), std::ios::binary | std::ios::trunc);
    out << value;
    return static_cast<bool>(out);
}

bool IniProfile::WriteInt(const std::string& section, const std::string& key, int value) {
#ifdef _WIN32
    if (m_registry) {
        // A negative number is stored as its DWORD bit pattern, and GetInt casts it back to int.
        const DWORD number = static_cast<DWORD>(value);
        return RegSetKeyValueW(HKEY_CURRENT_USER, SectionKey(section).c_str(), Wide(key).c_str(), REG_DWORD, &number,
                               sizeof number) == ERROR_SUCCESS;
    }
#endif
    return WriteString(section, key, std::to_string(value));
}

std::string IniProfile::KeyFolder(const std::string& fullName) const {
    std::string name = fullName;
    while (!name.empty() && name.back() == '\\') name.pop_back();
    const size_t cut = name.find('\\');
    const std::string root = ToUpperAscii(name.substr(0, cut));
    static const std::pair<const char*, const char*> kRoots[] = {
        {"HKEY_CLASSES_ROOT", "HKCR"}, {"HKEY_CURRENT_USER", "HKCU"},     {"HKEY_LOCAL_MACHINE", "HKLM"},
        {"HKEY_USERS", "HKU"},         {"HKEY_PERFORMANCE_DATA", "HKPD"}, {"HKEY_CURRENT_CONFIG", "HKCC"},
        {"HKEY_DYN_DATA", "HKDD"}};
    std::string folder;
    for (const auto& [longName, shortName] : kRoots)
        if (root == longName || root == shortName) folder = m_root + "/" + shortName;
    // Any matching root maps to a folder named by its short name, so HKEY_CURRENT_USER and hkcu
    // both give m_root + "/HKCU"; an unknown root or a name over 292 characters gives empty.
    if (folder.empty() || name.size() > 292) return {};
    if (cut != std::string::npos) {
        std::string sub = name.substr(cut + 1);
        // Example: "HKCU\\Software\\X" becomes m_root + "/HKCU/Software/X".
        for (char& c : sub)
            if (c == '\\') c = '/';
        folder += "/" + sub;
    }
    return folder;
}

bool IniProfile::KeyExists(const std::string& fullName) const {
#ifdef _WIN32
    if (m_registry) {
        HKEY root, key;
        std::wstring sub;
        if (!SplitKeyName(fullName, root, sub)) return false;
        // Opening with KEY_READ proves the key exists; the handle is closed at once.
        if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
#endif
    const std::string folder = KeyFolder(fullName);
    std::error_code ec;
    // An unknown root gives an empty folder and false; a file-system error also counts as false.
    return !folder.empty() && std::filesystem::is_directory(FsPath(folder), ec);
}

int IniProfile::MoveRegistryTree(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (m_registry) {
        HKEY sourceRoot, targetRoot, source, target;
        std::wstring sourceSub, targetSub;
        // Existence is checked separately, so a missing source returns before any target key is
        // created.
        if (!SplitKeyName(from, sourceRoot, sourceSub) || !KeyExists(from)) return ERROR_FILE_NOT_FOUND;
        if (!SplitKeyName(to, targetRoot, targetSub)) return ERROR_INVALID_PARAMETER;
        LSTATUS status = RegOpenKeyExW(sourceRoot, sourceSub.c_str(), 0, KEY_READ, &source);
        if (status != ERROR_SUCCESS) return static_cast<int>(status);
        // RegCreateKeyExW opens the target when it already exists, so the copy merges into it.
        status = RegCreateKeyExW(targetRoot, targetSub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr);
        if (status == ERROR_SUCCESS) {
            // Values and sub-keys are copied first; the source goes only when all arrived.
            status = RegCopyTreeW(source, nullptr, target);
            RegCloseKey(target);
        }
        RegCloseKey(source);
        // The delete runs only when both the create and the copy succeeded; otherwise their status
        // is returned and the source stays.
        if (status == ERROR_SUCCESS) status = RegDeleteTreeW(sourceRoot, sourceSub.c_str());
        return static_cast<int>(status);
    }
#endif
    namespace fs = std::filesystem;
    const std::string source = KeyFolder(from), target = KeyFolder(to);
    // 2 for an unknown or missing source and 87 for an unknown target root; other failures return
    // the std::error_code value.
    if (source.empty() || !KeyExists(from)) return 2;
    if (target.empty()) return 87;
    std::error_code ec;
    fs::create_directories(FsPath(target), ec);
    if (ec) return ec.value();
    // Values and sub-keys are copied first; the source goes only when all arrived.
    fs::copy(FsPath(source), FsPath(target), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return ec.value();
    // Runs only after a complete copy; if it fails, the copy at the target remains.
    fs::remove_all(FsPath(source), ec);
    return ec ? ec.value() : 0;
}

}  // namespace valorix
