/*
 * Shows a report as a read-only head text above a virtual list of table rows. SetReport builds the
 * table and print text, fills the head and sizes it to at most six lines, then gives the list a
 * pointer to the page's own m_table. The list reads rows on demand through that pointer, so it is
 * detached before the table is replaced. Activating a row later calls the open callback with the
 * row's original path and line.
 */
#include "gui/statuspage.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace valorix::gui {

namespace {

// A cell's lines side by side in the list.
wxString CellW(const std::string& cell) {
    std::string out;
    // Newlines become "; ", so "a\nb" shows as "a; b" on one row.
    for (char c : cell) out += c == '\n' ? std::string("; ") : std::string(1, c);
    return wxString::FromUTF8(out);
}

}  // namespace

// The rows as a virtual list: a report may name every one of a large file's
// transactions. Rejected rows red, rows the name check flagged yellow.
class StatusList : public wxListCtrl {
public:
    explicit StatusList(wxWindow* parent)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL) {
        // Built once and handed out by pointer from OnGetItemAttr, so they live as long as the
        // list.
        m_rejected.SetBackgroundColour(wxColour(255, 228, 228));
        m_flagged.SetBackgroundColour(wxColour(255, 244, 204));
    }

    void SetTable(const StatusTable* table) {
        m_table = table;
        // The count goes to 0 first, so the list asks for no rows while columns change.
        SetItemCount(0);
        DeleteAllColumns();
        if (!table) return;
        for (size_t c = 0; c < table->columns.size(); ++c) {
            InsertColumn(static_cast<long>(c), wxString::FromUTF8(table->columns[c]));
            // As wide as the heading or the widest of the first rows' values.
            int width = GetTextExtent(wxString::FromUTF8(table->columns[c])).x;
            // Only the first 500 rows are measured, bounding the cost on large reports; rows
            // lacking the cell are skipped.
            for (size_t r = 0; r < std::min<size_t>(table->rows.size(), 500); ++r)
                if (c < table->rows[r].cells.size())
                    width = std::max(width, GetTextExtent(CellW(table->rows[r].cells[c])).x);
            // Adds 16 pixels of padding, capped at 600: a 700-pixel value gives 600.
            SetColumnWidth(static_cast<int>(c), std::min(width + 16, 600));
        }
        SetItemCount(static_cast<long>(table->rows.size()));
        Refresh();
    }

protected:
    wxString OnGetItemText(long item, long column) const override {
        // Rows or columns out of range, and missing cells, show as empty text.
        if (!m_table || item < 0 || static_cast<size_t>(item) >= m_table->rows.size()) return wxString();
        const std::vector<std::string>& cells = m_table->rows[static_cast<size_t>(item)].cells;
        return column >= 0 && static_cast<size_t>(column) < cells.size() ? CellW(cells[static_cast<size_t>(column)])
                                                                         : wxString();
    }
    wxItemAttr* OnGetItemAttr(long item) const override {
        if (!m_table || item < 0 || static_cast<size_t>(item) >= m_table->rows.size()) return nullptr;
        switch (m_table->rows[static_cast<size_t>(item)].outcome) {
        case TransactionOutcome::Rejected: return &m_rejected;
        case TransactionOutcome::NameCheck: return &m_flagged;
        case TransactionOutcome::Accepted: break;
        }
        // Accepted rows keep the default colours.
        return nullptr;
    }

private:
    const StatusTable* m_table = nullptr;
    mutable wxItemAttr m_rejected, m_flagged;
};

wxListCtrl* StatusPage::List() const { return m_list; }

StatusPage::StatusPage(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    m_head = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxTE_RICH2);
    m_list = new StatusList(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_head, 0, wxEXPAND);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    // Double-click and Enter alike.
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { Activate(e.GetIndex()); });
}

void StatusPage::SetReport(const StatusReport* report) {
    // Detached first, since m_table, which the list points into, is about to be replaced.
    m_list->SetTable(nullptr);
    m_head->Clear();
    m_table = {};
    m_printText.clear();
    if (!report || report->Empty()) return;
    // A status report gives the transaction table; anything else gives the returns table.
    m_table = report->isStatusReport ? TransactionTable(*report) : ReturnTable(*report);
    m_printText = StatusPrintText(*report);
    std::string head;
    for (const std::string& line : StatusHeadLines(*report)) head += (head.empty() ? "" : "\n") + line;
    m_head->ChangeValue(wxString::FromUTF8(head));
    // As high as its lines, up to six.
    const int lines = std::min<int>(6, static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1);
    m_head->SetMinSize(wxSize(-1, m_head->GetCharHeight() * lines + 12));
    Layout();
    m_list->SetTable(&m_table);
}

void StatusPage::Activate(long row) {
    if (row < 0 || static_cast<size_t>(row) >= m_table.rows.size()) return;
    const StatusRow& r = m_table.rows[static_cast<size_t>(row)];
    // Rows without a path or with a line of 0 or less, or a page with no callback, do nothing.
    if (r.originalPath.empty() || r.originalLine <= 0 || !m_open) return;
    // The page is filled anew by what the opening shows: it runs once this event is over.
    CallAfter([open = m_open, path = r.originalPath, line = r.originalLine] { open(path, line); });
}

}  // namespace valorix::gui
