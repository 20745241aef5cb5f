// The desktop program as built for Windows, under Wine and a virtual X
// server: the real application object and main frame, files opened through
// the document path, real key events in the running event loop, the
// controls read back, and screenshots in build-windows/screenshots.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>

#include "../support.h"
#include "../gui/desktop.h"
#include "cli/cli.h"
#include "gui/browserpage.h"
#include "gui/guiapp.h"
#include "gui/ids.h"
#include "gui/mainframe.h"
#include "gui/outputlist.h"
#include "gui/rowsctrl.h"
#include "gui/textpagectrl.h"
#include "gui/wxstr.h"
#include "platform/codepage.h"
#include "platform/inifile.h"
#include "platform/inputfile.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "rules/sclimport.h"
#include "ui/viewmodel.h"

namespace valorix::test {

using namespace valorix::gui;

namespace {

// The frame as the screen shows it, read back from the screen itself.
void Screenshot(wxWindow* frame, const std::string& name) {
    frame->Raise();
    frame->Refresh();
    for (int i = 0; i < 10; ++i) {
        Pump();
        frame->Update();
        wxMilliSleep(50);
    }
    const wxRect r = frame->GetScreenRect();
    wxBitmap bitmap(r.width, r.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    const std::string dir = std::string(VALORIX_BUILD_DIR) + "/screenshots";
    std::filesystem::create_directories(FsPath(dir));
    EXPECT_TRUE(bitmap.SaveFile(PathW(dir + "/" + name), wxBITMAP_TYPE_PNG)) << name;
}

}  // namespace

class Desktop : public DesktopTest {};

// A file with findings opened as the menu opens it: the title, the output
// pane with the command line's lines, the grid, the tree and the marks of
// the text page; the HTML page says where the report is to be seen.
TEST_F(Desktop, FileWithFindingsShowsRowsFindingsAndPages) {
    const std::string file = FixturesDir() + "/rules/direct-debit.xml";
    ASSERT_TRUE(m_frame->OpenFile(file));
    EXPECT_EQ(m_frame->GetTitle(), "direct-debit.xml - Valorix");
    const std::vector<OutputLine> cli = CliLines(file);
    const std::vector<OutputLine>& gui = m_frame->Output().Lines();
    ASSERT_EQ(gui.size(), cli.size());
    ASSERT_GE(gui.size(), 5u);
    for (size_t i = 0; i < cli.size(); ++i) {
        EXPECT_EQ(gui[i].text, cli[i].text);
        EXPECT_EQ(gui[i].position, cli[i].position);
    }
    ASSERT_EQ(m_frame->OutputList()->GetItemCount(), static_cast<int>(cli.size()));
    EXPECT_EQ(C(m_frame->OutputList()->GetItemText(0)), cli[0].text);
    EXPECT_EQ(U8(cli[0].text).rfind("'" + file + "' enth\xC3\xA4lt", 0), 0u);

    StructureModel& m = m_frame->Rows();
    const VisibleRows* grid = m_frame->Grid()->Lines();
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->Count(), 3u);
    EXPECT_EQ(m.Name(grid->At(0)), "xml");
    EXPECT_EQ(m.Name(grid->At(1)), "Document");
    const VisibleRows* tree = m_frame->Tree()->Lines();
    ASSERT_GE(tree->Count(), 2u);
    EXPECT_EQ(m.Name(tree->At(1)), "CstmrDrctDbtInitn");
    int marked = 0;
    for (const TextPageModel::Mark& mark : m_frame->TextPage()->Model().Marks())
        marked += m_frame->TextPage()->StyleOf(mark.start) != 0;
    EXPECT_GT(marked, 3);

    m_frame->ActivatePage(kPageGrid);
    Screenshot(m_frame, "windows-grid.png");
    m_frame->ActivatePage(kPageText);
    EXPECT_TRUE(m_frame->TextPage()->IsShownOnScreen());
    Screenshot(m_frame, "windows-text.png");
    m_frame->ActivatePage(kPageHtml);
    Pump();
    EXPECT_FALSE(m_frame->Browser()->HasEngine());
    bool said = false;
    for (wxWindow* child : m_frame->Browser()->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            said = said || label->GetLabel() == wxString::FromUTF8(BrowserPage::kNoEngineText);
    EXPECT_TRUE(said);
    Screenshot(m_frame, "windows-html.png");
    m_frame->ActivatePage(kPageGrid);
    EXPECT_TRUE(m_prompt.shown.empty());
}

// Real keys: a selection made with Shift+Right in the text page is copied
// with Ctrl+C, umlaut included. (The menu's own loop of Windows would hold
// a test that opens it with Alt+D: the menus are seen in the Linux suite.)
TEST_F(Desktop, KeysSelectAndCopyInTheTextPage) {
    const std::string file = FixturesDir() + "/rules/umlaute.xml";
    ASSERT_TRUE(m_frame->OpenFile(file));
    m_frame->ActivatePage(kPageText);
    TextPageCtrl* text = m_frame->TextPage();
    FocusOn(m_frame, text);
    const std::string& page = text->Model().GetText();
    const long name = static_cast<long>(page.find("M\xC3\xBCller"));
    ASSERT_GE(name, 0);
    wxString copied;
    SelectAndCopy(text, name, 6, copied);
    EXPECT_EQ(text->SelStart(), name);
    EXPECT_EQ(text->SelEnd(), name + 7);  // six characters, seven bytes
    EXPECT_EQ(std::string(copied.utf8_str()), "M\xC3\xBCller");
    m_frame->ActivatePage(kPageGrid);
}

// A file named beyond the code page, given at start as Explorer's "Öffnen
// mit" gives it: checked at once, its name in the title as it is.
TEST_F(Desktop, FileOfTheCommandLineNamedBeyondTheCodePage) {
    const std::string file = m_dir / "\xC5\xBB"
                                     "abka \xC3\x9C"
                                     "berweisung M\xC3\xA4rz \xCE\xA9.xml";  // Żabka Überweisung März Ω
    {
        std::ofstream out(FsPath(file), std::ios::binary);
        out << ReadFile(FixturesDir() + "/rules/umlaute.xml");
    }
    wxGetApp().CloseAll();
    Pump();
    Start({file});
    EXPECT_EQ(m_frame->GetTitle(), wxString::FromUTF8("\xC5\xBB"
                                                      "abka \xC3\x9C"
                                                      "berweisung M\xC3\xA4rz \xCE\xA9.xml - Valorix"));
    ASSERT_FALSE(m_frame->Output().Lines().empty());
    EXPECT_NE(m_frame->Output().Lines()[0].text.find("berweisung M\xE4rz"), std::string::npos);
    EXPECT_TRUE(m_prompt.shown.empty());
    Screenshot(m_frame, "windows-umlaute.png");
}

}  // namespace valorix::test
