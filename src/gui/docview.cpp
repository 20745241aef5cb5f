#include "gui/docview.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <new>

#include "core/messages.h"
#include "gui/guiapp.h"
#include "gui/mainframe.h"
#include "gui/wxstr.h"
#include "platform/inputfile.h"
#include "platform/strutil.h"
#include "xml/parserfailure.h"

namespace valorix::gui {

wxIMPLEMENT_DYNAMIC_CLASS(ValorixDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(ValorixView, wxView);

ValorixDocument::ValorixDocument() : m_doc(std::make_unique<CheckDocument>(wxGetApp().Values(), wxGetApp().Prompt())) {}

ValorixDocument::~ValorixDocument() = default;

bool ValorixDocument::DeleteContents() {
    // What the frame shows refers to the document that goes now.
    if (MainFrame* frame = wxGetApp().Frame()) frame->DropDocument();
    m_doc = std::make_unique<CheckDocument>(wxGetApp().Values(), wxGetApp().Prompt());
    return true;
}

bool ValorixDocument::OnNewDocument() {
    if (!wxDocument::OnNewDocument()) return false;
    DeleteContents();  // what the frame shows goes with the document it shows
    UpdateAllViews();
    return true;
}

bool ValorixDocument::OnOpenDocument(const wxString& path) {
    IPrompt& prompt = wxGetApp().Prompt();
    const std::string file = PathS(path);
    const std::string shown = PathText(file);
    wxGetApp().Boxes().NameFile(file);  // the messages name the file as it is called
    // Whatever happens, nothing of an earlier file is kept.
    DeleteContents();
    InputFile in;
    const InputFile::Status opened = in.Open(file);
    if (opened != InputFile::Status::Open) {
        prompt.Message(opened == InputFile::Status::NotRegular
                           ? NotRegularFileText(shown)
                           : A("Die Datei '") + shown + A("' kann nicht gelesen werden!"));
        return false;
    }
    // From the start of the check until its fill is drawn: the wait cursor,
    // and for a large file the progress dialog naming the phase.
    wxBusyCursor busy;
    MainFrame* frame = wxGetApp().Frame();
    if (frame) frame->BeginCheck(file);
    struct EndCheck {
        MainFrame* frame;
        ~EndCheck() {
            if (frame) frame->EndCheck();
        }
    } endCheck{frame};
    CheckOptions options;
    options.slip = true;  // for its page, the HTML page and the history
    if (frame) {
        options.history = [frame, file](const FileSummary& slip) { return frame->HistoryAnswer(slip, file); };
        options.matchStatus = [frame](StatusReport& status) { frame->MatchStatus(status); };
        options.eventRows = [frame](const CheckDocument& doc) { return frame->EventRows(doc); };
    }
    try {
        m_doc->Run({in.Stream(), shown}, options);
    } catch (const ParserFailure& e) {
        DeleteContents();
        prompt.Message(A("Die Datei '") + shown + A("' kann nicht geprüft werden: ") + e.Text());
        return false;
    } catch (const std::bad_alloc&) {
        DeleteContents();
        prompt.Message(Format(msg::kNoMemoryForFile.c_str(), shown.c_str()));
        return false;
    }
    SetFilename(path, true);
    SetTitle(wxFileName(path).GetFullName());
    Modify(false);
    UpdateAllViews();
    return true;
}

bool ValorixView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    MainFrame* frame = wxGetApp().Frame();
    if (!frame) return false;
    SetFrame(frame);
    frame->AttachView(this);
    Activate(true);
    return true;
}

MainFrame* ValorixView::Frame() const { return wxGetApp().Frame(); }

void ValorixView::OnUpdate(wxView*, wxObject*) {
    if (MainFrame* frame = Frame()) frame->Fill(static_cast<ValorixDocument*>(GetDocument())->Check());
}

bool ValorixView::OnClose(bool deleteWindow) {
    if (MainFrame* frame = Frame()) frame->DetachView(this);
    Activate(false);
    return wxView::OnClose(deleteWindow);
}

void ValorixView::OnChangeFilename() {
    MainFrame* frame = Frame();
    wxDocument* doc = GetDocument();
    if (frame && doc) frame->SetTitle(doc->GetUserReadableName() + " - Valorix");
}

ValorixDocManager::ValorixDocManager() : wxDocManager(0, false) { SetMaxDocsOpen(1); }

}  // namespace valorix::gui
