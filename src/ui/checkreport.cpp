#include "ui/checkreport.h"

#include <cmath>

#include "app/app.h"
#include "core/checkdocument.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/strutil.h"
#include "ui/report.h"
#include "xml/textcolumns.h"

namespace valorix {

long TellCheckTime(const CheckDocument& doc, const AppValues& app, IPrompt& prompt) {
    const long seconds = static_cast<long>((NowDate() - doc.CheckTime()).count());
    if (app.ShowSecondsOption() != 0) prompt.Message(Format("%u Sekunden", static_cast<unsigned>(seconds)));
    return seconds;
}

void LayOutReport(const CheckDocument& doc, ITextPage& page, OutputLines& output) {
    page.SetTextIsUtf8(doc.TextIsUtf8());
    page.ShareText(doc.Text());
    output.Clear();
    if (doc.PathName().empty()) return;
    BuildReport(page, TextColumns(page.GetText(), doc.TextIsUtf8()), output, doc.Result());
    page.SetCaret(0);
    page.HideSelection(false);
}

}  // namespace valorix
