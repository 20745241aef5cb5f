#include "app/statusmatch.h"

#include <fstream>
#include <map>
#include <sstream>

#include "app/history.h"
#include "platform/paths.h"
#include "platform/strutil.h"
#include "rules/leafreader.h"
#include "rules/values.h"
#include "xml/saxpass.h"

namespace valorix {

namespace {

// The sent file's blocks and transactions with their lines, as a pass streams by.
class SentDoc : public LeafReader {
public:
    struct Transaction {
        std::string block, endToEndId, amount;
        long line = 0;
        bool taken = false;
    };
    std::map<std::string, long> blocks;  // PmtInfId -> line (the first block of that id)
    std::vector<Transaction> transactions;

private:
    void Open(const std::string& name, const std::vector<std::string>&, const std::vector<std::string>&) override {
        if (name == "PmtInf") {
            m_blockLine = Line();
            m_block.clear();
        } else if (name == "CdtTrfTxInf" || name == "DrctDbtTxInf") {
            Transaction& t = transactions.emplace_back();
            t.block = m_block;
            t.line = Line();
        }
    }
    void Take(const std::string& value) override {
        const std::string& name = At(0);
        if (name == "PmtInfId" && At(1) == "PmtInf") {
            m_block = value;
            blocks.emplace(m_block, m_blockLine);
        } else if (!transactions.empty() && name == "EndToEndId" && At(1) == "PmtId") {
            transactions.back().endToEndId = value;
        } else if (!transactions.empty() && name == "InstdAmt") {
            transactions.back().amount = value;
        }
    }

    std::string m_block;
    long m_blockLine = 0;
};

// Whether two amounts as written are the same amount ("12.5" and "12.50").
bool SameAmount(const std::string& a, const std::string& b) {
    const Currency x = ParseAmount(a), y = ParseAmount(b);
    return x.valid && y.valid ? x.units == y.units : a == b;
}

}  // namespace

void MatchLines(StatusGroup& group, const std::string& original) {
    SentDoc sent;
    try {
        RunSaxPass(original, &sent, "", false);
    } catch (...) {
        // A sent file that cannot be read to its end gives the lines of what was read.
    }
    for (StatusBlock& block : group.blocks) {
        const auto it = sent.blocks.find(block.paymentInfoId);
        if (it != sent.blocks.end()) block.originalLine = it->second;
        for (StatusTransaction& tx : block.transactions) {
            if (tx.endToEndId.empty()) continue;
            // The first transaction not matched yet with that reference and
            // amount, in the block the report names where it names one.
            for (int pass = 0; pass < 2 && tx.originalLine == 0; ++pass) {
                for (SentDoc::Transaction& t : sent.transactions) {
                    if (t.taken || t.endToEndId != tx.endToEndId) continue;
                    if (pass == 0 && !block.paymentInfoId.empty() && t.block != block.paymentInfoId) continue;
                    if (!tx.amount.empty() && !SameAmount(t.amount, tx.amount)) continue;
                    t.taken = true;
                    tx.originalLine = t.line;
                    break;
                }
            }
        }
    }
}

void MatchStatusReport(StatusReport& report, CheckHistory& history) {
    for (StatusGroup& group : report.groups) {
        const std::optional<CheckHistory::SentFile> sent = history.FindMessage(group.originalMessageId, group.initiator);
        if (!sent) continue;
        group.originalPath = sent->path;
        group.originalChecked = sent->checked;
        // Only a regular file is read: a device or pipe of that name would never end.
        if (!IsFile(sent->path)) continue;
        std::ifstream in(FsPath(sent->path), std::ios::binary);
        if (!in) continue;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        MatchLines(group, bytes.str());
    }
}

}  // namespace valorix
