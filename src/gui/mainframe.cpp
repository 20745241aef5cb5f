/*
 * Builds and runs the main window: menus, a toolbar, a status bar with lock-key fields, and panes
 * laid out by one wxAuiManager. The panes are a notebook of view pages, the structure tree and the
 * output list. All commands, together with their enable and check rules, are bound in the
 * constructor. A checked document reaches the window through EventRows and Fill, which build a
 * StructureView that writes into the row model m_rows, the output lines and the text page;
 * DropDocument detaches the controls and empties all of these again. Layout, look, toolbar choices
 * and recent files are kept in the profile.
 */
#include "gui/mainframe.h"

#include <wx/accel.h>
#include <wx/dnd.h>
#include <wx/artprov.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <new>

#include "app/app.h"
#include "app/history.h"
#include "app/statusmatch.h"
#include "core/checkdocument.h"
#include "gui/browserpage.h"
#include "gui/dialogs.h"
#include "gui/guiapp.h"
#include "gui/docview.h"
#include "gui/ids.h"
#include "gui/images.h"
#include "gui/outputlist.h"
#include "gui/printing.h"
#include "gui/progressdlg.h"
#include "gui/rowsctrl.h"
#include "gui/statuspage.h"
#include "gui/textpagectrl.h"
#include "gui/wxstr.h"
#include "online/help.h"
#include "online/onlinecheck.h"
#include "platform/paths.h"
#include "rules/blzdirectory.h"
#include "rules/sclimport.h"
#include "ui/convertcommand.h"
#include "ui/htmlpage.h"
#include "platform/prompt.h"
#include "platform/strutil.h"

namespace valorix::gui {
namespace {

// The stored perspective names panes by these strings, and they also serve as captions. A pane
// whose name changes no longer matches its saved layout.
const char* const kStructurePane = "Strukturansicht";
const char* const kOutputPane = "Ausgabe";
const char* const kToolbarPane = "Standard";

// A menu entry: the prompt is its help text in the status bar.
void Add(wxMenu* menu, int id, const char* label, const char* prompt, wxItemKind kind = wxITEM_NORMAL,
         const wxString& art = wxString()) {
    // The prompt becomes the item's help string, which the frame shows in its status bar while the
    // entry is highlighted.
    auto* item = new wxMenuItem(menu, id, U(label), U(prompt), kind);
    // Only normal items get a bitmap, even when art is named; check and radio items go without
    // one.
    if (!art.empty() && kind == wxITEM_NORMAL) item->SetBitmap(ToolImage(art, 16));
    menu->Append(item);
}

// One toolbar button. A row with id 0 stands for a separator: AddToolButtons adds one for it,
// while ApplyToolbarOptions and OnCustomize skip it.
struct ToolButton {
    int id;
    const char* tooltip;
    const char* prompt;
    const char* art;
};
// This order is the toolbar's order. It is also the order of the names and check boxes in the
// customise dialog, which OnCustomize matches back by position.
const ToolButton kToolButtons[] = {
    {ID_FILE_NEW, "Schließen", "Schließt das aktuelle Dokument.", "wxART_CLOSE"},
    {ID_FILE_OPEN, "Öffnen", "Öffnet ein vorhandenes Dokument.", "wxART_FILE_OPEN"},
    {ID_FILE_SAVE, "Speichern", "Speichert das aktive Dokument.", "wxART_FILE_SAVE"},
    {0, nullptr, nullptr, nullptr},
    {ID_EDIT_CUT, "Ausschneiden", "Überträgt die Auswahl in die Zwischenablage.", "wxART_CUT"},
    {ID_EDIT_COPY, "Kopieren", "Kopiert die Auswahl in die Zwischenablage.", "wxART_COPY"},
    {ID_EDIT_PASTE, "Einfügen", "Fügt den Inhalt der Zwischenablage ein.", "wxART_PASTE"},
    {0, nullptr, nullptr, nullptr},
    {ID_FILE_PRINT, "Ausgabe Drucken", "Druckt die Ausgabe des aktive Dokument.", "wxART_PRINT"},
    {ID_APP_ABOUT, "Info", "Zeigt Programm-, Versions- und Copyrightinformationen an.", "wxART_INFORMATION"},
};

// The caption colours of the nine looks.
struct Look {
    int id;
    wxColour active, activeEnd, inactive, inactiveEnd, activeText;
    int gradient;
    bool simpleTabs;
};
// One entry per radio item of the looks menu. Entry 5 is the fallback that ApplyLook uses for an
// id not found here.
const Look kLooks[] = {
    {ID_VIEW_APPLOOK_WIN_2000,
     {10, 36, 106},
     {166, 202, 240},
     {128, 128, 128},
     {192, 192, 192},
     *wxWHITE,
     wxAUI_GRADIENT_HORIZONTAL,
     true},
    {ID_VIEW_APPLOOK_OFF_XP,
     {182, 189, 210},
     {182, 189, 210},
     {212, 208, 200},
     {212, 208, 200},
     *wxBLACK,
     wxAUI_GRADIENT_NONE,
     true},
    {ID_VIEW_APPLOOK_WIN_XP,
     {0, 84, 227},
     {61, 149, 255},
     {122, 150, 223},
     {157, 185, 235},
     *wxWHITE,
     wxAUI_GRADIENT_VERTICAL,
     false},
    {ID_VIEW_APPLOOK_OFF_2003,
     {89, 135, 214},
     {3, 56, 147},
     {221, 236, 254},
     {129, 169, 226},
     *wxWHITE,
     wxAUI_GRADIENT_VERTICAL,
     false},
    {ID_VIEW_APPLOOK_VS_2005,
     {51, 94, 168},
     {153, 180, 209},
     {191, 205, 219},
     {240, 240, 240},
     *wxWHITE,
     wxAUI_GRADIENT_HORIZONTAL,
     false},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE,
     {101, 147, 207},
     {191, 219, 255},
     {213, 228, 242},
     {227, 239, 255},
     *wxBLACK,
     wxAUI_GRADIENT_VERTICAL,
     false},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK,
     {20, 20, 20},
     {83, 83, 83},
     {110, 110, 110},
     {150, 150, 150},
     *wxWHITE,
     wxAUI_GRADIENT_VERTICAL,
     false},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER,
     {157, 163, 174},
     {208, 212, 221},
     {221, 224, 230},
     {236, 238, 242},
     *wxBLACK,
     wxAUI_GRADIENT_VERTICAL,
     false},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA,
     {102, 175, 196},
     {191, 232, 242},
     {208, 230, 236},
     {230, 242, 246},
     *wxBLACK,
     wxAUI_GRADIENT_VERTICAL,
     false},
};

// The height of the output pane's list for `lines` lines of text.
int OutputPaneHeight(wxWindow* list, int lines) { return lines * (list->GetCharHeight() + 8) + 8; }

// Walks from w up through its parents, counting w itself. A null w, or a window outside the
// ancestor's tree, gives false.
bool IsInside(const wxWindow* w, const wxWindow* ancestor) {
    for (; w; w = w->GetParent())
        if (w == ancestor) return true;
    return false;
}

// The recent files are kept by their full paths, so that they open again
// from wherever the program starts next time.
std::string FullPath(const std::string& path) {
    // An empty path stays empty rather than turning into the current folder.
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(FsPath(path), error);
    // If no absolute path can be formed, the path is kept as given. Otherwise "." and ".." parts
    // are removed, so "dir/../a.xml" and "a.xml", started from the same folder, give one entry.
    return error ? path : PathString(full.lexically_normal());
}

// Files dropped on the window: the first is opened once the drop is over
// (the source waits for the answer meanwhile), the others are named.
class FileDrop : public wxFileDropTarget {
public:
    explicit FileDrop(MainFrame* frame) : m_frame(frame) {}
    // Returning true accepts the drop; the drop coordinates are not used.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> files;
        for (const wxString& name : names) files.push_back(PathS(name));
        // Nothing to open, so the drop is refused.
        if (files.empty()) return false;
        // The file list is copied into the deferred call. The drop handler can then return at
        // once, and the open and check run later from the event loop.
        m_frame->CallAfter([frame = m_frame, files] { frame->OpenFiles(files); });
        return true;
    }

private:
    MainFrame* m_frame;
};

}  // namespace

// The order of construction matters. The recent list is loaded before the menus, which build its
// entries. The panes exist before the look is applied to the notebook, and before the stored
// perspective, which names them, is loaded. m_aui.Update then shows everything once.
MainFrame::MainFrame(wxDocManager* docs, AppValues& values, IPrompt& prompt)
    : wxDocParentFrame(docs, nullptr, wxID_ANY, "Valorix", wxDefaultPosition, wxSize(1100, 760)),
      m_values(values),
      m_prompt(prompt) {
    SetIcon(ProgramIcon(32));
    m_images.reset(CreateStripImageList());
    m_aui.SetManagedWindow(this);
    m_aui.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_ALLOW_ACTIVE_PANE);
    m_online = std::make_unique<OnlineWork>(this, m_prompt);
    m_recent.Load(m_values.Profile());
    CreateMenus();
    CreateToolbar();
    CreateStatusBar(4);
    // Field 0 stretches and takes messages. Fields 1 to 3 are the CAP, NUM and SCRL indicators
    // that UpdateKeyIndicators fills.
    const int widths[] = {-1, 48, 48, 48};
    GetStatusBar()->SetStatusWidths(4, widths);
    SetStatusText(U("Bereit"));
    CreatePanes();
    // 214 is ID_VIEW_APPLOOK_VS_2005, the look used when the profile has none.
    m_desktop.appLook = static_cast<unsigned>(m_values.Profile().GetInt("Workspace", "ApplicationLook", 214));
    // false: the look just read is not written back to the profile.
    ApplyLook(static_cast<int>(m_desktop.appLook), false);
    RestoreLayout();
    m_aui.Update();
    // Files dropped anywhere on the window; the text pages would take the
    // names as text otherwise.
    SetDropTarget(new FileDrop(this));
    m_text->SetDropTarget(new FileDrop(this));
    m_summaryPage->SetDropTarget(new FileDrop(this));

    // Each command id is bound to one handler. The ranges for the recent files and for the looks
    // share a handler, and the event's id tells the entries apart.
    Bind(wxEVT_MENU, &MainFrame::OnOpen, this, ID_FILE_OPEN);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { CloseFile(); }, ID_FILE_NEW);
    Bind(wxEVT_MENU, &MainFrame::OnRecent, this, ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST);
    Bind(wxEVT_MENU, &MainFrame::OnPrint, this, ID_FILE_PRINT);
    Bind(wxEVT_MENU, &MainFrame::OnPrintSetup, this, ID_FILE_PRINT_SETUP);
    Bind(wxEVT_MENU, &MainFrame::OnPrintPreview, this, ID_FILE_PRINT_PREVIEW);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ID_APP_EXIT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Copy(); }, ID_EDIT_COPY);
    Bind(wxEVT_MENU, &MainFrame::OnAbout, this, ID_APP_ABOUT);
    Bind(wxEVT_MENU, &MainFrame::OnHelp, this, ID_HELP_FINDER);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { MovePane(true); }, ID_NEXT_PANE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { MovePane(false); }, ID_PREV_PANE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ToggleExpandOption(); }, ID_EXPAND_ALL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { ApplyLook(e.GetId()); }, ID_VIEW_APPLOOK_WIN_2000,
        ID_VIEW_APPLOOK_OFF_2007_AQUA);
    Bind(wxEVT_MENU, &MainFrame::OnCustomize, this, ID_VIEW_CUSTOMIZE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DownloadScl(); }, ID_SCL_DOWNLOAD);
    Bind(wxEVT_MENU, &MainFrame::OnImportScl, this, ID_SCL_IMPORT);
    Bind(wxEVT_MENU, &MainFrame::OnImportBlz, this, ID_BLZ_IMPORT);
    Bind(wxEVT_MENU, &MainFrame::OnSaveReport, this, kIdSaveReport);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ConvertOpenFile(); }, kIdConvert);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { HideOutputPane(); }, ID_VIEW_OUTPUTWND);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            GetStatusBar()->Show(!GetStatusBar()->IsShown());
            SendSizeEvent();
        },
        ID_VIEW_STATUS_BAR);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowPane(kToolbarPane, !IsPaneShown(kToolbarPane)); },
        ID_PANE_TOGGLE_TOOLBAR);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowPane(kStructurePane, !IsPaneShown(kStructurePane)); },
        ID_PANE_TOGGLE_STRUCTURE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowPane(kOutputPane, !IsPaneShown(kOutputPane)); }, ID_PANE_TOGGLE_OUTPUT);

    // Enable rules and check marks.
    auto never = [](wxUpdateUIEvent& e) { e.Enable(false); };
    // These commands are in the menus and the toolbar but always show disabled.
    for (int id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO})
        Bind(wxEVT_UPDATE_UI, never, id);
    // Print and preview are offered only when the active page has text to print; CurrentPrintText
    // decides which text that is.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!CurrentPrintText().empty()); }, ID_FILE_PRINT);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!CurrentPrintText().empty()); }, ID_FILE_PRINT_PREVIEW);
    // Saving the report needs the check's report text, whichever page is active.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!m_printText.empty()); }, kIdSaveReport);
    // Conversion needs a view and a file path. The empty document has no path.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_view && !m_screen.Path().empty()); }, kIdConvert);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanCopy()); }, ID_EDIT_COPY);
    // While the list is empty, the recent entries are disabled, which leaves the single
    // placeholder entry grey.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!m_recent.Files().empty()); }, ID_FILE_MRU_FIRST,
        ID_FILE_MRU_LAST);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetStatusBar() && GetStatusBar()->IsShown()); },
        ID_VIEW_STATUS_BAR);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(m_values.ExpandOption() != 0); }, ID_EXPAND_ALL);
    // A look item is checked when its id equals m_desktop.appLook, which ApplyLook sets.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(static_cast<unsigned>(e.GetId()) == m_desktop.appLook); },
        ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_OFF_2007_AQUA);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(IsPaneShown(kToolbarPane)); }, ID_PANE_TOGGLE_TOOLBAR);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(IsPaneShown(kStructurePane)); }, ID_PANE_TOGGLE_STRUCTURE);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(IsPaneShown(kOutputPane)); }, ID_PANE_TOGGLE_OUTPUT);

    // OnClose stores the layout. OnActivate and OnIdle keep the focus and the pane captions in
    // step.
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_ACTIVATE, &MainFrame::OnActivate, this);
    Bind(wxEVT_IDLE, &MainFrame::OnIdle, this);

    // The classic keys work alongside the usual ones: Ctrl+Insert copies, Shift+Delete cuts,
    // Shift+Insert pastes and Alt+Backspace undoes. F6 and Shift+F6 move the focus between the
    // view and the panes.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},     {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
        {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},   {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
        {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE}, {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
        {wxACCEL_CTRL, 'O', ID_FILE_OPEN},          {wxACCEL_CTRL, 'N', ID_FILE_NEW},
        {wxACCEL_CTRL, 'P', ID_FILE_PRINT},         {wxACCEL_CTRL, 'C', ID_EDIT_COPY},
        {wxACCEL_NORMAL, WXK_F1, ID_HELP_FINDER},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
}

MainFrame::~MainFrame() {
    m_online.reset();  // a worker that still runs finds no window any more
    // The manager is detached from the frame before the frame's windows go.
    m_aui.UnInit();
    // After this, the application's Frame() returns null, so later calls cannot reach this window.
    wxGetApp().FrameGone(this);
}

// Builds the four menus. The file menu is kept in m_fileMenu so that RebuildRecentMenu can redo
// its recent entries later.
void MainFrame::CreateMenus() {
    auto* bar = new wxMenuBar;
    m_fileMenu = new wxMenu;
    Add(m_fileMenu, ID_FILE_OPEN, "Ö&ffnen...\tCtrl+O", "Öffnet ein vorhandenes Dokument.", wxITEM_NORMAL,
        wxART_FILE_OPEN);
    Add(m_fileMenu, ID_FILE_NEW, "S&chließen\tCtrl+N", "Schließt das aktuelle Dokument.", wxITEM_NORMAL, wxART_CLOSE);
    Add(m_fileMenu, ID_FILE_SAVE, "&Speichern\tCtrl+S", "Speichert das aktive Dokument.", wxITEM_NORMAL, wxART_FILE_SAVE);
    Add(m_fileMenu, ID_FILE_SAVE_AS, "Speichern &unter...", "Speichert das aktive Dokument unter einem neuem Namen.");
    m_fileMenu->AppendSeparator();
    Add(m_fileMenu, ID_FILE_PRINT, "Ausgabe &Drucken...\tCtrl+P", "Druckt die Ausgabe des aktive Dokument.",
        wxITEM_NORMAL, wxART_PRINT);
    Add(m_fileMenu, ID_FILE_PRINT_PREVIEW, "Seiten&ansicht", "Zeigt die Ausgabe so an, wie sie gedruckt wird.",
        wxITEM_NORMAL, wxART_FIND);
    Add(m_fileMenu, ID_FILE_PRINT_SETUP, "Druck&einrichtung...", "Ändert den Drucker und die Druckoptionen.");
    Add(m_fileMenu, kIdSaveReport, "Be&richt speichern...",
        "Speichert den Prüfbericht mit der Datei als HTML Datei, die jeder Browser zeigt und druckt.");
    Add(m_fileMenu, kIdConvert, "In aktuelles Format u&mwandeln...",
        "Setzt eine Zahlungsdatei älterer Fassung (pain.001.001.03, pain.008.001.02 und die deutschen Varianten) "
        "in das aktuelle Format pain.001.001.09 bzw. pain.008.001.08 um und speichert sie als neue Datei.");
    m_fileMenu->AppendSeparator();
    Add(m_fileMenu, ID_SCL_IMPORT, "SCL-Verzeichnis &importieren...",
        "Übernimmt das SCL-Verzeichnis der Bundesbank (CSV-Datei) für die Prüfung der BICs.");
    Add(m_fileMenu, ID_BLZ_IMPORT, "Bank&leitzahlendatei importieren...",
        "Übernimmt die Bankleitzahlendatei der Bundesbank für den Abgleich von IBAN und BIC.");
    // The recent files: a group of their own between the last two separators.
    m_fileMenu->AppendSeparator();
    // RebuildRecentMenu inserts its entries just before this second separator.
    m_fileMenu->AppendSeparator();
#ifdef __WXMSW__
    // Alt+F4 closes the window through the system's own handling.
    Add(m_fileMenu, ID_APP_EXIT, "&Beenden", "Beendet die Anwendung.", wxITEM_NORMAL, wxART_QUIT);
#else
    // On other systems, Ctrl+Q is given as the key for leaving.
    Add(m_fileMenu, ID_APP_EXIT, "&Beenden\tCtrl+Q", "Beendet die Anwendung.", wxITEM_NORMAL, wxART_QUIT);
#endif
    // Needs m_recent loaded and the Beenden item present, since the entries are placed relative to
    // that item.
    RebuildRecentMenu();
    bar->Append(m_fileMenu, U("&Datei"));

    auto* edit = new wxMenu;
    Add(edit, ID_EDIT_UNDO, "&Rückgängig\tCtrl+Z", "Macht den letzten Vorgang rückgängig.", wxITEM_NORMAL, wxART_UNDO);
    edit->AppendSeparator();
    Add(edit, ID_EDIT_CUT, "&Ausschneiden\tCtrl+X", "Überträgt die Auswahl in die Zwischenablage.", wxITEM_NORMAL,
        wxART_CUT);
    Add(edit, ID_EDIT_COPY, "&Kopieren\tCtrl+C", "Kopiert die Auswahl in die Zwischenablage.", wxITEM_NORMAL, wxART_COPY);
    Add(edit, ID_EDIT_PASTE, "&Einfügen\tCtrl+V", "Fügt den Inhalt der Zwischenablage ein.", wxITEM_NORMAL, wxART_PASTE);
    bar->Append(edit, U("&Bearbeiten"));

    auto* view = new wxMenu;
    auto* panes = new wxMenu;
    Add(panes, ID_PANE_TOGGLE_TOOLBAR, "&Standard", "Blendet die Symbolleiste ein oder aus.", wxITEM_CHECK);
    Add(panes, ID_PANE_TOGGLE_STRUCTURE, "S&trukturansicht", "Blendet die Strukturansicht ein oder aus.", wxITEM_CHECK);
    Add(panes, ID_PANE_TOGGLE_OUTPUT, "&Ausgabe", "Blendet die Ausgabe ein oder aus.", wxITEM_CHECK);
    panes->AppendSeparator();
    Add(panes, ID_VIEW_CUSTOMIZE, "A&npassen...", "Passt die Symbolleiste an.");
    view->AppendSubMenu(panes, U("&Symbolleisten und Andockfenster"));
    Add(view, ID_VIEW_STATUS_BAR, "Status&leiste", "Blendet die Statusleiste ein oder aus.", wxITEM_CHECK);
    auto* looks = new wxMenu;
    // One group: exactly one look is chosen.
    Add(looks, ID_VIEW_APPLOOK_WIN_2000, "Windows &2000", "", wxITEM_RADIO);
    Add(looks, ID_VIEW_APPLOOK_OFF_XP, "Office &XP", "", wxITEM_RADIO);
    Add(looks, ID_VIEW_APPLOOK_WIN_XP, "&Windows XP", "", wxITEM_RADIO);
    Add(looks, ID_VIEW_APPLOOK_OFF_2003, "Office 200&3", "", wxITEM_RADIO);
    Add(looks, ID_VIEW_APPLOOK_VS_2005, "Visual Studio .NET 200&5", "", wxITEM_RADIO);
    Add(looks, ID_VIEW_APPLOOK_OFF_2007_BLUE, "Office 2007, Stil '&Blau'", "", wxITEM_RADIO);
    Add(looks, ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007, Stil 'S&chwarz'", "", wxITEM_RADIO);
    Add(looks, ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007, Stil '&Silber'", "", wxITEM_RADIO);
    Add(looks, ID_VIEW_APPLOOK_OFF_2007_AQUA, "Office 2007, Stil '&Aqua'", "", wxITEM_RADIO);
    view->AppendSubMenu(looks, U("&Anwendungsdarstellung"));
    Add(view, ID_EXPAND_ALL, "Alle &Knoten erweitern", "Erweitert beim Anzeigen einer XML Datei alle Knoten",
        wxITEM_CHECK);
    bar->Append(view, U("&Ansicht"));

    auto* help = new wxMenu;
    Add(help, ID_HELP_FINDER, "&Kurzanleitung\tF1", "Zeigt die Kurzanleitung/Hilfe an", wxITEM_NORMAL, wxART_HELP);
    Add(help, ID_APP_ABOUT, "&Info über Valorix...", "Zeigt Programm-, Versions- und Copyrightinformationen an.",
        wxITEM_NORMAL, wxART_INFORMATION);
    bar->Append(help, U("&Hilfe"));
    SetMenuBar(bar);
}

// Removes every recent entry by id, then inserts the current list just before the separator above
// Beenden.
void MainFrame::RebuildRecentMenu() {
    // Each id is destroyed only where present, so this works with any number of existing entries,
    // including none on the first build.
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id)
        if (m_fileMenu->FindItem(id)) m_fileMenu->Destroy(id);
    // The entries stand between the two separators above "Beenden".
    size_t pos = 0;
    m_fileMenu->FindChildItem(ID_APP_EXIT, &pos);
    // pos now points to the separator just above Beenden, and inserting there puts the entries
    // after the other separator. For example, with separators at 13 and 14 and Beenden at 15, pos
    // becomes 14; the first entry lands at 14 and pushes the separator to 15.
    --pos;
    // With no recent files, a single placeholder keeps the group visible; its update rule shows it
    // disabled.
    if (m_recent.Files().empty()) {
        m_fileMenu->Insert(pos, ID_FILE_MRU_FIRST, "Le&tzte Datei", U("Öffnet das Dokument."));
        return;
    }
    // Entry i gets the id ID_FILE_MRU_FIRST + i, and OnRecent maps it back the same way.
    for (size_t i = 0; i < m_recent.Files().size(); ++i)
        m_fileMenu->Insert(pos + i, ID_FILE_MRU_FIRST + static_cast<int>(i), PathW(m_recent.MenuLabel(i)),
                           U("Öffnet das Dokument."));
}

// The toolbar is an AUI pane named kToolbarPane. It therefore docks, floats and is stored in the
// perspective like the other panes.
void MainFrame::CreateToolbar() {
    m_toolbar = new wxAuiToolBar(this, ID_VIEW_TOOLBAR, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_OVERFLOW | wxAUI_TB_HORZ_TEXT);
    // AddToolButtons asks for 16-pixel images to match this size.
    m_toolbar->SetToolBitmapSize(wxSize(16, 16));
    AddToolButtons();
    // The customise button at the end of the toolbar.
    m_toolbar->SetOverflowVisible(true);
    // The overflow arrow opens a menu with one entry. Choosing it sends ID_VIEW_CUSTOMIZE to this
    // frame, which runs OnCustomize.
    m_toolbar->Bind(wxEVT_AUITOOLBAR_OVERFLOW_CLICK, [this](wxAuiToolBarEvent&) {
        wxMenu menu;
        menu.Append(ID_VIEW_CUSTOMIZE, U("Anpassen..."));
        PopupMenu(&menu);
    });
    // Applied before the pane is added, so the pane's size fits the buttons that remain.
    ApplyToolbarOptions();
    m_aui.AddPane(m_toolbar, wxAuiPaneInfo().Name(kToolbarPane).Caption(kToolbarPane).ToolbarPane().Top().Row(0));
}

// Adds every button in table order. ApplyToolbarOptions removes the hidden ones afterwards, so
// this must run first.
void MainFrame::AddToolButtons() {
    for (const ToolButton& b : kToolButtons) {
        if (b.id == 0) {
            m_toolbar->AddSeparator();
            continue;
        }
        // The tooltip text also serves as the tool's label, shown when text labels are switched
        // on.
        m_toolbar->AddTool(b.id, U(b.tooltip), ToolImage(b.art, 16), U(b.tooltip));
        m_toolbar->SetToolLongHelp(b.id, U(b.prompt));
    }
}

void MainFrame::ApplyToolbarOptions() {
    // Both options are read from the profile as OnCustomize writes them: a 0/1 flag and a
    // comma-framed list of hidden ids.
    const bool labels = m_values.Profile().GetInt("Workspace", "ToolbarTextLabels", 0) != 0;
    const std::string hidden = m_values.Profile().GetString("Workspace", "ToolbarHidden", "");
    m_toolbar->SetWindowStyleFlag(labels ? (m_toolbar->GetWindowStyleFlag() | wxAUI_TB_TEXT)
                                         : (m_toolbar->GetWindowStyleFlag() & ~wxAUI_TB_TEXT));
    for (const ToolButton& b : kToolButtons) {
        if (b.id == 0) continue;
        // Searching for ",id," matches whole ids only. The list ",24835," contains no ",2483,".
        const bool hide = Contains(hidden, "," + std::to_string(b.id) + ",");
        // Hidden buttons are taken off and put back in their place when shown again.
        const bool present = m_toolbar->FindTool(b.id) != nullptr;
        if (hide && present) m_toolbar->DeleteTool(b.id);
    }
    // Realize lays out the toolbar again so that the style and tool changes show.
    m_toolbar->Realize();
}

// Pages must be added in the order Grid, Text, HTML, Summary, because ActivePage and ActivatePage
// turn a page index into a PageId by adding one. Status is appended only while a report is shown.
void MainFrame::CreatePanes() {
    m_pages = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxAUI_NB_BOTTOM | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT | wxAUI_NB_SCROLL_BUTTONS);
    // Page "Grid": the rows and, below them, the selected row's description.
    auto* gridPage = new wxPanel(m_pages, wxID_ANY);
    // Grid and tree share m_rows as their model and m_screen for text conversion. A tree selection
    // reaches the grid through the current row of m_rows, in SelectFromTree.
    m_grid = new RowsCtrl(gridPage, 1000, VisibleRows::Kind::Grid, &m_screen);
    m_grid->SetImages(m_images.get());
    m_grid->SetModel(&m_rows);
    auto* descriptionPanel = new wxPanel(gridPage, wxID_ANY);
    descriptionPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_descriptionTitle = new wxStaticText(descriptionPanel, wxID_ANY, wxString());
    m_descriptionTitle->SetFont(m_descriptionTitle->GetFont().Bold());
    m_description = new wxStaticText(descriptionPanel, wxID_ANY, wxString());
    auto* descriptionSizer = new wxBoxSizer(wxVERTICAL);
    descriptionSizer->Add(m_descriptionTitle, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    descriptionSizer->Add(m_description, 1, wxEXPAND | wxALL, 6);
    descriptionPanel->SetSizer(descriptionSizer);
    // The description area keeps at least 56 pixels, even when the rows would take all the space.
    descriptionPanel->SetMinSize(wxSize(-1, 56));
    auto* gridSizer = new wxBoxSizer(wxVERTICAL);
    gridSizer->Add(m_grid, 1, wxEXPAND);
    gridSizer->Add(descriptionPanel, 0, wxEXPAND);
    gridPage->SetSizer(gridSizer);
    // Every change of the grid's selection refreshes the description below it.
    m_grid->OnSelectionChanged([this](RowId row) { ShowDescription(row); });

    m_text = new TextPageCtrl(m_pages, 3);
    m_browser = new BrowserPage(m_pages);
    m_pages->AddPage(gridPage, "Grid", true, StripImage(0));
    m_pages->AddPage(m_text, "Text", false, StripImage(2));
    m_pages->AddPage(m_browser, "HTML", false, StripImage(1));
    // Page "Zusammenfassung": the summary slip of a payment file, read-only.
    m_summaryPage = new wxTextCtrl(m_pages, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxTE_RICH2);
    m_summaryPage->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    m_pages->AddPage(m_summaryPage, "Zusammenfassung", false, StripImage(2));
    // Page "Status": the bank's answer; added while a file with one is shown.
    m_statusPage = new StatusPage(m_pages);
    m_statusPage->Hide();
    // A link in the status report opens the sent file at the given line.
    m_statusPage->OnOpenOriginal([this](const std::string& path, long line) { OpenAtLine(path, line); });
    // The notebook is the centre pane, and the other panes dock around it.
    m_aui.AddPane(m_pages, wxAuiPaneInfo().Name("View").CenterPane().PaneBorder(false));
    m_pages->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& e) {
        // The HTML engine is started only when its page is first shown. e.Skip lets the notebook's
        // own handling go on.
        if (ActivePage() == kPageHtml) m_browser->EnsureEngine();
        e.Skip();
    });

    // The tree is a docked pane on the left that can be closed and floated; its selection drives
    // SelectFromTree.
    m_tree = new RowsCtrl(this, 2, VisibleRows::Kind::Tree, &m_screen);
    m_tree->SetImages(m_images.get());
    m_tree->SetModel(&m_rows);
    m_tree->OnSelectionChanged([this](RowId row) { SelectFromTree(row); });
    wxIcon structureIcon;
    structureIcon.CopyFromBitmap(StripImage(1));
    m_aui.AddPane(m_tree, wxAuiPaneInfo()
                              .Name(kStructurePane)
                              .Caption(kStructurePane)
                              .Left()
                              .BestSize(200, 400)
                              .MinSize(80, 60)
                              .Icon(StripImage(1))
                              .CloseButton(true)
                              .MaximizeButton(false)
                              .Floatable()
                              .Dockable());

    // Navigating in the output list jumps to a text position. Activating a line shows its finding
    // in the description area.
    m_outputList = new OutputListCtrl(this, 1, &m_screen);
    m_outputList->OnNavigate([this](long position) { GoToPosition(position); });
    m_outputList->OnActivated([this](const OutputLine& line) { DescribeFinding(line); });
    // The best height fits eight lines. With a character height of 15 pixels, that is 8 * (15 + 8)
    // + 8 = 192 pixels.
    m_aui.AddPane(m_outputList, wxAuiPaneInfo()
                                    .Name(kOutputPane)
                                    .Caption(kOutputPane)
                                    .Bottom()
                                    .BestSize(600, OutputPaneHeight(m_outputList, 8))
                                    .MinSize(60, 40)
                                    .Icon(StripImage(2))
                                    .CloseButton(true)
                                    .Floatable()
                                    .Dockable());
}

// Restores the pane layout, the window rectangle and the maximised state from the Workspace
// section. Missing values leave the defaults.
void MainFrame::RestoreLayout() {
    const std::string perspective = m_values.Profile().GetString("Workspace", "Perspective", "");
    // false: the manager is not updated here; the constructor calls Update once afterwards.
    if (!perspective.empty()) m_aui.LoadPerspective(wxString::FromUTF8(perspective), false);
    const std::string rect = m_values.Profile().GetString("Workspace", "WindowRect", "");
    int x = 0, y = 0, w = 0, h = 0;
    // The rectangle is used only when all four numbers parse and it is larger than 200 by 150. "10
    // 20 150 400", or an empty string, leaves the default size of 1100 by 760.
    if (std::sscanf(rect.c_str(), "%d %d %d %d", &x, &y, &w, &h) == 4 && w > 200 && h > 150) SetSize(x, y, w, h);
    // Maximising after SetSize keeps the stored rectangle as the size to return to.
    if (m_values.Profile().GetInt("Workspace", "Maximized", 0) != 0) Maximize();
}

// Runs on close and writes the perspective, the maximised flag, the window rectangle and the
// recent list.
void MainFrame::StoreLayout() {
    IniProfile& p = m_values.Profile();
    p.WriteString("Workspace", "Perspective", std::string(m_aui.SavePerspective().utf8_str()));
    p.WriteInt("Workspace", "Maximized", IsMaximized() ? 1 : 0);
    // The rectangle is written only for a normal window, so a maximised or minimised state never
    // replaces the last normal size.
    if (!IsMaximized() && !IsIconized()) {
        const wxRect r = GetRect();
        p.WriteString("Workspace", "WindowRect", Format("%d %d %d %d", r.x, r.y, r.width, r.height));
    }
    m_recent.Save(p);
}

void MainFrame::AttachView(ValorixView* view) { m_view = view; }

// A view that is not the current one is ignored, so a late detach of an old view does not clear a
// newer document.
void MainFrame::DetachView(ValorixView* view) {
    if (m_view != view) return;
    m_view = nullptr;
    DropDocument();
}

// Puts the window back in the state of having no document. DetachView, EventRows, Fill and the
// out-of-memory path call it.
void MainFrame::DropDocument() {
    // The view logic and the text page refer to the document's text.
    m_structureView.reset();
    m_viewOf = nullptr;
    m_text->SetText(std::string());
    m_grid->SetModel(nullptr);
    m_tree->SetModel(nullptr);
    m_outputList->SetLines(nullptr);
    // The grid, tree and output list lost their models above, before m_rows and m_output are
    // emptied here, so none of them refers to the data while it is cleared.
    m_rows.Clear();
    m_output.Clear();
    m_convertLines.Clear();
    m_printText.clear();
    m_summaryPrintText.clear();
    m_summaryPage->Clear();
    m_statusPage->Clear();
    // Also records in m_statusActive whether the Status page was selected, for use by the next
    // Fill.
    ShowStatusPage(false);
}

// The Status page counts as shown while it is one of the notebook's pages.
bool MainFrame::StatusPageShown() const { return m_pages->GetPageIndex(m_statusPage) != wxNOT_FOUND; }

// Adds or removes the Status page. A request for the state it already has does nothing.
void MainFrame::ShowStatusPage(bool show) {
    if (show == StatusPageShown()) return;
    if (show) {
        m_pages->AddPage(m_statusPage, "Status", false, StripImage(2));
        return;
    }
    const int index = m_pages->GetPageIndex(m_statusPage);
    // If Status is the selected page when it goes, the notebook first switches to Grid. Fill
    // reselects Status later if the next document has a report too.
    m_statusActive = m_pages->GetSelection() == index;
    if (m_statusActive) m_pages->SetSelection(0);
    // RemovePage takes the page out of the notebook without destroying it, so the window stays for
    // reuse.
    m_pages->RemovePage(static_cast<size_t>(index));
    m_statusPage->Hide();
}

// Texts taken from the checked file go through m_screen on their way to the screen; the program's
// own texts use W or U directly.
wxString MainFrame::ScreenW(std::string_view text) const { return W(text, &m_screen); }

// Hands the StructureView the window's outlets: the row model, text page, output lines, browser, a
// line converter and a progress factory. The lambdas capture this, so the targets hold only while
// the frame lives.
ViewTargets MainFrame::Targets() {
    ViewTargets targets;
    targets.filePath = m_screen.Path();
    targets.lineText = [this](std::string_view line) { return m_screen.Convert(line); };
    targets.structure = &m_rows;
    targets.text = m_text;
    targets.output = &m_output;
    targets.browser = m_browser;
    targets.makeProgress = [this](const std::string& caption, const std::string& status) -> std::unique_ptr<IProgress> {
        // Without a shown window, no progress dialog is made, and the caller gets null.
        if (!IsShown()) return nullptr;
        if (m_checkProgress) {  // the check's dialog goes on with this phase
            m_checkProgress->SetPhase(W(caption), ScreenW(status));
            // Moving the dialog out hands the one from BeginCheck to the fill, so the same dialog
            // shows the next phase. m_checkProgress is empty afterwards, and a later phase gets a
            // new dialog.
            return std::move(m_checkProgress);
        }
        auto dialog = std::make_unique<ProgressDlg>(this, W(caption), ScreenW(status));
        // When set, m_onProgress sees each new dialog as it is made.
        if (m_onProgress) m_onProgress(dialog.get());
        return dialog;
    };
    return targets;
}

// Runs when rows are drawn during the check itself. The view is built before the fill, and
// m_viewOf records its document, so Fill goes on with it instead of starting over.
IEventSink* MainFrame::EventRows(const CheckDocument& doc) {
    DropDocument();
    m_screen.SetPath(m_checkPath);
    m_structureView = std::make_unique<StructureView>(doc, m_values, m_prompt, Targets());
    m_viewOf = &doc;
    return m_structureView->BeginEventRows();
}

// Returns nothing when the path is empty or the HISTORY option (default 1) is off. Otherwise it
// records this check and returns the lines that Record gives.
std::vector<std::string> MainFrame::HistoryAnswer(const FileSummary& slip, const std::string& path) {
    if (path.empty() || !HistorySwitchedOn(m_values.GetOptionInt("HISTORY", 1))) return {};
    // Opening the same file again within ten minutes of its first check is
    // the same check repeated.
    if (!m_history) m_history = std::make_unique<CheckHistory>(HistorySettings{m_values.DataFolder(), 60, 10});
    // The history object is made on first use and shared with MatchStatus.
    return m_history->Record(slip, path);
}

// Follows the same on/off rule as HistoryAnswer, then matches the status report against the
// recorded checks.
void MainFrame::MatchStatus(StatusReport& status) {
    if (!HistorySwitchedOn(m_values.GetOptionInt("HISTORY", 1))) return;
    if (!m_history) m_history = std::make_unique<CheckHistory>(HistorySettings{m_values.DataFolder(), 60, 10});
    MatchStatusReport(status, *m_history);
}

// Shows a checked document. The StructureView is reused when EventRows built it for this same
// document, and built anew otherwise. After FillView, the print texts, summary, Status page,
// models, active page and focus are set according to the result.
void MainFrame::Fill(const CheckDocument& doc) {
    m_values.CompleteSclIniPath();
    // Taken before anything changes, so that the page chosen below can depend on what was being
    // looked at.
    const int active = ActivePage();
    // The file's real name: the engine's code page may lack some of its characters.
    m_screen.SetPath(m_view && m_view->GetDocument() && !doc.PathName().empty()
                         ? PathS(m_view->GetDocument()->GetFilename())
                         : std::string());
    // Event mode drew the rows while the check ran: the fill goes on from them.
    if (!m_structureView || m_viewOf != &doc) {
        // A view for another document, or none at all, is replaced, and the controls are emptied
        // first.
        DropDocument();
        m_structureView = std::make_unique<StructureView>(doc, m_values, m_prompt, Targets());
    }
    // Cleared at once, so a later Fill of the same document with no EventRows before it starts
    // over.
    m_viewOf = nullptr;
    FillResult result;
    try {
        wxBusyCursor busy;
        // The busy cursor goes when busy leaves its scope, including when bad_alloc is thrown.
        result = m_structureView->FillView();
    } catch (const std::bad_alloc&) {
        // Too large to show: nothing half-built stays, the document is closed.
        DropDocument();
        m_prompt.Message(A("Für die Anzeige dieser Datei reicht der Arbeitsspeicher nicht aus! Die Datei wird "
                           "geschlossen; valorix-check prüft sie ohne Anzeige."));
        // Deferred, so Fill returns before the document is replaced by the empty one.
        CallAfter([this] { CloseFile(); });
        return;
    }
    // This report text is what the Grid, Text and HTML pages print and what Bericht speichern
    // needs.
    m_printText = m_structureView->m_printText;
    // The second argument tells whether a file was given at all.
    const std::vector<std::string> slip = SummaryPageLines(m_structureView->PaymentSummary(),
                                                           result != FillResult::NoFile);
    // The printed slip uses CRLF line ends; the page shows it with plain newlines.
    m_summaryPrintText = SummaryPageText(slip, "\r\n");
    // ChangeValue sets the text without sending a text-changed event.
    m_summaryPage->ChangeValue(ScreenW(SummaryPageText(slip, "\n")));
    const std::optional<StatusReport>& status = doc.Result().status;
    m_statusPage->SetReport(status ? &*status : nullptr);
    // The Status tab appears only for a report that is present and not empty.
    ShowStatusPage(status && !status->Empty());
    // The page stays the active one from one status report to the next.
    if (m_statusActive && StatusPageShown()) ActivatePage(kPageStatus);
    // Reset, so that the remembered selection applies only to the fill right after the page was
    // removed.
    m_statusActive = false;
    // The models are attached only now that m_rows and m_output are complete.
    m_grid->SetModel(&m_rows);
    m_tree->SetModel(&m_rows);
    m_outputList->SetLines(&m_output);
    ShowDescription(m_rows.GetCurSel());
    // NoFile, the empty document, shows the Grid page with the focus on the notebook. A file that
    // is not well-formed moves the HTML page over to Text. Cancelled closes the document once the
    // fill returns.
    switch (result) {
    case FillResult::NoFile:
        if (active != kPageGrid) ActivatePage(kPageGrid);
        m_pages->SetFocus();
        break;
    case FillResult::NotWellFormed:
        if (active == kPageHtml) ActivatePage(kPageText);
        break;
    case FillResult::Cancelled:
        // The document is closed, as "Schließen" does, once this fill is over.
        CallAfter([this] { CloseFile(); });
        break;
    case FillResult::Filled: break;
    }
    // Only a shown file puts the focus in its view page; the empty document and a cancelled one do
    // not.
    if (result == FillResult::Filled || result == FillResult::NotWellFormed) {
        // After a file is opened the keyboard focus is in the view.
        if (wxWindow* page = FocusTarget(FocusPlace::View)) page->SetFocus();
    }
    // m_firstFill lets the online check run once per frame, after the first fill, and deferred so
    // that the window shows first.
    if (m_firstFill) {
        m_firstFill = false;
        // The start-up hook: the online check, once the window shows.
        CallAfter([this] { StartupCheck(); });
    }
}

// Starts a check. It drops any earlier check dialog and records the path for EventRows. For a
// large file in a shown window, it opens a progress dialog that the fill's first phase takes over.
void MainFrame::BeginCheck(const std::string& path) {
    m_checkProgress.reset();
    m_checkPath = path;
    m_values.CompleteSclIniPath();
    // Files this large take a noticeable time to check before their fill.
    constexpr uintmax_t kLargeFile = 64 * 1024;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(PathW(path).utf8_string(), error);
    // For example, a 50,000-byte file gets no dialog and a 100,000-byte file does. A size that
    // cannot be read counts as small.
    if (error || size < kLargeFile || !IsShown()) return;
    m_checkProgress = std::make_unique<ProgressDlg>(this, U("Datei wird geprüft"),
                                                    U("Die Datei wird gelesen und geprüft: ") +
                                                        wxFileName(PathW(path)).GetFullName());
    if (m_onProgress) m_onProgress(m_checkProgress.get());
}

// Drops a check dialog that no phase took over.
void MainFrame::EndCheck() { m_checkProgress.reset(); }

// Runs the online check on m_online's worker with three callbacks: one for status text, one for
// the work itself and one for the completion.
void MainFrame::StartupCheck() {
    const OnlineSettings settings = OnlineSettings::FromProfile(m_values.Profile());
    // Read here and captured by value, so the work does not have to ask the window.
    const bool window = IsShown();
    // Shared by the work and completion callbacks, both of which may run after this method
    // returns. It starts as NotConfigured.
    auto outcome = std::make_shared<OnlineOutcome>(OnlineOutcome::NotConfigured);
    // On a worker thread: the window answers while the server is asked. What
    // the check has to say goes to the status bar, once; its offers are asked.
    m_online->Start(
        m_values, [this](const std::string& text) { ShowOnlineStatus(text); },
        [settings, window, outcome](AppValues& values, IPrompt& prompt) {
            *outcome = RunOnlineCheck(values, prompt, settings, window);
        },
        [this, outcome](AppValues& values) {
            // The worker's own values carry the update address and version it found; they are
            // copied into the frame's values.
            m_values.SetUpdateUrl(values.UpdateUrl());
            m_values.SetUpdateVersion(values.UpdateVersion());
            switch (*outcome) {
            // Only these two outcomes lead to an action; every other outcome ends here.
            case OnlineOutcome::WantsProgramUpdate:
                // The newer program's page is opened and this one ends.
                if (OpenUpdatePage(m_values, m_prompt)) CallAfter([this] { Close(); });
                break;
            case OnlineOutcome::WantsSclDirectory:
                DownloadScl();  // as the command ID_SCL_DOWNLOAD does
                break;
            default: break;
            }
        });
}

bool MainFrame::OnlineBusy() const { return m_online && m_online->Busy(); }

// Shows a message as a single status-bar line.
void MainFrame::ShowOnlineStatus(const std::string& text) {
    std::string line = text;
    // "\r\n" is replaced before "\n", so each Windows line break becomes one space: "a\r\nb" gives
    // "a b", not "a  b".
    for (const char* breakText : {"\r\n", "\n"})
        for (size_t at; (at = line.find(breakText)) != std::string::npos;) line.replace(at, strlen(breakText), " ");
    SetStatusText(W(line));
}

// Downloads the SCL directory on the online worker. Its messages come as message boxes rather than
// status text.
void MainFrame::DownloadScl() {
    const OnlineSettings settings = OnlineSettings::FromProfile(m_values.Profile());
    const bool window = IsShown();
    // The download's result is what the user asked for: a message box.
    const bool started = m_online->Start(
        m_values, [this](const std::string& text) { m_prompt.Message(text); },
        [settings, window](AppValues& values, IPrompt& prompt) {
            DownloadSclDirectory(values, prompt, settings, window);
        },
        [this](AppValues& values) {
            // The new directory's stand and path are copied from the worker's values.
            m_values.SetSclStand(values.SclStand());
            m_values.SetSclIniPath(values.SclIniPath());
            SetStatusText(U("Bereit"));
        });
    // Start reports whether the work began, and only then is the download text shown.
    if (started) SetStatusText(U("Das SCL Verzeichnis wird heruntergeladen..."));
}

void MainFrame::OnImportScl(wxCommandEvent&) {
    wxFileDialog dialog(this, U("SCL-Verzeichnis der Bundesbank importieren"), wxString(), wxString(),
                        U("SCL-Verzeichnis (*.csv;*.txt)|*.csv;*.CSV;*.txt;*.TXT|Alle Dateien (*.*)|*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling leaves the current directory as it is.
    if (dialog.ShowModal() != wxID_OK) return;
    ImportScl(PathS(dialog.GetPath()));
}

void MainFrame::OnImportBlz(wxCommandEvent&) {
    wxFileDialog dialog(this, U("Bankleitzahlendatei der Bundesbank importieren"), wxString(), wxString(),
                        U("Bankleitzahlendatei (*.txt)|*.txt;*.TXT|Alle Dateien (*.*)|*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    ImportBlz(PathS(dialog.GetPath()));
}

// When set, m_chooseSavePath answers instead of the dialog. An empty result means cancelled.
std::string MainFrame::ChooseSavePath(const wxString& title, const std::string& suggested, const wxString& filter) {
    if (m_chooseSavePath) return m_chooseSavePath(suggested);
    const std::filesystem::path path = FsPath(suggested);
    wxFileDialog dialog(this, title, PathW(PathString(path.parent_path())), PathW(PathString(path.filename())), filter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // The dialog itself asks before overwriting an existing file.
    return dialog.ShowModal() == wxID_OK ? PathS(dialog.GetPath()) : std::string();
}

// Suggests the report next to the checked file: /data/pay.xml gives /data/pay-bericht.html.
void MainFrame::OnSaveReport(wxCommandEvent&) {
    const std::string file = m_screen.Path();
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    const std::string name = std::filesystem::path(file).stem().string() + "-bericht.html";
    const std::string target = ChooseSavePath(U("Bericht speichern"), (folder / name).string(),
                                              U("HTML Datei (*.html)|*.html;*.htm|Alle Dateien (*.*)|*"));
    if (!target.empty()) SaveReport(target);
}

// Converts the shown file to the current format and shows the conversion's lines in the output
// pane. Returns true only when a new file was written.
bool MainFrame::ConvertOpenFile() {
    const std::string original = m_screen.Path();
    // Needs a view and a file path, like the menu's enable rule.
    if (!m_view || original.empty()) return false;
    OutputLines lines;
    const ConvertCommandResult result = RunConvertCommand(
        m_values, m_prompt, original,
        [this](const std::string& suggested) {
            return ChooseSavePath(U("In aktuelles Format umwandeln"), suggested,
                                  U("XML Datei (*.xml)|*.xml;*.XML|Alle Dateien (*.*)|*"));
        },
        lines);
    if (lines.Lines().empty()) return false;  // cancelled in the save dialog
    // The pane shows the conversion until the next file is shown; the open
    // file's report stays what "Bericht speichern..." writes.
    m_outputList->SetLines(nullptr);
    // SetLines(nullptr) just before this keeps the list from pointing at m_convertLines while it
    // is replaced.
    m_convertLines = std::move(lines);
    m_outputList->SetLines(&m_convertLines);
    // A hidden output pane is shown, so the conversion's lines can be seen.
    if (!IsPaneShown(kOutputPane)) ShowPane(kOutputPane, true);
    // Any other end still has its lines shown, but there is no file to open.
    if (result.end != ConvertEnd::Written) return false;
    SetStatusText(U("Umgewandelt: ") + PathW(result.target));
    // The converted file replaces the current document only when the answer is yes.
    if (m_prompt.AskYesNo(OpenConvertedQuestion(result.target))) OpenFile(result.target);
    return true;
}

// Writes the HTML report of the shown document to target. Returns false with a message on a read
// or write failure, and quietly when there is no document, path or report text.
bool MainFrame::SaveReport(const std::string& target) {
    auto* document = m_view ? dynamic_cast<ValorixDocument*>(m_view->GetDocument()) : nullptr;
    const std::string file = m_screen.Path();
    if (!document || file.empty() || m_printText.empty()) return false;
    // The checked file is never replaced by its report.
    if (SameFile(target, file)) {
        m_prompt.Message(Utf8ToCp1252("Der Bericht kann nicht über die geprüfte Datei '" + file +
                                      "' geschrieben werden!"));
        return false;
    }
    // The report's size and hash are those of the file's bytes.
    std::ifstream in(file, std::ios::binary);
    // The file can have become unreadable since the check.
    if (!in) {
        m_prompt.Message(Utf8ToCp1252("Die Datei '" + file + "' kann für den Bericht nicht gelesen werden!"));
        return false;
    }
    // The whole file is read into memory, as the report facts are computed from its bytes.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const CheckDocument& doc = document->Check();
    // The report is marked as for a large file when the bytes reach kLargeFileBytes or the program
    // runs in SAX mode.
    const HtmlReportFacts facts = ReportFacts(bytes.str(), file, doc.CheckTime(), m_values.Version(),
                                              Cp1252ToUtf8(SclDateText(m_values.SclStand())),
                                              bytes.str().size() >= kLargeFileBytes || m_values.SaxMode());
    // The input points at the frame's own text, output lines and facts, all of which live until
    // WriteHtmlPage returns.
    HtmlPageInput input;
    input.text = &m_text->GetText();
    input.utf8 = doc.TextIsUtf8();
    input.title = file;
    input.report = &m_output;
    input.lineText = [this](std::string_view line) { return m_screen.Convert(line); };
    input.facts = &facts;
    // Without a StructureView there is no payment summary.
    input.summary = m_structureView ? m_structureView->PaymentSummary() : nullptr;
    if (doc.Result().status) input.status = &*doc.Result().status;
    if (WriteHtmlPage(target, input)) {
        SetStatusText(U("Bericht gespeichert: ") + PathW(target));
        return true;
    }
    m_prompt.Message(Utf8ToCp1252("Der Bericht konnte nicht nach '" + target + "' geschrieben werden!"));
    return false;
}

// Imports a CSV file as the SCL directory and reports the outcome in a message box, with each
// import warning on a line of its own.
void MainFrame::ImportScl(const std::string& source) {
    const Outcome<SclImport> r = m_values.ImportScl(source);
    if (!r) {
        m_prompt.Message(A("Das SCL Verzeichnis konnte nicht importiert werden!\n") + r.Message());
        return;
    }
    std::string text = Format(A("Das SCL Verzeichnis der Bundesbank (Stand %s) mit %d Instituten wurde "
                                "übernommen.")
                                  .c_str(),
                              SclDateText(r->stand).c_str(), r->banks);
    for (const std::string& warning : r->warnings) text += "\n" + warning;
    m_prompt.Message(text);
}

// Imports the bank code file and reports success or failure in a single message box.
void MainFrame::ImportBlz(const std::string& source) {
    const Outcome<BlzImport> r = m_values.ImportBlz(source);
    m_prompt.Message(r ? Format(A("Die Bankleitzahlendatei der Bundesbank (gültig ab %s) mit %ld Bankleitzahlen "
                                  "wurde übernommen.")
                                    .c_str(),
                                BlzDateText(r->stand).c_str(), r->banks)
                       : A("Die Bankleitzahlendatei konnte nicht importiert werden!\n") + r.Message());
}

// Opens path as the document, updates the recent list and its menu, and returns whether the load
// succeeded.
bool MainFrame::OpenFile(std::string path) {
    wxDocManager* docs = GetDocumentManager();
    // The file that is open already is read and checked again: it may have
    // changed since (the document manager would only show it once more).
    wxDocument* current = docs->GetCurrentDocument();
    bool opened = false;
    // The same file as the current document is reloaded in place through OnOpenDocument. Any other
    // file goes through CreateDocument with wxDOC_SILENT.
    if (current && wxFileName(current->GetFilename()).SameAs(wxFileName(PathW(path))))
        opened = current->OnOpenDocument(PathW(path));
    else opened = docs->CreateDocument(PathW(path), wxDOC_SILENT) != nullptr;
    if (!opened) {
        // A failed load leaves nothing of an earlier file: the empty document.
        docs->CloseDocuments(true);
        // A failed file is taken off the recent list; a successful one is added under its full
        // path.
        docs->CreateNewDocument();
        m_recent.Remove(FullPath(path));
    } else {
        m_recent.Add(FullPath(path));
    }
    // Saved at once, so the profile holds the list before the window closes.
    m_recent.Save(m_values.Profile());
    RebuildRecentMenu();
    return opened;
}

// Closing means making a new empty document, as OpenFile also does after a failed load.
void MainFrame::CloseFile() { GetDocumentManager()->CreateNewDocument(); }

// Used for files named on the command line and for dropped files.
void MainFrame::OpenFiles(const std::vector<std::string>& files) {
    if (files.empty()) return;
    OpenFile(files.front());
    if (files.size() == 1) return;
    // One document at a time: the others are named, at most ten of them.
    constexpr size_t kNamed = 10;
    std::string names;
    // The files after the first are quoted and separated by commas, at most ten of them.
    for (size_t i = 1; i < files.size() && i <= kNamed; ++i) names += (i > 1 ? ", '" : "'") + ShownPath(files[i]) + "'";
    // With 13 files, the first is opened, the next ten are named, and " und 2 weitere" is added,
    // since 13 - 10 - 1 = 2.
    if (files.size() > kNamed + 1) names += Format(A(" und %u weitere").c_str(), unsigned(files.size() - kNamed - 1));
    // Two files use the singular wording; more files use the plural.
    m_prompt.Message(A("Valorix öffnet eine Datei zur Zeit: '") + ShownPath(files.front()) + "'. " +
                     (files.size() == 2 ? A("Nicht geöffnet wurde ") : A("Nicht geöffnet wurden ")) + names + ".");
}

void MainFrame::OnOpen(wxCommandEvent&) {
    // First the document is emptied, then the file is chosen.
    CloseFile();
    wxFileDialog dialog(this, U("Öffnen"), wxString(), wxString(), U("Alle Dateien (*.*)|*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling leaves the empty document, since the old one was closed before the dialog.
    if (dialog.ShowModal() != wxID_OK) return;
    OpenFile(PathS(dialog.GetPath()));
}

void MainFrame::OnRecent(wxCommandEvent& e) {
    // Turns the id back into a list index: ID_FILE_MRU_FIRST + 2 gives 2. The bounds check skips
    // the placeholder's id while the list is empty.
    const size_t index = static_cast<size_t>(e.GetId() - ID_FILE_MRU_FIRST);
    if (index < m_recent.Files().size()) OpenFile(m_recent.Files()[index]);  // a copy: the list changes
}

// Maps the notebook selection to a PageId: index 0 is kPageGrid, so the PageId is the index plus
// one. No selection gives 0.
int MainFrame::ActivePage() const {
    const int selection = m_pages->GetSelection();
    // Status, appended after the four fixed pages, sits at index 4 and so maps to kPageStatus.
    return selection == wxNOT_FOUND ? 0 : selection + 1;
}

// Grid to Summary are selected by their fixed index. Status is looked up, and only while it is
// shown. Any other id does nothing.
void MainFrame::ActivatePage(int pageId) {
    if (pageId >= kPageGrid && pageId <= kPageSummary) m_pages->SetSelection(static_cast<size_t>(pageId - 1));
    else if (pageId == kPageStatus && StatusPageShown())
        m_pages->SetSelection(static_cast<size_t>(m_pages->GetPageIndex(m_statusPage)));
}

// Opens the file a status report refers to and marks the given line on the text page. Returns
// false when the file is gone or fails to open.
bool MainFrame::OpenAtLine(const std::string& path, long line) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FsPath(path), error)) {
        m_prompt.Message(Utf8ToCp1252("Die gesendete Datei '" + path + "' ist nicht mehr vorhanden!"));
        return false;
    }
    // As "Öffnen" does: the document is emptied, then the file is read and checked.
    CloseFile();
    if (!OpenFile(path)) return false;
    // The line is looked up in the text that the fill just put on the text page.
    const TextSpan span = LineSpan(m_text->GetText(), line);
    if (span.from < 0) return true;  // a large file shows no text: it is open all the same
    // The matching row is selected first; then the Text page is activated and the line is marked.
    GoToPosition(span.from);
    ActivatePage(kPageText);
    m_text->SetSel(span.from, span.to);
    m_text->CentreOn(span.from);
    return true;
}

// Carries a tree selection over to the view: the structure view selects the element by its name,
// and the grid follows to the row that is now current.
void MainFrame::SelectFromTree(RowId row) {
    // No document, no row, or a row without a name: nothing is selected.
    if (!m_structureView || row == kNoRow || m_rows.Name(row).empty()) return;
    m_structureView->SelectElement(std::string(m_rows.Name(row)), row);
    m_grid->SelectRow(m_rows.GetCurSel(), false);
    ShowDescription(m_rows.GetCurSel());
}

wxString MainFrame::DescriptionTitle() const { return m_descriptionTitle->GetLabel(); }
wxString MainFrame::DescriptionText() const { return m_description->GetLabel(); }

// The title comes from the file and goes through screen conversion; the description text does not.
void MainFrame::ShowDescription(RowId row) {
    const PaneText pane = RowDescription(m_rows, row);
    m_descriptionTitle->SetLabel(ScreenW(pane.title));
    m_description->SetLabel(W(pane.text));
}

// Shows an output finding in the description area. A finding without a title leaves the area
// unchanged.
void MainFrame::DescribeFinding(const OutputLine& line) {
    const PaneText pane = FindingDescription(line);
    if (pane.title.empty()) return;
    m_descriptionTitle->SetLabel(W(pane.title));
    m_description->SetLabel(W(pane.text));
}

// Moves the structure view's selection to a text position, makes the grid and the description
// follow, and scrolls the text page to it.
void MainFrame::GoToPosition(long position) {
    if (!m_structureView) return;
    m_structureView->GoToPosition(position);
    m_grid->SelectRow(m_rows.GetCurSel(), false);
    ShowDescription(m_rows.GetCurSel());
    m_text->CentreOn(position);
}

// An unknown pane name counts as hidden.
bool MainFrame::IsPaneShown(const wxString& name) {
    const wxAuiPaneInfo& pane = m_aui.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

// Unknown names are ignored; Update applies the change at once.
void MainFrame::ShowPane(const wxString& name, bool show) {
    wxAuiPaneInfo& pane = m_aui.GetPane(name);
    if (!pane.IsOk()) return;
    pane.Show(show);
    m_aui.Update();
}

// The focus moves to the frame first, so that it does not stay in the list being hidden.
void MainFrame::HideOutputPane() {
    SetFocus();
    ShowPane(kOutputPane, false);
}

// Gives the window that should get the focus for a place. For the view, that is the grid when the
// current page holds it, and the page itself otherwise. Other has none.
wxWindow* MainFrame::FocusTarget(FocusPlace place) const {
    switch (place) {
    case FocusPlace::View: {
        wxWindow* page = m_pages->GetCurrentPage();
        if (page && IsInside(m_grid, page)) return m_grid;
        return page;
    }
    case FocusPlace::Output: return m_outputList;
    case FocusPlace::Structure: return m_tree;
    case FocusPlace::Other: break;
    }
    return nullptr;
}

// The output list and the tree are tested before the notebook.
FocusPlace MainFrame::PlaceOf(wxWindow* focus) const {
    if (IsInside(focus, m_outputList)) return FocusPlace::Output;
    if (IsInside(focus, m_tree)) return FocusPlace::Structure;
    if (IsInside(focus, m_pages)) return FocusPlace::View;
    return FocusPlace::Other;
}

// Handles F6 and Shift+F6: the focus goes to the next or previous of the view, output and
// structure, skipping hidden panes, as NextPane decides.
void MainFrame::MovePane(bool forward) {
    const bool output = IsPaneShown(kOutputPane), structure = IsPaneShown(kStructurePane);
    // With both panes hidden, there is nowhere to move.
    if (!output && !structure) return;
    const FocusPlace to = NextPane(PlaceOf(wxWindow::FindFocus()), forward, output, structure);
    if (wxWindow* target = FocusTarget(to)) target->SetFocus();
}

// Decides what Copy would do now from where the focus is. When edit is given and the focus is in a
// text control on a page, that control is stored there.
CopyAction MainFrame::CopyActionNow(wxTextCtrl** edit) const {
    wxWindow* focus = wxWindow::FindFocus();
    // The text page's selection is passed on even when the focus is elsewhere; CopyRule weighs it.
    const bool textSelection = m_text->GetSelectionStart() != m_text->GetSelectionEnd();
    CopyFocus where = CopyFocus::Other;
    bool editSelection = false;
    // The text page is tested before the general text-control case, so its own rule applies to it.
    if (IsInside(focus, m_text)) where = CopyFocus::TextPage;
    else if (IsInside(focus, m_outputList)) where = CopyFocus::OutputList;
    else if (IsInside(focus, m_tree)) where = CopyFocus::StructureTree;
    else if (auto* control = dynamic_cast<wxTextCtrl*>(focus); control && IsInside(control, m_pages)) {
        where = CopyFocus::EditControl;
        long from = 0, to = 0;
        control->GetSelection(&from, &to);
        editSelection = from != to;
        if (edit) *edit = control;
    }
    // CopyRule weighs the focus place, both selections, whether the output list has lines, and
    // whether the Text page is active.
    return CopyRule(where, textSelection, m_outputList->LineCount() != 0, editSelection, ActivePage() == kPageText);
}

bool MainFrame::CanCopy() const { return CopyActionNow(nullptr) != CopyAction::None; }

// edit is filled by CopyActionNow only when the focus is in a text control on a page, and only the
// EditSelection case uses it.
void MainFrame::Copy() {
    wxTextCtrl* edit = nullptr;
    switch (CopyActionNow(&edit)) {
    case CopyAction::TextSelection: m_text->Copy(); break;
    case CopyAction::OutputLines: m_outputList->CopyAll(); break;
    case CopyAction::EditSelection: edit->Copy(); break;
    case CopyAction::None: break;
    }
}

// Flips the expand-all option in the OPTION section, which reads as 1 when unset. The menu check
// reads it through m_values.ExpandOption.
void MainFrame::ToggleExpandOption() {
    IniProfile& p = m_values.Profile();
    p.WriteInt("OPTION", "EXPAND", ToggledExpand(p.GetInt("OPTION", "EXPAND", 1)));
}

// Colours the pane captions and picks the notebook's tab style for the look with the given id.
// When store is false, the profile is not written.
void MainFrame::ApplyLook(int id, bool store) {
    wxBusyCursor busy;
    const Look* look = &kLooks[5];  // an unknown look: Office 2007 in its current style
    for (const Look& l : kLooks)
        if (l.id == id) look = &l;
    // The id is stored as given, even when it is not in the table.
    m_desktop.appLook = static_cast<unsigned>(id);
    wxAuiDockArt* art = m_aui.GetArtProvider();
    art->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, look->gradient);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, look->active);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, look->activeEnd);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, look->inactive);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, look->inactiveEnd);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, look->activeText);
    // Inactive caption text is black in every look.
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, *wxBLACK);
    // A new tab art object is made each time, and the notebook takes it over.
    if (look->simpleTabs) m_pages->SetArtProvider(new wxAuiSimpleTabArt);
    else m_pages->SetArtProvider(new wxAuiGenericTabArt);
    m_aui.Update();
    Refresh(true);
    if (store) m_values.Profile().WriteInt("Workspace", "ApplicationLook", id);
}

// Gives the text that Print and Preview use: the status report on the Status page, the summary
// slip on the Summary page, and the check report otherwise.
std::string MainFrame::CurrentPrintText() const {
    if (m_pages->GetCurrentPage() == m_statusPage) return m_statusPage->PrintText();
    return ActivePage() == kPageSummary ? m_summaryPrintText : m_printText;
}

void MainFrame::OnPrint(wxCommandEvent&) {
    const std::string text = CurrentPrintText();
    if (text.empty()) return;
    // Starts from the kept print settings. These are replaced only when printing succeeds, so
    // cancelling changes nothing.
    wxPrintDialogData data(m_printData);
    wxPrinter printer(&data);
    OutputPrintout printout(text, m_outputList->GetFont(), &m_screen);
    if (printer.Print(this, &printout, true)) m_printData = printer.GetPrintDialogData().GetPrintData();
}

void MainFrame::OnPrintPreview(wxCommandEvent&) {
    const std::string text = CurrentPrintText();
    if (text.empty()) return;
    // The toolkit's own preview: one printout to show, one to print from it.
    wxPrintDialogData data(m_printData);
    // The preview takes both printouts. A failed preview is deleted here, and its printouts with
    // it.
    auto* preview = new wxPrintPreview(new OutputPrintout(text, m_outputList->GetFont(), &m_screen),
                                       new OutputPrintout(text, m_outputList->GetFont(), &m_screen), &data);
    if (!preview->IsOk()) {
        delete preview;
        m_prompt.Message(A("Die Seitenansicht kann nicht angezeigt werden: kein Drucker eingerichtet."));
        return;
    }
    // The preview frame owns the preview from here on.
    auto* frame = new wxPreviewFrame(preview, this, U("Valorix - Seitenansicht"), wxDefaultPosition, wxSize(800, 700));
    frame->Centre();
    frame->Initialize();
    frame->Show();
}

// Page setup starts from the same print data that Print uses, and replaces it on OK.
void MainFrame::OnPrintSetup(wxCommandEvent&) {
    wxPageSetupDialogData data(m_printData);
    wxPageSetupDialog dialog(this, &data);
    if (dialog.ShowModal() == wxID_OK) m_printData = dialog.GetPageSetupDialogData().GetPrintData();
}

void MainFrame::OnAbout(wxCommandEvent&) {
    AboutDlg dialog(this, m_values.Version(), SclDateText(m_values.SclStand()),
                    OnlineUpdateLine(OnlineSettings::FromProfile(m_values.Profile()).host));
    dialog.ShowModal();
}

void MainFrame::OnHelp(wxCommandEvent&) { RunHelp(m_values, m_desktop.helpOpen, m_prompt); }

// Shows the customise dialog with each button and whether it is shown, stores the answer in the
// profile, and rebuilds the toolbar from it.
void MainFrame::OnCustomize(wxCommandEvent&) {
    std::vector<wxString> names;
    std::vector<bool> shown;
    const std::string hidden = m_values.Profile().GetString("Workspace", "ToolbarHidden", "");
    for (const ToolButton& b : kToolButtons) {
        if (b.id == 0) continue;
        names.push_back(U(b.tooltip));
        // The hidden list uses the ",id,id," form that ApplyToolbarOptions also reads.
        shown.push_back(!Contains(hidden, "," + std::to_string(b.id) + ","));
    }
    CustomizeDlg dialog(this, names, shown, m_values.Profile().GetInt("Workspace", "ToolbarTextLabels", 0) != 0);
    if (dialog.ShowModal() != wxID_OK) return;
    // Built as ",id,id,": hiding Speichern (24835) and Ausschneiden (24867) gives ",24835,24867,".
    std::string stored = ",";
    size_t i = 0;
    const std::vector<bool> chosen = dialog.Shown();
    for (const ToolButton& b : kToolButtons) {
        if (b.id == 0) continue;
        // i counts only real buttons, in table order, as the dialog listed them. Separators are
        // skipped without advancing it.
        if (i < chosen.size() && !chosen[i]) stored += std::to_string(b.id) + ",";
        ++i;
    }
    // When no button is hidden, an empty string is stored rather than a lone comma.
    m_values.Profile().WriteString("Workspace", "ToolbarHidden", stored == "," ? std::string() : stored);
    m_values.Profile().WriteInt("Workspace", "ToolbarTextLabels", dialog.TextLabels() ? 1 : 0);
    // The toolbar is built anew with the chosen buttons.
    m_toolbar->ClearTools();
    // Rebuilt from the full table, with the hidden buttons then removed, so buttons shown again
    // come back in their place.
    AddToolButtons();
    ApplyToolbarOptions();
    // The pane's best size follows the new set of buttons, so the docked toolbar shrinks or grows
    // with it.
    m_aui.GetPane(kToolbarPane).BestSize(m_toolbar->GetBestSize());
    m_aui.Update();
}

// The layout is stored first, while the window and its panes still exist.
void MainFrame::OnClose(wxCloseEvent& e) {
    StoreLayout();
    e.Skip();  // the document frame closes the document and the window
}

// On deactivation, the focused window is remembered if it lies in the view, the output or the
// structure pane. On activation, it gets the focus back.
void MainFrame::OnActivate(wxActivateEvent& e) {
    // The focus of the view and the panes is given back when the frame returns.
    if (!e.GetActive()) {
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && PlaceOf(focus) != FocusPlace::Other) m_focusMemory = focus;
    } else if (m_focusMemory) {
        m_focusMemory->SetFocus();
    }
    e.Skip();
}

// Keeps the CAP, NUM and SCRL fields in step with the keyboard's lock keys.
void MainFrame::UpdateKeyIndicators() {
    if (!GetStatusBar()) return;
    const std::pair<wxKeyCode, const char*> keys[] = {{WXK_CAPITAL, "CAP"}, {WXK_NUMLOCK, "NUM"}, {WXK_SCROLL, "SCRL"}};
    for (int i = 0; i < 3; ++i) {
        const wxString text = wxGetKeyState(keys[i].first) ? wxString(keys[i].second) : wxString();
        // The text is set only when it changes, so the status bar is not redrawn on every idle
        // event.
        if (GetStatusBar()->GetStatusText(i + 1) != text) SetStatusText(text, i + 1);
    }
}

// Marks the pane that holds the focus as active, so its caption takes the look's active colours.
void MainFrame::FollowFocusWithCaptions() {
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) return;
    wxAuiPaneInfoArray& panes = m_aui.GetAllPanes();
    // Focus in another window (a dialog, another program): the captions stay.
    bool ours = wxGetTopLevelParent(focus) == this;
    // A focus inside a floating pane also counts as the frame's own, even though its top-level
    // parent is not the frame.
    for (size_t i = 0; i < panes.size() && !ours; ++i) ours = IsInside(focus, panes[i].window);
    if (!ours) return;
    bool changed = false;
    for (size_t i = 0; i < panes.size(); ++i) {
        wxAuiPaneInfo& pane = panes[i];
        // Toolbars never get the active caption.
        const bool active = !pane.IsToolbar() && IsInside(focus, pane.window);
        // Only changed flags count, so Refresh runs only when a caption has to change.
        if (pane.HasFlag(wxAuiPaneInfo::optionActive) == active) continue;
        pane.SetFlag(wxAuiPaneInfo::optionActive, active);
        changed = true;
    }
    if (changed) Refresh(false);
}

// Both updates run on every idle event; Skip lets other idle handlers run as well.
void MainFrame::OnIdle(wxIdleEvent& e) {
    UpdateKeyIndicators();
    FollowFocusWithCaptions();
    e.Skip();
}

}  // namespace valorix::gui
