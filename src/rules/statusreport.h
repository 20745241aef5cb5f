// The bank's answer to a payment file: a status report (pain.002 of every
// edition, also inside a container) read as a table of what was accepted and
// what was rejected, and the returns and rejections of direct debits in an
// account statement (camt.053/camt.054, RtrInf). Codes keep the bank's
// spelling; their German meaning comes from the code table (statuscodes.h).
// Values are in the engine's code page (CP1252), as the file gives them.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace valorix {

class ProcessXmlDoc;

/// One status reason: the code (`Rsn/Cd`, or `Prtry` with `proprietary`
/// set) and the bank's additional text (the `AddtlInf` lines joined by a space).
struct StatusReason {
    std::string code;
    bool proprietary = false;
    std::string text;
};

/// A transaction of the original message as the report names it.
struct StatusTransaction {
    std::string status;  ///< TxSts; "" when the report gives none (the block's or group's holds)
    std::string statusId, instructionId, endToEndId;
    std::string amount, currency;  ///< OrgnlTxRef's amount, as written
    std::string name, iban;        ///< the counterparty: creditor of a transfer, debtor of a debit
    std::string mandateId;         ///< a direct debit's mandate, where given
    std::string proposedName;      ///< name check: the name the bank proposes for a close match
    std::vector<StatusReason> reasons;
    long line = 0;  ///< where the transaction starts in the report

    /// Matched to the sent file (see MatchOriginal): its line there, 0: not matched.
    long originalLine = 0;
};

/// A payment block of the original message (OrgnlPmtInfAndSts).
struct StatusBlock {
    std::string paymentInfoId, status;
    std::string count, sum;  ///< OrgnlNbOfTxs / OrgnlCtrlSum where the report gives them
    std::vector<StatusReason> reasons;
    std::vector<StatusTransaction> transactions;
    long line = 0;
    long originalLine = 0;  ///< the block's line in the sent file; 0: not matched
};

/// One original message of the report (OrgnlGrpInfAndSts; a container may
/// hold several reports).
struct StatusGroup {
    std::string messageId, created, initiator;  ///< of the report itself (GrpHdr)
    std::string originalMessageId, originalMessageName, originalCount, originalSum;
    std::string status;  ///< GrpSts
    std::vector<StatusReason> reasons;
    /// Transactions the 2.4 report lists directly under the group (they name
    /// their block themselves) go into blocks by their OrgnlPmtInfId.
    std::vector<StatusBlock> blocks;
    long line = 0;

    /// The sent file when the history holds it: its name (UTF-8) and when it
    /// was checked ("TT.MM.JJJJ hh:mm"); empty when not matched.
    std::string originalPath, originalChecked;
};

/// A return or rejection of a direct debit (or a returned transfer) in a statement.
struct StatementReturn {
    std::string entryReference, endToEndId, mandateId;
    std::string amount, currency, bookingDate;
    std::string name, iban;  ///< the counterparty
    std::vector<StatusReason> reasons;
    long line = 0;
};

struct StatusReport {
    /// A pain.002 (true) or a statement's returns (false).
    bool isStatusReport = true;
    std::vector<StatusGroup> groups;
    std::vector<StatementReturn> returns;

    bool Empty() const { return groups.empty() && returns.empty(); }
};

/// Reads a status report's or statement's text as the check holds it. A text
/// that cannot be read to its end gives what was read.
StatusReport ReadStatusReport(const std::string& content, bool statusReport);

/// What a transaction's status or reasons make of it for the summary.
enum class TransactionOutcome {
    Accepted,   ///< accepted or pending
    Rejected,   ///< RJCT (its own, or its block's or group's)
    NameCheck,  ///< accepted, but the name check did not confirm the payee (close match, no match, not possible)
};
/// The effective status of a transaction: its own, or else its block's, or else its group's.
std::string EffectiveStatus(const StatusGroup& group, const StatusBlock& block, const StatusTransaction& tx);
TransactionOutcome OutcomeOf(const StatusGroup& group, const StatusBlock& block, const StatusTransaction& tx);

/// The lines the report and the output pane show after the verdict (CP1252):
/// per group the original message and its status, a line per status
/// ("3 von 120 Zahlungen abgelehnt, Summe 4.711,00 EUR"), then a line per
/// rejected or name-check-flagged transaction with the reason in German;
/// `all`: every transaction.
std::vector<std::string> StatusLines(const StatusReport& report, bool all);

}  // namespace valorix
