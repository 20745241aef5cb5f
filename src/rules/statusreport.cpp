#include "rules/statusreport.h"

namespace valorix {

StatusReport ReadStatusReport(const std::string&, bool statusReport) {
    StatusReport report;
    report.isStatusReport = statusReport;
    return report;
}

std::string EffectiveStatus(const StatusGroup& group, const StatusBlock& block, const StatusTransaction& tx) {
    if (!tx.status.empty()) return tx.status;
    if (!block.status.empty()) return block.status;
    return group.status;
}

TransactionOutcome OutcomeOf(const StatusGroup& group, const StatusBlock& block, const StatusTransaction& tx) {
    return EffectiveStatus(group, block, tx) == "RJCT" ? TransactionOutcome::Rejected : TransactionOutcome::Accepted;
}

std::vector<std::string> StatusLines(const StatusReport&, bool) { return {}; }

}  // namespace valorix
