// The view's page "Status": the bank's answer of a status report or a
// statement. Above, the head of each original message (and the sent file it
// answers, where the history holds it); below, the table of transactions,
// the rejected and the name-check-flagged first and coloured, or the
// statement's returns. A row matched to the sent file opens that file at its
// line on double-click or Enter.
#pragma once
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include "ui/statustable.h"

namespace valorix::gui {

class StatusList;

class StatusPage : public wxPanel {
public:
    explicit StatusPage(wxWindow* parent);

    /// Shows the report's tables; null or empty: nothing.
    void SetReport(const StatusReport* report);
    void Clear() { SetReport(nullptr); }
    /// What a row matched to the sent file asks for when it is activated:
    /// that file (UTF-8) at its line.
    void OnOpenOriginal(std::function<void(const std::string& path, long line)> fn) { m_open = std::move(fn); }
    /// Runs the activation of a row (double-click, Enter).
    void Activate(long row);

    const StatusTable& Table() const { return m_table; }
    wxListCtrl* List() const;
    wxTextCtrl* Head() const { return m_head; }
    /// What printing the page prints (CP1252, CR LF); empty without a report.
    const std::string& PrintText() const { return m_printText; }

private:
    wxTextCtrl* m_head = nullptr;
    StatusList* m_list = nullptr;
    StatusTable m_table;
    std::string m_printText;
    std::function<void(const std::string&, long)> m_open;
};

}  // namespace valorix::gui
