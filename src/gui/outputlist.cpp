#include "gui/outputlist.h"

#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/ids.h"
#include "gui/images.h"
#include "gui/wxstr.h"
#include "ui/framelogic.h"

namespace valorix::gui {

namespace {

constexpr int kIconSize = 16;

// The icons in the order of OutputIcon: a blank one keeps the lines without
// an icon in line with the others.
wxImageList* CreateOutputIcons() {
    auto* icons = new wxImageList(kIconSize, kIconSize, true, 4);
    wxImage blank(kIconSize, kIconSize);
    blank.InitAlpha();
    std::fill_n(blank.GetAlpha(), kIconSize * kIconSize, static_cast<unsigned char>(0));
    icons->Add(wxBitmap(blank));
    const wxArtID arts[] = {wxART_ERROR, wxART_WARNING, wxART_INFORMATION};
    for (const wxArtID& art : arts) {
        wxBitmap bitmap = ToolImage(art, kIconSize);
        if (bitmap.GetWidth() != kIconSize || bitmap.GetHeight() != kIconSize)
            bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH));
        icons->Add(bitmap);
    }
    return icons;
}

}  // namespace

OutputListCtrl::OutputListCtrl(wxWindow* parent, wxWindowID id, const ScreenText* screen)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE),
      m_screen(screen) {
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    AssignImageList(CreateOutputIcons(), wxIMAGE_LIST_SMALL);
    InsertColumn(0, wxString());
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { Activate(e.GetIndex()); });
    Bind(wxEVT_CONTEXT_MENU, &OutputListCtrl::OnContextMenu, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] { FitColumn(); });  // once the new client size holds
    });
}

void OutputListCtrl::SetLines(const OutputLines* lines) {
    m_lines = lines;
    const long count = static_cast<long>(LineCount());
    SetItemCount(count);
    // One column as wide as the longest line, so that the list scrolls sideways.
    size_t longest = 0;
    for (long i = 0; i < count; ++i)
        if (m_lines->Lines()[static_cast<size_t>(i)].text.size() > m_lines->Lines()[longest].text.size())
            longest = static_cast<size_t>(i);
    m_textWidth = count > 0 ? GetTextExtent(W(m_lines->Lines()[longest].text, m_screen)).x + 24 + kIconSize : 0;
    FitColumn();
    Refresh();
}

void OutputListCtrl::FitColumn() {
    // The column spans the window, or the longest line where it is wider.
    const int width = std::max({GetClientSize().x, m_textWidth, 100});
    if (GetColumnWidth(0) != width) SetColumnWidth(0, width);
}

wxString OutputListCtrl::OnGetItemText(long item, long) const {
    if (!m_lines || item < 0 || static_cast<size_t>(item) >= m_lines->Lines().size()) return wxString();
    return W(m_lines->Lines()[static_cast<size_t>(item)].text, m_screen);
}

int OutputListCtrl::OnGetItemImage(long item) const {
    if (!m_lines || item < 0 || static_cast<size_t>(item) >= m_lines->Lines().size()) return -1;
    return static_cast<int>(IconOf(m_lines->Lines()[static_cast<size_t>(item)]));
}

void OutputListCtrl::Activate(long line) {
    if (!m_lines || line < 0 || static_cast<size_t>(line) >= m_lines->Lines().size()) return;
    const OutputLine& chosen = m_lines->Lines()[static_cast<size_t>(line)];
    if (chosen.position != 0 && chosen.position != -1 && m_navigate) m_navigate(chosen.position);
    if (m_activated) m_activated(chosen);
}

bool OutputListCtrl::CopyAll() {
    if (LineCount() == 0) return false;
    wxClipboardLocker lock;
    if (!lock) return false;
    wxTheClipboard->SetData(new wxTextDataObject(W(OutputCopyText(*m_lines), m_screen)));
    wxTheClipboard->Flush();
    return true;
}

void OutputListCtrl::OnContextMenu(wxContextMenuEvent& e) {
    wxMenu menu;
    menu.Append(ID_EDIT_COPY, U("&Kopieren"));
    menu.AppendSeparator();
    menu.Append(ID_VIEW_OUTPUTWND, U("&Ausblenden"));
    wxPoint pt = e.GetPosition();
    pt = pt == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(pt);
    PopupMenu(&menu, pt);  // the chosen command goes up to the frame
    SetFocus();
}

}  // namespace valorix::gui
