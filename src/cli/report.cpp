/*
 * Turns one check's result into output: plain report lines for the terminal, or one JSON object
 * per file on a single line. PrintJson reads the document's result (classification, verdict,
 * messages, findings) together with the report lines, and optionally the payment slip and the
 * bank's status report. It builds these through helpers in the anonymous namespace that convert
 * every Windows-1252 string to UTF-8 and write absent values as null. PrintJsonUnchecked writes
 * the same leading keys with fixed values for a file that was never checked. CheckPassed decides
 * the 0 or 1 in PrintJson's "status".
 */
#include "cli/report.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/checkdocument.h"
#include "online/help.h"
#include "platform/codepage.h"
#include "platform/strutil.h"
#include "rules/statuscodes.h"
#include "rules/statusreport.h"
#include "rules/summary.h"
#include "ui/viewmodel.h"

namespace valorix {

const char* FindingSeverity(const Finding& finding) {
    switch (finding.severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Hint: return "hint";
    case Severity::Charset: return "charset";
    }
    // Reached only for a value outside the four enumerators, for instance one cast from an
    // integer; it is reported as an error rather than left without a name.
    return "error";
}

namespace {

// Only Error severity counts, so warnings, hints and charset findings never fail CheckPassed on
// their own.
bool IsErrorFinding(const Finding& finding) { return finding.severity == Severity::Error; }

// The SCL directory's STAND (YYMMDD) as an ISO date, or null when there is
// no directory or its STAND is no date.
nlohmann::ordered_json SclDate(const std::string& stand) {
    const std::string text = SclDateText(stand);  // DD.MM.YYYY when it is a date
    // Anything not shaped exactly like DD.MM.YYYY becomes null, whatever SclDateText returned for
    // an empty or odd STAND. Otherwise the characters are reordered: year from 6–9, month from
    // 3–4, day from 0–1, giving YYYY-MM-DD.
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return nullptr;
    return text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2);
}

// A value of the file as a string, or null when it is not there.
nlohmann::ordered_json OrNull(const std::string& cp1252) {
    // Emptiness alone decides, so a value the file writes as empty and one it leaves out both
    // become null.
    return cp1252.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(Cp1252ToUtf8(cp1252));
}

// A block's or the file's figures: computed count and sums per currency
// (exact decimal strings), the declared NbOfTxs and CtrlSum as written (null
// when absent) and whether they differ.
nlohmann::ordered_json TotalsJson(const SummaryTotals& t) {
    nlohmann::ordered_json j;
    j["count"] = t.count;
    j["sums"] = nlohmann::ordered_json::object();
    // Each currency key is converted to UTF-8 and its summed units are formatted by Amount, so no
    // floating-point rounding enters the JSON.
    for (const auto& [currency, units] : t.sums) j["sums"][Cp1252ToUtf8(currency)] = Amount(units);
    j["sumsReadable"] = SumsReadable(t);
    j["declaredCount"] = OrNull(t.declaredCount);
    j["declaredSum"] = OrNull(t.declaredSum);
    j["countDiffers"] = CountDiffers(t);
    j["sumDiffers"] = SumDiffers(t);
    return j;
}

nlohmann::ordered_json SummaryJson(const FileSummary& s) {
    nlohmann::ordered_json j;
    // The single debit flag chooses the kind, so any file that is not a debit is labelled a credit
    // transfer.
    j["kind"] = s.debit ? "direct-debit" : "credit-transfer";
    j["messageId"] = Cp1252ToUtf8(s.messageId);
    j["created"] = Cp1252ToUtf8(s.created);
    j["initiator"] = Cp1252ToUtf8(s.initiator);
    j["sha256"] = s.sha256;
    j["totals"] = TotalsJson(s.totals);
    j["blocks"] = nlohmann::ordered_json::array();
    for (const BlockSummary& b : s.blocks) {
        nlohmann::ordered_json block;
        block["id"] = Cp1252ToUtf8(b.id);
        // BlockKind is given the whole file summary as well as the block, so a block's kind can
        // depend on file-level values.
        block["kind"] = Cp1252ToUtf8(BlockKind(s, b));
        block["scheme"] = OrNull(b.scheme);
        block["sequence"] = OrNull(b.sequence);
        block["date"] = Cp1252ToUtf8(b.date);
        block["owner"] = {{"name", Cp1252ToUtf8(b.name)}, {"iban", Cp1252ToUtf8(b.iban)}, {"bic", Cp1252ToUtf8(b.bic)}};
        block["totals"] = TotalsJson(b.totals);
        j["blocks"].push_back(std::move(block));
    }
    return j;
}

nlohmann::ordered_json CodeJson(CodeKind kind, const std::string& code) {
    // An empty code gives null instead of an object. A code that IsNameCheckCode recognises is
    // looked up in the name-check texts whatever `kind` the caller passed, so a group's or
    // transaction's status may still be explained as a name-check result.
    if (code.empty()) return nullptr;
    return {{"code", Cp1252ToUtf8(code)},
            {"text", Cp1252ToUtf8(CodeText(IsNameCheckCode(code) ? CodeKind::NameCheck : kind, code))}};
}

nlohmann::ordered_json ReasonsJson(const std::vector<StatusReason>& reasons) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    // Every reason keeps all four keys. "text" is null without a code and otherwise follows the
    // same name-check override as CodeJson, with Reason as the default table. "bankText" is the
    // bank's own wording, kept separately.
    for (const StatusReason& r : reasons)
        j.push_back({{"code", OrNull(r.code)},
                     {"proprietary", r.proprietary},
                     {"text", r.code.empty()
                                  ? nlohmann::ordered_json(nullptr)
                                  : nlohmann::ordered_json(Cp1252ToUtf8(CodeText(
                                        IsNameCheckCode(r.code) ? CodeKind::NameCheck : CodeKind::Reason, r.code)))},
                     {"bankText", OrNull(r.text)}});
    return j;
}

// Zero or negative means no known position and becomes null; 1 and above are written as they are.
nlohmann::ordered_json LineOrNull(long line) { return line > 0 ? nlohmann::ordered_json(line) : nullptr; }

const char* OutcomeName(TransactionOutcome outcome) {
    switch (outcome) {
    case TransactionOutcome::Rejected: return "rejected";
    case TransactionOutcome::NameCheck: return "name-check";
    // Accepted only breaks out of the switch, so it shares the final return with any value the
    // switch does not list.
    case TransactionOutcome::Accepted: break;
    }
    return "accepted";
}

// The bank's answer: the status report's groups, blocks and transactions, or
// a statement's returns. Amounts and dates as the file writes them.
nlohmann::ordered_json StatusJson(const StatusReport& r) {
    nlohmann::ordered_json j;
    // Both "groups" and "returns" are always written, so a reader finds both arrays whichever kind
    // this is; the one that does not apply may be empty.
    j["kind"] = r.isStatusReport ? "status-report" : "statement-returns";
    j["groups"] = nlohmann::ordered_json::array();
    for (const StatusGroup& g : r.groups) {
        nlohmann::ordered_json group;
        group["messageId"] = OrNull(g.messageId);
        group["created"] = OrNull(g.created);
        group["initiator"] = OrNull(g.initiator);
        group["originalMessageId"] = OrNull(g.originalMessageId);
        group["originalMessageName"] = OrNull(g.originalMessageName);
        group["originalCount"] = OrNull(g.originalCount);
        group["originalSum"] = OrNull(g.originalSum);
        group["status"] = CodeJson(CodeKind::Status, g.status);
        group["reasons"] = ReasonsJson(g.reasons);
        // With no original file path this is null. Otherwise it records the path as UTF-8 and
        // whether that original was checked.
        group["original"] = g.originalPath.empty() ? nlohmann::ordered_json(nullptr)
                                                   : nlohmann::ordered_json{{"path", AsUtf8(g.originalPath)},
                                                                            {"checked", g.originalChecked}};
        group["line"] = LineOrNull(g.line);
        group["blocks"] = nlohmann::ordered_json::array();
        for (const StatusBlock& b : g.blocks) {
            nlohmann::ordered_json block;
            block["paymentInfoId"] = OrNull(b.paymentInfoId);
            block["status"] = CodeJson(CodeKind::Status, b.status);
            block["count"] = OrNull(b.count);
            block["sum"] = OrNull(b.sum);
            block["reasons"] = ReasonsJson(b.reasons);
            block["line"] = LineOrNull(b.line);
            block["originalLine"] = LineOrNull(b.originalLine);
            block["transactions"] = nlohmann::ordered_json::array();
            for (const StatusTransaction& tx : b.transactions) {
                nlohmann::ordered_json t;
                t["status"] = CodeJson(CodeKind::Status, tx.status);
                // The effective status comes from the group, block and transaction together, while
                // "status" above is only the transaction's own code, which may be empty and so
                // null.
                t["effectiveStatus"] = CodeJson(CodeKind::Status, EffectiveStatus(g, b, tx));
                t["outcome"] = OutcomeName(OutcomeOf(g, b, tx));
                t["statusId"] = OrNull(tx.statusId);
                t["instructionId"] = OrNull(tx.instructionId);
                t["endToEndId"] = OrNull(tx.endToEndId);
                t["amount"] = OrNull(tx.amount);
                t["currency"] = OrNull(tx.currency);
                t["name"] = OrNull(tx.name);
                t["iban"] = OrNull(tx.iban);
                t["mandateId"] = OrNull(tx.mandateId);
                t["proposedName"] = OrNull(tx.proposedName);
                t["reasons"] = ReasonsJson(tx.reasons);
                t["line"] = LineOrNull(tx.line);
                t["originalLine"] = LineOrNull(tx.originalLine);
                block["transactions"].push_back(std::move(t));
            }
            group["blocks"].push_back(std::move(block));
        }
        j["groups"].push_back(std::move(group));
    }
    j["returns"] = nlohmann::ordered_json::array();
    for (const StatementReturn& ret : r.returns)
        j["returns"].push_back({{"entryReference", OrNull(ret.entryReference)},
                                {"endToEndId", OrNull(ret.endToEndId)},
                                {"mandateId", OrNull(ret.mandateId)},
                                {"amount", OrNull(ret.amount)},
                                {"currency", OrNull(ret.currency)},
                                {"bookingDate", OrNull(ret.bookingDate)},
                                {"name", OrNull(ret.name)},
                                {"iban", OrNull(ret.iban)},
                                {"reasons", ReasonsJson(ret.reasons)},
                                {"line", LineOrNull(ret.line)}});
    return j;
}

}  // namespace

void PrintReport(const OutputLines& report, std::ostream& out) {
    // Only the text is printed, converted to UTF-8; each line's position is left out here, while
    // the JSON "report" array keeps it.
    for (const OutputLine& line : report.Lines()) out << Cp1252ToUtf8(line.text) << '\n';
}

bool CheckPassed(const CheckDocument& doc) {
    // A positive verdict alone is not enough: the findings are then searched for any error as
    // well.
    if (!doc.Result().verdictPositive) return false;
    return std::none_of(doc.Result().findings.begin(), doc.Result().findings.end(), IsErrorFinding);
}

void PrintJson(const CheckDocument& doc, const OutputLines& report, const std::string& file,
               const std::string& sclStand, std::ostream& out, const FileSummary* summary) {
    // "valid" follows the verdict alone, while "status" also requires that no finding is an error.
    // A file can therefore show "valid": true together with "status": 1.
    const bool passed = CheckPassed(doc);
    const bool valid = doc.Result().verdictPositive;
    nlohmann::ordered_json j;
    j["file"] = Cp1252ToUtf8(file);
    j["checkState"] = doc.Result().state;
    j["formatCode"] = CodeOf(doc.Result().classification.formatCode);
    j["debitKind"] = doc.Result().classification.debitKind;
    j["austrianVariant"] = doc.Result().classification.austrianVariant;
    j["subtype"] = doc.Result().classification.subtype;
    j["isEmw"] = doc.Result().classification.isEmw;
    j["edition"] = Cp1252ToUtf8(doc.Result().classification.edition);
    // A subset of 0 means no subset was detected and is written as null, not as 0.
    j["subset"] = doc.Result().classification.subset != 0 ? nlohmann::ordered_json(doc.Result().classification.subset)
                                                          : nlohmann::ordered_json(nullptr);
    j["sclDate"] = SclDate(sclStand);
    j["valid"] = valid;
    j["verdict"] = valid ? "valid" : "invalid";
    // The exit status this file contributes: 0 for a positive verdict, which
    // no error finding has.
    j["status"] = passed ? 0 : 1;
    j["messages"] = nlohmann::ordered_json::array();
    for (const std::string& message : doc.Result().messages) j["messages"].push_back(Cp1252ToUtf8(message));
    j["details"] = nlohmann::ordered_json::array();
    for (const Finding& f : doc.Result().findings)
        j["details"].push_back({{"text", Cp1252ToUtf8(f.text)},
                                {"line", f.line},
                                {"column", f.column},
                                {"kind", static_cast<int>(f.kind)},
                                {"severity", FindingSeverity(f)},
                                {"code", f.code},
                                {"parserText", f.parserText.empty()
                                                   ? nlohmann::ordered_json(nullptr)
                                                   : nlohmann::ordered_json(Cp1252ToUtf8(f.parserText))}});
    j["report"] = nlohmann::ordered_json::array();
    for (const OutputLine& line : report.Lines())
        j["report"].push_back({{"text", Cp1252ToUtf8(line.text)}, {"position", line.position}});
    // Without a summary the key is left out entirely instead of being written as null.
    if (summary) j["summary"] = SummaryJson(*summary);
    // "status" is the exit status: the bank's answer has a name of its own.
    if (doc.Result().status) j["statusReport"] = StatusJson(*doc.Result().status);
    out << j.dump() << '\n';
}

void PrintJsonUnchecked(const std::string& file, const std::string& message, std::ostream& out) {
    // Names are bytes as given: what is no UTF-8 is read as Windows-1252, as PrintJson does.
    auto text = [](const std::string& s) { return Cp1252ToUtf8(Utf8ToCp1252(s)); };
    nlohmann::ordered_json j;
    j["file"] = text(file);
    // -1 is the same state a check starts from, so readers can tell a file that was never checked
    // by this value.
    j["checkState"] = -1;
    j["formatCode"] = CodeOf(FormatCode::Unknown);
    j["debitKind"] = 0;
    j["austrianVariant"] = 0;
    j["subtype"] = 0;
    j["isEmw"] = 0;
    j["edition"] = "";
    j["subset"] = nullptr;
    j["sclDate"] = nullptr;
    j["valid"] = false;
    j["verdict"] = "invalid";
    // 2 sets an unread or unchecked file apart from a checked file that failed, which gets 1 in
    // PrintJson.
    j["status"] = 2;
    j["messages"] = nlohmann::ordered_json::array({text(message)});
    j["details"] = nlohmann::ordered_json::array();
    j["report"] = nlohmann::ordered_json::array();
    // The keys up to "report" are those PrintJson writes first; "summary" and "statusReport" never
    // appear for an unchecked file.
    out << j.dump() << '\n';
}

}  // namespace valorix
