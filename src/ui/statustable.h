// The bank's answer as tables: what the report page and the desktop's page
// "Status" show of a status report (per original message its head, then the
// transactions with the rejected and the name-check-flagged ones first) or of
// a statement's returns. Every text here is UTF-8, ready for the screen and
// the page; the report's values come in the engine's code page.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "rules/statusreport.h"

namespace valorix {

/// One row of a table: its cells by the table's columns, a cell's lines
/// joined by '\n'.
struct StatusRow {
    std::vector<std::string> cells;
    TransactionOutcome outcome = TransactionOutcome::Accepted;
    /// The sent file the row was matched to (UTF-8) and its line there; empty
    /// and 0: not matched.
    std::string originalPath;
    long originalLine = 0;
};

struct StatusTable {
    std::vector<std::string> columns;
    std::vector<StatusRow> rows;
};

/// Per original message: OrgnlMsgId, OrgnlMsgNmId, count, sum, the group's
/// status and its reasons.
StatusTable GroupTable(const StatusReport& report);
/// The transactions of every group, the rejected first, then those the name
/// check flagged, then the others, each kind in the report's order. A block
/// that lists no transactions is a row of its own.
StatusTable TransactionTable(const StatusReport& report);
/// A statement's returns and rejected direct debits.
StatusTable ReturnTable(const StatusReport& report);

/// "Statusbericht zu 'Lohn Dezember.xml', geprüft am 12.12.2026 09:14" for a
/// group matched to its sent file; empty when it was not matched.
std::string SentFileSentence(const StatusGroup& group);

/// The lines above the table on the page "Status": per group the sentence
/// of its sent file and its original message with status and reasons; for a
/// statement the number of its returns.
std::vector<std::string> StatusHeadLines(const StatusReport& report);

/// What printing the page "Status" prints (CP1252, lines joined by CR LF):
/// the head lines, then the table's column names and its rows, a row's
/// cells joined by " | " and a cell's lines by "; ".
std::string StatusPrintText(const StatusReport& report);

/// Where a 1-based line of `text` (lines end in "\n") stands, without its
/// leading blanks and its line end: [from, to); from -1 when the text has no
/// such line.
struct TextSpan {
    long from = -1, to = -1;
};
TextSpan LineSpan(const std::string& text, long line);

}  // namespace valorix
