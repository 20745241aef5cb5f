#include "app/app.h"

#include <unistd.h>

#include <filesystem>

#include "app/schemastore.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/strutil.h"
#include "rules/blzdirectory.h"
#include "rules/lifecycle.h"
#include "rules/scldirectory.h"

namespace valorix {
namespace fs = std::filesystem;

namespace {
// Moves a folder; across file systems it is copied and the source removed.
void MoveFolder(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(FsPath(from), FsPath(to), ec);
    if (!ec) return;
    fs::copy(FsPath(from), FsPath(to), fs::copy_options::recursive, ec);
    if (!ec) fs::remove_all(FsPath(from), ec);
}
}  // namespace

std::string VersionFromBuild(const std::string& buildVersion) {
    if (buildVersion.empty()) return "1.5.0";
    std::string v = buildVersion;
    // A three-part version is taken as the four-part one with a final ".0".
    int dots = 0;
    for (char c : v) dots += c == '.';
    if (dots == 2) v += ".0";
    if (v.size() >= 2 && v.compare(v.size() - 2, 2, ".0") == 0) v.resize(v.size() - 2);
    return v;
}

AppFolders AppFolders::Installed() { return {ProgramFolder(), BaseFolder()}; }

AppValues::AppValues(std::string profileRoot, AppFolders folders)
    : m_version(VersionFromBuild(VALORIX_BUILD_VERSION)),
      m_folders(std::move(folders)),
      m_profile(std::move(profileRoot)) {}

std::string AppValues::DetermineDataFolder() {
    const std::string configured = ReadIniString(m_folders.program + "Valorix.ini", "DATEN", "PATH", "", 260);
    const std::string defaultFolder = m_folders.base + "/Norvane/Valorix";
    std::string candidate = configured.empty() ? defaultFolder : configured;
    const bool isDefault = configured.empty();
    if (!EntryExists(candidate) && isDefault && EntryExists(m_folders.base + "/BRELOT/Valorix")) {
        std::error_code ec;
        fs::create_directories(FsPath(m_folders.base + "/Norvane"), ec);  // the new parent may not exist yet
        MoveFolder(m_folders.base + "/BRELOT/Valorix", candidate);
    }
    if (!EntryExists(candidate)) {
        candidate = defaultFolder;
        std::error_code ec;
        // The base folder may itself be missing on a fresh account.
        fs::create_directories(FsPath(m_folders.base + "/Norvane"), ec);
        if (!EntryExists(candidate)) fs::create_directory(FsPath(candidate), ec);
    }
    return candidate;
}

void AppValues::UseSclDirectory(const std::string& path) {
    m_sclIniPath = path;
    m_sclStand = ReadSclStand(path).substr(0, 9);
}

void AppValues::CompleteSclIniPath() {
    if (!IsFile(m_sclIniPath)) m_sclIniPath = m_dataFolder + "/NVSCL.INI";
}

std::string AppValues::SclTargetPath() const {
    const std::string inProgram = m_folders.program + "NVSCL.INI";
    return IsFile(inProgram) ? inProgram : m_dataFolder + "/NVSCL.INI";
}

Outcome<SclImport> AppValues::ImportScl(const std::string& source) {
    const std::string target = SclTargetPath();
    Outcome<SclImport> r = ImportSclDirectory(source, target);
    if (r) UseSclDirectory(target);
    return r;
}

std::string AppValues::BlzTargetPath() const { return m_dataFolder + "/BLZBIC.TXT"; }

Outcome<BlzImport> AppValues::ImportBlz(const std::string& source) {
    Outcome<BlzImport> r = ImportBlzFile(source, BlzTargetPath(), "");
    if (r) UseBlzDirectory(BlzTargetPath());
    return r;
}

void AppValues::FindSclDirectory() {
    m_sclIniPath.clear();
    m_sclStand.clear();
    std::string path;
    if (IsFile(m_folders.program + "NVSCL.INI")) path = m_folders.program + "NVSCL.INI";
    else if (IsFile(m_dataFolder + "/NVSCL.INI")) path = m_dataFolder + "/NVSCL.INI";
    if (!path.empty()) UseSclDirectory(path);
}

bool AppValues::Startup(const std::optional<std::string>& dataFolderOverride,
                        const std::optional<std::string>& sclOverride) {
    if (dataFolderOverride) {
        std::error_code ec;
        fs::create_directories(FsPath(*dataFolderOverride), ec);
        if (!IsDirectory(*dataFolderOverride)) return false;
        m_dataFolder = *dataFolderOverride;
        while (m_dataFolder.size() > 1 && m_dataFolder.back() == '/') m_dataFolder.pop_back();
    } else {
        m_dataFolder = DetermineDataFolder();
    }
    m_schemasWritten = ExtractSchemas(m_dataFolder);
    InstallLifecycleFile(m_dataFolder);  // a check without it uses the built-in table and says so
    m_reportFile = Format("%s/%X.htm", m_dataFolder.c_str(), static_cast<unsigned>(getpid()));
    if (sclOverride) UseSclDirectory(*sclOverride);
    else FindSclDirectory();
    UseBlzDirectory(BlzTargetPath());
    return true;
}

void AppValues::MigrateLegacyProfile() {
    const std::string current = "HKCU\\Software\\Norvane\\Valorix";
    if (m_profile.KeyExists(current)) return;
    for (const char* legacy : {"HKCU\\Software\\Brelot\\Valorix", "HKCU\\Software\\Quendal\\Valorix"}) {
        if (!m_profile.KeyExists(legacy)) continue;
        m_profile.MoveRegistryTree(legacy, current);  // the result does not matter
        return;
    }
}

}  // namespace valorix
