// The output pane's list: the report lines of the last fill as a virtual
// list (a file may have hundreds of thousands of findings), each finding's
// line with the icon of its severity, double-click navigation, the context
// menu, and copying all lines.
#pragma once
#include <wx/listctrl.h>

#include <functional>

#include "ui/framelogic.h"
#include "ui/viewmodel.h"

namespace valorix::gui {

class OutputListCtrl : public wxListCtrl {
public:
    /// `screen` converts the lines for the screen; it must outlive the control.
    OutputListCtrl(wxWindow* parent, wxWindowID id, const ScreenText* screen);

    /// Shows `lines` (null: none); the list must outlive the control's use of it.
    void SetLines(const OutputLines* lines);
    const OutputLines* Lines() const { return m_lines; }
    size_t LineCount() const { return m_lines ? m_lines->Lines().size() : 0; }
    /// The text position of a double-clicked line with a position (not 0 or -1).
    void OnNavigate(std::function<void(long)> fn) { m_navigate = std::move(fn); }
    /// After a line's activation (and its navigation): the line.
    void OnActivated(std::function<void(const OutputLine&)> fn) { m_activated = std::move(fn); }
    /// Puts all lines on the clipboard; false when there are none.
    bool CopyAll();
    /// Runs the double-click action of a line.
    void Activate(long line);
    int ColumnWidth() { return GetColumnWidth(0); }

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    void OnContextMenu(wxContextMenuEvent&);
    void FitColumn();

    const OutputLines* m_lines = nullptr;
    const ScreenText* m_screen;
    int m_textWidth = 0;  ///< of the longest line
    std::function<void(long)> m_navigate;
    std::function<void(const OutputLine&)> m_activated;
};

}  // namespace valorix::gui
