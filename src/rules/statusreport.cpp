/*
 * Turns a bank's status report (pain.002) or a statement's returns into a StatusReport, and that
 * report into German text lines. StatusDoc gets element starts through Open and leaf values
 * through Take. The code also expects Take to be called with a container's own name when that
 * container ends, and that is where a reason, transaction, return, block or group is finished and
 * filed. Flags for what is open, and party fields shared between items, tie these calls together,
 * so each value lands in the innermost open item. EffectiveStatus and OutcomeOf decide each
 * transaction's status, and GroupLines counts and lists the transactions for StatusLines.
 */
#include "rules/statusreport.h"

#include <algorithm>
#include <map>

#include "platform/codepage.h"
#include "platform/strutil.h"
#include "rules/leafreader.h"
#include "rules/references.h"
#include "rules/statuscodes.h"
#include "rules/summary.h"
#include "rules/values.h"
#include "xml/saxpass.h"

namespace valorix {

namespace {

// Reads the status report (or the statement's returns) as the events stream
// by; the element names of every edition are read alike, by their local
// names and their nearest ancestors, so that the SWIFT report of 2.4 (with
// its StsRsn and its transactions directly under the group) reads as the
// ISO reports do.
class StatusDoc : public LeafReader {
public:
    // Holds the report by reference and fills it as events arrive, so the report must outlive the
    // reader.
    explicit StatusDoc(StatusReport& r) : m_r(r) {}

private:
    struct Header {
        std::string messageId, created, initiator;
    };
    struct Entry {
        std::string reference, amount, currency, date, direction;
    };

    // Only starts new items and resets their scratch state. Values arrive later through Take, so
    // an item opened here is filled and filed there.
    void Open(const std::string& name, const std::vector<std::string>& attrNames,
              const std::vector<std::string>& attrValues) override {
        const long line = Line();
        if (name == "GrpHdr") {
            m_header = {};
        } else if (name == "OrgnlGrpInfAndSts") {
            StatusGroup& g = m_r.groups.emplace_back();
            g.messageId = m_header.messageId;
            g.created = m_header.created;
            g.initiator = m_header.initiator;
            g.line = line;
            m_group = true;
            // Reasons that follow before the next block opens go to the new group, not to a block
            // of the earlier one.
            m_block = nullptr;  // it pointed into the previous group's blocks
        } else if (name == "OrgnlPmtInfAndSts" && !m_r.groups.empty()) {
            // m_block points into this group's blocks vector. It is replaced each time a block
            // opens, and it is cleared when the block or its group ends.
            StatusBlock& b = m_r.groups.back().blocks.emplace_back();
            b.line = line;
            m_block = &b;
        } else if (name == "TxInfAndSts" && !m_r.groups.empty()) {
            // The party fields are shared with TxDtls, so they are cleared for each transaction.
            // Otherwise a name from the previous item could fill this one.
            m_tx = StatusTransaction{};
            m_tx.line = line;
            m_inTx = true;
            m_cdtrName.clear();
            m_dbtrName.clear();
            m_cdtrIban.clear();
            m_dbtrIban.clear();
        } else if (name == "StsRsnInf" || name == "RtrInf") {
            m_reason = StatusReason{};
            m_inReason = true;
        } else if (name == "Ntry") {
            m_entry = {};
            m_entryLine = line;
        } else if (name == "TxDtls") {
            m_ret = StatementReturn{};
            m_ret.line = line;
            m_inDetails = true;
            m_returned = false;
            m_cdtrName.clear();
            m_dbtrName.clear();
            m_cdtrIban.clear();
            m_dbtrIban.clear();
        }
        // Runs for every element, so m_currency holds only the Ccy of the element opened last. For
        // a leaf such as Amt or InstdAmt that is its own attribute, which Take reads at once.
        m_currency = Attribute("Ccy", attrNames, attrValues);
    }

    // The party's name and IBAN: Cdtr/Nm (2009), Cdtr/Pty/Nm (2019), CdtrAcct/Id/IBAN.
    void Party(const std::string& name, const std::string& value) {
        if (name == "Nm") {
            // For Cdtr/Pty/Nm, At(1) is "Pty", so the owner is At(2), "Cdtr". For the older
            // Cdtr/Nm it is At(1) directly.
            const std::string& owner = At(1) == "Pty" ? At(2) : At(1);
            if (owner == "Cdtr") m_cdtrName = value;
            else if (owner == "Dbtr") m_dbtrName = value;
        } else if (name == "IBAN" && At(1) == "Id") {
            if (At(2) == "CdtrAcct") m_cdtrIban = value;
            else if (At(2) == "DbtrAcct") m_dbtrIban = value;
        }
    }

    void Take(const std::string& value) override {
        const std::string& name = At(0);
        const std::string& parent = At(1);
        // Reasons are checked first because StsRsnInf and RtrInf sit inside TxInfAndSts or TxDtls.
        // Their Cd and AddtlInf must not be taken as transaction fields.
        if (m_inReason) {
            TakeReason(name, parent, value);
            return;
        }
        if (m_inTx) {
            TakeTransaction(name, parent, value);
            return;
        }
        if (m_inDetails) {
            TakeDetails(name, parent, value);
            return;
        }
        if (parent == "GrpHdr") {
            if (name == "MsgId") m_header.messageId = value;
            else if (name == "CreDtTm") m_header.created = value;
            return;
        }
        if (name == "Nm" && parent == "InitgPty" && At(2) == "GrpHdr") {
            m_header.initiator = value;
            return;
        }
        // Block fields are read only while a block is open. A bare OrgnlPmtInfId elsewhere, such
        // as under TxInfAndSts in 2.4, is handled by TakeTransaction.
        if (m_block && parent == "OrgnlPmtInfAndSts") {
            if (name == "OrgnlPmtInfId") m_block->paymentInfoId = value;
            else if (name == "PmtInfSts") m_block->status = value;
            else if (name == "OrgnlNbOfTxs") m_block->count = value;
            else if (name == "OrgnlCtrlSum") m_block->sum = value;
            return;
        }
        // The block has ended, so later reasons and transactions fall to the group. In the 2.4
        // layout, transactions then look up their block by id.
        if (name == "OrgnlPmtInfAndSts") {
            m_block = nullptr;
            return;
        }
        // m_group is true only between this group's start and end, so an end tag of a later
        // sibling cannot write into a finished group.
        if (m_group && parent == "OrgnlGrpInfAndSts") {
            StatusGroup& g = m_r.groups.back();
            if (name == "OrgnlMsgId") g.originalMessageId = value;
            else if (name == "OrgnlMsgNmId") g.originalMessageName = value;
            else if (name == "OrgnlNbOfTxs") g.originalCount = value;
            else if (name == "OrgnlCtrlSum") g.originalSum = value;
            else if (name == "GrpSts") g.status = value;
            return;
        }
        if (name == "OrgnlGrpInfAndSts") {
            m_group = false;
            return;
        }
        // Entry values are kept for the TxDtls that follow. A return takes its entry reference,
        // booking date, direction and, if it has none of its own, its amount from here.
        if (parent == "Ntry") {
            if (name == "NtryRef") m_entry.reference = value;
            else if (name == "Amt") {
                m_entry.amount = value;
                m_entry.currency = m_currency;
            } else if (name == "CdtDbtInd") m_entry.direction = value;
            return;
        }
        if (name == "Dt" && parent == "BookgDt" && At(2) == "Ntry") m_entry.date = value;
    }

    void TakeReason(const std::string& name, const std::string& parent, const std::string& value) {
        // Rsn is the ISO parent and StsRsn the 2.4 parent. If both Cd and Prtry appear, the later
        // one wins, together with its proprietary flag.
        if ((name == "Cd" || name == "Prtry") && (parent == "Rsn" || parent == "StsRsn")) {
            m_reason.code = value;
            m_reason.proprietary = name == "Prtry";
        } else if (name == "AddtlInf" && (parent == "StsRsnInf" || parent == "RtrInf")) {
            // Several AddtlInf lines are joined by one space, so "Konto" and "erloschen" give
            // "Konto erloschen".
            if (!m_reason.text.empty()) m_reason.text += ' ';
            m_reason.text += value;
        } else if (name == "StsRsnInf" || name == "RtrInf") {
            m_inReason = false;
            if (m_inTx) m_tx.reasons.push_back(std::move(m_reason));
            else if (m_inDetails) {
                m_ret.reasons.push_back(std::move(m_reason));
                // Only a TxDtls that carried a reason becomes a return. TakeDetails drops the
                // others at their end.
                m_returned = true;
            } else if (m_block) m_block->reasons.push_back(std::move(m_reason));
            else if (m_group && !m_r.groups.empty()) m_r.groups.back().reasons.push_back(std::move(m_reason));
        }
    }

    void TakeTransaction(const std::string& name, const std::string& parent, const std::string& value) {
        if (parent == "TxInfAndSts") {
            if (name == "StsId") m_tx.statusId = value;
            else if (name == "OrgnlPmtInfId") m_pmtInfId = value;
            else if (name == "OrgnlInstrId") m_tx.instructionId = value;
            else if (name == "OrgnlEndToEndId") m_tx.endToEndId = value;
            else if (name == "TxSts") m_tx.status = value;
            return;
        }
        if (name == "TxInfAndSts") {
            m_inTx = false;
            EndTransaction();
            return;
        }
        // Amounts, mandates and parties count only inside the original transaction reference. This
        // keeps, for example, a charges amount out.
        if (!Within("OrgnlTxRef")) return;
        if (name == "InstdAmt") {
            m_tx.amount = value;
            m_tx.currency = m_currency;
        } else if (name == "MndtId" && parent == "MndtRltdInf") {
            m_tx.mandateId = value;
        } else {
            Party(name, value);
        }
    }

    void EndTransaction() {
        // groups.back() always exists here, because m_inTx is only set when a group is already
        // open.
        StatusGroup& g = m_r.groups.back();
        // A direct debit's counterparty is its debtor, a transfer's its creditor.
        const bool debit = Contains(g.originalMessageName, "pain.008") || !m_tx.mandateId.empty();
        m_tx.name = debit ? m_dbtrName : m_cdtrName;
        m_tx.iban = debit ? m_dbtrIban : m_cdtrIban;
        // If the expected side gave neither a name nor an IBAN, the other side is shown rather
        // than nothing.
        if (m_tx.name.empty() && m_tx.iban.empty()) {
            m_tx.name = debit ? m_cdtrName : m_dbtrName;
            m_tx.iban = debit ? m_cdtrIban : m_dbtrIban;
        }
        // The name check's close match: the name the payee's bank holds
        // stands in the bank's additional text (the creditor's name of the
        // original transaction is the one the payer wrote).
        if (m_tx.status == "RVMC" || std::any_of(m_tx.reasons.begin(), m_tx.reasons.end(),
                                                 [](const StatusReason& r) { return r.code == "RVMC"; }))
            for (auto r = m_tx.reasons.begin(); r != m_tx.reasons.end();) {
                // Only reasons with text that are either codeless or RVMC are touched. For
                // [RVMC,""] and ["","Max Muster"] the result is proposedName "Max Muster", and the
                // codeless reason is erased.
                if (r->text.empty() || (!r->code.empty() && r->code != "RVMC")) {
                    ++r;
                    continue;
                }
                if (m_tx.proposedName.empty()) m_tx.proposedName = r->text;
                r->text.clear();
                // erase returns the next iterator. A coded RVMC reason stays, without its text.
                r = r->code.empty() ? m_tx.reasons.erase(r) : r + 1;
            }
        StatusBlock* block = m_block;
        if (!block) {
            // The report of 2.4 lists its transactions under the group, each
            // naming its block.
            for (StatusBlock& b : g.blocks)
                if (b.paymentInfoId == m_pmtInfId && b.line == 0) block = &b;
            if (!block) {
                // A transaction whose block id is empty or unknown gets a block of its own. Later
                // transactions with that id join it.
                block = &g.blocks.emplace_back();
                block->paymentInfoId = m_pmtInfId;
            }
        }
        block->transactions.push_back(std::move(m_tx));
        // Cleared so the next transaction does not inherit this block id.
        m_pmtInfId.clear();
    }

    void TakeDetails(const std::string& name, const std::string& parent, const std::string& value) {
        if (name == "TxDtls") {
            m_inDetails = false;
            // Without a reason this TxDtls was an ordinary booking and is not kept.
            if (!m_returned) return;
            m_ret.entryReference = m_entry.reference;
            m_ret.bookingDate = m_entry.date;
            if (m_ret.amount.empty()) {
                m_ret.amount = m_entry.amount;
                m_ret.currency = m_entry.currency;
            }
            // The counterparty of a debit entry (a direct debit returned to its
            // creditor) is the debtor; of a credit entry the creditor.
            const bool debtor = m_entry.direction != "CRDT";
            m_ret.name = debtor ? m_dbtrName : m_cdtrName;
            m_ret.iban = debtor ? m_dbtrIban : m_cdtrIban;
            if (m_ret.name.empty() && m_ret.iban.empty()) {
                m_ret.name = debtor ? m_cdtrName : m_dbtrName;
                m_ret.iban = debtor ? m_cdtrIban : m_dbtrIban;
            }
            // Falls back to the entry's line when Line() gave 0 for the TxDtls.
            if (m_ret.line == 0) m_ret.line = m_entryLine;
            m_r.returns.push_back(std::move(m_ret));
            return;
        }
        if (parent == "Refs") {
            if (name == "EndToEndId") m_ret.endToEndId = value;
            else if (name == "MndtId") m_ret.mandateId = value;
            return;
        }
        // The transaction's amount: AmtDtls/TxAmt/Amt (2.x) or Amt (2019).
        if (name == "Amt" && (parent == "TxDtls" || (parent == "TxAmt" && At(2) == "AmtDtls"))) {
            m_ret.amount = value;
            m_ret.currency = m_currency;
            return;
        }
        if (Within("RltdPties")) Party(name, value);
    }

    StatusReport& m_r;
    std::string m_currency;
    Header m_header;
    // m_group and m_inTx say which item a reason's end should file into. m_returned marks a TxDtls
    // that received a reason.
    bool m_group = false, m_inTx = false, m_inReason = false, m_inDetails = false, m_returned = false;
    // Non-owning; points into m_r.groups.back().blocks.
    StatusBlock* m_block = nullptr;
    StatusTransaction m_tx;
    StatusReason m_reason;
    std::string m_pmtInfId;
    // Scratch names and IBANs filled by Party for both transactions and returns. The item's end
    // picks which side to keep.
    std::string m_cdtrName, m_dbtrName, m_cdtrIban, m_dbtrIban;
    Entry m_entry;
    long m_entryLine = 0;
    StatementReturn m_ret;
};

bool IsRejected(const std::string& status) { return status == "RJCT"; }

// "1.850,00 EUR" of an amount as written; the text itself when it is no amount.
std::string AmountText(const std::string& amount, const std::string& currency) {
    // An empty amount gives empty text, so callers can test the result.
    if (amount.empty()) return {};
    return GermanAmountText(amount) + (currency.empty() ? "" : " " + currency);
}

// A code with its German meaning: "AC04 (Konto erloschen)".
std::string CodeWithText(CodeKind kind, const std::string& code) {
    // A name-check code is looked up as NameCheck whatever kind the caller gives, so its meaning
    // is found.
    return code + " (" + CodeText(IsNameCheckCode(code) ? CodeKind::NameCheck : kind, code) + ")";
}

// The reasons as one text: "AC04 (Konto erloschen): text der Bank; ...".
std::string ReasonsText(const std::vector<StatusReason>& reasons) {
    std::string text;
    for (const StatusReason& r : reasons) {
        // A reason without a code is the bank's text alone.
        if (r.code.empty() && r.text.empty()) continue;
        // "; " goes only between reasons that produce text, so skipped empty reasons leave no
        // stray separators.
        if (!text.empty()) text += "; ";
        if (r.code.empty()) {
            text += r.text;
            continue;
        }
        text += CodeWithText(CodeKind::Reason, r.code);
        if (!r.text.empty()) text += ": " + r.text;
    }
    return text;
}

// Appends ": " and the reasons to a line; nothing when they say nothing.
void AppendReasons(std::string& line, const std::vector<StatusReason>& reasons) {
    const std::string text = ReasonsText(reasons);
    if (!text.empty()) line += ": " + text;
}

// How the counting lines go on after "3 von 120 Zahlungen": " abgelehnt",
// or the status's meaning (": Empfängername stimmt überein (RCVC)").
std::string StatusWord(const std::string& status) {
    // The map words start with a space and are appended directly. Unknown codes instead get ": "
    // and their meaning, which StatusLabel relies on.
    static const std::map<std::string, const char*> kWords = {
        {"RJCT", "abgelehnt"},  {"ACCP", "angenommen"},          {"ACSC", "angenommen"}, {"ACSP", "angenommen"},
        {"ACTC", "angenommen"}, {"ACWC", "angenommen"},          {"ACCC", "angenommen"}, {"ACFC", "angenommen"},
        {"ACWP", "angenommen"}, {"PDNG", "noch in Bearbeitung"}, {"RCVD", "empfangen"},
    };
    if (status.empty()) return A(" ohne Status");
    const auto it = kWords.find(status);
    if (it != kWords.end()) return " " + A(it->second);
    // For example "RVNM" is looked up as a name-check code and gives ": <meaning> (RVNM)".
    return ": " + CodeText(IsNameCheckCode(status) ? CodeKind::NameCheck : CodeKind::Status, status) + " (" + status +
           ")";
}

// What a transaction's line starts with: "Abgelehnt", "Empfängerprüfung", "Status XXXX".
std::string StatusLabel(const std::string& status, TransactionOutcome outcome) {
    if (outcome == TransactionOutcome::Rejected) return "Abgelehnt";
    if (outcome == TransactionOutcome::NameCheck || IsNameCheckCode(status)) return A("Empfängerprüfung");
    const std::string word = StatusWord(status);
    // Only words that begin with a space become labels. " angenommen" becomes "Angenommen" by
    // ASCII case arithmetic, which holds because each map word starts with a lowercase ASCII
    // letter.
    if (word.size() > 1 && word[0] == ' ') {
        std::string label = word.substr(1);
        label[0] = static_cast<char>(label[0] - 'a' + 'A');
        return label;
    }
    // Used when the status gave a ": meaning" text, so the label shows the bare code.
    return "Status " + status;
}

// Adds an amount as written to `sum`; false when it is none or the sum
// would leave what 128 bits hold.
bool AddAmount(__int128& sum, const std::string& amount) {
    const Currency a = ParseAmount(amount);
    // Fails on an empty or unparseable amount, or on overflow. The caller then marks the sum as
    // unknown.
    return !amount.empty() && a.valid && !__builtin_add_overflow(sum, a.units, &sum);
}

// The counts and sums of one word's transactions.
struct Tally {
    uint64_t count = 0;
    __int128 sum = 0;
    // Once false it stays false. A single missing or bad amount makes the whole total unknown.
    bool sumKnown = true;
    void Add(uint64_t n, const std::string& amount) {
        count += n;
        if (!AddAmount(sum, amount)) sumKnown = false;
    }
};

bool ReadCount(const std::string& text, uint64_t& count) {
    // At most 15 digits, so at most 999,999,999,999,999, which fits in uint64_t without an
    // overflow check. Signs, spaces or decimals fail.
    if (text.empty() || text.size() > 15) return false;
    count = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        count = count * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// " Zahlung " or " Zahlungen ", as the count before it asks.
std::string Payments(uint64_t count) { return count == 1 ? " Zahlung" : " Zahlungen"; }

void GroupLines(const StatusGroup& g, bool all, std::vector<std::string>& out) {
    std::string head = "Statusbericht zur Nachricht '" + g.originalMessageId + "'";
    if (!g.originalMessageName.empty()) head += " (" + g.originalMessageName + ")";
    // The count is written exactly as the report gives it, with no check that it is a number.
    if (!g.originalCount.empty()) head += ", " + g.originalCount + (g.originalCount == "1" ? " Zahlung" : " Zahlungen");
    if (!g.originalSum.empty()) head += ", Summe " + AmountText(g.originalSum, "");
    if (!g.status.empty()) head += ": " + CodeWithText(CodeKind::Status, g.status);
    out.push_back(head);
    if (!g.originalPath.empty())
        out.push_back(A("Statusbericht zu '") + Utf8ToCp1252(VisibleControls(g.originalPath)) + A("', geprüft am ") +
                      g.originalChecked);
    const std::string reasons = ReasonsText(g.reasons);
    if (!reasons.empty()) out.push_back("  Grund: " + reasons);

    // The tallies per word, in the order they first occur; rejected first.
    std::vector<std::pair<std::string, Tally>> tallies;
    auto tallyOf = [&](const std::string& word) -> Tally& {
        for (auto& [w, t] : tallies)
            if (w == word) return t;
        return tallies.emplace_back(word, Tally{}).second;
    };
    // Seeded so the rejected line always comes first. If nothing was rejected, its zero count is
    // skipped later.
    tallyOf(StatusWord("RJCT"));
    uint64_t listed = 0;
    __int128 listedSum = 0;
    bool listedSumKnown = true;
    for (const StatusBlock& b : g.blocks) {
        uint64_t blockCount = 0;
        // A block with no listed transactions counts only if it has a status and a readable count.
        // Otherwise it adds nothing to the tallies.
        if (b.transactions.empty() && !b.status.empty() && ReadCount(b.count, blockCount)) {
            // A block with its own status and no transaction listed: all of its transactions.
            tallyOf(StatusWord(b.status)).Add(blockCount, b.sum);
            listed += blockCount;
            if (!AddAmount(listedSum, b.sum)) listedSumKnown = false;
            continue;
        }
        for (const StatusTransaction& tx : b.transactions) {
            // Each transaction is counted under its effective status, inherited from its block or
            // group if needed.
            tallyOf(StatusWord(EffectiveStatus(g, b, tx))).Add(1, tx.amount);
            ++listed;
            if (!AddAmount(listedSum, tx.amount)) listedSumKnown = false;
        }
    }
    uint64_t total = 0;
    const bool totalKnown = ReadCount(g.originalCount, total);
    // The transactions the report does not list take the group's status
    // (all of them when it is a final one; a partly accepted group's others
    // were accepted).
    if (totalKnown && total > listed) {
        // For example, 120 sent, 3 listed as rejected and GrpSts PART: the other 117 are counted
        // as "angenommen". Under a final RJCT they are counted as "abgelehnt".
        const std::string rest = g.status == "PART" || g.status.empty() ? "ACCP" : g.status;
        Tally& t = tallyOf(StatusWord(rest));
        t.count += total - listed;
        __int128 restSum = 0;
        // The unlisted transactions' sum is the original sum minus the listed sum, such as
        // 5.000,00 − 150,00 = 4.850,00. It becomes unknown if a listed amount, the original sum or
        // the arithmetic fails.
        if (!listedSumKnown || !AddAmount(restSum, g.originalSum) ||
            __builtin_sub_overflow(restSum, listedSum, &restSum) || __builtin_add_overflow(t.sum, restSum, &t.sum))
            t.sumKnown = false;
    }
    const std::string of = totalKnown ? " von " + std::to_string(total) : std::string();
    for (const auto& [word, t] : tallies) {
        if (t.count == 0) continue;
        std::string line = "  " + std::to_string(t.count) + of + Payments(totalKnown ? total : t.count) + word;
        // The total is always labelled EUR, whatever currency the amounts carried.
        if (t.sumKnown) line += ", Summe " + GermanAmount(t.sum) + " EUR";
        out.push_back(line);
    }
    // A line per rejected or flagged transaction (per transaction with `all`),
    // the rejected first.
    for (const TransactionOutcome wanted :
         {TransactionOutcome::Rejected, TransactionOutcome::NameCheck, TransactionOutcome::Accepted}) {
        // Accepted is last in the list, so stopping here leaves out only the accepted
        // transactions.
        if (wanted == TransactionOutcome::Accepted && !all) break;
        for (const StatusBlock& b : g.blocks) {
            // A rejected block with no listed transactions gets one line, and only in the rejected
            // pass.
            if (wanted == TransactionOutcome::Rejected && b.transactions.empty() && IsRejected(b.status)) {
                std::string line = "  Abgelehnt: Block '" + b.paymentInfoId + "'";
                AppendReasons(line, b.reasons);
                if (b.originalLine > 0) line += " (Zeile " + std::to_string(b.originalLine) + ")";
                out.push_back(line);
            }
            for (const StatusTransaction& tx : b.transactions) {
                if (OutcomeOf(g, b, tx) != wanted) continue;
                std::string line = "  " + StatusLabel(EffectiveStatus(g, b, tx), wanted) + ": ";
                line += "Zahlung '" + tx.endToEndId + "'";
                if (!b.paymentInfoId.empty()) line += " (Block '" + b.paymentInfoId + "')";
                if (!tx.amount.empty()) line += ", " + AmountText(tx.amount, tx.currency);
                if (!tx.name.empty()) line += ", " + tx.name;
                if (!tx.iban.empty()) line += ", " + tx.iban;
                // A name-check result given as the status is its reason too.
                std::vector<StatusReason> reasons = tx.reasons;
                // The status is put first as a reason without text, so its meaning is printed next
                // to any other reasons.
                if (IsNameCheckCode(tx.status)) reasons.insert(reasons.begin(), StatusReason{tx.status, false, {}});
                AppendReasons(line, reasons);
                if (!tx.proposedName.empty())
                    line += A("; Name bei der Bank des Empfängers: '") + tx.proposedName + "'";
                if (tx.originalLine > 0) line += " (Zeile " + std::to_string(tx.originalLine) + ")";
                out.push_back(line);
            }
        }
    }
}

}  // namespace

StatusReport ReadStatusReport(const std::string& content, bool statusReport) {
    StatusReport report;
    report.isStatusReport = statusReport;
    StatusDoc processor(report);
    try {
        // Any exception ends the reading. What was collected so far stays in the report.
        RunSaxPass(content, &processor, "", false);
    } catch (...) {
        // A text that cannot be read to its end gives what was read.
    }
    // Only the kind that was asked for is kept. A statement's stray status groups, or a report's
    // return details, are dropped.
    if (statusReport) report.returns.clear();
    else report.groups.clear();
    return report;
}

std::string EffectiveStatus(const StatusGroup& group, const StatusBlock& block, const StatusTransaction& tx) {
    if (!tx.status.empty()) return tx.status;
    // PART says nothing about one transaction, so it is skipped in favour of the next level.
    if (!block.status.empty() && block.status != "PART") return block.status;
    if (!group.status.empty() && group.status != "PART") return group.status;
    // Listed in a partly accepted report (or in one that reports rejections
    // only) without a status of its own: rejected when it gives a reason.
    for (const StatusReason& r : tx.reasons)
        if (!r.code.empty() && !IsNameCheckCode(r.code)) return "RJCT";
    return "ACCP";
}

TransactionOutcome OutcomeOf(const StatusGroup& group, const StatusBlock& block, const StatusTransaction& tx) {
    const std::string status = EffectiveStatus(group, block, tx);
    // Rejection is checked first, so a rejected transaction that also has a name-check reason
    // counts as rejected.
    if (IsRejected(status)) return TransactionOutcome::Rejected;
    if (NameCheckFlags(status)) return TransactionOutcome::NameCheck;
    // The name check can also arrive as a reason under an accepting status.
    for (const StatusReason& r : tx.reasons)
        if (NameCheckFlags(r.code)) return TransactionOutcome::NameCheck;
    return TransactionOutcome::Accepted;
}

std::vector<std::string> StatusLines(const StatusReport& report, bool all) {
    std::vector<std::string> out;
    // The groups come first, then one block for all returns, headed by their count.
    for (const StatusGroup& g : report.groups) GroupLines(g, all, out);
    if (!report.returns.empty()) {
        out.push_back(A("Rückgaben und Rücklastschriften: ") + std::to_string(report.returns.size()));
        for (const StatementReturn& r : report.returns) {
            std::string line = "  ";
            // Without an end-to-end id, the entry's reference identifies the booking.
            line += r.endToEndId.empty() ? "Buchung '" + r.entryReference + "'" : "Zahlung '" + r.endToEndId + "'";
            if (!r.mandateId.empty()) line += ", Mandat '" + r.mandateId + "'";
            if (!r.amount.empty()) line += ", " + AmountText(r.amount, r.currency);
            if (!r.bookingDate.empty()) line += ", gebucht am " + GermanDate(r.bookingDate);
            if (!r.name.empty()) line += ", " + r.name;
            if (!r.iban.empty()) line += ", " + r.iban;
            AppendReasons(line, r.reasons);
            out.push_back(line);
        }
    }
    return out;
}

}  // namespace valorix
