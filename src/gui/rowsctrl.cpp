/*
 * Draws a grid or tree as a virtual window that paints only the lines scrolled into view, taking
 * each line's row id from a VisibleRows list built over a StructureModel. Mouse and key handlers
 * turn a point or key into a line index and go through SelectLine or Toggle, which close any open
 * edit first and then repaint. In grid mode, SelectLine also writes the selection into the model.
 * In-place edits are kept in m_edits by row until Rebuild drops them, and DisplayedValue prefers
 * them over the model's value. The tree adds sideways columns lazily, from the widest line painted
 * so far.
 */
#include "gui/rowsctrl.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/wxstr.h"

namespace valorix::gui {
namespace {
// Pixels per depth level: at depth 2 a line's button starts 2 + 32 = 34 pixels in, before any
// sideways scroll.
constexpr int kIndentStep = 16;
constexpr int kButtonWidth = 16;
constexpr int kImageWidth = 20;  // an icon and its gap
}  // namespace

RowsCtrl::RowsCtrl(wxWindow* parent, wxWindowID id, VisibleRows::Kind kind, const ScreenText* screen)
    : wxHVScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize,
                         wxVSCROLL | wxHSCROLL | wxWANTS_CHARS | wxBORDER_NONE),
      m_kind(kind),
      m_screen(screen) {
    // wxAutoBufferedPaintDC needs this background style, and OnPaint clears the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // At least 18 pixels, leaving room for the 16-pixel button and icons; a 13-pixel character
    // height gives 19.
    m_lineHeight = std::max(18, GetCharHeight() + 6);
    Bind(wxEVT_PAINT, &RowsCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &RowsCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &RowsCtrl::OnLeftDClick, this);
    Bind(wxEVT_RIGHT_DOWN, &RowsCtrl::OnRightDown, this);
    Bind(wxEVT_KEY_DOWN, &RowsCtrl::OnKey, this);
    Bind(wxEVT_SIZE, &RowsCtrl::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &RowsCtrl::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &RowsCtrl::OnFocus, this);
    // No rows until SetModel; one column, which the grid keeps and the tree widens through
    // FitColumns.
    SetRowColumnCount(0, 1);
}

RowsCtrl::~RowsCtrl() = default;

void RowsCtrl::SetModel(StructureModel* model) {
    // The open editor belongs to a row of the old model, so its text is discarded rather than
    // stored.
    EndEdit(false);
    m_model = model;
    m_lines = model ? std::make_unique<VisibleRows>(*model, m_kind) : nullptr;
    Rebuild();
}

void RowsCtrl::Rebuild() {
    EndEdit(false);
    // The lines are read anew, so edits and selection are reset; the grid then takes its selection
    // back from the model's current one.
    m_edits.clear();
    m_selected = kNoRow;
    m_contentWidth = 0;
    // Together with m_contentWidth at 0, the tree's sideways range is regrown from what gets
    // painted next.
    SetColumnCount(1);
    if (m_lines) m_lines->Rebuild();
    if (m_model && m_kind == VisibleRows::Kind::Grid) m_selected = m_model->GetCurSel();
    UpdateCount();
    ScrollToRow(0);
}

void RowsCtrl::UpdateCount() {
    SetRowCount(m_lines ? m_lines->Count() : 0);
    Refresh();
}

std::string RowsCtrl::DisplayedValue(RowId row) const {
    const auto it = m_edits.find(row);
    if (it != m_edits.end()) return it->second;
    // Needs m_model set: the callers reach this only with lines present, which SetModel builds
    // only for a non-null model.
    return std::string(m_model->Value(row));
}

// Depth 3 scrolled by 5 columns: 2 + 48 - 5 * 8 = 10 pixels.
int RowsCtrl::Indent(size_t line) const { return 2 + m_lines->Depth(line) * kIndentStep - XOffset(); }

int RowsCtrl::XOffset() const {
    // Only the tree scrolls sideways, by whole 8-pixel columns; the grid always reports 0.
    return m_kind == VisibleRows::Kind::Tree ? static_cast<int>(GetVisibleColumnsBegin()) * kColumnStep : 0;
}

void RowsCtrl::FitColumns() {
    if (m_kind != VisibleRows::Kind::Tree) return;
    // Rounds up: a widest line of 250 pixels gives (250 + 7) / 8 = 32 columns, never fewer than
    // one.
    const size_t columns = static_cast<size_t>(std::max(1, (m_contentWidth + kColumnStep - 1) / kColumnStep));
    if (columns != GetColumnCount()) SetColumnCount(columns);
}

// Forty percent of the width but at least 120 pixels: 500 wide splits at 200, 250 wide at 120.
int RowsCtrl::SplitX() const { return std::max(120, GetClientSize().x * 2 / 5); }

wxRect RowsCtrl::ButtonRect(size_t line) const {
    // Relative to the first visible row; the 16-pixel button is centred vertically, 2 pixels down
    // in a 20-pixel line.
    const int y = static_cast<int>(line - GetVisibleRowsBegin()) * m_lineHeight;
    return wxRect(Indent(line), y + (m_lineHeight - kButtonWidth) / 2, kButtonWidth, kButtonWidth);
}

long RowsCtrl::HitLine(const wxPoint& pt, bool* onButton) const {
    if (!m_lines || pt.y < 0) return -1;
    // Line height divides the y coordinate into a line offset from the first visible row; lines
    // past the count give -1.
    const size_t line = GetVisibleRowsBegin() + static_cast<size_t>(pt.y / m_lineHeight);
    if (line >= m_lines->Count()) return -1;
    if (onButton) {
        const RowId row = m_lines->At(line);
        *onButton = m_lines->ChildCount(row) != 0 && ButtonRect(line).Contains(pt);
    }
    return static_cast<long>(line);
}

void RowsCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
    const wxColour grid = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    const bool focused = HasFocus() || (m_editor && m_editor->HasFocus());
    // Without focus the selection turns button-shadow grey instead of vanishing.
    const wxColour highlight = wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW);
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(window));
    dc.Clear();
    if (!m_lines) return;
    const bool isGrid = m_kind == VisibleRows::Kind::Grid;
    const int split = SplitX();
    wxFont normal = GetFont();
    wxFont bold = normal.Bold();
    const size_t first = GetVisibleRowsBegin();
    // Drawing ends one line past the visible end, but never past the last line.
    const size_t end = std::min(m_lines->Count(), GetVisibleRowsEnd() + 1);
    int widest = m_contentWidth;
    for (size_t line = first; line < end; ++line) {
        const RowId row = m_lines->At(line);
        const int y = static_cast<int>(line - first) * m_lineHeight;
        const bool selected = row == m_selected;
        const bool group = isGrid && m_model->IsGroup(row);
        // In the grid the name is clipped at the split so it cannot run into the value column.
        const wxRect nameRect(0, y, isGrid ? split : size.x, m_lineHeight);
        if (selected) {
            dc.SetBrush(wxBrush(highlight));
            dc.SetPen(*wxTRANSPARENT_PEN);
            // The highlight starts right of the button so the expand button stays visible; in the
            // grid it stops at the split.
            dc.DrawRectangle(isGrid ? wxRect(Indent(line) + kButtonWidth, y, split - Indent(line) - kButtonWidth,
                                             m_lineHeight)
                                    : wxRect(Indent(line) + kButtonWidth, y, size.x, m_lineHeight));
        }
        if (m_lines->ChildCount(row) != 0) {
            wxRendererNative::Get().DrawTreeItemButton(this, dc, ButtonRect(line),
                                                       m_lines->IsExpanded(row) ? int(wxCONTROL_EXPANDED) : 0);
        }
        int x = Indent(line) + kButtonWidth + 2;
        const int image = isGrid ? static_cast<int>(m_model->Icon(row)) : m_model->TreeImage(row);
        // The grid draws its icon only for a nonzero index; the tree draws TreeImage only for rows
        // the model reports as tree items.
        if (m_images && (isGrid ? image != 0 : m_model->IsTreeItem(row))) {
            m_images->Draw(image, dc, x, y + (m_lineHeight - 16) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
            x += kImageWidth;
        }
        dc.SetFont(group ? bold : normal);
        dc.SetTextForeground(selected ? highlightText : text);
        dc.SetClippingRegion(nameRect);
        const wxString name = W(m_model->Name(row), m_screen);
        dc.DrawText(name, x, y + (m_lineHeight - dc.GetCharHeight()) / 2);
        dc.DestroyClippingRegion();
        // Measured without the sideways scroll (XOffset added back) plus 6 pixels, so the width
        // does not shift as the tree scrolls.
        if (!isGrid) widest = std::max(widest, x + XOffset() + dc.GetTextExtent(name).x + 6);
        if (isGrid) {
            const std::string value = DisplayedValue(row);
            // Values the user changed are drawn bold.
            dc.SetFont(IsEdited(row) ? bold : normal);
            dc.SetTextForeground(text);
            const wxRect valueRect(split + 4, y, size.x - split - 4, m_lineHeight);
            dc.SetClippingRegion(valueRect);
            dc.DrawText(W(value), valueRect.x, y + (m_lineHeight - dc.GetCharHeight()) / 2);
            dc.DestroyClippingRegion();
            dc.SetPen(wxPen(grid));
            // Grid lines: one along each line's bottom and the column divider at the split.
            dc.DrawLine(0, y + m_lineHeight - 1, size.x, y + m_lineHeight - 1);
            dc.DrawLine(split, y, split, y + m_lineHeight);
        }
    }
    // m_contentWidth only grows between Rebuilds, so painting can only add columns.
    if (widest > m_contentWidth) {
        m_contentWidth = widest;
        CallAfter([this] { FitColumns(); });  // not while painting
    }
}

void RowsCtrl::SelectLine(long line, bool notify) {
    // Lines outside the list are ignored.
    if (!m_lines || line < 0 || static_cast<size_t>(line) >= m_lines->Count()) return;
    // Moving the selection keeps the text of an open edit.
    EndEdit(true);
    const RowId row = m_lines->At(static_cast<size_t>(line));
    const bool changed = row != m_selected;
    m_selected = row;
    if (m_model && m_kind == VisibleRows::Kind::Grid) m_model->SetCurSel(row);
    if (static_cast<size_t>(line) < GetVisibleRowsBegin() || static_cast<size_t>(line) + 1 >= GetVisibleRowsEnd())
        ScrollToRow(static_cast<size_t>(
            std::max(0L, line - static_cast<long>(GetVisibleRowsEnd() - GetVisibleRowsBegin()) / 3)));
    Refresh();
    // The listener hears only real changes; SelectRow covers the unchanged case itself.
    if (changed && notify && m_onSelect) m_onSelect(row);
}

void RowsCtrl::SelectRow(RowId row, bool notify) {
    if (!m_lines) return;
    const size_t before = m_lines->Count();
    // Reveal may expand ancestors, changing the line count, so the scroll range is updated before
    // selecting; a negative line means the row cannot be shown.
    const long line = m_lines->Reveal(row);
    if (m_lines->Count() != before) UpdateCount();
    if (line < 0) return;
    const bool wasSelected = row == m_selected;
    SelectLine(line, notify);
    // SelectLine stays silent for an already-selected row, so an explicit SelectRow with notify
    // still reaches the listener.
    if (wasSelected && notify && m_onSelect) m_onSelect(row);
}

void RowsCtrl::Toggle(size_t line, bool expanded) {
    if (!m_lines) return;
    EndEdit(true);
    // The row count and repaint change only when SetExpanded reports a change.
    if (m_lines->SetExpanded(line, expanded)) UpdateCount();
}

void RowsCtrl::OnLeftDown(wxMouseEvent& e) {
    // Focus first, so keys go here even when the click hits no line.
    SetFocus();
    bool onButton = false;
    const long line = HitLine(e.GetPosition(), &onButton);
    if (line < 0) return;
    // A click on the button toggles without changing the selection.
    if (onButton) {
        const RowId row = m_lines->At(static_cast<size_t>(line));
        Toggle(static_cast<size_t>(line), !m_lines->IsExpanded(row));
        return;
    }
    SelectLine(line, true);
}

void RowsCtrl::OnLeftDClick(wxMouseEvent& e) {
    bool onButton = false;
    const long line = HitLine(e.GetPosition(), &onButton);
    if (line < 0 || onButton) return;
    const RowId row = m_lines->At(static_cast<size_t>(line));
    // In the grid, a double-click in the value column edits; elsewhere it toggles rows that have
    // children.
    if (m_kind == VisibleRows::Kind::Grid && e.GetPosition().x > SplitX()) {
        SelectLine(line, true);
        BeginEdit();
    } else if (m_lines->ChildCount(row) != 0) {
        Toggle(static_cast<size_t>(line), !m_lines->IsExpanded(row));
    }
}

void RowsCtrl::OnRightDown(wxMouseEvent& e) {
    // The item under the pointer is selected and the control gets the focus; no menu.
    SetFocus();
    const long line = HitLine(e.GetPosition());
    if (line >= 0) SelectLine(line, true);
}

void RowsCtrl::OnKey(wxKeyEvent& e) {
    if (!m_lines || m_lines->Count() == 0) {
        e.Skip();
        return;
    }
    const long count = static_cast<long>(m_lines->Count());
    // With no selection the line is -1, so Down gives min(count-1, 0) = 0 and Up gives max(0, -2)
    // = 0: both select the first line.
    long line = m_selected == kNoRow ? -1 : m_lines->LineOf(m_selected);
    // Visible lines minus one, at least 1: 25 lines shown page by 24.
    const long page = std::max<long>(1, static_cast<long>(GetVisibleRowsEnd() - GetVisibleRowsBegin()) - 1);
    switch (e.GetKeyCode()) {
    case WXK_UP: SelectLine(std::max(0L, line - 1), true); break;
    case WXK_DOWN: SelectLine(std::min(count - 1, line + 1), true); break;
    case WXK_PAGEUP: SelectLine(std::max(0L, line - page), true); break;
    case WXK_PAGEDOWN: SelectLine(std::min(count - 1, line + page), true); break;
    case WXK_HOME: SelectLine(0, true); break;
    case WXK_END: SelectLine(count - 1, true); break;
    case WXK_LEFT:
    case WXK_NUMPAD_SUBTRACT:
    case '-':
        if (line < 0) break;
        // Left, minus and numpad minus collapse an expanded parent; otherwise only Left moves to
        // the parent, never to the grid root or to no row.
        if (m_lines->IsExpanded(m_selected) && m_lines->ChildCount(m_selected) != 0) {
            Toggle(static_cast<size_t>(line), false);
        } else if (e.GetKeyCode() == WXK_LEFT) {
            const RowId parent = m_model->Parent(m_selected);
            if (parent != kGridRoot && parent != kNoRow) SelectRow(parent, true);
        }
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_ADD:
    case '+':
        if (line >= 0) Toggle(static_cast<size_t>(line), true);
        break;
    case WXK_F2:
    case WXK_RETURN:
        // When no edit can start, the key is passed on.
        if (!BeginEdit()) e.Skip();
        break;
    // Every other key is passed on to default handling.
    default: e.Skip(); return;
    }
}

void RowsCtrl::OnSize(wxSizeEvent& e) {
    // GTK sizes the control again right after the editor is added: the edit
    // goes on, its editor placed over the value column as it is now.
    PlaceEditor();
    Refresh();
    e.Skip();
}

void RowsCtrl::PlaceEditor() {
    if (!m_editor || !m_lines) return;
    const long line = m_lines->LineOf(m_editRow);
    if (line < 0) return;
    // Negative when the edited line is scrolled above the view; the editor then sits out of sight.
    const int y = (static_cast<int>(line) - static_cast<int>(GetVisibleRowsBegin())) * m_lineHeight;
    const int split = SplitX();
    // Never narrower than 20 pixels, however small the window.
    m_editor->SetSize(split + 1, y, std::max(20, GetClientSize().x - split - 1), m_lineHeight);
}

void RowsCtrl::OnFocus(wxFocusEvent& e) {
    // The selection colour depends on focus, so a focus change repaints.
    Refresh();
    e.Skip();
}

bool RowsCtrl::BeginEdit() {
    // Grid only, and only with a selected row that has a line in the list.
    if (m_kind != VisibleRows::Kind::Grid || !m_lines || m_selected == kNoRow) return false;
    const long line = m_lines->LineOf(m_selected);
    if (line < 0) return false;
    // An edit already open is closed, keeping its text, before the new one starts.
    EndEdit(true);
    const int y = static_cast<int>(static_cast<size_t>(line) - GetVisibleRowsBegin()) * m_lineHeight;
    const int split = SplitX();
    m_editRow = m_selected;
    // Starts from the shown value, so an earlier edit of the row is edited further.
    m_editor = new wxTextCtrl(this, wxID_ANY, W(DisplayedValue(m_selected)), wxPoint(split + 1, y),
                              wxSize(GetClientSize().x - split - 1, m_lineHeight), wxTE_PROCESS_ENTER | wxBORDER_NONE);
    m_editor->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        // Ending is deferred so the editor is not destroyed inside its own event handler.
        CallAfter([this] {
            EndEdit(true);
            SetFocus();
        });
    });
    m_editor->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& k) {
        if (k.GetKeyCode() == WXK_ESCAPE)
            CallAfter([this] {
                EndEdit(false);
                SetFocus();
            });
        else k.Skip();
    });
    // The edit ends when the focus has left the editor for good: GTK may take
    // it away and give it back while the editor is being shown.
    m_editor->Bind(wxEVT_KILL_FOCUS, [this, editor = m_editor](wxFocusEvent& f) {
        CallAfter([this, editor] {
            // The captured pointer is dereferenced only while it still equals m_editor; EndEdit
            // clears m_editor first, so a stale call for a closed editor does nothing.
            if (m_editor == editor && !editor->HasFocus()) EndEdit(true);
        });
        f.Skip();
    });
    m_editor->SetFocus();
    // All text selected, so typing replaces the value.
    m_editor->SelectAll();
    return true;
}

void RowsCtrl::EndEdit(bool keep) {
    if (!m_editor) return;
    wxTextCtrl* editor = m_editor;
    // Cleared before Destroy, so the editor's deferred focus handler finds no match and does not
    // end the edit twice.
    m_editor = nullptr;
    // An edited value is only shown as changed; the document is never written.
    if (keep && m_model && m_editRow < m_model->Size()) {
        const std::string value = C(editor->GetValue());
        // Text equal to the shown value leaves the row unmarked.
        if (value != DisplayedValue(m_editRow)) m_edits[m_editRow] = value;
    }
    m_editRow = kNoRow;
    editor->Destroy();
    Refresh();
}

}  // namespace valorix::gui
