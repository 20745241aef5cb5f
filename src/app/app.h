// The application values shared by the check, the GUI and the command line:
// data folder, schema extraction, the local SCL directory and the profile options.
#pragma once
#include <optional>
#include <string>
#include <utility>

#include "platform/profile.h"

#include "rules/blzdirectory.h"
#include "rules/sclimport.h"

namespace valorix {

/// The version string of a build version "a.b.c" or "a.b.c.d": a final ".0"
/// of a four-part version is dropped once (1.8.0.0 gives 1.8.0, 1.8.0.10
/// stays); empty input gives the fallback "1.5.0".
std::string VersionFromBuild(const std::string& buildVersion);

/// Where the program and its data live.
struct AppFolders {
    std::string program;  ///< the program file's folder, with a trailing "/"
    std::string base;     ///< the base of the default data folder
    /// This program's own: ProgramFolder() and BaseFolder().
    static AppFolders Installed();
};

class AppValues {
public:
    /// `profileRoot` empty: the default profile location.
    explicit AppValues(std::string profileRoot = {}, AppFolders folders = AppFolders::Installed());

    /// The toolkit-free start-up: data folder, schema extraction, the table
    /// of the formats' dates (NVFORMAT.INI), report file name, SCL directory. `dataFolderOverride` names the data folder
    /// directly (it is created when missing); `sclOverride` names the SCL
    /// directory file. Returns false when an explicit data folder cannot be created.
    bool Startup(const std::optional<std::string>& dataFolderOverride = std::nullopt,
                 const std::optional<std::string>& sclOverride = std::nullopt);

    /// Determines (moving the legacy folder or creating the default when
    /// needed) and returns the data folder.
    std::string DetermineDataFolder();
    /// Finds "NVSCL.INI" (program folder first, then data folder) and reads its "STAND".
    void FindSclDirectory();
    /// Uses `path` as the SCL directory file.
    void UseSclDirectory(const std::string& path);
    /// When no file exists at the SCL path, the path becomes the data folder's
    /// "NVSCL.INI" (where a download will put it); run at each view initialisation.
    void CompleteSclIniPath();
    /// Where a downloaded or imported directory goes: "NVSCL.INI" of the
    /// program folder when that file exists, else the data folder's.
    std::string SclTargetPath() const;
    /// Imports the Bundesbank's SCL file `source` into SclTargetPath (as
    /// `--import-scl` does) and uses it from now on.
    Outcome<SclImport> ImportScl(const std::string& source);
    /// The bank codes with their BICs: "BLZBIC.TXT" of the data folder,
    /// written by `--import-blz`; the check uses it when it exists.
    std::string BlzTargetPath() const;
    /// Imports the Bundesbank's bank code file `source` into BlzTargetPath
    /// (as `--import-blz` does, valid from the file's modification date) and
    /// uses it from now on.
    Outcome<BlzImport> ImportBlz(const std::string& source);
    /// Moves the profile of an earlier name ("Brelot", then "Quendal") to the
    /// current key, unless the current key exists.
    void MigrateLegacyProfile();

    int GetOptionInt(const std::string& key, int def) const { return m_profile.GetInt("OPTION", key, def); }
    /// [OPTION] SAX, unless the caller forced a mode.
    bool SaxMode() const { return m_saxOverride ? *m_saxOverride : GetOptionInt("SAX", 0) != 0; }
    void ForceSaxMode(bool on) { m_saxOverride = on; }
    /// [OPTION] PARSERTEXT: the parser's own messages are shown instead of
    /// their German sentences, unless the caller forced a choice.
    bool ParserTextMode() const {
        return m_parserTextOverride ? *m_parserTextOverride : GetOptionInt("PARSERTEXT", 0) != 0;
    }
    void ForceParserText(bool on) { m_parserTextOverride = on; }
    int ExpandOption() const { return GetOptionInt("EXPAND", 1); }
    int ShowSecondsOption() const { return GetOptionInt("SHOWSEC", 0); }

    /// This build's version, as VersionFromBuild gives it.
    const std::string& Version() const { return m_version; }
    const std::string& ProgramFolder() const { return m_folders.program; }
    const std::string& DataFolder() const { return m_dataFolder; }
    /// Every schema the last start-up had to write was written.
    bool SchemasWritten() const { return m_schemasWritten; }
    /// The temporary report page of this run, in the data folder.
    const std::string& ReportFile() const { return m_reportFile; }
    /// The SCL directory file the check reads, and its "STAND".
    const std::string& SclIniPath() const { return m_sclIniPath; }
    const std::string& SclStand() const { return m_sclStand; }
    /// The newer program's page and version the update server announced.
    const std::string& UpdateUrl() const { return m_updateUrl; }
    const std::string& UpdateVersion() const { return m_updateVersion; }
    /// A check may use a second core of its own (for the older DK subset).
    bool SpareCore() const { return m_spareCore; }
    IniProfile& Profile() { return m_profile; }
    const IniProfile& Profile() const { return m_profile; }

    /// Uses `folder` as the data folder as it is: nothing is created or
    /// written there (Startup does that).
    void SetDataFolder(std::string folder) { m_dataFolder = std::move(folder); }
    void SetSclIniPath(std::string path) { m_sclIniPath = std::move(path); }
    void SetSclStand(std::string stand) { m_sclStand = std::move(stand); }
    void SetUpdateUrl(std::string url) { m_updateUrl = std::move(url); }
    void SetUpdateVersion(std::string version) { m_updateVersion = std::move(version); }
    /// Off while a batch keeps every core busy with files.
    void SetSpareCore(bool on) { m_spareCore = on; }
    /// Another version than this build's, for the update offer's tests.
    void SetVersion(std::string version) { m_version = std::move(version); }

private:
    std::string m_version;
    AppFolders m_folders;
    std::string m_dataFolder;
    bool m_schemasWritten = true;
    std::string m_reportFile;
    std::string m_sclIniPath;
    std::string m_sclStand;
    std::string m_updateUrl;
    std::string m_updateVersion;
    bool m_spareCore = true;
    IniProfile m_profile;
    std::optional<bool> m_saxOverride;
    std::optional<bool> m_parserTextOverride;
};

}  // namespace valorix
