// The desktop program as a person uses it: the real frame, files opened
// through the document path, widgets read back, commands sent as the menus
// and keys send them, screenshots written into the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <wx/aui/auibook.h>
#include <wx/dnd.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/prntbase.h>
#include <wx/webview.h>

#include <functional>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/cli.h"
#include "gui/browserpage.h"
#include "gui/dialogs.h"
#include "gui/guiapp.h"
#include "gui/ids.h"
#include "gui/mainframe.h"
#include "ui/convertcommand.h"
#include "ui/htmlpage.h"
#include "gui/outputlist.h"
#include "gui/printing.h"
#include "gui/progressdlg.h"
#include "gui/rowsctrl.h"
#include "gui/statuspage.h"
#include "gui/textpagectrl.h"
#include "gui/wxstr.h"
#include "online/help.h"
#include "online/http.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/sha256.h"
#include "platform/shellopen.h"
#include "platform/paths.h"
#include "platform/strutil.h"
#include "platform/inifile.h"
#include "platform/inputfile.h"
#include "platform/profile.h"
#include "rules/sclimport.h"
#include "rules/statuscodes.h"
#include "ui/statustable.h"
#include "online/loopbackserver.h"
#include "desktop.h"
#include "support.h"

namespace valorix::test {

using namespace valorix::gui;

namespace {

void Command(wxWindow* target, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(e);
    Pump();
}

// Whether a command is enabled / checked as the menu would show it.
wxUpdateUIEvent UpdateUi(wxWindow* target, int id) {
    wxUpdateUIEvent e(id);
    e.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(e);
    return e;
}

std::string ScreenshotDir() { return std::string(VALORIX_BUILD_DIR) + "/screenshots"; }

// The main window as it is on the (virtual) screen, as a PNG in the build
// folder. Read from the X server through GDK (the toolkit's screen DC may
// hand back an earlier picture); GDK is loaded with the toolkit, so its
// functions are looked up rather than linked.
void Screenshot(wxWindow* frame, const std::string& name) {
    frame->Refresh();
    for (int i = 0; i < 20; ++i) {  // GTK draws on its own clock
        Pump();
        frame->Update();
        wxMilliSleep(50);
    }
    using RootFn = void* (*)();
    using GrabFn = void* (*)(void*, int, int, int, int);
    using SaveFn = int (*)(void*, const char*, const char*, void**, ...);
    using UnrefFn = void (*)(void*);
    auto root = reinterpret_cast<RootFn>(dlsym(RTLD_DEFAULT, "gdk_get_default_root_window"));
    auto grab = reinterpret_cast<GrabFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    auto save = reinterpret_cast<SaveFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_save"));
    auto unref = reinterpret_cast<UnrefFn>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    ASSERT_TRUE(root && grab && save && unref);
    fs::create_directories(ScreenshotDir());
    const wxRect r = frame->GetScreenRect();
    void* pixbuf = grab(root(), r.x, r.y, r.width, r.height);
    ASSERT_NE(pixbuf, nullptr);
    void* error = nullptr;
    EXPECT_TRUE(save(pixbuf, (ScreenshotDir() + "/" + name).c_str(), "png", &error, nullptr));
    unref(pixbuf);
}

// Lays the printout out as a printer would, on a letter page (850 x 1100
// pixels at 100 dpi) drawn into `dc`.
void LayOutOnLetterPage(OutputPrintout& printout, wxMemoryDC& dc) {
    printout.SetDC(&dc);
    printout.SetPageSizePixels(850, 1100);
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(100, 100);
    printout.OnPreparePrinting();
}

}  // namespace

class Gui : public DesktopTest {
protected:
    void Restart() {
        wxGetApp().CloseAll();
        Pump();
        Start();
    }
    std::vector<std::string> OutputTexts() const {
        std::vector<std::string> out;
        for (const OutputLine& l : m_frame->Output().Lines()) out.push_back(U8(l.text));
        return out;
    }
    /// The grid's top-level rows as "name=value".
    std::vector<std::string> TopRows() {
        std::vector<std::string> out;
        StructureModel& m = m_frame->Rows();
        for (size_t i = 0; i < m.ChildCount(kGridRoot); ++i) {
            const RowId r = m.Child(kGridRoot, i);
            out.push_back(U8(std::string(m.Name(r))) + "=" + U8(std::string(m.Value(r))));
        }
        return out;
    }
};

// Every sample file opens in both modes and the output pane holds the
// command line's lines for it, text and position.
TEST_F(Gui, OutputPaneEqualsTheCommandLineForEverySample) {
    std::vector<std::string> samples;
    for (const auto& e : fs::directory_iterator(SamplesDir()))
        if (e.path().extension() == ".xml") samples.push_back(e.path().string());
    std::sort(samples.begin(), samples.end());
    ASSERT_GT(samples.size(), 50u);
    for (bool eventMode : {false, true}) {
        Values().ForceSaxMode(eventMode);
        for (const std::string& f : samples) {
            ASSERT_TRUE(m_frame->OpenFile(f)) << f;
            const std::vector<OutputLine> cli = CliLines(f);
            const std::vector<OutputLine>& gui = m_frame->Output().Lines();
            ASSERT_EQ(gui.size(), cli.size()) << f << (eventMode ? " event mode" : " tree mode");
            for (size_t i = 0; i < cli.size(); ++i) {
                EXPECT_EQ(gui[i].text, cli[i].text) << f;
                EXPECT_EQ(gui[i].position, cli[i].position) << f << " line " << i;
                EXPECT_EQ(gui[i].severity, cli[i].severity) << f << " line " << i;
            }
            // The list control shows exactly these lines, the verdict without
            // an icon and a finding with its severity's.
            ASSERT_EQ(m_frame->OutputList()->GetItemCount(), static_cast<int>(cli.size()));
            if (!cli.empty()) {
                EXPECT_EQ(C(m_frame->OutputList()->GetItemText(0)), cli[0].text);
                const auto finding = std::find_if(cli.begin(), cli.end(),
                                                  [](const OutputLine& l) { return l.severity.has_value(); });
                for (const size_t i : {size_t{0}, static_cast<size_t>(finding - cli.begin())}) {
                    if (i == cli.size()) continue;
                    wxListItem item;
                    item.SetId(static_cast<long>(i));
                    item.SetMask(wxLIST_MASK_IMAGE);
                    ASSERT_TRUE(m_frame->OutputList()->GetItem(item)) << f;
                    EXPECT_EQ(item.GetImage(), static_cast<int>(IconOf(cli[i]))) << f << " line " << i;
                }
            }
        }
    }
    EXPECT_TRUE(m_prompt.shown.empty()) << U8(m_prompt.shown.front());
}

// A file with findings: grid rows with icons, tree items, the marks in the
// text page, the browser's choice; screenshots of the grid and the text page.
TEST_F(Gui, FileWithFindingsShowsRowsTreeMarksAndPages) {
    const std::string file = FixturesDir() + "/rules/direct-debit.xml";
    ASSERT_TRUE(m_frame->OpenFile(file));
    EXPECT_EQ(m_frame->GetTitle(), "direct-debit.xml - Valorix");
    EXPECT_EQ(TopRows(), (std::vector<std::string>{"xml=version=\"1.0\" encoding=\"UTF-8\"", "Document="}));
    StructureModel& m = m_frame->Rows();
    // The grid control shows the rows from the top, with the amount's attribute and text rows.
    const VisibleRows* grid = m_frame->Grid()->Lines();
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> shown;
    for (size_t i = 0; i < grid->Count(); ++i) shown.push_back(std::string(m.Name(grid->At(i))));
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], "xml");
    EXPECT_EQ(shown[1], "Document");
    EXPECT_EQ(shown[2], "xmlns");
    const auto ccy = std::find(shown.begin(), shown.end(), "Ccy");
    ASSERT_NE(ccy, shown.end());
    EXPECT_EQ(m.Icon(grid->At(static_cast<size_t>(ccy - shown.begin()))), 3);
    EXPECT_EQ(*(ccy + 1), "Text");
    EXPECT_EQ(m.Icon(grid->At(static_cast<size_t>(ccy - shown.begin()) + 1)), 5);
    // The tree: the root item with the message below it, everything expanded.
    const VisibleRows* tree = m_frame->Tree()->Lines();
    ASSERT_GE(tree->Count(), 3u);
    EXPECT_EQ(m.Name(tree->At(0)), "Document");
    EXPECT_EQ(m.TreeImage(tree->At(0)), 0);
    EXPECT_EQ(m.Name(tree->At(1)), "CstmrDrctDbtInitn");
    EXPECT_EQ(tree->Depth(1), 1);
    // The verdict and the findings in the output pane; each finding is marked
    // in the text page, red, or blue for the guideline warning.
    const std::vector<std::string> out = OutputTexts();
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0].rfind("'" + file + "' enthält", 0), 0u) << out[0];
    TextPageCtrl* text = m_frame->TextPage();
    int red = 0, blue = 0;
    for (const TextPageModel::Mark& mark : text->Model().Marks()) {
        const int style = text->StyleOf(mark.start);
        if (mark.rgb == kBlue) blue += style == 2;
        else red += style == 1;
    }
    EXPECT_GT(red, 3);
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(text->StyleOf(0), 0);
    EXPECT_EQ(m_frame->Browser()->Shown(), Values().ReportFile());  // the page made of file and findings
    m_frame->ActivatePage(kPageGrid);
    Screenshot(m_frame, "main-grid.png");
    m_frame->ActivatePage(kPageText);
    EXPECT_EQ(m_frame->ActivePage(), kPageText);
    EXPECT_TRUE(text->IsShownOnScreen());
    Screenshot(m_frame, "main-text.png");
    // The browser page starts its engine when it is first shown.
    EXPECT_FALSE(m_frame->Browser()->HasEngine());
    m_frame->ActivatePage(kPageHtml);
    for (int i = 0; i < 20; ++i) {
        Pump();
        wxMilliSleep(50);
    }
    Screenshot(m_frame, "main-html.png");
    m_frame->ActivatePage(kPageGrid);
}

// A credit transfer of the edition banks accept today: its edition in the
// verdict, the rules' findings in the output pane and marked in the text.
TEST_F(Gui, EditionAfterThreeZeroShowsItsEditionAndFindings) {
    const std::string file = FixturesDir() + "/rules/credit-transfer-2019.xml";
    ASSERT_TRUE(m_frame->OpenFile(file));
    const std::vector<std::string> out = OutputTexts();
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0], "'" + file +
                          "' enthält ein XML Dokument, das nicht der Schemadefinition (3.9 (GBIC_5) "
                          "aktuell ab November 2025) entspricht!");
    EXPECT_NE(std::find(out.begin(), out.end(), "Zeile 7/33 : Hinweis: Der Ausführungstermin liegt nicht in der Zukunft!"),
              out.end());
    EXPECT_GT(m_frame->TextPage()->Model().Marks().size(), 5u);
    m_frame->ActivatePage(kPageText);
    Screenshot(m_frame, "current-edition-text.png");
    m_frame->ActivatePage(kPageGrid);
}

// Files that cannot be checked: each ends in the output pane or in a message
// box naming the file, and nothing of an earlier file stays.
TEST_F(Gui, BadFilesEndInAMessageAndAClearedState) {
    WriteFile(m_dir / "kaputt.xml", "<?xml version=\"1.0\"?>\n<a><b></a>");
    WriteFile(m_dir / "leer.xml", "");
    WriteFile(m_dir / "binaer.xml", std::string("\x00\x01\xFF\xFEPK\x03\x04", 8));
    const std::string document = "<?xml version=\"1.0\"?>\n<a>text</a>";
    WriteFile(m_dir / "nul.xml", document + '\0' + "<b/>");
    WriteFile(m_dir / "gross.xml", document);
    fs::resize_file(m_dir / "gross.xml", 3ULL << 30);
    struct Case {
        const char* name;
        bool opens;
        const char* firstRow;
        const char* message;
    } cases[] = {
        {"kaputt.xml", true, "=Keine gültige XML Datei", nullptr},
        {"leer.xml", true, "=Keine gültige XML Datei", nullptr},
        {"binaer.xml", true, "=Keine gültige XML Datei", nullptr},
        {"nul.xml", true, "=Keine gültige XML Datei", nullptr},
        {"gross.xml", false, "Dateiname=unbenannt", "Die Datei '%s' kann nicht geprüft werden: sie ist 3072 MB groß"},
        {"fehlt.xml", false, "Dateiname=unbenannt", "Die Datei '%s' kann nicht gelesen werden!"},
        {"", false, "Dateiname=unbenannt", "'%s' ist keine gewöhnliche Datei"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/direct-debit.xml"));
        m_frame->ActivatePage(kPageHtml);
        m_prompt.shown.clear();
        const std::string path = c.name[0] ? m_dir / c.name : m_dir.Path();
        EXPECT_EQ(m_frame->OpenFile(path), c.opens) << c.name;
        const std::vector<std::string> rows = TopRows();
        ASSERT_EQ(rows.size(), 1u) << c.name;
        const std::string first = c.opens ? path + c.firstRow : c.firstRow;
        EXPECT_EQ(rows[0], first) << c.name;
        if (c.message) {
            ASSERT_EQ(m_prompt.shown.size(), 1u) << c.name;
            EXPECT_NE(U8(m_prompt.shown[0]).find(Format(c.message, path.c_str())), std::string::npos)
                << U8(m_prompt.shown[0]);
            EXPECT_TRUE(m_frame->Output().Lines().empty());
            EXPECT_EQ(m_frame->Tree()->Lines()->Count(), 0u);
            EXPECT_EQ(m_frame->GetTitle(), "Unbenannt - Valorix");
        } else {
            EXPECT_TRUE(m_prompt.shown.empty()) << c.name;
            const std::vector<std::string> out = OutputTexts();
            EXPECT_NE(std::find(out.begin(), out.end(),
                                "'" + path + "' ist kein oder ein formal fehlerhaftes XML Dokument!"),
                      out.end())
                << c.name;
            EXPECT_EQ(m_frame->ActivePage(), kPageText) << c.name;  // not the browser page
        }
    }
    // The text before a NUL is shown, the NUL marked as a finding.
    ASSERT_TRUE(m_frame->OpenFile(m_dir / "nul.xml"));
    EXPECT_EQ(m_frame->TextPage()->Model().GetText(), document);
    const std::vector<std::string> out = OutputTexts();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "Zeile 2/12 : Die Datei enthält hier ein NUL-Byte (0x00), das in XML nicht "
                        "erlaubt ist; der Rest der Datei wird nicht gelesen!"),
              out.end());
}

// "Schließen", copy by the focus, the pane keys, the expand option and the
// output pane's context command.
TEST_F(Gui, CloseCopyPaneKeysAndExpandOption) {
    const std::string file = FixturesDir() + "/rules/direct-debit.xml";
    ASSERT_TRUE(m_frame->OpenFile(file));
    Command(m_frame, ID_FILE_NEW);
    EXPECT_EQ(TopRows(), std::vector<std::string>{"Dateiname=unbenannt"});
    EXPECT_EQ(m_frame->Rows().GetCurSel(), m_frame->Rows().Child(kGridRoot, 0));
    EXPECT_EQ(m_frame->Tree()->Lines()->Count(), 0u);
    EXPECT_TRUE(m_frame->Output().Lines().empty());
    EXPECT_EQ(m_frame->ActivePage(), kPageGrid);
    EXPECT_FALSE(UpdateUi(m_frame, ID_FILE_PRINT).GetEnabled());

    ASSERT_TRUE(m_frame->OpenFile(file));
    EXPECT_TRUE(UpdateUi(m_frame, ID_FILE_PRINT).GetEnabled());
    for (int id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO})
        EXPECT_FALSE(UpdateUi(m_frame, id).GetEnabled()) << id;
    // Copy in the output list: every line, joined by CR LF.
    m_frame->OutputList()->SetFocus();
    Pump();
    ASSERT_TRUE(UpdateUi(m_frame, ID_EDIT_COPY).GetEnabled());
    Command(m_frame, ID_EDIT_COPY);
    std::string expected;
    for (const OutputLine& l : m_frame->Output().Lines()) expected += (expected.empty() ? "" : "\r\n") + l.text;
    {
        wxClipboardLocker lock;
        ASSERT_TRUE(!!lock);
        wxTextDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        EXPECT_EQ(C(data.GetText()), expected);
    }
    // In the tree, copy needs the page "Text" and a selection there.
    m_frame->ActivatePage(kPageGrid);
    m_frame->Tree()->SetFocus();
    Pump();
    EXPECT_FALSE(UpdateUi(m_frame, ID_EDIT_COPY).GetEnabled());
    // F6 from the view with the output pane hidden goes to the tree; Shift+F6
    // from the tree goes to the view then.
    Command(m_frame, ID_VIEW_OUTPUTWND);  // "&Ausblenden"
    EXPECT_FALSE(m_frame->IsPaneShown("Ausgabe"));
    m_frame->Grid()->SetFocus();
    Pump();
    Command(m_frame, ID_NEXT_PANE);
    EXPECT_EQ(wxWindow::FindFocus(), m_frame->Tree());
    Command(m_frame, ID_PREV_PANE);
    EXPECT_EQ(wxWindow::FindFocus(), m_frame->Grid());
    Command(m_frame, ID_PANE_TOGGLE_OUTPUT);
    EXPECT_TRUE(m_frame->IsPaneShown("Ausgabe"));
    Command(m_frame, ID_NEXT_PANE);
    EXPECT_EQ(wxWindow::FindFocus(), m_frame->OutputList());
    // The expand option toggles in the profile; a stored 5 becomes 0.
    EXPECT_TRUE(UpdateUi(m_frame, ID_EXPAND_ALL).GetChecked());
    Command(m_frame, ID_EXPAND_ALL);
    EXPECT_EQ(Values().Profile().GetInt("OPTION", "EXPAND", 1), 0);
    EXPECT_FALSE(UpdateUi(m_frame, ID_EXPAND_ALL).GetChecked());
    Command(m_frame, ID_EXPAND_ALL);
    EXPECT_EQ(Values().Profile().GetInt("OPTION", "EXPAND", 1), 1);
    Values().Profile().WriteInt("OPTION", "EXPAND", 5);
    Command(m_frame, ID_EXPAND_ALL);
    EXPECT_EQ(Values().Profile().GetInt("OPTION", "EXPAND", 1), 0);
}

// Double-click on a finding and a tree selection select the element in grid
// and text.
TEST_F(Gui, NavigationFromTheOutputListAndTheTree) {
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/direct-debit.xml"));
    const std::vector<OutputLine>& lines = m_frame->Output().Lines();
    long line = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (U8(lines[i].text).find("IBAN ungültig!") != std::string::npos) line = static_cast<long>(i);
    ASSERT_GE(line, 0);
    const long position = lines[static_cast<size_t>(line)].position;
    ASSERT_GT(position, 0);
    m_frame->OutputList()->Activate(line);
    Pump();
    TextPageCtrl* text = m_frame->TextPage();
    EXPECT_EQ(text->SelStart(), position);
    const RowId selected = m_frame->Grid()->GetSelectedRow();
    ASSERT_NE(selected, kNoRow);
    EXPECT_EQ(m_frame->Rows().TextPos(selected), position);
    EXPECT_EQ(m_frame->DescriptionTitle(), "Meldung R023");
    // Lines without a position do nothing.
    m_frame->OutputList()->Activate(0);
    EXPECT_EQ(m_frame->Grid()->GetSelectedRow(), selected);
    // A finding of the parser chosen with the keyboard: the description
    // names its code and gives the parser's own text.
    long parserLine = -1;
    for (size_t i = 0; i < lines.size() && parserLine < 0; ++i)
        if (!lines[i].parserText.empty()) parserLine = static_cast<long>(i);
    ASSERT_GE(parserLine, 0);
    OutputListCtrl* list = m_frame->OutputList();
    FocusOn(m_frame, list);
    list->SetItemState(parserLine, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    Pump();
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    Pump();
    const OutputLine& chosen = lines[static_cast<size_t>(parserLine)];
    EXPECT_EQ(m_frame->DescriptionTitle(), W("Meldung " + chosen.code));
    EXPECT_EQ(m_frame->DescriptionText(), W(A("Meldung des XML Parsers: ") + chosen.parserText));
    Screenshot(m_frame, "finding-description.png");

    // Selecting "PstlAdr" in the tree selects its text and its grid row.
    StructureModel& m = m_frame->Rows();
    RowId address = kNoRow;
    for (RowId r = 1; r < m.Size(); ++r)
        if (m.Name(r) == "PstlAdr" && m.IsTreeItem(r)) address = r;
    ASSERT_NE(address, kNoRow);
    m_frame->Tree()->SelectRow(address, true);
    Pump();
    const std::string& page = text->Model().GetText();
    EXPECT_EQ(page.substr(static_cast<size_t>(text->SelStart()), static_cast<size_t>(text->SelEnd() - text->SelStart())),
              "<PstlAdr><Ctry>DE</Ctry></PstlAdr>");
    EXPECT_EQ(m_frame->Grid()->GetSelectedRow(), address);

    // A value edited in the grid shows as changed; the document keeps its text.
    RowId name = kNoRow;
    for (RowId r = 1; r < m.Size() && name == kNoRow; ++r)
        if (m.Name(r) == "Nm" && m.Value(r) == "Glaeubiger") name = r;
    ASSERT_NE(name, kNoRow);
    m_frame->Grid()->SelectRow(name, true);
    ASSERT_TRUE(m_frame->Grid()->BeginEdit());
    m_frame->Grid()->Editor()->ChangeValue("Neuer Name");
    m_frame->Grid()->EndEdit(true);
    EXPECT_TRUE(m_frame->Grid()->IsEdited(name));
    EXPECT_EQ(m_frame->Grid()->DisplayedValue(name), "Neuer Name");
    EXPECT_EQ(m.Value(name), "Glaeubiger");
    EXPECT_EQ(ReadFile(FixturesDir() + "/rules/direct-debit.xml").find("Neuer Name"), std::string::npos);
}

// The recent files and the look are kept across a restart of the program.
TEST_F(Gui, RecentFilesAndLookSurviveARestart) {
    const std::string a = FixturesDir() + "/rules/direct-debit.xml";
    const std::string b = SamplesDir() + "/camt052.v2.xml";
    ASSERT_TRUE(m_frame->OpenFile(a));
    ASSERT_TRUE(m_frame->OpenFile(b));
    Command(m_frame, ID_VIEW_APPLOOK_OFF_2007_BLACK);
    EXPECT_TRUE(UpdateUi(m_frame, ID_VIEW_APPLOOK_OFF_2007_BLACK).GetChecked());
    EXPECT_FALSE(UpdateUi(m_frame, ID_VIEW_APPLOOK_VS_2005).GetChecked());
    Restart();
    EXPECT_EQ(m_frame->Recent().Files(), (std::vector<std::string>{fs::path(b).lexically_normal().string(), a}));
    wxMenuItem* first = m_frame->GetMenuBar()->FindItem(ID_FILE_MRU_FIRST);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetItemLabel(), PathW(m_frame->Recent().MenuLabel(0)));
    EXPECT_EQ(m_frame->Desktop().appLook, 216u);
    EXPECT_EQ(Values().Profile().GetInt("Workspace", "ApplicationLook", 0), 216);
    // Choosing an entry opens it at once.
    Command(m_frame, ID_FILE_MRU_FIRST + 1);
    EXPECT_EQ(m_frame->GetTitle(), "direct-debit.xml - Valorix");
    EXPECT_EQ(m_frame->Recent().Files().front(), a);
    // Opening the file that is open reads it again: it may have changed.
    const std::string copy = m_dir / "kopie.xml";
    WriteFile(copy, ReadFile(a));
    ASSERT_TRUE(m_frame->OpenFile(copy));
    EXPECT_EQ(TopRows().size(), 2u);
    WriteFile(copy, "<?xml version=\"1.0\"?>\n<a>");
    ASSERT_TRUE(m_frame->OpenFile(copy));
    EXPECT_EQ(TopRows(), std::vector<std::string>{copy + "=Keine gültige XML Datei"});
}

// A file given on the command line is checked right after the window shows.
TEST_F(Gui, CommandLineFileOpensAtStart) {
    wxGetApp().CloseAll();
    Pump();
    Start({FixturesDir() + "/rules/direct-debit.xml"});
    EXPECT_EQ(m_frame->GetTitle(), "direct-debit.xml - Valorix");
    EXPECT_FALSE(m_frame->Output().Lines().empty());
}

// The printout of the output lines: pages of whole lines at the page's height.
TEST_F(Gui, PrintoutPagesTheOutputLines) {
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/direct-debit.xml"));
    std::string text = m_frame->PrintText();
    for (int i = 0; i < 6; ++i) text += "\r" + text;  // 64 times the report
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\r')) + 1;
    OutputPrintout printout(text, m_frame->OutputList()->GetFont());
    wxBitmap page(850, 1100, 24);
    wxMemoryDC dc(page);
    LayOutOnLetterPage(printout, dc);
    const auto& pages = printout.Pages();
    ASSERT_GT(pages.size(), 2u);
    size_t printed = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        printed += pages[p].size();
        if (p + 1 < pages.size()) {
            EXPECT_EQ(pages[p].size(), pages[0].size());
        }
        EXPECT_TRUE(printout.OnPrintPage(static_cast<int>(p + 1)));
    }
    EXPECT_GE(printed, lines);  // long lines wrap
    EXPECT_FALSE(printout.HasPage(static_cast<int>(pages.size()) + 1));
    dc.SelectObject(wxNullBitmap);
}

// More than 5000 elements: the progress dialog; cancel asks, Yes closes the
// document, No lets the fill complete.
TEST_F(Gui, ProgressDialogAndCancel) {
    const std::string file = m_dir / "gross.xml";
    const std::string cmd = "python3 " + std::string(VALORIX_SOURCE_DIR) + "/bench/gen_payments.py ct 600 10 > " + file;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (bool eventMode : {false, true}) {
        Values().ForceSaxMode(eventMode);
        for (bool answer : {true, false}) {
            int dialogs = 0;
            wxString status;
            bool busy = false;
            m_frame->OnProgressCreated([&](IProgress* p) {
                ++dialogs;
                // Shown from the start of the check, with the wait cursor.
                status = static_cast<ProgressDlg*>(p)->StatusText();
                busy = wxIsBusy();
                if (!eventMode && answer) Screenshot(static_cast<ProgressDlg*>(p)->Dialog(), "progress.png");
                static_cast<ProgressDlg*>(p)->PressCancel();
                EXPECT_FALSE(m_frame->IsEnabled());
            });
            m_prompt.answer = answer;
            m_prompt.shown.clear();
            EXPECT_TRUE(m_frame->OpenFile(file)) << U8(m_prompt.shown.empty() ? "" : m_prompt.shown[0]);
            Pump();
            EXPECT_EQ(dialogs, 1);
            EXPECT_EQ(status, U("Die Datei wird gelesen und geprüft: gross.xml"));
            EXPECT_TRUE(busy);
            ASSERT_FALSE(m_prompt.shown.empty());
            EXPECT_EQ(m_prompt.shown[0], "Wollen Sie die Verarbeitung abbrechen?");
            EXPECT_TRUE(m_frame->IsEnabled());
            if (answer) {
                EXPECT_EQ(TopRows(), std::vector<std::string>{"Dateiname=unbenannt"}) << eventMode;
            } else {  // completed
                EXPECT_EQ(TopRows().size(), 2u) << eventMode;
                EXPECT_FALSE(m_frame->Output().Lines().empty());
                EXPECT_EQ(m_frame->Browser()->Shown(), Values().ReportFile());  // the large-file page
            }
        }
    }
    m_frame->OnProgressCreated(nullptr);
}

// The about box and a start whose data folder cannot be made.
TEST_F(Gui, AboutBoxAndADataFolderThatCannotBeMade) {
    Values().SetSclStand("161107");
    {
        AboutDlg about(m_frame, Values().Version(), SclDateText(Values().SclStand()), OnlineUpdateLine(""));
        EXPECT_EQ(about.VersionText(), "Valorix, Version " VALORIX_VERSION_TEXT);
        EXPECT_EQ(about.SclDateText(), "07.11.2016");
    }

    wxGetApp().CloseAll();
    Pump();
    WriteFile(m_dir / "keinordner", "x");
    setenv("XDG_DATA_HOME", (m_dir / "keinordner").c_str(), 1);
    IniProfile(m_dir / "config").WriteString("ONLINE", "HOST", "127.0.0.1");  // nobody listens on port 443 here
    m_prompt.shown.clear();
    Start();
    // The message box; the online check's failure (without a data folder it
    // has no answer file) goes to the status bar, in one line.
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    EXPECT_EQ(U8(m_prompt.shown[0]).rfind("Der Datenordner '", 0), 0u) << U8(m_prompt.shown[0]);
    const auto status = [this] { return m_frame->GetStatusBar()->GetStatusText(0).utf8_string(); };
    EXPECT_TRUE(WaitFor([&] { return status().rfind("Der aktuelle Stand", 0) == 0; }, 20000)) << status();
    EXPECT_EQ(status().rfind("Der aktuelle Stand der SCL Datei kann Online nicht geprüft werden! Verbindungsfehler: ", 0), 0u)
        << status();
    EXPECT_EQ(m_prompt.shown.size(), 1u);
    // The program runs all the same: a file is not well-formed or unchecked, not a crash.
    EXPECT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/direct-debit.xml"));
    EXPECT_FALSE(m_frame->Output().Lines().empty());
}

// The menu "Datei" opened with its key, as a picture: the entries, their key
// texts and images as the user sees them.
TEST_F(Gui, FileMenuScreenshot) {
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/direct-debit.xml"));
    m_frame->Raise();
    m_frame->SetFocus();
    Pump();
    wxUIActionSimulator sim;
    sim.Char('d', wxMOD_ALT);
    Screenshot(m_frame, "menu-datei.png");
    sim.Char(WXK_ESCAPE);
    Pump();
}
// The start-up check finds a newer SCL directory on the update server; the
// user says Yes, the directory is downloaded, and the about box shows its date.
TEST_F(Gui, StartupDownloadsANewerSclDirectory) {
    LoopbackServer server;
    ASSERT_TRUE(server.Started());
    const std::string newer = "[BIC]\r\nSTAND=261209\r\nCOBADEFFXXX=1111\r\n";
    server.Serve("valorix/SCL2.htm", "<p>STAND2 : #20261209</p>");
    server.Serve("valorix/NVSCL.map", newer);
    wxGetApp().CloseAll();
    Pump();
    IniProfile profile(m_dir / "config");
    profile.WriteInt("DEBUG", "OTHER", 0);
    profile.WriteString("ONLINE", "HOST", "127.0.0.1");
    profile.WriteInt("ONLINE", "HTTPS_PORT", server.good);
    profile.WriteString("ONLINE", "CAFILE", server.caFile);
    m_prompt.shown.clear();
    m_prompt.answer = true;
    Start();
    ASSERT_TRUE(WaitFor([this] { return m_prompt.shown.size() >= 2 && !m_frame->OnlineBusy(); }, 20000));
    ASSERT_EQ(m_prompt.shown.size(), 2u);
    EXPECT_EQ(U8(m_prompt.shown[0]), "Es liegt ein neues SCL Verzeichnis (Stand 09.12.2026) der Deutschen Bundesbank "
                                     "vor.\r\n\r\nWollen Sie dieses jetzt herunterladen?");
    EXPECT_EQ(U8(m_prompt.shown[1]), "Die aktuellen Daten (Stand 09.12.2026) wurden korrekt heruntergeladen!");
    EXPECT_EQ(ReadFile(m_dir / "data/Norvane/Valorix/NVSCL.INI"), newer);
    AboutDlg about(m_frame, Values().Version(), SclDateText(Values().SclStand()), OnlineUpdateLine(""));
    EXPECT_EQ(about.SclDateText(), "09.12.2026");
}

}  // namespace valorix::test

namespace valorix::test {

namespace {
// The text of the page the web engine shows.
wxString PageText(wxWebView* web) {
    wxString text;
    if (!web->RunScript("document.documentElement ? document.documentElement.textContent : ''", &text)) return {};
    return text;
}

// The first row of that name (and value, when given).
RowId FindRow(const StructureModel& m, std::string_view name, std::string_view value = {}) {
    for (RowId r = 1; r < m.Size(); ++r)
        if (m.Name(r) == name && (value.empty() || m.Value(r) == value)) return r;
    return kNoRow;
}
}  // namespace

// A UTF-8 file with umlauts: the text page shows its characters (not its
// bytes read as Windows-1252), every mark covers the characters of its
// element, the line numbers stand in a margin, and copy gives the characters.
TEST_F(Gui, TextPageShowsUtf8CharactersWithMarksAndLineNumbers) {
    const std::string file = FixturesDir() + "/rules/umlaute.xml";
    ASSERT_TRUE(m_frame->OpenFile(file));
    m_frame->ActivatePage(kPageText);
    TextPageCtrl* text = m_frame->TextPage();
    const std::string content = ReadFile(file);
    const wxString shown = text->wxStyledTextCtrl::GetText();
    // The file's characters (the document ends at its last tag).
    EXPECT_EQ(std::string(shown.utf8_str()), text->Model().GetText());
    EXPECT_EQ(content.rfind(std::string(shown.utf8_str()), 0), 0u);
    EXPECT_NE(shown.Find(U("Müller + Söhne GmbH")), wxNOT_FOUND);
    EXPECT_EQ(shown.Find(U("MÃ¼ller")), wxNOT_FOUND);
    // Each mark: the same characters in the control as bytes in the page, in its colour.
    const std::string& page = text->Model().GetText();
    bool ibanAfterUmlauts = false;
    ASSERT_GT(text->Model().Marks().size(), 8u);
    for (const TextPageModel::Mark& mark : text->Model().Marks()) {
        const std::string bytes = page.substr(static_cast<size_t>(mark.start),
                                              static_cast<size_t>(mark.end - mark.start));
        EXPECT_EQ(std::string(text->GetTextRange(static_cast<int>(text->ToStc(mark.start)),
                                                 static_cast<int>(text->ToStc(mark.end)))
                                  .utf8_str()),
                  bytes);
        EXPECT_EQ(text->StyleOf(mark.start), mark.rgb == kBlue ? 2 : 1) << bytes;
        ibanAfterUmlauts = ibanAfterUmlauts || bytes == "<IBAN>DE88370400440532013000</IBAN>";
    }
    EXPECT_TRUE(ibanAfterUmlauts);  // on the line of "Jörg Weiß", after it
    // The finding with an umlaut in its value names it as the file has it.
    const std::vector<std::string> out = OutputTexts();
    EXPECT_NE(std::find_if(out.begin(), out.end(),
                           [](const std::string& l) { return l.find("Wert 'März 2024'") != std::string::npos; }),
              out.end());
    // Line numbers in a margin wide enough for "16".
    EXPECT_EQ(text->GetMarginType(0), wxSTC_MARGIN_NUMBER);
    EXPECT_GE(text->GetMarginWidth(0), text->TextWidth(wxSTC_STYLE_LINENUMBER, "16"));
    // Copy of a selection made with the keyboard: the characters.
    FocusOn(m_frame, text);
    const long name = static_cast<long>(page.find("M\xC3\xBCller"));
    wxString copied;
    SelectAndCopy(text, name, 6, copied);
    EXPECT_EQ(text->SelStart(), name);
    EXPECT_EQ(text->SelEnd(), name + 7);  // six characters, seven bytes
    EXPECT_EQ(copied, U("Müller"));
    text->GotoPos(0);
    Screenshot(m_frame, "umlaute-text.png");
    m_frame->ActivatePage(kPageGrid);
    Screenshot(m_frame, "umlaute-grid.png");

    // A file in ISO-8859-1: its single bytes are the characters.
    std::string latin1 = content;
    latin1.replace(latin1.find("UTF-8"), 5, "ISO-8859-1");
    latin1 = Utf8ToCp1252(latin1);
    const std::string latinFile = m_dir / "latin1.xml";
    WriteFile(latinFile, latin1);
    ASSERT_TRUE(m_frame->OpenFile(latinFile));
    const wxString latinShown = text->wxStyledTextCtrl::GetText();
    EXPECT_NE(latinShown.Find(U("<Nm>Müller + Söhne GmbH</Nm>")), wxNOT_FOUND);
    EXPECT_NE(latinShown.Find(U("Hauptstraße 5")), wxNOT_FOUND);
    const std::string& latinPage = text->Model().GetText();
    const long weiss = static_cast<long>(latinPage.find("Wei\xDF"));
    ASSERT_GT(weiss, 0);
    EXPECT_EQ(text->GetTextRange(static_cast<int>(text->ToStc(weiss)), static_cast<int>(text->ToStc(weiss + 4))),
              U("Weiß"));
}

// A value is edited in place as a person does it: F2 and typing, Enter keeps
// it; a double-click on a value opens the editor, Escape drops the change.
TEST_F(Gui, GridValueEditedInPlaceThroughKeysAndDoubleClick) {
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/umlaute.xml"));
    m_frame->ActivatePage(kPageGrid);
    RowsCtrl* grid = m_frame->Grid();
    StructureModel& m = m_frame->Rows();
    const RowId name = FindRow(m, "Nm", A("Müller + Söhne GmbH"));
    ASSERT_NE(name, kNoRow);
    grid->SelectRow(name, true);
    FocusOn(m_frame, grid);
    wxUIActionSimulator sim;
    sim.Char(WXK_F2);
    ASSERT_TRUE(WaitFor([&] { return grid->Editor() != nullptr && grid->Editor()->IsShownOnScreen(); }));
    // The editor stays open through what GTK does after it is shown.
    for (int i = 0; i < 10; ++i) {
        Pump();
        wxMilliSleep(20);
    }
    ASSERT_NE(grid->Editor(), nullptr);
    EXPECT_EQ(grid->Editor()->GetValue(), U("Müller + Söhne GmbH"));
    sim.Text("Neu");
    Pump();
    Screenshot(m_frame, "grid-edit.png");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return grid->Editor() == nullptr; }));
    EXPECT_TRUE(grid->IsEdited(name));
    EXPECT_EQ(grid->DisplayedValue(name), "Neu");
    EXPECT_EQ(m.Value(name), A("Müller + Söhne GmbH"));

    // A double-click on the value of the selected row.
    const RowId msgId = FindRow(m, "MsgId");
    ASSERT_NE(msgId, kNoRow);
    grid->SelectRow(msgId, true);
    Pump();
    const long line = grid->Lines()->LineOf(msgId);
    const int lineHeight = grid->LineHeight();
    const wxPoint at(grid->GetClientSize().x * 3 / 4,
                     static_cast<int>(line - static_cast<long>(grid->GetVisibleRowsBegin())) * lineHeight +
                         lineHeight / 2);
    sim.MouseMove(grid->ClientToScreen(at));
    Pump();
    sim.MouseDblClick();
    ASSERT_TRUE(WaitFor([&] { return grid->Editor() != nullptr; }));
    EXPECT_EQ(grid->Editor()->GetValue(), U("März 2024"));
    sim.Text("x");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return grid->Editor() == nullptr; }));
    EXPECT_FALSE(grid->IsEdited(msgId));
}

// A file whose name holds characters beyond Windows-1252: the recent-file
// menu, the verdict in the output pane, the browser page and the messages
// give its real name.
TEST_F(Gui, FileNamesBeyondTheCodePageStayReal) {
    const std::string file = m_dir / "Żabka Überweisung März 2024.xml";
    WriteFile(file, ReadFile(FixturesDir() + "/rules/umlaute.xml"));
    ASSERT_TRUE(m_frame->OpenFile(file));
    EXPECT_EQ(m_frame->GetTitle(), U("Żabka Überweisung März 2024.xml - Valorix"));
    wxMenuItem* first = m_frame->GetMenuBar()->FindItem(ID_FILE_MRU_FIRST);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetItemLabel(), U("&1 Żabka Überweisung März 2024.xml"));
    EXPECT_EQ(std::string(m_frame->OutputList()->GetItemText(0).utf8_str()),
              "'" + file +
                  "' enthält ein XML Dokument, das nicht der Schemadefinition (3.0 aktuell ab 20.11.2016) "
                  "entspricht!");
    // The browser page names the file and its verdict as they are.
    m_frame->ActivatePage(kPageHtml);
    wxWebView* web = m_frame->Browser()->Web();
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(WaitFor([&] { return PageText(web).Contains(wxString::FromUTF8("'" + file + "' enthält")); }))
        << PageText(web).utf8_str();
    m_frame->ActivatePage(kPageGrid);
    // A file of such a name that cannot be read: the message box shows its name.
    const std::string missing = m_dir / "Żabka fehlt.xml";
    m_prompt.shown.clear();
    EXPECT_FALSE(m_frame->OpenFile(missing));
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    ScreenText screen;
    screen.SetPath(missing);
    EXPECT_EQ(screen.Convert(m_prompt.shown[0]), "Die Datei '" + missing + "' kann nicht gelesen werden!");
}

// A row chosen in the structure tree with the keyboard: grid and the
// description below it follow.
TEST_F(Gui, DescriptionFollowsTheTreeSelection) {
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/umlaute.xml"));
    m_frame->ActivatePage(kPageGrid);
    StructureModel& m = m_frame->Rows();
    const RowId header = FindRow(m, "GrpHdr");
    ASSERT_NE(header, kNoRow);
    m_frame->Grid()->SelectRow(header, true);
    EXPECT_EQ(m_frame->DescriptionTitle(), "GrpHdr");
    RowsCtrl* tree = m_frame->Tree();
    tree->SelectRow(header, false);
    FocusOn(m_frame, tree);
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    Pump();
    const RowId next = tree->GetSelectedRow();
    ASSERT_NE(next, header);
    EXPECT_EQ(m_frame->Grid()->GetSelectedRow(), next);
    EXPECT_EQ(m_frame->DescriptionTitle(), W(m.Name(next)));
    // An element without a description of its own: its name in German.
    EXPECT_EQ(m.Name(next), "MsgId");
    EXPECT_EQ(m_frame->DescriptionText(), wxString::FromUTF8("Nachrichten-Referenz"));
}

// A finding on a file written on one line: the text page scrolls the marked
// element into the middle of the view, across too.
TEST_F(Gui, JumpOnAOneLineFileCentresTheTarget) {
    std::string content = ReadFile(FixturesDir() + "/rules/umlaute.xml");
    std::erase(content, '\n');
    const std::string file = m_dir / "eine-zeile.xml";
    WriteFile(file, content);
    ASSERT_TRUE(m_frame->OpenFile(file));
    m_frame->ActivatePage(kPageText);
    Pump();
    TextPageCtrl* text = m_frame->TextPage();
    const std::vector<OutputLine>& lines = m_frame->Output().Lines();
    long target = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (U8(lines[i].text).find("IBAN ungültig!") != std::string::npos) target = static_cast<long>(i);
    ASSERT_GE(target, 0);
    m_frame->OutputList()->Activate(target);
    Pump();
    const long position = lines[static_cast<size_t>(target)].position;
    EXPECT_EQ(text->SelStart(), position);
    const int x = text->PointFromPosition(static_cast<int>(text->ToStc(position))).x;
    const int width = text->GetClientSize().x;
    EXPECT_GT(x, width / 4) << width;
    EXPECT_LT(x, width * 3 / 4) << width;
    Screenshot(m_frame, "one-line-jump.png");
    m_frame->ActivatePage(kPageGrid);
}

// The page shown instead of a large file: its link shows the file.
TEST_F(Gui, LargeFilePageLinkShowsTheFile) {
    const std::string file = m_dir / "groß.xml";
    const std::string cmd = "python3 " + std::string(VALORIX_SOURCE_DIR) + "/bench/gen_payments.py ct 600 10 > '" +
                            file + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(m_frame->OpenFile(file));
    EXPECT_EQ(m_frame->Browser()->Shown(), Values().ReportFile());
    m_frame->ActivatePage(kPageHtml);
    wxWebView* web = m_frame->Browser()->Web();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !web->IsBusy() && PageText(web).Contains(U("klicken Sie bitte")); }))
        << PageText(web).utf8_str();
    Screenshot(m_frame, "large-file-page.png");
    // The link clicked: the file is shown in the same page.
    EXPECT_TRUE(web->RunScript("document.querySelector('a').click();"));
    EXPECT_TRUE(WaitFor([&] { return web->GetCurrentURL().Lower().EndsWith("gro%c3%9f.xml"); }, 10000))
        << web->GetCurrentURL().utf8_str();
    m_frame->ActivatePage(kPageGrid);
}

}  // namespace valorix::test

namespace valorix::test {

// The output pane shows about eight lines at the first start and its column
// spans the window; the looks are one radio group; the print preview shows
// the output's pages in the toolkit's preview window.
TEST_F(Gui, OutputPaneLooksAndPrintPreview) {
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/umlaute.xml"));
    Pump();
    EXPECT_GE(m_frame->OutputList()->GetCountPerPage(), 7);
    const wxSize before = m_frame->GetSize();
    m_frame->SetSize(wxSize(before.x + 150, before.y));
    EXPECT_TRUE(WaitFor([&] { return m_frame->OutputList()->ColumnWidth() >= m_frame->OutputList()->GetClientSize().x; }));
    m_frame->SetSize(before);
    Pump();

    wxMenuBar* bar = m_frame->GetMenuBar();
    for (int id = ID_VIEW_APPLOOK_WIN_2000; id <= ID_VIEW_APPLOOK_OFF_2007_AQUA; ++id) {
        ASSERT_NE(bar->FindItem(id), nullptr) << id;
        EXPECT_EQ(bar->FindItem(id)->GetKind(), wxITEM_RADIO) << id;
    }
    Command(m_frame, ID_VIEW_APPLOOK_OFF_2007_AQUA);
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    for (int id = ID_VIEW_APPLOOK_WIN_2000; id <= ID_VIEW_APPLOOK_OFF_2007_AQUA; ++id)
        EXPECT_EQ(bar->FindItem(id)->IsChecked(), id == ID_VIEW_APPLOOK_OFF_2007_AQUA) << id;

    ASSERT_TRUE(UpdateUi(m_frame, ID_FILE_PRINT_PREVIEW).GetEnabled());
    Command(m_frame, ID_FILE_PRINT_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w)) preview = p;
    ASSERT_NE(preview, nullptr) << (m_prompt.shown.empty() ? "" : U8(m_prompt.shown[0]));
    EXPECT_TRUE(preview->IsShown());
    Screenshot(preview, "print-preview.png");
    preview->Close(true);
    Pump();
}

// The browser page of a file with findings: the file's text escaped and
// coloured, each finding at its element, the report at the top linking to
// them; a link opens the way to its finding.
TEST_F(Gui, HtmlPageHoldsTheFileAndItsFindings) {
    const std::string file = m_dir / "Überweisung <März> & Co.xml";
    WriteFile(file, ReadFile(FixturesDir() + "/rules/umlaute.xml"));
    ASSERT_TRUE(m_frame->OpenFile(file));
    ASSERT_EQ(m_frame->Browser()->Shown(), Values().ReportFile());
    const std::string html = ReadFile(Values().ReportFile());
    EXPECT_NE(html.find("<title>" + m_dir.Path() + "/Überweisung &lt;März&gt; &amp; Co.xml</title>"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"tx\">Müller + Söhne GmbH</span>"), std::string::npos);
    EXPECT_NE(html.find(">Zeile 13/349 : IBAN ungültig!</div>"), std::string::npos);
    m_frame->ActivatePage(kPageHtml);
    wxWebView* web = m_frame->Browser()->Web();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PageText(web).Contains(U("Zeile 13/349 : IBAN ungültig!")); }));
    // As many marked findings on the page as lines of the report with a position.
    size_t withPosition = 0;
    for (const OutputLine& l : m_frame->Output().Lines()) withPosition += l.position > 0;
    wxString count;
    ASSERT_TRUE(web->RunScript("document.querySelectorAll('div.msg').length + '/' + "
                               "document.querySelectorAll('ul.report a').length",
                               &count));
    EXPECT_EQ(count, wxString::Format("%zu/%zu", withPosition, withPosition));
    // The red colour of an error's message, the blue of the guideline warning.
    wxString colours;
    ASSERT_TRUE(web->RunScript("getComputedStyle(document.querySelector('div.msg.err')).color + ' ' + "
                               "getComputedStyle(document.querySelector('div.msg.warn')).color",
                               &colours));
    EXPECT_EQ(colours, "rgb(208, 0, 0) rgb(0, 0, 208)");
    Screenshot(m_frame, "umlaute-html.png");
    // The link of the IBAN's finding leads to it, below its element.
    const auto& lines = m_frame->Output().Lines();
    const auto iban = std::find_if(lines.begin(), lines.end(),
                                   [](const OutputLine& l) { return U8(l.text) == "Zeile 13/349 : IBAN ungültig!"; });
    ASSERT_NE(iban, lines.end());
    const std::string id = "f" + std::to_string(iban - lines.begin());
    ASSERT_TRUE(web->RunScript("document.querySelector('a[href=\"#" + id + "\"]').click();"));
    wxString previous;
    ASSERT_TRUE(WaitFor([&] {
        return web->RunScript("document.getElementById('" + id + "').previousElementSibling.textContent", &previous) &&
               previous == "<IBAN>DE88370400440532013000</IBAN>";
    })) << previous.utf8_str();
    Screenshot(m_frame, "umlaute-html-finding.png");
    // The next file's page replaces it, under the same name.
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/direct-debit.xml"));
    EXPECT_TRUE(WaitFor([&] { return PageText(web).Contains("direct-debit.xml"); })) << PageText(web).utf8_str();
    m_frame->ActivatePage(kPageGrid);
}

// "Bericht speichern..." writes the open file's report to share: its facts,
// its findings linked, the file's text and name escaped; shown in the browser
// page, it needs nothing else.
TEST_F(Gui, SaveReportWritesTheSharedPage) {
    EXPECT_FALSE(UpdateUi(m_frame, MainFrame::kIdSaveReport).GetEnabled());
    const std::string source = ReadFile(FixturesDir() + "/rules/script-values.xml");
    const std::string file = m_dir / "Zahlung <b> & Co.xml";
    WriteFile(file, source);
    ASSERT_TRUE(m_frame->OpenFile(file));
    ASSERT_TRUE(UpdateUi(m_frame, MainFrame::kIdSaveReport).GetEnabled());
    const std::string target = m_dir / "bericht.html";
    std::string suggested;
    m_frame->ChooseReportPathWith([&](const std::string& s) {
        suggested = s;
        return target;
    });
    Command(m_frame, MainFrame::kIdSaveReport);
    m_frame->ChooseReportPathWith(nullptr);
    EXPECT_EQ(suggested, m_dir / "Zahlung <b> & Co-bericht.html");
    const std::string html = ReadFile(target);
    for (const std::string& part : {"<td>" + m_dir.Path() + "/Zahlung &lt;b&gt; &amp; Co.xml</td>",
                                    "<td>" + Sha256Hex(source) + "</td>", "<td>" + Values().Version() + "</td>",
                                    std::string("&amp;lt;script&amp;gt;alert(1)&amp;lt;/script&amp;gt; &amp;amp; Co"),
                                    std::string("<a class=\"err\" href=\"#f")})
        EXPECT_NE(html.find(part), std::string::npos) << part;
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(std::system(("xmllint --noout --nonet '" + target + "'").c_str()), 0);
    // Every finding of the output pane is a row of the table.
    size_t withPosition = 0, rows = 0;
    for (const OutputLine& l : m_frame->Output().Lines()) withPosition += l.position > 0;
    for (size_t p = 0; (p = html.find("<tr class=\"", p)) != std::string::npos; ++p) ++rows;
    EXPECT_EQ(rows, withPosition);
    // As a browser shows it.
    m_frame->ActivatePage(kPageHtml);
    m_frame->Browser()->Navigate(target);
    wxWebView* web = m_frame->Browser()->Web();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PageText(web).Contains(U("IBAN ungültig!")); }));
    Screenshot(m_frame, "shared-report.png");
    ASSERT_TRUE(web->RunScript("document.querySelector('div.msg.err').scrollIntoView();"));
    Pump();
    Screenshot(m_frame, "shared-report-text.png");
    // A target that cannot be written is said, not taken for done.
    m_prompt.shown.clear();
    EXPECT_FALSE(m_frame->SaveReport(m_dir / "missing/bericht.html"));
    EXPECT_EQ(m_prompt.shown.size(), 1u);
    // Nor is the checked file itself a report's place: it stays as it was.
    m_prompt.shown.clear();
    EXPECT_FALSE(m_frame->SaveReport(file));
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    EXPECT_EQ(m_prompt.shown[0],
              Utf8ToCp1252("Der Bericht kann nicht über die geprüfte Datei '" + file + "' geschrieben werden!"));
    EXPECT_EQ(ReadFile(file), source);
    m_frame->ActivatePage(kPageGrid);
}

}  // namespace valorix::test

namespace valorix::test {

// Deep names of a camt file in the structure pane: it scrolls sideways as far
// as the widest line needs.
TEST_F(Gui, StructurePaneScrollsSideways) {
    ASSERT_TRUE(m_frame->OpenFile(SamplesDir() + "/camt052.v2.xml"));
    RowsCtrl* tree = m_frame->Tree();
    const VisibleRows* lines = tree->Lines();
    size_t deepest = 0;
    for (size_t i = 0; i < lines->Count(); ++i)
        if (lines->Depth(i) > lines->Depth(deepest)) deepest = i;
    ASSERT_GT(lines->Depth(deepest), 8);
    tree->SelectRow(lines->At(deepest), false);
    for (int i = 0; i < 10; ++i) {
        Pump();
        wxMilliSleep(20);
    }
    const int content = static_cast<int>(tree->GetColumnCount()) * 8;
    EXPECT_GT(content, tree->GetClientSize().x);
    tree->ScrollToColumn(tree->GetColumnCount());
    Pump();
    EXPECT_GT(tree->GetVisibleColumnsBegin(), 0u);
    Screenshot(m_frame, "structure-scrolled.png");
}

// The online check runs after the command-line file, on a worker thread:
// an update host that accepts the connection and never answers leaves the
// window working, and its failure ends in the status bar, not in a box.
// Without any host nobody is asked and nothing is shown.
TEST_F(Gui, OnlineCheckNeverHoldsTheWindow) {
    const auto status = [this] { return m_frame->GetStatusBar()->GetStatusText(0).utf8_string(); };
    IniProfile profile(m_dir / "config");
    profile.WriteInt("DEBUG", "OTHER", 0);

    // A first start without an update host: no box, no request, the about box says so.
    wxGetApp().CloseAll();
    Pump();
    m_prompt.shown.clear();
    Start();
    ASSERT_TRUE(WaitFor([this] { return !m_frame->OnlineBusy(); }, 20000));
    Pump();
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{});
    EXPECT_EQ(status(), "Bereit");
    {
        AboutDlg about(m_frame, Values().Version(), SclDateText(Values().SclStand()),
                       OnlineUpdateLine(OnlineSettings::FromProfile(Values().Profile()).host));
        EXPECT_EQ(about.OnlineText().utf8_string(),
                  "Online-Aktualisierung: nicht eingerichtet (Profil ONLINE/HOST, siehe Handbuch)");
    }

    // A host that takes the connection and then says nothing.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    socklen_t length = sizeof address;
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    profile.WriteString("ONLINE", "HOST", "127.0.0.1\n");
    profile.WriteInt("ONLINE", "HTTPS_PORT", ntohs(address.sin_port));
    profile.WriteInt("ONLINE", "CONNECT_TIMEOUT_MS", 8000);
    wxGetApp().CloseAll();
    Pump();
    m_prompt.shown.clear();
    Start({FixturesDir() + "/rules/direct-debit.xml"});
    // The file is checked and shown while the check still waits for the host.
    ASSERT_TRUE(WaitFor([this] { return !OutputTexts().empty(); }, 4000));
    EXPECT_TRUE(m_frame->OnlineBusy());
    // A key the user presses is answered: Ctrl+N closes the document.
    m_frame->Raise();
    m_frame->SetFocus();
    Pump();
    wxUIActionSimulator sim;
    sim.Char('n', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([this] { return m_frame->Rows().ChildCount(kGridRoot) == 1 && OutputTexts().empty(); }, 2000));
    EXPECT_TRUE(m_frame->OnlineBusy());
    // The check ends by its time-out, said once in the status bar.
    ASSERT_TRUE(WaitFor([this] { return !m_frame->OnlineBusy(); }, 20000));
    Pump();
    EXPECT_EQ(status().rfind("Der aktuelle Stand der SCL Datei kann Online nicht geprüft werden! Verbindungsfehler: ", 0), 0u)
        << status();
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{});
    close(silent);
}

// A proxy that wants a password is answered through the window's dialog.
TEST_F(Gui, ProxyCredentialsAreAskedThroughTheWindow) {
    LoopbackServer server;
    ASSERT_TRUE(server.Started());
    server.Serve("valorix/SCL2.htm", "<p>STAND2 : #20" + m_stand + "</p>");
    IniProfile profile(m_dir / "config");
    profile.WriteInt("DEBUG", "OTHER", 0);
    profile.WriteString("ONLINE", "HOST", "127.0.0.1");
    profile.WriteInt("ONLINE", "HTTPS_PORT", server.good);
    profile.WriteString("ONLINE", "CAFILE", server.caFile);
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(server.proxy)).c_str(), 1);
    setenv("no_proxy", "", 1);
    wxGetApp().CloseAll();
    Pump();
    m_prompt.shown.clear();
    m_prompt.credentials = {"anna", "geheim"};
    Start();
    ASSERT_TRUE(WaitFor([this] { return !m_frame->OnlineBusy(); }, 20000));
    Pump();
    unsetenv("https_proxy");
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{"Der Proxy-Server verlangt eine Anmeldung."});
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0).utf8_string(), "Bereit");  // asked, current
    EXPECT_NE(server.Log().find("proxy\tCONNECT 127.0.0.1:" + std::to_string(server.good)), std::string::npos);
    EXPECT_NE(server.Log().find("good\tGET /valorix/SCL2.htm"), std::string::npos);
}

// "SCL-Verzeichnis importieren...": the Bundesbank's file becomes the
// directory of the next check, and the result names its date.
TEST_F(Gui, SclDirectoryImportedFromTheMenu) {
    std::remove((m_dir / "data/Norvane/Valorix/NVSCL.INI").c_str());
    Restart();
    const std::string csv = m_dir / "scl.csv";
    WriteFile(csv, "Gueltig ab / valid from 09.12.2026;;;;;;\r\n"
                   "BIC;Name;SERVICE SCT;SERVICE COR;SERVICE COR1;SERVICE B2B;SERVICE SCC\r\n"
                   "COBADEFFXXX;Commerzbank;1;1;0;0;0\r\nCOBADEFFXXX;Commerzbank;1;0;0;0;0\r\n");
    m_prompt.shown.clear();
    m_frame->ImportScl(csv);
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    EXPECT_EQ(U8(m_prompt.shown[0]),
              "Das SCL Verzeichnis der Bundesbank (Stand 09.12.2026) mit 1 Instituten wurde übernommen.\n"
              "Die BIC COBADEFFXXX steht zweimal mit verschiedenen Kennzeichen im SCL-Verzeichnis: Zeile 3 (1100, gilt) "
              "und Zeile 4 (1000).");
    EXPECT_EQ(Values().SclStand(), "261209");
    EXPECT_EQ(Values().SclIniPath(), m_dir / "data/Norvane/Valorix/NVSCL.INI");
    m_prompt.shown.clear();
    WriteFile(csv, "keine SCL Datei");
    m_frame->ImportScl(csv);
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    EXPECT_EQ(U8(m_prompt.shown[0]), "Das SCL Verzeichnis konnte nicht importiert werden!\nDie erste Zeile nennt kein "
                                     "Gültigkeitsdatum (\"Gueltig ab / valid from TT.MM.JJJJ\").");
    EXPECT_EQ(Values().SclStand(), "261209");
    // The menu offers it.
    const wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar->FindItem(ID_SCL_IMPORT), nullptr);
    EXPECT_EQ(bar->FindItem(ID_SCL_IMPORT)->GetItemLabelText().utf8_string(), "SCL-Verzeichnis importieren...");
}

// The history switched on for one test (the suites switch it off); the
// environment and the clock as they were afterwards.
struct HistoryOn {
    HistoryOn() : m_set(std::getenv("VALORIX_HISTORY") != nullptr) {
        if (m_set) m_value = std::getenv("VALORIX_HISTORY");
        setenv("VALORIX_HISTORY", "1", 1);
    }
    ~HistoryOn() {
        SetClock(std::nullopt);
        if (m_set) setenv("VALORIX_HISTORY", m_value.c_str(), 1);
        else unsetenv("VALORIX_HISTORY");
    }
    HistoryOn(const HistoryOn&) = delete;
    HistoryOn& operator=(const HistoryOn&) = delete;

private:
    bool m_set;
    std::string m_value;
};

// The history in the desktop program: the suites switch it off
// (VALORIX_HISTORY=0), this test alone turns it on, in its own data folder.
// Opening the same file again within ten minutes of its check is that check
// repeated; opened again later, the summary says it was checked before.
TEST_F(Gui, HistoryWarnsWhenTheSameFileIsOpenedAgain) {
    const HistoryOn history;
    const std::string file = m_dir / "lastschriften.xml";
    WriteFile(file, ReadFile(FixturesDir() + "/rules/summary-two-blocks.xml"));
    const std::string warning = "Warnung: Diese Datei (MsgId 'MSG-7') wurde bereits am 10.12.2026 09:00 als '" + file +
                                "' geprüft. Doppelte Einreichung?";
    const auto warned = [&] {
        const std::vector<std::string> out = OutputTexts();
        return std::count(out.begin(), out.end(), warning);
    };
    SetClock(MakeDate(2026, 12, 10, 9, 0, 0));
    ASSERT_TRUE(m_frame->OpenFile(file));
    EXPECT_EQ(warned(), 0);
    EXPECT_TRUE(fs::exists(m_dir / "data/Norvane/Valorix/history.sqlite"));
    SetClock(MakeDate(2026, 12, 10, 9, 5, 0));
    ASSERT_TRUE(m_frame->OpenFile(file));
    EXPECT_EQ(warned(), 0) << "the same check repeated";
    m_frame->CloseFile();
    Pump();
    SetClock(MakeDate(2026, 12, 10, 9, 30, 0));
    ASSERT_TRUE(m_frame->OpenFile(file));
    EXPECT_EQ(warned(), 1);
    // The output pane's list shows it among the summary lines.
    bool listed = false;
    for (int i = 0; i < m_frame->OutputList()->GetItemCount(); ++i)
        listed = listed || m_frame->OutputList()->GetItemText(i).utf8_string() == warning;
    EXPECT_TRUE(listed);
    m_frame->ShowPane("Ausgabe", true);
    Screenshot(m_frame, "history-warning.png");
    EXPECT_TRUE(m_prompt.shown.empty());
}

// The page "Zusammenfassung": the slip of a file with two payment blocks and
// two currencies, read back from the page; printed while it is the active
// page; one line for a file without payment blocks; empty without a file.
TEST_F(Gui, SummaryPageShowsTheSlipOfTwoBlocksAndTwoCurrencies) {
    const std::string file = FixturesDir() + "/rules/summary-two-blocks.xml";
    ASSERT_TRUE(m_frame->OpenFile(file));
    ASSERT_EQ(m_frame->Pages()->GetPageCount(), 4u);
    EXPECT_EQ(m_frame->Pages()->GetPageText(3).utf8_string(), "Zusammenfassung");
    m_frame->ActivatePage(kPageSummary);
    EXPECT_EQ(m_frame->ActivePage(), kPageSummary);
    const std::string slip = TwoBlockSlip(Sha256Hex(ReadFile(file)));
    EXPECT_EQ(m_frame->SummaryPage()->GetValue().utf8_string(), slip);
    EXPECT_FALSE(m_frame->SummaryPage()->IsEditable());
    // Printed while it is the active page: the slip's lines; otherwise the output.
    std::string printed = slip;
    for (size_t p = 0; (p = printed.find('\n', p)) != std::string::npos; p += 2) printed.replace(p, 1, "\r\n");
    EXPECT_EQ(Cp1252ToUtf8(m_frame->CurrentPrintText()), printed);
    EXPECT_TRUE(UpdateUi(m_frame, ID_FILE_PRINT).GetEnabled());
    OutputPrintout printout(m_frame->CurrentPrintText(), m_frame->OutputList()->GetFont());
    wxBitmap paper(850, 1100, 24);
    wxMemoryDC dc(paper);
    LayOutOnLetterPage(printout, dc);
    ASSERT_EQ(printout.Pages().size(), 1u);
    EXPECT_EQ(printout.Pages()[0].size(), 13u);
    EXPECT_TRUE(printout.OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    Screenshot(m_frame, "summary-page.png");
    m_frame->ActivatePage(kPageGrid);
    EXPECT_EQ(m_frame->CurrentPrintText(), m_frame->PrintText());
    // The desktop HTML page has the slip at its top, too.
    EXPECT_NE(ReadFile(Values().ReportFile()).find("<h2>Begleitzettel</h2>"), std::string::npos);
    m_frame->ActivatePage(kPageHtml);
    wxWebView* web = m_frame->Browser()->Web();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PageText(web).Contains(U("Datei gesamt")); }));
    Screenshot(m_frame, "summary-html.png");
    // A file without payment blocks, then none.
    const std::string other = m_dir / "keine-zahlung.xml";
    WriteFile(other, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Abc>1</Abc></Document>\n");
    ASSERT_TRUE(m_frame->OpenFile(other));
    m_frame->ActivatePage(kPageSummary);
    EXPECT_EQ(m_frame->SummaryPage()->GetValue().utf8_string(),
              "Kein Begleitzettel: Die Datei enthält keine Zahlungsaufträge (Überweisungen oder Lastschriften).");
    EXPECT_EQ(ReadFile(Values().ReportFile()).find("Begleitzettel"), std::string::npos);
    m_frame->CloseFile();
    Pump();
    EXPECT_TRUE(m_frame->SummaryPage()->GetValue().empty());
    EXPECT_FALSE(UpdateUi(m_frame, ID_FILE_PRINT).GetEnabled());
    m_frame->ActivatePage(kPageGrid);
}

// The page "Status": a status report opened through the document path after
// its sent file was checked; the page is reached by a click on its tab, its
// rows are read back, rejected first; Enter and a double-click on a matched
// row open the sent file with the transaction's line selected. The page is
// there only while a file with the bank's answer is shown.
TEST_F(Gui, StatusPageShowsTheBanksAnswerAndOpensTheSentFile) {
    const HistoryOn history;
    const std::string sent = m_dir / "Lohn Dezember.xml";
    const std::string report = m_dir / "status-lohn.xml";
    WriteFile(sent, ReadFile(FixturesDir() + "/status/Lohn Dezember.xml"));
    WriteFile(report, ReadFile(FixturesDir() + "/status/pain.002.001.03-two-rejected.xml"));
    SetClock(MakeDate(2026, 12, 12, 9, 14, 0));
    ASSERT_TRUE(m_frame->OpenFile(sent));
    wxAuiNotebook* pages = m_frame->Pages();
    EXPECT_EQ(pages->GetPageCount(), 4u) << "no page Status for a payment file";
    SetClock(MakeDate(2026, 12, 12, 10, 30, 0));
    ASSERT_TRUE(m_frame->OpenFile(report));
    ASSERT_EQ(pages->GetPageCount(), 5u);
    EXPECT_EQ(pages->GetPageText(4), "Status");

    // A click on the tab.
    StatusPage* page = m_frame->StatusView();
    wxAuiTabCtrl* tabs = nullptr;
    int tab = -1;
    ASSERT_TRUE(pages->FindTab(page, &tabs, &tab));
    Pump();
    const wxRect tabRect = tabs->GetPage(static_cast<size_t>(tab)).rect;
    wxUIActionSimulator sim;
    sim.MouseMove(tabs->ClientToScreen(tabRect.GetPosition() + wxPoint(tabRect.width / 2, tabRect.height / 2)));
    Pump();
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return m_frame->ActivePage() == kPageStatus; }, 2000));

    // The rows as the list shows them.
    wxListCtrl* list = page->List();
    const auto row = [&](long item) {
        std::vector<std::string> cells;
        for (int c = 0; c < list->GetColumnCount(); ++c) cells.push_back(list->GetItemText(item, c).utf8_string());
        return cells;
    };
    const auto reason = [](const char* code) { return std::string(code) + " – " + U8(CodeText(CodeKind::Reason, code)); };
    const std::string rejected = "RJCT – " + U8(CodeText(CodeKind::Status, "RJCT"));
    ASSERT_EQ(list->GetItemCount(), 2);
    const StatusTable& table = page->Table();
    ASSERT_EQ(table.rows.size(), 2u);
    for (const StatusRow& r : table.rows) {
        EXPECT_EQ(r.originalPath, sent);
        EXPECT_GT(r.originalLine, 0);
    }
    EXPECT_EQ(row(0), (std::vector<std::string>{rejected, "PMT-LOHN-1", "", "E2E-2", "3.000,00 EUR", "Bernd Schulz",
                                                "DE02500105170137075030", reason("AC04"),
                                                std::to_string(table.rows[0].originalLine)}));
    EXPECT_EQ(row(1), (std::vector<std::string>{rejected, "PMT-LOHN-2", "", "E2E-4", "1.711,00 EUR", "Dieter Roth",
                                                "DE02300209000106531065", reason("AM05"),
                                                std::to_string(table.rows[1].originalLine)}));
    const std::string head = page->Head()->GetValue().utf8_string();
    EXPECT_EQ(head.substr(0, head.find('\n')), "Statusbericht zu 'Lohn Dezember.xml', geprüft am 12.12.2026 09:14");
    EXPECT_NE(head.find("Nachricht 'LOHN-2026-12' (pain.001.001.03), 5 Transaktionen, Summe 8.711,50"), std::string::npos)
        << head;
    Screenshot(m_frame, "status-page.png");

    // Printed while the page is active: its text, on paper.
    EXPECT_EQ(m_frame->CurrentPrintText(), page->PrintText());
    EXPECT_TRUE(UpdateUi(m_frame, ID_FILE_PRINT).GetEnabled());
    OutputPrintout printout(m_frame->CurrentPrintText(), m_frame->OutputList()->GetFont());
    wxBitmap paper(850, 1100, 24);
    wxMemoryDC dc(paper);
    LayOutOnLetterPage(printout, dc);
    ASSERT_EQ(printout.Pages().size(), 1u);
    EXPECT_TRUE(printout.OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    // The desktop's HTML page has the tables at its top.
    const std::string html = ReadFile(Values().ReportFile());
    EXPECT_LT(html.find("<h2>Statusbericht</h2>"), html.find("<ul class=\"report\">"));
    EXPECT_NE(html.find("Statusbericht zu &#39;Lohn Dezember.xml&#39;, geprüft am 12.12.2026 09:14"), std::string::npos);
    m_frame->ActivatePage(kPageHtml);
    wxWebView* web = m_frame->Browser()->Web();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PageText(web).Contains("Dieter Roth"); }));
    Screenshot(m_frame, "status-html.png");
    m_frame->ActivatePage(kPageStatus);

    // The text of the sent file's line `line`, as the text page selects it.
    const std::string sentText = ReadFile(sent);
    const auto lineText = [&](long line) {
        const TextSpan span = LineSpan(sentText, line);
        return span.from < 0 ? std::string("?")
                             : sentText.substr(static_cast<size_t>(span.from), static_cast<size_t>(span.to - span.from));
    };
    const auto selected = [&] {
        TextPageCtrl* text = m_frame->TextPage();
        return text->Model().GetText().substr(static_cast<size_t>(text->SelStart()),
                                              static_cast<size_t>(text->SelEnd() - text->SelStart()));
    };
    // Enter on the first row.
    const long firstLine = table.rows[0].originalLine, secondLine = table.rows[1].originalLine;
    FocusOn(m_frame, list);
    list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    Pump();
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return m_frame->ActivePage() == kPageText; }, 3000));
    EXPECT_EQ(m_frame->GetDocumentManager()->GetCurrentDocument()->GetFilename().utf8_string(), sent);
    EXPECT_EQ(pages->GetPageCount(), 4u);
    EXPECT_EQ(selected(), lineText(firstLine));
    EXPECT_NE(selected().find("<"), std::string::npos);
    Screenshot(m_frame, "status-opened-sent-file.png");

    // A double-click on the second row, the report opened anew.
    ASSERT_TRUE(m_frame->OpenFile(report));
    m_frame->ActivatePage(kPageStatus);
    EXPECT_EQ(m_frame->ActivePage(), kPageStatus);
    Pump();
    wxRect itemRect;
    ASSERT_TRUE(list->GetItemRect(1, itemRect));
    sim.MouseMove(list->ClientToScreen(wxPoint(itemRect.x + 20, itemRect.y + itemRect.height / 2)));
    Pump();
    sim.MouseDblClick();
    ASSERT_TRUE(WaitFor([&] { return m_frame->ActivePage() == kPageText; }, 3000));
    EXPECT_EQ(selected(), lineText(secondLine));

    // A sent file that is gone: said, and the report stays open.
    ASSERT_TRUE(m_frame->OpenFile(report));
    fs::remove(FsPath(sent));
    page->Activate(0);
    Pump();
    ASSERT_FALSE(m_prompt.shown.empty());
    EXPECT_EQ(U8(m_prompt.shown.back()), "Die gesendete Datei '" + sent + "' ist nicht mehr vorhanden!");
    EXPECT_EQ(m_frame->GetDocumentManager()->GetCurrentDocument()->GetFilename().utf8_string(), report);
    // A statement's returns, the page staying the active one.
    m_frame->ActivatePage(kPageStatus);
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/status/camt.054-two-returns.xml"));
    EXPECT_EQ(m_frame->ActivePage(), kPageStatus);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetColumnCount(), 8);
    EXPECT_EQ(list->GetItemText(1, 1).utf8_string(), "BEITRAG-23");
    EXPECT_EQ(page->Head()->GetValue().utf8_string(), "Rückgaben und Rücklastschriften: 2");
    Screenshot(m_frame, "status-returns.png");
    m_frame->CloseFile();
    Pump();
    EXPECT_EQ(pages->GetPageCount(), 4u);
    EXPECT_TRUE(page->PrintText().empty());
}

// "Bankleitzahlendatei importieren...": the Bundesbank's bank code file
// becomes the lookup of the next check, as --import-blz makes it; a bad file
// is refused and leaves the lookup as it was.
TEST_F(Gui, BankCodeFileImportedFromTheMenu) {
    const std::string target = m_dir / "data/Norvane/Valorix/BLZBIC.TXT";
    m_prompt.shown.clear();
    m_frame->ImportBlz(FixturesDir() + "/blz/blz-file.txt");
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    const std::string written = ReadFile(target);
    const size_t stand = written.find("STAND=");
    ASSERT_NE(stand, std::string::npos);
    const std::string d = written.substr(stand + 6, 8);
    EXPECT_EQ(U8(m_prompt.shown[0]), "Die Bankleitzahlendatei der Bundesbank (gültig ab " + d.substr(6, 2) + "." +
                                         d.substr(4, 2) + "." + d.substr(0, 4) +
                                         ") mit 4 Bankleitzahlen wurde übernommen.");
    EXPECT_NE(written.find("37040044=COBADEFFXXX\r\n"), std::string::npos);
    // The next check compares IBAN and BIC.
    std::string xml = ReadFile(FixturesDir() + "/rules/bank-codes.xml");
    xml.replace(xml.find("COBADEFFXXX"), 11, "INGDDEFFXXX");
    const std::string file = m_dir / "f.xml";
    WriteFile(file, xml);
    ASSERT_TRUE(m_frame->OpenFile(file));
    const std::vector<std::string> out = OutputTexts();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "Zeile 10/48 : Warnung: Die BIC 'INGDDEFFXXX' passt nicht zur Bankleitzahl '37040044' der "
                        "IBAN (lt. Bankleitzahlendatei: 'COBADEFFXXX')."),
              out.end());
    // A file that is none is refused; the lookup stays.
    m_prompt.shown.clear();
    const std::string bad = m_dir / "blz.txt";
    WriteFile(bad, "keine Bankleitzahlendatei\r\n");
    m_frame->ImportBlz(bad);
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    EXPECT_EQ(U8(m_prompt.shown[0])
                  .rfind("Die Bankleitzahlendatei konnte nicht importiert werden!\nZeile 1 der "
                         "Bankleitzahlendatei ist fehlerhaft: ",
                         0),
              0u)
        << U8(m_prompt.shown[0]);
    EXPECT_EQ(ReadFile(target), written);
    // The menu offers it beside the SCL import.
    const wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar->FindItem(ID_BLZ_IMPORT), nullptr);
    EXPECT_EQ(bar->FindItem(ID_BLZ_IMPORT)->GetItemLabelText().utf8_string(), "Bankleitzahlendatei importieren...");
}


namespace {

// The key that reaches an entry through its menu, in lower case; "" for an
// entry without one ("&&" is an ampersand shown).
wxString Mnemonic(const wxString& label) {
    const wxString text = label.BeforeFirst('\t');
    for (size_t i = 0; i + 1 < text.length(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return wxString(text[i + 1]).Lower();
    }
    return wxString();
}

// Every entry of `menu` and of its submenus has a key of its own there.
void ExpectOwnMnemonics(wxMenu* menu, const std::string& where) {
    std::map<wxString, wxString> taken;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const wxString label = item->GetItemLabel();
        const wxString key = Mnemonic(label);
        EXPECT_FALSE(key.empty()) << where << ": " << label.utf8_string();
        const auto [at, fresh] = taken.emplace(key, label);
        EXPECT_TRUE(key.empty() || fresh) << where << ": '" << key.utf8_string() << "' in " << label.utf8_string()
                                          << " and " << at->second.utf8_string();
        if (item->GetSubMenu()) ExpectOwnMnemonics(item->GetSubMenu(), where + " > " + label.utf8_string());
    }
}

// The menu "Datei" as it is built: separators as "-".
std::vector<std::string> FileMenuLabels(MainFrame* frame) {
    std::vector<std::string> out;
    for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(0)->GetMenuItems())
        out.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().utf8_string());
    return out;
}

}  // namespace

// The menus as built, before and after recent files fill their group: each
// entry is reached by a key of its own, and the usual keys stand beside
// open, print, help and quit.
TEST_F(Gui, MenusHaveOwnKeysAndRecentFilesTheirOwnGroup) {
    auto expected = [](std::vector<std::string> recent) {
        std::vector<std::string> labels = {"Ö&ffnen...\tCtrl+O",
                                           "S&chließen\tCtrl+N",
                                           "&Speichern\tCtrl+S",
                                           "Speichern &unter...",
                                           "-",
                                           "Ausgabe &Drucken...\tCtrl+P",
                                           "Seiten&ansicht",
                                           "Druck&einrichtung...",
                                           "Be&richt speichern...",
                                           "In aktuelles Format u&mwandeln...",
                                           "-",
                                           "SCL-Verzeichnis &importieren...",
                                           "Bank&leitzahlendatei importieren...",
                                           "-"};
        labels.insert(labels.end(), recent.begin(), recent.end());
        labels.insert(labels.end(), {"-", "&Beenden\tCtrl+Q"});
        return labels;
    };
    const std::vector<std::string> files = {FixturesDir() + "/rules/direct-debit.xml", SamplesDir() + "/camt052.v2.xml",
                                            SamplesDir() + "/camt053.v4.xml", SamplesDir() + "/camt054.v2.xml",
                                            FixturesDir() + "/rules/direct-debit.xml"};
    struct Case {
        size_t opened;  // files opened before the menus are read
        bool restart;
        std::vector<std::string> names;  // of the recent files, latest first
    };
    const Case cases[] = {
        {0, false, {}},
        {1, false, {"direct-debit.xml"}},
        {4, false, {"direct-debit.xml", "camt054.v2.xml", "camt053.v4.xml", "camt052.v2.xml"}},
        {0, true, {"direct-debit.xml", "camt054.v2.xml", "camt053.v4.xml", "camt052.v2.xml"}},
    };
    size_t next = 0;
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.opened; ++i) ASSERT_TRUE(m_frame->OpenFile(files[next++]));
        if (c.restart) Restart();
        std::vector<std::string> names, recent;
        for (size_t i = 0; i < m_frame->Recent().Files().size(); ++i) {
            names.push_back(fs::path(m_frame->Recent().Files()[i]).filename().string());
            recent.push_back(PathW(m_frame->Recent().MenuLabel(i)).utf8_string());
            EXPECT_EQ(recent.back().rfind("&" + std::to_string(i + 1) + " ", 0), 0u) << recent.back();
        }
        EXPECT_EQ(names, c.names);
        if (recent.empty()) recent.push_back("Le&tzte Datei");
        EXPECT_EQ(FileMenuLabels(m_frame), expected(recent)) << next;
        wxMenuBar* bar = m_frame->GetMenuBar();
        std::map<wxString, wxString> titles;
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
            EXPECT_TRUE(titles.emplace(Mnemonic(bar->GetMenuLabel(i)), bar->GetMenuLabel(i)).second)
                << bar->GetMenuLabel(i).utf8_string();
            ExpectOwnMnemonics(bar->GetMenu(i), bar->GetMenuLabel(i).utf8_string());
        }
    }
    EXPECT_EQ(m_frame->GetMenuBar()->FindItem(ID_HELP_FINDER)->GetItemLabel(), "&Kurzanleitung\tF1");

    // The Ansicht menu's pane entries, as a picture.
    m_frame->Raise();
    FocusOn(m_frame, m_frame->Grid());
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_ALT);
    Pump();
    sim.Char('s');
    Screenshot(m_frame, "menu-ansicht.png");
    sim.Char(WXK_ESCAPE);
    sim.Char(WXK_ESCAPE);
    Pump();
}

// The keys of the menus in the running program: Alt+D, R saves the report
// (not "Beenden"), Alt+D, 1 opens the latest file, Ctrl+Q quits without a question.
TEST_F(Gui, MenuKeysReachTheirCommandsAndCtrlQQuits) {
    const std::string file = FixturesDir() + "/rules/direct-debit.xml";
    ASSERT_TRUE(m_frame->OpenFile(file));
    ASSERT_TRUE(m_frame->OpenFile(SamplesDir() + "/camt052.v2.xml"));
    ASSERT_TRUE(m_frame->OpenFile(file));
    std::vector<std::string> asked;
    m_frame->ChooseReportPathWith([&](const std::string& suggested) {
        asked.push_back(suggested);
        return std::string();  // cancelled
    });
    FocusOn(m_frame, m_frame->Grid());
    wxUIActionSimulator sim;
    sim.Char('d', wxMOD_ALT);
    Pump();
    sim.Char('r');
    EXPECT_TRUE(WaitFor([&] { return !asked.empty(); }, 3000));
    EXPECT_EQ(asked, std::vector<std::string>{FixturesDir() + "/rules/direct-debit-bericht.html"});
    ASSERT_EQ(wxGetApp().Frame(), m_frame);

    FocusOn(m_frame, m_frame->Grid());
    sim.Char('d', wxMOD_ALT);
    Pump();
    sim.Char('2');
    EXPECT_TRUE(WaitFor([&] { return m_frame->GetTitle() == "camt052.v2.xml - Valorix"; }, 3000)) << m_frame->GetTitle();

    FocusOn(m_frame, m_frame->Grid());
    sim.Char('q', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([] { return wxGetApp().Frame() == nullptr; }, 3000));
    EXPECT_TRUE(m_prompt.shown.empty()) << U8(m_prompt.shown.empty() ? "" : m_prompt.shown[0]);
    m_frame = nullptr;
}

// F1 from wherever the focus is: the manual is handed to the desktop; without
// a program for it a message names the manual.
TEST_F(Gui, F1OpensTheManualOrSaysWhyNot) {
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/direct-debit.xml"));
    const std::string manual = Values().ProgramFolder() + "Valorix.pdf";
    const bool made = !fs::exists(manual);
    if (made) WriteFile(manual, "%PDF-1.4\n");
    std::vector<std::string> opened;
    bool viewer = false;
    const ShellOpenFn previous = SetShellOpen([&](const std::string& target) {
        opened.push_back(target);
        return viewer;
    });
    const std::string message = A("Das Handbuch '") + ShownPath(manual) +
                                A("' kann nicht angezeigt werden: kein Programm für PDF-Dateien gefunden. Bitte "
                                  "installieren Sie einen PDF-Betrachter.");
    wxWindow* places[] = {m_frame->Grid(), m_frame->TextPage(), m_frame->Tree(), m_frame->OutputList()};
    wxUIActionSimulator sim;
    for (wxWindow* place : places) {
        if (place == m_frame->TextPage()) m_frame->ActivatePage(kPageText);
        for (bool available : {false, true}) {
            viewer = available;
            opened.clear();
            m_prompt.shown.clear();
            FocusOn(m_frame, place);
            sim.Char(WXK_F1);
            EXPECT_TRUE(WaitFor([&] { return !opened.empty(); }, 3000)) << place->GetClassInfo()->GetClassName();
            EXPECT_EQ(opened, std::vector<std::string>{manual});
            EXPECT_EQ(m_prompt.shown, available ? std::vector<std::string>{} : std::vector<std::string>{message});
        }
    }
    // The desktop's own opener, which finds no program for PDF files either.
    SetShellOpen(nullptr);
    fs::create_directories(m_dir / "bin");
    WriteFile(m_dir / "bin/xdg-open", "#!/bin/sh\nexit 3\n");
    fs::permissions(m_dir / "bin/xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (m_dir / "bin:" + path).c_str(), 1);
    m_prompt.shown.clear();
    FocusOn(m_frame, m_frame->Grid());
    sim.Char(WXK_F1);
    EXPECT_TRUE(WaitFor([&] { return !m_prompt.shown.empty(); }, 5000));
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{message});
    setenv("PATH", path.c_str(), 1);
    SetShellOpen(previous);
    if (made) fs::remove(manual);
}

// The caption of the pane with the keyboard focus is the highlighted one, as
// the focus moves by mouse and by F6.
TEST_F(Gui, ActiveCaptionFollowsTheFocus) {
    ASSERT_TRUE(m_frame->OpenFile(FixturesDir() + "/rules/direct-debit.xml"));
    const auto active = [this] {
        std::string names;
        for (const char* name : {"Strukturansicht", "Ausgabe", "View"})
            if (m_frame->Aui().GetPane(name).HasFlag(wxAuiPaneInfo::optionActive)) names += name;
        return names;
    };
    wxUIActionSimulator sim;
    const auto click = [&](wxWindow* w) {
        const wxRect r = w->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + 10);
        Pump();
        sim.MouseClick();
        Pump();
    };
    m_frame->Raise();
    Pump();
    click(m_frame->Tree());
    EXPECT_TRUE(WaitFor([&] { return active() == "Strukturansicht"; }, 2000)) << active();
    click(m_frame->Grid());
    EXPECT_TRUE(WaitFor([&] { return active() == "View"; }, 2000)) << active();
    sim.Char(WXK_F6);
    EXPECT_TRUE(WaitFor([&] { return active() == "Ausgabe"; }, 2000)) << active();
    EXPECT_EQ(wxWindow::FindFocus(), m_frame->OutputList());
    Screenshot(m_frame, "active-caption-output.png");
    sim.Char(WXK_F6);
    EXPECT_TRUE(WaitFor([&] { return active() == "Strukturansicht"; }, 2000)) << active();
    sim.Char(WXK_F6, wxMOD_SHIFT);
    EXPECT_TRUE(WaitFor([&] { return active() == "Ausgabe"; }, 2000)) << active();
}

// A file opened by a relative path is kept by its full path: the recent
// entry opens it again after a start from another folder.
TEST_F(Gui, RecentFileOpenedByARelativePathOpensFromAnotherFolder) {
    fs::create_directories(m_dir / "a/b");
    const std::string file = m_dir / "a/zahlung.xml";
    WriteFile(file, ReadFile(FixturesDir() + "/rules/direct-debit.xml"));
    const fs::path before = fs::current_path();
    fs::current_path(m_dir / "a/b");
    ASSERT_TRUE(m_frame->OpenFile("../zahlung.xml"));
    ASSERT_TRUE(m_frame->OpenFile("./../b/../zahlung.xml"));
    EXPECT_EQ(m_frame->Recent().Files(), std::vector<std::string>{file});
    fs::current_path(m_dir.Path());
    Restart();
    m_prompt.shown.clear();
    FocusOn(m_frame, m_frame->Grid());
    wxUIActionSimulator sim;
    sim.Char('d', wxMOD_ALT);
    Pump();
    sim.Char('1');
    EXPECT_TRUE(WaitFor([&] { return m_frame->GetTitle() == "zahlung.xml - Valorix"; }, 3000)) << m_frame->GetTitle();
    EXPECT_FALSE(m_frame->Output().Lines().empty());
    EXPECT_TRUE(m_prompt.shown.empty());
    fs::current_path(before);
}

// Files dropped on the window or named on the command line: the first opens,
// the others are named in a message.
TEST_F(Gui, DroppedFilesOpenTheFirstAndNameTheOthers) {
    const std::string a = FixturesDir() + "/rules/direct-debit.xml";
    const std::string b = SamplesDir() + "/camt052.v2.xml";
    const std::string c = SamplesDir() + "/camt053.v4.xml";
    // Named as the quick start of the README names it, from the source folder.
    const std::string example = "examples/ueberweisung-pain.001.001.09.xml";
    enum class Way { Window, TextPage, CommandLine };
    struct Case {
        Way way;
        std::vector<std::string> files;
        std::string message;
    };
    const Case cases[] = {
        {Way::Window, {b}, ""},
        {Way::Window, {a, b}, "Valorix öffnet eine Datei zur Zeit: '" + a + "'. Nicht geöffnet wurde '" + b + "'."},
        {Way::TextPage,
         {a, b, c},
         "Valorix öffnet eine Datei zur Zeit: '" + a + "'. Nicht geöffnet wurden '" + b + "', '" + c + "'."},
        {Way::CommandLine, {a, b}, "Valorix öffnet eine Datei zur Zeit: '" + a + "'. Nicht geöffnet wurde '" + b + "'."},
        {Way::CommandLine, {example}, ""},
    };
    for (const Case& k : cases) {
        m_frame->CloseFile();
        Pump();
        m_prompt.shown.clear();
        if (k.way == Way::CommandLine) {
            wxGetApp().CloseAll();
            Pump();
            const fs::path before = fs::current_path();
            fs::current_path(VALORIX_SOURCE_DIR);
            Start(k.files);
            WaitFor([&] { return m_frame->GetTitle() != "unbenannt - Valorix"; }, 3000);
            fs::current_path(before);
        } else {
            wxWindow* on = k.way == Way::Window ? static_cast<wxWindow*>(m_frame) : m_frame->TextPage();
            auto* target = dynamic_cast<wxFileDropTarget*>(on->GetDropTarget());
            ASSERT_NE(target, nullptr);
            wxArrayString names;
            for (const std::string& f : k.files) names.push_back(PathW(f));
            // As the toolkit calls it: from the running event loop.
            bool accepted = false, none = true;
            m_frame->CallAfter([&] {
                accepted = target->OnDropFiles(20, 20, names);
                none = target->OnDropFiles(20, 20, wxArrayString());
            });
            Pump();
            EXPECT_TRUE(accepted);
            EXPECT_FALSE(none);
        }
        const std::string title = fs::path(k.files.front()).filename().string() + " - Valorix";
        EXPECT_TRUE(WaitFor([&] { return m_frame->GetTitle() == title; }, 3000)) << m_frame->GetTitle();
        EXPECT_FALSE(m_frame->Output().Lines().empty());
        EXPECT_EQ(m_prompt.shown,
                  k.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{A(k.message)});
    }
    // The desktop entry hands on every file chosen, not only the first.
    EXPECT_NE(ReadFile(std::string(VALORIX_SOURCE_DIR) + "/resources/valorix.desktop").find("\nExec=valorix %F\n"),
              std::string::npos);
    // The window as `valorix` shows the example file.
    Screenshot(m_frame, "example.png");
}

}  // namespace valorix::test

namespace valorix::test {

// "In aktuelles Format umwandeln..." as a person runs it on an open file of an
// older edition: Alt+D, M; the message id kept, the suggested name taken. A
// payee bank that the SCL directory lacks makes the new file incorrect:
// nothing is written and the pane says why. Once the file is corrected, the
// pane lists each change and the new file's verdict, the new file is written
// beside the original and passes, the original stays as it was. A third run
// with a new id and a name of the user's own opens the converted file.
TEST_F(Gui, ConvertCommandWritesTheCurrentEditionBesideTheOriginal) {
    EXPECT_FALSE(UpdateUi(m_frame, MainFrame::kIdConvert).GetEnabled());
    const std::string original = m_dir / "lohn.xml";
    std::string bytes = ReadFile(FixturesDir() + "/convert/transfer-003.xml");
    WriteFile(original, bytes);
    ASSERT_TRUE(m_frame->OpenFile(original));
    ASSERT_TRUE(UpdateUi(m_frame, MainFrame::kIdConvert).GetEnabled());

    std::vector<std::string> offered;
    std::string choice;  // empty: the suggested name
    m_frame->ChooseSavePathWith([&](const std::string& suggested) {
        offered.push_back(suggested);
        return choice.empty() ? suggested : choice;
    });
    const std::string target = m_dir / "lohn (pain.001.001.09).xml";
    OutputListCtrl* list = m_frame->OutputList();
    const auto lastLine = [&] {
        const int count = list->GetItemCount();
        return count > 0 ? list->GetItemText(count - 1).utf8_string() : std::string();
    };
    wxUIActionSimulator sim;
    const auto convert = [&] {
        FocusOn(m_frame, m_frame->Grid());
        sim.Char('d', wxMOD_ALT);
        Pump();
        sim.Char('m');
    };
    m_prompt.shown.clear();
    m_prompt.answers = {true};
    convert();
    const std::string refused = "Die umgesetzte Datei wäre nicht korrekt: '" + target + "' wird nicht geschrieben.";
    ASSERT_TRUE(WaitFor([&] { return lastLine() == refused; }, 5000)) << lastLine();
    std::vector<std::string> shown;
    for (int i = 0; i < list->GetItemCount(); ++i) shown.push_back(list->GetItemText(i).utf8_string());
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "Zeile 64/39 : BIC 'BYLADEM1001' ist nicht im SEPA SCL Verzeichnis der Bundesbank enthalten!"),
              shown.end())
        << ::testing::PrintToString(shown);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{KeepMessageIdQuestion()});

    // The payee's bank corrected, the file opened again.
    for (size_t at; (at = bytes.find("BYLADEM1001")) != std::string::npos;) bytes.replace(at, 11, "COBADEFFXXX");
    WriteFile(original, bytes);
    ASSERT_TRUE(m_frame->OpenFile(original));
    const std::vector<std::string> report = OutputTexts();  // the original's report
    offered.clear();
    m_prompt.shown.clear();
    m_prompt.answers = {true, false};  // keep the message id; do not open the new file
    convert();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(target) && m_prompt.shown.size() == 2; }, 5000)) << lastLine();
    Pump();
    EXPECT_EQ(offered, std::vector<std::string>{target});
    EXPECT_EQ(m_prompt.shown, (std::vector<std::string>{KeepMessageIdQuestion(), OpenConvertedQuestion(target)}));
    EXPECT_EQ(ReadFile(original), bytes);
    EXPECT_NE(ReadFile(target).find("<MsgId>LOHN-2026-11</MsgId>"), std::string::npos);
    const std::vector<OutputLine> check = CliLines(target);
    ASSERT_FALSE(check.empty());
    const std::string correct = "'" + target + "' enthält ein korrektes SEPA XML Dokument";
    EXPECT_EQ(U8(check[0].text).substr(0, correct.size()), correct);

    // The pane's lines as the list shows them.
    shown.clear();
    for (int i = 0; i < list->GetItemCount(); ++i) shown.push_back(list->GetItemText(i).utf8_string());
    ASSERT_GE(shown.size(), 19u);
    EXPECT_EQ(shown[0], "Umsetzung von '" + original + "' (pain.001.003.03) nach pain.001.001.09 (DK 3.9):");
    EXPECT_EQ(shown[5], "Zeile 12 -> 13: <BICOrBEI> wird zu <AnyBIC>");
    EXPECT_EQ(shown[9], "Zeile 32 -> 37: Adresse des Zahlers 'Müller & Söhne GmbH' (<Dbtr>) aus den Adresszeilen "
                        "aufgeteilt: <PstCd> 12345, <TwnNm> Musterstadt");
    EXPECT_EQ(shown[15].substr(0, correct.size()), correct);
    EXPECT_EQ(shown.back(), "'" + target + "' geschrieben.");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(), U("Umgewandelt: ") + PathW(target));
    // A line of the new file's report leads nowhere in the original's text.
    const long caret = m_frame->TextPage()->GetSelectionStart();
    list->Activate(16);
    EXPECT_EQ(m_frame->TextPage()->GetSelectionStart(), caret);
    // The open file's report is still what "Bericht speichern..." writes.
    EXPECT_EQ(OutputTexts(), report);

    // The window and the pane large enough for the change list, as a picture.
    const wxRect frameRect = m_frame->GetRect();
    m_frame->SetSize(0, 0, 1260, 1000);
    wxAuiPaneInfo& pane = m_frame->Aui().GetPane("Ausgabe");
    const wxSize minimum = pane.min_size;
    pane.MinSize(-1, 21 * (list->GetCharHeight() + 8));
    m_frame->Aui().Update();
    list->EnsureVisible(0);
    Screenshot(m_frame, "convert-change-list.png");
    pane.MinSize(minimum);
    m_frame->SetSize(frameRect);
    m_frame->Aui().Update();

    // Again, with a new message id and a name of the user's own; the new file
    // is opened afterwards.
    choice = m_dir / "lohn-neu.xml";
    m_prompt.shown.clear();
    m_prompt.answers = {false, true};
    convert();
    ASSERT_TRUE(WaitFor([&] { return m_frame->GetTitle() == "lohn-neu.xml - Valorix"; }, 5000)) << m_frame->GetTitle();
    EXPECT_EQ(offered.back(), target);
    EXPECT_EQ(ReadFile(choice).find("<MsgId>LOHN-2026-11</MsgId>"), std::string::npos);
    ASSERT_FALSE(OutputTexts().empty());
    const std::string own = "'" + choice + "' enthält ein korrektes SEPA XML Dokument";
    EXPECT_EQ(OutputTexts()[0].substr(0, own.size()), own);
    EXPECT_EQ(ReadFile(original), bytes);
    m_frame->ChooseSavePathWith(nullptr);
}

}  // namespace valorix::test
