#include "ui/statustable.h"

#include <algorithm>

#include "platform/codepage.h"
#include "rules/statuscodes.h"
#include "rules/summary.h"
#include "rules/values.h"

namespace valorix {

namespace {

// Engine text (CP1252) for the screen.
std::string U(const std::string& cp1252) { return Cp1252ToUtf8(cp1252); }

// A code and its meaning: "RJCT – abgelehnt" (meanings have parentheses of their own).
std::string CodeAndMeaning(const std::string& code, const std::string& meaning) {
    return U(code) + " \u2013 " + meaning;
}

// "RJCT – abgelehnt"; "" without a status.
std::string StatusText(const std::string& code) {
    if (code.empty()) return {};
    return CodeAndMeaning(code, U(CodeText(CodeKind::Status, code)));
}

// "AC04 – Konto erloschen: the bank's text". A name check's result has the
// name check's meaning; a code of the bank's own that the table does not
// know is named as such.
std::string ReasonText(const StatusReason& reason) {
    const CodeKind kind = IsNameCheckCode(reason.code) ? CodeKind::NameCheck : CodeKind::Reason;
    const std::string meaning = reason.proprietary && !KnownCode(kind, reason.code) ? std::string("Code der Bank")
                                                                                    : U(CodeText(kind, reason.code));
    std::string out = reason.code.empty() ? std::string() : CodeAndMeaning(reason.code, meaning);
    if (!reason.text.empty()) out += (out.empty() ? "" : ": ") + U(reason.text);
    return out;
}

std::string Reasons(const std::vector<StatusReason>& reasons) {
    std::string out;
    for (const StatusReason& r : reasons) {
        const std::string text = ReasonText(r);
        if (!text.empty()) out += (out.empty() ? "" : "\n") + text;
    }
    return out;
}

// "4.711,00" of an amount as written; the text itself when it is no amount.
std::string Number(const std::string& amount) {
    const Currency a = ParseAmount(amount);
    return a.valid ? GermanAmount(a.units) : U(amount);
}

// "4.711,00 EUR"; "" without an amount.
std::string AmountText(const std::string& amount, const std::string& currency) {
    if (amount.empty()) return {};
    return Number(amount) + (currency.empty() ? "" : " " + U(currency));
}

std::string LineText(long line) { return line > 0 ? std::to_string(line) : std::string(); }

int Rank(TransactionOutcome outcome) {
    switch (outcome) {
    case TransactionOutcome::Rejected: return 0;
    case TransactionOutcome::NameCheck: return 1;
    case TransactionOutcome::Accepted: break;
    }
    return 2;
}

// The file name of a path of either system.
std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

StatusTable GroupTable(const StatusReport& report) {
    StatusTable table{{"Nachricht (OrgnlMsgId)", "Art (OrgnlMsgNmId)", "Transaktionen", "Summe", "Status", "Grund"}, {}};
    for (const StatusGroup& g : report.groups) {
        StatusRow row;
        row.cells = {U(g.originalMessageId), U(g.originalMessageName),
                     U(g.originalCount),     g.originalSum.empty() ? std::string() : Number(g.originalSum),
                     StatusText(g.status),   Reasons(g.reasons)};
        row.outcome = g.status == "RJCT" ? TransactionOutcome::Rejected : TransactionOutcome::Accepted;
        row.originalPath = g.originalPath;
        table.rows.push_back(std::move(row));
    }
    return table;
}

StatusTable TransactionTable(const StatusReport& report) {
    StatusTable table{{"Status", "Block (OrgnlPmtInfId)", "OrgnlInstrId", "OrgnlEndToEndId", "Betrag", "Name", "IBAN",
                       "Grund", "Zeile im Original"},
                      {}};
    for (const StatusGroup& g : report.groups) {
        for (const StatusBlock& b : g.blocks) {
            if (b.transactions.empty()) {
                // The block's own status: what the report says of its transactions.
                const std::string status = b.status.empty() ? g.status : b.status;
                StatusRow row;
                row.cells = {StatusText(status),
                             U(b.paymentInfoId),
                             {},
                             {},
                             b.sum.empty() ? std::string() : Number(b.sum),
                             {},
                             {},
                             Reasons(b.reasons),
                             LineText(b.originalLine)};
                row.outcome = status == "RJCT" ? TransactionOutcome::Rejected : TransactionOutcome::Accepted;
                if (b.originalLine > 0) row.originalPath = g.originalPath;
                row.originalLine = row.originalPath.empty() ? 0 : b.originalLine;
                table.rows.push_back(std::move(row));
                continue;
            }
            for (const StatusTransaction& t : b.transactions) {
                std::string reasons = Reasons(t.reasons);
                if (!t.proposedName.empty())
                    reasons += (reasons.empty() ? "" : "\n") + std::string("Name bei der Bank des Empfängers: '") +
                               U(t.proposedName) + "'";
                StatusRow row;
                row.cells = {StatusText(EffectiveStatus(g, b, t)),
                             U(b.paymentInfoId),
                             U(t.instructionId),
                             U(t.endToEndId),
                             AmountText(t.amount, t.currency),
                             U(t.name),
                             U(t.iban),
                             reasons,
                             LineText(t.originalLine)};
                row.outcome = OutcomeOf(g, b, t);
                if (t.originalLine > 0) row.originalPath = g.originalPath;
                row.originalLine = row.originalPath.empty() ? 0 : t.originalLine;
                table.rows.push_back(std::move(row));
            }
        }
    }
    std::stable_sort(table.rows.begin(), table.rows.end(),
                     [](const StatusRow& a, const StatusRow& b) { return Rank(a.outcome) < Rank(b.outcome); });
    return table;
}

StatusTable ReturnTable(const StatusReport& report) {
    StatusTable table{{"Referenz", "EndToEndId", "Mandat", "Betrag", "Datum", "Name", "IBAN", "Grund"}, {}};
    for (const StatementReturn& r : report.returns) {
        StatusRow row;
        row.cells = {U(r.entryReference),          U(r.endToEndId), U(r.mandateId), AmountText(r.amount, r.currency),
                     U(GermanDate(r.bookingDate)), U(r.name),       U(r.iban),      Reasons(r.reasons)};
        row.outcome = TransactionOutcome::Rejected;
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string SentFileSentence(const StatusGroup& group) {
    if (group.originalPath.empty()) return {};
    std::string out = "Statusbericht zu '" + FileName(group.originalPath) + "'";
    if (!group.originalChecked.empty()) out += ", geprüft am " + group.originalChecked;
    return out;
}

std::vector<std::string> StatusHeadLines(const StatusReport& report) {
    std::vector<std::string> lines;
    for (const StatusGroup& g : report.groups) {
        if (const std::string sent = SentFileSentence(g); !sent.empty()) lines.push_back(sent);
        std::string line = "Nachricht " + (g.originalMessageId.empty() ? std::string("(ohne OrgnlMsgId)")
                                                                       : "'" + U(g.originalMessageId) + "'");
        if (!g.originalMessageName.empty()) line += " (" + U(g.originalMessageName) + ")";
        if (!g.originalCount.empty()) line += ", " + U(g.originalCount) + " Transaktionen";
        if (!g.originalSum.empty()) line += ", Summe " + Number(g.originalSum);
        if (!g.status.empty()) line += ": Status " + StatusText(g.status);
        lines.push_back(line);
        for (const StatusReason& r : g.reasons)
            if (const std::string text = ReasonText(r); !text.empty()) lines.push_back("Grund: " + text);
    }
    if (!report.isStatusReport)
        lines.push_back("Rückgaben und Rücklastschriften: " + std::to_string(report.returns.size()));
    return lines;
}

std::string StatusPrintText(const StatusReport& report) {
    std::vector<std::string> lines = StatusHeadLines(report);
    const StatusTable table = report.isStatusReport ? TransactionTable(report) : ReturnTable(report);
    const auto joined = [](const std::vector<std::string>& cells) {
        std::string out;
        for (size_t i = 0; i < cells.size(); ++i) {
            out += i == 0 ? "" : " | ";
            for (char c : cells[i]) out += c == '\n' ? std::string("; ") : std::string(1, c);
        }
        return out;
    };
    lines.emplace_back();
    lines.push_back(joined(table.columns));
    for (const StatusRow& row : table.rows) lines.push_back(joined(row.cells));
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\r\n") + Utf8ToCp1252(lines[i]);
    return text;
}

TextSpan LineSpan(const std::string& text, long line) {
    if (line <= 0) return {};
    size_t start = 0;
    for (long l = 1; l < line; ++l) {
        start = text.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    if (start > text.size() || (start == text.size() && line > 1)) return {};
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    while (end > start && text[end - 1] == '\r') --end;
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    return {static_cast<long>(start), static_cast<long>(end)};
}

}  // namespace valorix
