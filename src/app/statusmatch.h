// A status report matched to the file it answers: the history names the sent
// file by the original message id, and a pass over that file gives the lines
// of its payment blocks and transactions.
#pragma once
#include <string>

#include "rules/statusreport.h"

namespace valorix {

class CheckHistory;

/// Names, for each group of the report, the sent file the history holds and
/// gives its blocks and transactions (by PmtInfId; by end-to-end id and
/// amount) their lines in it. A file that is gone or cannot be read is still
/// named, without lines.
void MatchStatusReport(StatusReport& report, CheckHistory& history);

/// The lines of the sent file's blocks and transactions, read from its text
/// (`original`, the file's bytes).
void MatchLines(StatusGroup& group, const std::string& original);

}  // namespace valorix
