#include "gui/statuspage.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace valorix::gui {

namespace {

// A cell's lines side by side in the list.
wxString CellW(const std::string& cell) {
    std::string out;
    for (char c : cell) out += c == '\n' ? std::string("; ") : std::string(1, c);
    return wxString::FromUTF8(out);
}

}  // namespace

StatusPage::StatusPage(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    m_head = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxTE_RICH2);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_head, 0, wxEXPAND);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    // Double-click and Enter alike.
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { Activate(e.GetIndex()); });
}

void StatusPage::SetReport(const StatusReport* report) {
    m_list->ClearAll();
    m_head->Clear();
    m_table = {};
    m_printText.clear();
    if (!report || report->Empty()) return;
    m_table = report->isStatusReport ? TransactionTable(*report) : ReturnTable(*report);
    m_printText = StatusPrintText(*report);
    std::string head;
    for (const std::string& line : StatusHeadLines(*report)) head += (head.empty() ? "" : "\n") + line;
    m_head->ChangeValue(wxString::FromUTF8(head));
    // As high as its lines, up to six.
    const int lines = std::min<int>(6, static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1);
    m_head->SetMinSize(wxSize(-1, m_head->GetCharHeight() * lines + 12));
    Layout();
    for (size_t c = 0; c < m_table.columns.size(); ++c)
        m_list->InsertColumn(static_cast<long>(c), wxString::FromUTF8(m_table.columns[c]));
    const wxColour rejected(255, 228, 228), flagged(255, 244, 204);
    for (size_t r = 0; r < m_table.rows.size(); ++r) {
        const StatusRow& row = m_table.rows[r];
        const long item = m_list->InsertItem(static_cast<long>(r), CellW(row.cells.empty() ? "" : row.cells[0]));
        for (size_t c = 1; c < row.cells.size(); ++c) m_list->SetItem(item, static_cast<long>(c), CellW(row.cells[c]));
        if (row.outcome == TransactionOutcome::Rejected) m_list->SetItemBackgroundColour(item, rejected);
        else if (row.outcome == TransactionOutcome::NameCheck) m_list->SetItemBackgroundColour(item, flagged);
    }
    for (size_t c = 0; c < m_table.columns.size(); ++c) {
        // Wide enough for the heading and for the widest value.
        m_list->SetColumnWidth(static_cast<int>(c), wxLIST_AUTOSIZE_USEHEADER);
        const int header = m_list->GetColumnWidth(static_cast<int>(c));
        m_list->SetColumnWidth(static_cast<int>(c), wxLIST_AUTOSIZE);
        if (m_list->GetColumnWidth(static_cast<int>(c)) < header) m_list->SetColumnWidth(static_cast<int>(c), header);
    }
}

void StatusPage::Activate(long row) {
    if (row < 0 || static_cast<size_t>(row) >= m_table.rows.size()) return;
    const StatusRow& r = m_table.rows[static_cast<size_t>(row)];
    if (r.originalPath.empty() || r.originalLine <= 0 || !m_open) return;
    // The page is filled anew by what the opening shows: it runs once this event is over.
    CallAfter([open = m_open, path = r.originalPath, line = r.originalLine] { open(path, line); });
}

}  // namespace valorix::gui
