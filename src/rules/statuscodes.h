// The German meaning of the codes a bank's answer carries: the status of a
// file, payment block or payment in a status report (GrpSts, PmtInfSts,
// TxSts), the reason of a rejection or return (StsRsnInf/Rsn, RtrInf/Rsn in a
// statement) and the result of the name check of the payee that the banks
// run on transfers since October 2025.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace valorix {

enum class CodeKind { Status, Reason, NameCheck };

/// The German meaning (CP1252) of a status code (GrpSts/PmtInfSts/TxSts: ACCP, ACSC, ACSP, ACTC,
/// ACWC, PART, PDNG, RCVD, RJCT, ACCC, ACFC, ACWP, ...), of a status or return reason code
/// (Rsn/Cd: AC01, AC04, AC06, AG01, AG02, AM04, AM05, BE05, CNOR, DNOR, DUPL, FF01, MD01, MD06,
/// MD07, MS02, MS03, RC01, RR01-RR04, SL01, TM01, FOCR, ...) or of a name-check result
/// (RCVC, RVMC, RVNM, RVNA); "unbekannter Code" when the table does not know it.
/// The banks report the name check in the status fields, so a name-check result is
/// found whatever kind is asked for. Codes are matched exactly, as the bank spells them.
std::string CodeText(CodeKind kind, std::string_view code);
/// Whether the table knows the code of that kind (a name-check result: of any kind).
bool KnownCode(CodeKind kind, std::string_view code);
/// Whether `code` is a result of the name check (Verification of Payee): RCVC, RVMC, RVNM, RVNA.
bool IsNameCheckCode(std::string_view code);
/// Whether a name-check result asks the payer to look again (close match, no match, not possible).
bool NameCheckFlags(std::string_view code);

/// One row of the table: the text is UTF-8, as written in the source.
struct StatusCodeEntry {
    std::string_view code;
    CodeKind kind;
    std::string_view text;
};
/// The whole table, sorted by kind and then code.
std::span<const StatusCodeEntry> StatusCodeTable();

}  // namespace valorix
