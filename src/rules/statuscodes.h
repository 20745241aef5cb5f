// The German meaning of the codes in the bank's status reports and returns.
#pragma once
#include <string>
#include <string_view>

namespace valorix {

enum class CodeKind { Status, Reason, NameCheck };
/// The German meaning (CP1252) of a code of that kind; "unbekannter Code" when unknown.
std::string CodeText(CodeKind kind, std::string_view code);
/// Whether the table knows the code of that kind.
bool KnownCode(CodeKind kind, std::string_view code);
/// Whether `code` is a result of the name check: RCVC, RVMC, RVNM, RVNA.
bool IsNameCheckCode(std::string_view code);
/// Whether a name-check result asks the payer to look again (close match, no match, not possible).
bool NameCheckFlags(std::string_view code);

}  // namespace valorix
