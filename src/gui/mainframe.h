// The main window: menus, toolbar "Standard", status bar, the view's pages
// (grid, text, browser) in the centre and the docking panes "Strukturansicht"
// and "Ausgabe". Every decision comes from the toolkit-free view logic; the
// frame draws its models and forwards the user's requests.
#pragma once
#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/docview.h>
#include <wx/cmndata.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/onlinework.h"
#include "ui/framelogic.h"
#include "ui/structureview.h"
#include "ui/viewmodel.h"

class wxStaticText;
class wxTextCtrl;

namespace valorix {
class CheckHistory;
}

namespace valorix::gui {

class RowsCtrl;
class OutputListCtrl;
class TextPageCtrl;
class BrowserPage;
class ProgressDlg;
class ValorixView;
class StatusPage;

/// What only the desktop program keeps while it runs.
struct DesktopValues {
    unsigned appLook = 214;  ///< the look of the panes ([Workspace] ApplicationLook)
    bool helpOpen = false;   ///< set while the help command runs
};

class MainFrame : public wxDocParentFrame {
public:
    MainFrame(wxDocManager* docs, AppValues& values, IPrompt& prompt);
    ~MainFrame() override;

    // The view's side.
    void AttachView(ValorixView* view);
    void DetachView(ValorixView* view);
    /// Lets go of everything shown of the document, which is about to go or
    /// to be loaded anew: grid, tree, text, output and the view logic.
    void DropDocument();
    /// Rebuilds grid, tree, pages and output pane from the checked document.
    void Fill(const CheckDocument& doc);
    /// Event mode: the rows drawn while the check of `doc` runs its rule
    /// pass; the fill after the check goes on from them.
    IEventSink* EventRows(const CheckDocument& doc);
    /// The history's answer for the slip of the file `path` (its lines for
    /// the summary); none when the history is switched off.
    std::vector<std::string> HistoryAnswer(const FileSummary& slip, const std::string& path);
    /// A status report's groups matched to the sent files the history holds
    /// (for the page "Status"); nothing when the history is switched off.
    void MatchStatus(StatusReport& status);
    /// The check of the file `path` begins: a large file shows the progress
    /// dialog from now on, which the fill then goes on with.
    void BeginCheck(const std::string& path);
    /// The check and its fill are over.
    void EndCheck();

    // What the user does, as the commands do it.
    /// Loads, checks and shows a file (the recent-file path): false when it
    /// could not be read or checked; the empty document is shown then.
    bool OpenFile(std::string path);
    /// "Schließen": the empty document.
    void CloseFile();
    /// Files dropped on the window or named on the command line: the first
    /// is opened, the others are named in a message (one document at a time).
    void OpenFiles(const std::vector<std::string>& files);
    void Copy();
    bool CanCopy() const;
    void MovePane(bool forward);
    void ToggleExpandOption();
    void ApplyLook(int id, bool store = true);
    void SelectFromTree(RowId row);
    void GoToPosition(long position);
    void HideOutputPane();
    /// The online check of the first fill: a newer program's page, or the
    /// download of a newer SCL directory.
    void StartupCheck();
    /// ID_SCL_DOWNLOAD: the SCL directory from the update server.
    void DownloadScl();
    /// Imports the Bundesbank's SCL file at `source` as the directory the
    /// checks use, and says the result in a message box.
    void ImportScl(const std::string& source);
    /// Imports the Bundesbank's bank code file at `source` for the check of
    /// IBAN and BIC ("BLZBIC.TXT" in the data folder, as `--import-blz`
    /// does), and says the result in a message box.
    void ImportBlz(const std::string& source);
    /// "Bericht speichern...": the menu command's id.
    static constexpr int kIdSaveReport = 40010 - 0x8000;
    /// Writes the open file's report to share (HTML) to `target`; false,
    /// after saying why, when there is no checked file or it cannot be written.
    bool SaveReport(const std::string& target);
    /// "In aktuelles Format umwandeln...": the menu command's id.
    static constexpr int kIdConvert = 40011 - 0x8000;
    /// Converts the open file of an older edition into the current DK subset,
    /// as the menu command does: asks its questions, then the save dialog,
    /// and shows the change list and the check of the new file in the
    /// output pane; false when nothing was written.
    bool ConvertOpenFile();
    /// The file a save command ("Bericht speichern...", "In aktuelles Format
    /// umwandeln...") writes to, from `suggested`; "" cancels. Unset: the
    /// save dialog asks.
    void ChooseSavePathWith(std::function<std::string(const std::string& suggested)> choose) {
        m_chooseSavePath = std::move(choose);
    }
    void ChooseReportPathWith(std::function<std::string(const std::string& suggested)> choose) {
        ChooseSavePathWith(std::move(choose));
    }
    /// True while the online check or a download runs on its worker thread.
    bool OnlineBusy() const;
    /// Shows or hides a pane ("Strukturansicht" or "Ausgabe") or the toolbar.
    void ShowPane(const wxString& name, bool show);
    bool IsPaneShown(const wxString& name);
    /// Activates a page by its id (kPageGrid, kPageText, kPageHtml, kPageSummary,
    /// kPageStatus while it is there).
    void ActivatePage(int pageId);
    int ActivePage() const;

    // Read back by tests and by the print command.
    StructureModel& Rows() { return m_rows; }
    const DesktopValues& Desktop() const { return m_desktop; }
    const OutputLines& Output() const { return m_output; }
    RowsCtrl* Grid() const { return m_grid; }
    RowsCtrl* Tree() const { return m_tree; }
    OutputListCtrl* OutputList() const { return m_outputList; }
    TextPageCtrl* TextPage() const { return m_text; }
    BrowserPage* Browser() const { return m_browser; }
    /// The page "Zusammenfassung": the summary slip of the open payment file.
    wxTextCtrl* SummaryPage() const { return m_summaryPage; }
    /// The page "Status": the bank's answer of the open status report or
    /// statement; among the pages only while such a file is shown.
    StatusPage* StatusView() const { return m_statusPage; }
    bool StatusPageShown() const;
    /// Opens the sent file `path` as "Öffnen" does and selects its line `line`
    /// (1-based) in the text; false when it could not be opened.
    bool OpenAtLine(const std::string& path, long line);
    /// What "Ausgabe Drucken" prints: the slip or the bank's answer while its
    /// page is active, else the output lines.
    std::string CurrentPrintText() const;
    wxAuiNotebook* Pages() const { return m_pages; }
    wxAuiManager& Aui() { return m_aui; }
    const RecentFiles& Recent() const { return m_recent; }
    const std::string& PrintText() const { return m_printText; }
    StructureView* View() const { return m_structureView.get(); }
    /// The selected row's name and description below the grid.
    wxString DescriptionTitle() const;
    wxString DescriptionText() const;
    wxPrintData& PrintData() { return m_printData; }
    /// Tells what the fill of a large file shows while it runs (tests).
    void OnProgressCreated(std::function<void(IProgress*)> fn) { m_onProgress = std::move(fn); }

private:
    /// What a fill draws into: the frame's grid, tree, pages and output pane.
    ViewTargets Targets();
    void CreateMenus();
    void CreateToolbar();
    void CreatePanes();
    void RebuildRecentMenu();
    /// The row's name and description below the grid.
    void ShowDescription(RowId row);
    /// Puts the page "Status" among the pages or takes it off.
    void ShowStatusPage(bool show);
    /// The code and the parser's text of a finding's output line, once it is chosen.
    void DescribeFinding(const OutputLine& line);
    /// Engine text for the screen, naming the open file by its real name.
    wxString ScreenW(std::string_view text) const;
    void StoreLayout();
    void RestoreLayout();
    void UpdateKeyIndicators();
    /// The caption of the pane with the keyboard focus is the active one.
    void FollowFocusWithCaptions();
    void ApplyToolbarOptions();
    void AddToolButtons();
    /// What copy does now, by the window with the focus; `edit` gets the
    /// focused edit control when there is one.
    CopyAction CopyActionNow(wxTextCtrl** edit) const;
    wxWindow* FocusTarget(FocusPlace place) const;
    FocusPlace PlaceOf(wxWindow* focus) const;

    void OnOpen(wxCommandEvent&);
    void OnImportScl(wxCommandEvent&);
    void OnImportBlz(wxCommandEvent&);
    void OnSaveReport(wxCommandEvent&);
    /// The save dialog with `title` and `filter`, or the chooser tests set.
    std::string ChooseSavePath(const wxString& title, const std::string& suggested, const wxString& filter);
    void ShowOnlineStatus(const std::string& text);
    void OnRecent(wxCommandEvent&);
    void OnPrint(wxCommandEvent&);
    void OnPrintSetup(wxCommandEvent&);
    void OnPrintPreview(wxCommandEvent&);
    void OnAbout(wxCommandEvent&);
    void OnHelp(wxCommandEvent&);
    void OnCustomize(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void OnActivate(wxActivateEvent&);
    void OnIdle(wxIdleEvent&);

    AppValues& m_values;
    DesktopValues m_desktop;
    IPrompt& m_prompt;
    wxAuiManager m_aui;
    wxAuiNotebook* m_pages = nullptr;
    RowsCtrl* m_grid = nullptr;
    wxStaticText* m_descriptionTitle = nullptr;
    wxStaticText* m_description = nullptr;
    TextPageCtrl* m_text = nullptr;
    BrowserPage* m_browser = nullptr;
    wxTextCtrl* m_summaryPage = nullptr;
    StatusPage* m_statusPage = nullptr;
    bool m_statusActive = false;  ///< the page "Status" was active when it was taken off
    RowsCtrl* m_tree = nullptr;
    OutputListCtrl* m_outputList = nullptr;
    wxAuiToolBar* m_toolbar = nullptr;
    wxMenu* m_fileMenu = nullptr;
    std::unique_ptr<wxImageList> m_images;

    StructureModel m_rows;
    OutputLines m_output;
    std::unique_ptr<StructureView> m_structureView;
    /// The document whose check the structure view drew rows for, until its fill.
    const CheckDocument* m_viewOf = nullptr;
    /// The file whose check began last (UTF-8).
    std::string m_checkPath;
    /// The history of checked files, opened at the first check that uses it.
    std::unique_ptr<CheckHistory> m_history;
    ValorixView* m_view = nullptr;
    std::string m_printText;
    std::string m_summaryPrintText;  ///< the slip's lines joined by CR LF; empty: nothing to print
    RecentFiles m_recent;
    ScreenText m_screen;  ///< names the open file by its real name
    wxPrintData m_printData;
    wxWeakRef<wxWindow> m_focusMemory;
    bool m_firstFill = true;
    std::unique_ptr<OnlineWork> m_online;
    std::function<void(IProgress*)> m_onProgress;
    std::function<std::string(const std::string&)> m_chooseSavePath;
    /// What the output pane shows after a conversion, until the next fill.
    OutputLines m_convertLines;
    std::unique_ptr<ProgressDlg> m_checkProgress;  ///< shown from the start of a large file's check
};

}  // namespace valorix::gui
