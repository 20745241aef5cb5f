/*
 * Builds the about box and the toolbar's customise dialog from sizers. Each dialog keeps pointers
 * to its controls, so the caller can read them back through the accessors after the dialog has
 * been shown. CustomizeDlg starts from the given button names and shown flags, and Shown() returns
 * one flag per list entry in that order.
 */
#include "gui/dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "gui/images.h"
#include "gui/wxstr.h"

namespace valorix::gui {

AboutDlg::AboutDlg(wxWindow* parent, const std::string& version, const std::string& sclDate, const std::string& onlineLine)
    : wxDialog(parent, wxID_ANY, U("Info über Valorix")) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(ProgramIcon(32))), 0, wxALL, 12);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    // The version line's "[VER]" is replaced by the program version.
    wxString line = "Valorix, Version [VER]";
    // The version is put into a fixed label template; the two texts at right carry the fixed ids
    // 1007 and 1004 instead of wxID_ANY.
    line.Replace("[VER]", W(version));
    m_version = new wxStaticText(this, 1007, line);
    texts->Add(m_version, 0, wxTOP | wxBOTTOM, 12);
    texts->AddSpacer(30);
    auto* scl = new wxBoxSizer(wxHORIZONTAL);
    scl->Add(new wxStaticText(this, wxID_ANY, "Stand SCL Verzeichnis:"), 0, wxRIGHT, 8);
    m_sclDate = new wxStaticText(this, 1004, W(sclDate));
    scl->Add(m_sclDate);
    texts->Add(scl, 0, wxBOTTOM, 12);
    m_online = new wxStaticText(this, wxID_ANY, W(onlineLine));
    texts->Add(m_online, 0, wxBOTTOM, 12);
    top->Add(texts, 1, wxRIGHT, 24);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    // Enter closes the box through OK, and wxID_OK ends the dialog with that code.
    ok->SetDefault();
    sizer->Add(ok, 0, wxLEFT | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
    CentreOnParent();
}

wxString AboutDlg::VersionText() const { return m_version->GetLabel(); }
wxString AboutDlg::SclDateText() const { return m_sclDate->GetLabel(); }
wxString AboutDlg::OnlineText() const { return m_online->GetLabel(); }

CustomizeDlg::CustomizeDlg(wxWindow* parent, const std::vector<wxString>& buttons, const std::vector<bool>& shown,
                           bool textLabels)
    : wxDialog(parent, wxID_ANY, U("Anpassen")) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, U("Schaltflächen der Symbolleiste \"Standard\":")), 0,
               wxLEFT | wxRIGHT | wxTOP, 12);
    wxArrayString names;
    for (const wxString& b : buttons) names.Add(b);
    m_buttons = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(260, -1), names);
    // Bounded by both vectors: names without a flag start unchecked, and surplus flags are
    // ignored.
    for (size_t i = 0; i < buttons.size() && i < shown.size(); ++i)
        m_buttons->Check(static_cast<unsigned>(i), shown[i]);
    sizer->Add(m_buttons, 1, wxEXPAND | wxALL, 12);
    m_labels = new wxCheckBox(this, wxID_ANY, U("Textbeschriftungen anzeigen"));
    m_labels->SetValue(textLabels);
    sizer->Add(m_labels, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
    auto* buttonsRow = new wxBoxSizer(wxHORIZONTAL);
    // The standard ids let wxDialog end the modal loop with wxID_OK or wxID_CANCEL without
    // handlers of its own.
    buttonsRow->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 8);
    buttonsRow->Add(new wxButton(this, wxID_CANCEL, U("Abbrechen")));
    sizer->Add(buttonsRow, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
    CentreOnParent();
}

// Reads the current check marks, so the result reflects what the user changed, whatever the dialog
// returned.
std::vector<bool> CustomizeDlg::Shown() const {
    std::vector<bool> out;
    for (unsigned i = 0; i < m_buttons->GetCount(); ++i) out.push_back(m_buttons->IsChecked(i));
    return out;
}

bool CustomizeDlg::TextLabels() const { return m_labels->GetValue(); }

}  // namespace valorix::gui
