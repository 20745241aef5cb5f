// The report of a checked document, without the structure view: the output
// pane's lines as the command line prints them, and the text page with its
// marks. The check has finished when its report is laid out.
#pragma once
#include <string>

#include "ui/viewmodel.h"
#include "xml/textpage.h"

namespace valorix {

class CheckDocument;
class AppValues;
class IPrompt;

enum class FillResult {
    NoFile,         ///< only the "Dateiname" row
    NotWellFormed,  ///< only the file row
    Filled,         ///< structure, rules and report
    Cancelled,      ///< the user stopped the fill: the caller closes the document
};

/// Fills `output` with the report of the checked document and `page` with its
/// text and marks; nothing for a document that was never checked.
void LayOutReport(const CheckDocument& doc, ITextPage& page, OutputLines& output);

/// The time the check took, in whole seconds; said when the profile asks for it.
long TellCheckTime(const CheckDocument& doc, const AppValues& app, IPrompt& prompt);

}  // namespace valorix
