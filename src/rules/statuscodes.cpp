#include "rules/statuscodes.h"

#include "platform/codepage.h"

namespace valorix {

namespace {
struct Row {
    CodeKind kind;
    const char* code;
    const char* text;
};
const Row kRows[] = {
    {CodeKind::Status, "RJCT", "abgelehnt"},
    {CodeKind::Status, "ACCP", "angenommen"},
    {CodeKind::Status, "PART", "teilweise angenommen"},
    {CodeKind::Reason, "AC04", "Konto erloschen"},
    {CodeKind::Reason, "AM05", "Doppelte Einreichung"},
    {CodeKind::NameCheck, "RCVC", "Name stimmt überein"},
    {CodeKind::NameCheck, "RVMC", "Name stimmt nahezu überein"},
    {CodeKind::NameCheck, "RVNM", "Name stimmt nicht überein"},
    {CodeKind::NameCheck, "RVNA", "Prüfung des Namens nicht möglich"},
};
}  // namespace

std::string CodeText(CodeKind kind, std::string_view code) {
    for (const Row& r : kRows)
        if (r.kind == kind && code == r.code) return A(r.text);
    return A("unbekannter Code");
}
bool KnownCode(CodeKind kind, std::string_view code) {
    for (const Row& r : kRows)
        if (r.kind == kind && code == r.code) return true;
    return false;
}
bool IsNameCheckCode(std::string_view code) {
    return code == "RCVC" || code == "RVMC" || code == "RVNM" || code == "RVNA";
}
bool NameCheckFlags(std::string_view code) { return IsNameCheckCode(code) && code != "RCVC"; }

}  // namespace valorix
