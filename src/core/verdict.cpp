/*
 * Turns the validator's findings and the checked document into the verdict the user reads.
 * RewriteCharsetFindings relabels character-set errors as warnings of severity Charset and
 * empty-date errors as S036, and JudgeFindings reduces the severities it leaves to valid,
 * only-charset or invalid. CheckCreditorIdPlacement counts creditor identifiers in the parsed
 * tree, and HasSeveralPaymentBlocks searches the raw text. ComposeVerdict then picks the sentence
 * and the note from these results.
 */
#include "core/verdict.h"

#include <algorithm>

#include "core/messages.h"
#include "platform/strutil.h"
#include "xml/parsedtree.h"

namespace valorix {

// Both patterns are looked for as plain substrings of a finding's text, not as regular
// expressions.
const char* const kBasicCharsetPattern = "([ \\-':?,+()/\\.a-zA-Z0-9])*";
const std::string kExtendedCharsetPattern = A("([ \\-':?,+()/\\.a-zA-Z0-9äöüÄÖÜß&*$%])*");
const char* const kEmptyDateException = "Typ:SchemaDateTimeException, Text:buffer not initialized yet!.";
const char* const kEmptyDateMessages[2] = {"invalid date value ''", "invalid dateTime value ''"};

namespace {

// Keeps the first quoted value of the validator text, apostrophes included. For "Wert 'ab#' passt
// nicht" the part starts at the first apostrophe, the closing one is at index 4, and the result is
// "Der Wert: 'ab#'" plus the explanation. With no apostrophe, or only one, the quote is empty.
std::string CharsetRewrite(const std::string& text, const std::string& explanation) {
    const size_t apostrophe = text.find('\'');
    const std::string part = apostrophe == std::string::npos ? text : text.substr(apostrophe);
    std::string quoted;
    const size_t close = part.size() > 1 ? part.find('\'', 1) : std::string::npos;
    if (close != std::string::npos) quoted = part.substr(0, close + 1);
    return "Der Wert: " + quoted + explanation;
}

// A match at offset 0 does not count: only a pattern quoted after some other text is taken as a
// character-set finding.
bool ContainsAfterStart(const std::string& text, const std::string& part) {
    const size_t pos = text.find(part);
    return pos != std::string::npos && pos > 0;
}

}  // namespace

bool RewriteCharsetFindings(Findings& findings) {
    for (Finding& f : findings) {
        if (f.kind != FindingKind::Error) continue;
        std::string& t = f.text;
        // Empty-date findings stay errors; only their text and code change.
        if (Contains(t, kEmptyDateException) || Contains(t, kEmptyDateMessages[0]) || Contains(t, kEmptyDateMessages[1])) {
            t = msg::kEmptyDate;
            f.code = "S036";
        } else if (ContainsAfterStart(t, kExtendedCharsetPattern)) {
            f.kind = FindingKind::Warning;
            f.severity = Severity::Charset;
            t = CharsetRewrite(t, msg::kCharsetExtended);
            f.code = "S022";
        } else if (ContainsAfterStart(t, kBasicCharsetPattern)) {
            f.kind = FindingKind::Warning;
            f.severity = Severity::Charset;
            t = CharsetRewrite(t, msg::kCharsetBasic);
            f.code = "S022";
        }
    }
    // Looks at every finding, not only the former errors, so one remaining warning of another
    // severity makes this false.
    return std::all_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Charset; });
}

FindingsVerdict JudgeFindings(const Findings& findings) {
    bool charset = false;
    for (const Finding& f : findings) {
        // The first error decides; later findings are not looked at.
        if (f.severity == Severity::Error) return FindingsVerdict::Invalid;
        charset = charset || f.severity == Severity::Charset;
    }
    return charset ? FindingsVerdict::OnlyCharset : FindingsVerdict::Valid;
}

int CheckCreditorIdPlacement(ParsedTree& doc) {
    std::vector<DomNode*> blocks;
    doc.FindElements("PmtInf", blocks);
    int result = 0;
    bool marked = false;
    for (DomNode* block : blocks) {
        // Once a block has failed, no further block can change the result.
        if (result == -1) break;
        doc.SetCurrent(block);
        const int b = doc.CountElements("CdtrSchmeId");
        if (b == 0) {
            result = -1;
            continue;
        }
        std::vector<DomNode*> transactions;
        doc.FindElements("DrctDbtTx", transactions);
        int c = 0;
        for (size_t i = 0; i < transactions.size(); ++i) {
            doc.SetCurrent(transactions[i]);
            const int n = doc.CountElements("CdtrSchmeId");
            // The first transaction's count is taken in full, and each later transaction adds at
            // most 1.
            if (i == 0) c += n;
            else if (n > 0) c += 1;
        }
        // With 3 transactions each holding one identifier and b = 3, c = 3 equals b and nothing is
        // flagged. With b = 2 and only two transactions holding one, c = 2 equals b but is below
        // 3, giving -1. With b = 4 and c = 3 the block is marked. When c is 0, nothing happens.
        if (c == b) {
            if (c < static_cast<int>(transactions.size())) result = -1;
        } else if (c != 0) {
            marked = true;
        }
    }
    // Puts the cursor back at the root, where the caller must leave it. Without blocks it was
    // never moved.
    if (!blocks.empty()) doc.SetCurrent(doc.GetDocument());
    if (result == -1) return -1;
    return marked ? 1 : 0;
}

// The tag's prefix is copied from the first match. "<ns:PmtInf>" gives "</ns:PmtInf>", and a first
// match that is already a closing tag is used as it stands. A match at offset 0 has no '<' before
// it.
bool HasSeveralPaymentBlocks(const std::string& text) {
    const size_t block = text.find("PmtInf>");
    if (block == std::string::npos || block == 0) return false;
    const size_t lt = text.rfind('<', block - 1);
    if (lt == std::string::npos) return false;
    std::string closing;
    if (lt + 1 < text.size() && text[lt + 1] == '/') closing = text.substr(lt, block + 7 - lt);
    else closing = "</" + text.substr(lt + 1, block + 7 - (lt + 1));
    const size_t first = text.find(closing);
    return first != std::string::npos && text.find(closing, first + 1) != std::string::npos;
}

Verdict ComposeVerdict(const VerdictInput& in) {
    Verdict v;
    // camt.052/053/054: -2/-3/-4 (edition 2.x) and -5/-6/-7 (3.7)
    static const char* const kCamtSuffixes[] = {".052", ".053", ".054"};
    // The statement codes run from -2 to -7. -2 and -5 give index 0 (".052"), and -7 gives (7 - 2)
    // % 3 = 2 (".054").
    const char* suffix = IsStatement(in.formatCode) ? kCamtSuffixes[(-CodeOf(in.formatCode) - 2) % 3] : "";
    const bool status = in.statusReport;
    // The statements and the foreign-trade report have sentences of their own.
    const bool orders = in.formatCode >= FormatCode::Unknown;
    const char* path = in.path.c_str();
    const char* edition = in.edition.c_str();
    // A missing creditor identifier fails the file even when the findings passed. The early return
    // leaves only the missing-identifiers note.
    if (in.placement == -1) {
        v.sentence = Format(msg::kVerdictInvalid.c_str(), path, edition);
        v.note = msg::kMissingCreditorIds;
        return v;
    }
    if (in.valid) {
        v.positive = true;
        if (status) {
            v.sentence = Format(msg::kVerdictValidStatus.c_str(), path, edition);
        } else if (orders) {
            v.sentence = Format(msg::kVerdictValid.c_str(), path, edition);
            // Subtype 2 drops " SEPA" from the sentence.
            if (in.subtype == 2) v.sentence = RemoveAll(v.sentence, " SEPA");
        } else if (in.isEmw) {
            v.sentence = Format(msg::kVerdictValidEmw.c_str(), path);
        } else {
            v.sentence = Format(msg::kVerdictValidCamt.c_str(), path, suffix, edition);
        }
    } else if (in.onlyCharset) {
        v.positive = true;
        if (status) v.sentence = Format(msg::kVerdictCharsetStatus.c_str(), path, edition);
        else if (!orders) v.sentence = Format(msg::kVerdictCharsetCamt.c_str(), path, suffix, edition);
        else v.sentence = Format(msg::kVerdictCharset.c_str(), path, edition);
    } else {
        v.sentence = Format(msg::kVerdictInvalid.c_str(), path, edition);
    }
    // Applies to correct, charset-only and invalid verdicts alike.
    if (in.placement == 1) v.note = msg::kCreditorIdsBothLevels;
    return v;
}

}  // namespace valorix
