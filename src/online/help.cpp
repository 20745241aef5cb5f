#include "online/help.h"

#include "app/app.h"
#include "platform/codepage.h"
#include "platform/dates.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/shellopen.h"
#include "platform/strutil.h"

namespace valorix {

void RunHelp(const AppValues& app, bool& open, IPrompt& prompt) {
    if (open) return;
    open = true;
    const std::string path = app.ProgramFolder() + "Valorix.pdf";
    if (!EntryExists(path)) {
        prompt.Message(A("Die Hilfedatei \"") + ShownPath(path) + A("\" ist nicht verfügbar!"));
    } else if (!ShellOpen(path)) {
        prompt.Message(A("Das Handbuch '") + ShownPath(path) +
                       A("' kann nicht angezeigt werden: kein Programm für PDF-Dateien gefunden. Bitte installieren "
                         "Sie einen PDF-Betrachter."));
    }
    open = false;
}

namespace {
// The number a text forms: its digits, all of them; -1 for anything else.
int NumberOf(const std::string& text) {
    const std::optional<long long> n = text.size() > 6 ? std::nullopt : ParseNumber(text, false);
    return n ? static_cast<int>(*n) : -1;
}
}  // namespace

std::string SclDateText(const std::string& stand) {
    if (stand.size() < 6) return "n.a.";
    const size_t n = stand.size();
    const int day = NumberOf(stand.substr(n - 2));
    const int month = NumberOf(stand.substr(n - 4, 2));
    const int year = NumberOf(stand.substr(0, n - 4));
    const int y = year + 2000;
    if (year < 0 || !IsCalendarDay(y, month, day)) return "Invalid DateTime";
    return Format("%02d.%02d.%04d", day, month, y);
}

std::string VersionLine(const std::string& version) { return "Valorix, Version " + version; }

std::string OnlineUpdateLine(const std::string& host) {
    if (host.empty()) return A("Online-Aktualisierung: nicht eingerichtet (Profil ONLINE/HOST, siehe Handbuch)");
    return A("Online-Aktualisierung über ") + PathText(host);
}

}  // namespace valorix
