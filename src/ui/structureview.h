// The structure view's logic: it rebuilds grid, tree, text page and output
// list from a checked document. In tree mode it walks the parsed document and
// places a row for each element (the check has applied the rules already);
// in event mode the rule pass it starts draws the rows. Then it builds the
// report.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/checkdocument.h"
#include "rules/summary.h"
#include "ui/checkreport.h"
#include "xml/textcolumns.h"
#include "xml/textpage.h"
#include "ui/viewmodel.h"
#include "xml/parsedtree.h"

namespace valorix {

class CheckDocument;
class AppValues;
class IEventSink;
class IPrompt;

/// What a fill draws into. Null members are not there.
struct ViewTargets {
    StructureModel* structure = nullptr;  ///< grid rows and tree items
    ITextPage* text = nullptr;
    OutputLines* output = nullptr;
    IBrowserPage* browser = nullptr;
    /// The file's name as the file system has it (UTF-8) for the browser
    /// page; empty: the document's name is taken.
    std::string filePath;
    /// A report line (Windows-1252) as the screen shows it (UTF-8); null: plain conversion.
    std::function<std::string(std::string_view)> lineText;
    /// Creates the progress dialog for large documents, with its caption and
    /// status line; null, or returning null: none.
    std::function<std::unique_ptr<IProgress>(const std::string& caption, const std::string& status)> makeProgress;
};


class StructureView {
public:
    StructureView(const CheckDocument& doc, AppValues& app, IPrompt& prompt, ViewTargets targets);
    ~StructureView();

    /// Event mode: the rows drawn while the check's rule pass runs (its
    /// CheckOptions::eventRows), once the document's text is loaded; the fill
    /// that follows the check goes on from them.
    IEventSink* BeginEventRows();
    /// Shows the checked document: rows, text page, output pane, browser page.
    FillResult FillView();
    /// Selects the element's text and row (request of the structure tree).
    void SelectElement(const std::string& name, RowId row);
    /// Selects the row whose start tag is at `position` and moves the caret there.
    void GoToPosition(long position);

    /// The rows a position can select: element rows and "Text" rows.
    std::vector<RowId> m_rows;
    std::string m_printText;
    long m_elapsedSeconds = 0;
    /// The check's slip when the file is a payment file (it has payment blocks); else null.
    const FileSummary* PaymentSummary() const;

private:
    struct Cancel {};
    struct Walk;

    /// Rows, text page and output pane start afresh.
    void Start();
    /// A well-formed document's first rows: the declaration, and the
    /// progress dialog for a large one.
    void StartRows();
    void AddNode(RowId target, DomNode* node, int depth, Walk& walk);
    /// Lists a row of the walk among m_rows when the rows stay.
    void KeepRow(RowId row);
    /// The page of the file and its findings in the browser page, or for a
    /// large file the page linking to it.
    void ShowInBrowser(bool large, const OutputLines& report);
    void ProgressStep(RowId justCreated);
    const CheckDocument& m_doc;
    AppValues& m_app;
    IPrompt& m_prompt;
    ViewTargets m_t;
    std::unique_ptr<TextPageModel> m_ownText;  // when the caller gave no text page
    std::unique_ptr<IProgress> m_progress;
    std::unique_ptr<StructureModel> m_ownModel;  // the walk's rows when nobody shows them
    StructureModel* m_model = nullptr;           // the rows of this fill
    std::unique_ptr<TextColumns> m_columns;      // over the page's text, for this fill
    bool m_keepRows = true;                      ///< a grid and a tree show the rows: all of them stay
    std::unique_ptr<IEventSink> m_eventRows;     // event mode: drawing while the rule pass ran
    bool m_begun = false;                        ///< BeginEventRows started this fill
};

/// Checks `source` into `doc`, the document `view` shows, with the rows drawn
/// while event mode's rule pass runs, then fills the view (the desktop
/// program's order, for one call).
FillResult CheckAndFill(CheckDocument& doc, StructureView& view, CheckSource source, CheckOptions options = {});

}  // namespace valorix
