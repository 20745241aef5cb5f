#include "core/checkdocument.h"

#include <algorithm>
#include <future>
#include <new>
#include <thread>

#include "app/app.h"
#include "core/detect.h"
#include "core/messages.h"
#include "core/parsermessages.h"
#include "core/precheck.h"
#include "core/verdict.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/sha256.h"
#include "platform/strutil.h"
#include "rules/checkdigits.h"
#include "rules/blzdirectory.h"
#include "rules/scldirectory.h"
#include "rules/eventrules.h"
#include "rules/findings.h"
#include "rules/lifecycle.h"
#include "rules/treerules.h"
#include "xml/textcolumns.h"
#include "xml/textpage.h"
#include "xml/parserfailure.h"
#include "xml/saxpass.h"

namespace valorix {

namespace {

// The parser reported nothing in the pass (the rules' findings aside): the
// file is well-formed and valid.
bool ParserSilent(const EventRuleProcessor& p) {
    if (p.m_schemaRecordsEnd != p.m_schemaRecordsBegin) return false;
    for (const Finding& f : p.m_findings)
        if (f.kind != FindingKind::Error && f.kind != FindingKind::Warning) return false;
    return true;
}

}  // namespace

CheckDocument::CheckDocument(const AppValues& app, IPrompt& prompt) : m_app(app), m_prompt(prompt) {}

CheckDocument::~CheckDocument() = default;

const CheckResult& CheckDocument::Run(CheckSource input, const CheckOptions& options) {
    m_options = options;
    m_pathName = input.path;
    Load(input);
    if (!m_app.SaxMode() && m_result.state > 0 && m_parser && m_parser->GetDocument()) RunTreeRules();
    if (m_treeVerdict) {
        // Tree mode's verdict, once its rules have run: an error of theirs
        // fails the file as the parser's do, as in event mode's one pass.
        VerdictInput& v = *m_treeVerdict;
        if (JudgeFindings(m_result.findings) == FindingsVerdict::Invalid) v.valid = v.onlyCharset = false;
        BuildVerdict(v.valid, v.onlyCharset, v.placement, v.isEmw, v.path, v.edition);
        m_treeVerdict.reset();
    }
    if (m_result.state > 0 && !m_parser && m_saxCheckReady) {
        // Event mode: the rule pass, drawing the rows where a display asks for them.
        IEventSink* sink = m_options.eventRows ? m_options.eventRows(*this) : nullptr;
        if (!RunSaxCheck(sink)) {
            m_result.cancelled = true;
            return m_result;
        }
    }
    if (m_result.state > 0) AddClosingMessages(input.file);
    if (m_result.state == 0 && m_declPosition <= 0) FindStrayCharacters();
    GermanParserFindings(m_result.findings, m_content, m_textIsUtf8, m_app.ParserTextMode());
    m_result.missingReferences = m_tally.missingRefHints;
    if (m_result.classification.subtype == 0 && m_result.classification.isEmw == 0 && m_tally.xmlnsRepeated != 0)
        m_result.notes.push_back(msg::kXmlnsRepeated);
    return m_result;
}

void CheckDocument::AddClosingMessages(std::istream& file) {
    std::vector<std::string>& messages = m_result.messages;
    // The bank's answer: a status report's table, or a statement's returns.
    const Classification& c = m_result.classification;
    // A statement without a return is not read again.
    if (c.statusReport || (IsStatement(c.formatCode) && m_content.find("RtrInf") != std::string::npos)) {
        StatusReport status = ReadStatusReport(m_content, c.statusReport);
        if (m_options.matchStatus) m_options.matchStatus(status);
        if (!status.Empty()) {
            for (std::string& line : StatusLines(status, false)) messages.push_back(std::move(line));
            m_result.status = std::move(status);
        }
    }
    const std::string sclHint = SclDirectoryHint(m_tally.sclNotUsed);
    if (!sclHint.empty() && std::find(messages.begin(), messages.end(), sclHint) == messages.end())
        messages.push_back(sclHint);
    if (m_options.slip) m_result.slip = Summary(file);
    if (m_options.history && m_result.slip)
        for (std::string& hint : m_options.history(*m_result.slip)) messages.push_back(std::move(hint));
}

void CheckDocument::FindStrayCharacters() {
    TextPageModel page;
    page.ShareText(m_content);
    const TextColumns columns(page.GetText(), m_textIsUtf8);
    const SearchOptions forward{true, false, false};
    StrayCharacters& stray = m_result.stray;
    for (const char* c : {"\xE4", "\xF6", "\xFC", "\xDF"}) {
        for (long p = page.Find(c, 0, -1, forward); p >= 0; p = page.Find(c, p + 1, -1, forward))
            stray.positions.push_back(p);
    }
    std::sort(stray.positions.begin(), stray.positions.end());  // once: inserting each hit in order would be quadratic
    // The first ones are listed one by one; the rest are counted in one line.
    constexpr size_t kListLimit = 100;
    for (size_t i = 0; i < std::min(stray.positions.size(), kListLimit); ++i) {
        const long p = stray.positions[i];
        const int line = page.LineFromChar(p);
        stray.listed.push_back(Finding{msg::kStrayCharacter,
                                       line + 1,
                                       static_cast<int>(columns.CharsBetween(page.LineIndex(line), p) + 1),
                                       FindingKind::Error,
                                       Severity::Error,
                                       "S064",
                                       {}});
    }
    if (stray.positions.size() > kListLimit)
        stray.more = Format(msg::kMoreStrayCharacters.c_str(), static_cast<int>(stray.positions.size() - kListLimit));
}

std::string CheckResult::ReportText(const Finding& finding) const {
    if (finding.text != finding::kMissingReference.text || missingReferences <= 1) return finding.text;
    if (missingReferences == 2) return finding.text + " Diese ist auch in einem weiteren Auftrag nicht angegeben.";
    return finding.text + A(Format(" Diese ist in %d weiteren Aufträgen ebenfalls nicht angegeben.",
                                   static_cast<int>(missingReferences - 1)));
}

FileSummary CheckDocument::Summary(std::istream& file) {
    file.clear();
    file.seekg(0);
    if (m_passSlip) {
        FileSummary slip = *m_passSlip;
        slip.sha256 = Sha256Hex(file);
        return slip;
    }
    if (m_parser && m_schemaValid && m_result.state >= 2) return SummarizeTree(*m_parser, file);
    return Summarize(m_content, file);
}

void CheckDocument::RunTreeRules() {
    TextPageModel page;
    page.ShareText(m_content);
    TextPagePositions positions(page, m_textIsUtf8);
    TreeRules rules(m_result.classification, m_tally, m_app.SclIniPath(), positions, m_result.findings);
    rules.Walk(*m_parser, m_result.state > 1, m_rootNamespace);
}

void CheckDocument::CopyProcessorRecords() {
    const Findings& f = m_processor->m_findings;
    m_result.findings.insert(m_result.findings.end(), f.begin(), f.end());
}

bool CheckDocument::RunSaxCheck(IEventSink* sink) {
    // A fresh rule processor for this pass.
    m_processor.reset();
    m_rootAttrNames.clear();
    m_rootAttrValues.clear();
    m_processor = std::make_unique<EventRuleProcessor>(&m_rootAttrNames, &m_rootAttrValues);
    m_processor->Bind(sink, &m_result.classification, &m_tally, &m_prompt, m_app.SclIniPath());
    m_tally.xmlnsRepeated = 0;
    m_passSlip.reset();
    FileSummary slip;
    std::unique_ptr<ProcessXmlDoc> slipReader;
    if (m_options.slip) {
        slipReader = SummaryReader(slip);
        m_processor->AlsoTo(slipReader.get());
    }
    // The older DK subset on a second core meanwhile, for a file the newest rejects.
    std::future<bool> older;
    const std::string olderSchema = OlderSubsetSchema();
    if (!olderSchema.empty() && olderSchema != m_olderSchemaChecked && m_app.SpareCore() &&
        std::thread::hardware_concurrency() > 1)
        older = std::async(std::launch::async, [this, olderSchema] { return IsValidAgainst(m_content, olderSchema); });
    // Validation and every rule in one event pass.
    PassEnd passed;
    try {
        passed = RunSaxPass(m_content, m_processor.get(), m_schemaPath, true);
    } catch (...) {
        if (older.valid()) older.wait();
        throw;
    }
    if (older.valid()) {
        m_olderValid = older.get();
        m_olderSchemaChecked = olderSchema;
    }
    if (passed == PassEnd::Cancelled) return false;
    // Errors make the file fail; warnings and hints do not.
    auto judged = [this] { return JudgeFindings(m_processor->m_findings); };
    FindingsVerdict verdict = judged();
    const bool schemaFindings = m_processor->m_schemaRecordsEnd > m_processor->m_schemaRecordsBegin;
    m_processor->AlsoTo(nullptr);
    const bool parserSilent = ParserSilent(*m_processor);
    if (schemaFindings && SwitchToOlderSubset()) {
        // The newest subset's findings go; the rules' findings stay.
        auto& p = *m_processor;
        const size_t end = std::min(p.m_schemaRecordsEnd, p.m_findings.size());
        const size_t begin = std::min(p.m_schemaRecordsBegin, end);
        p.m_findings.erase(p.m_findings.begin() + static_cast<std::ptrdiff_t>(begin),
                           p.m_findings.begin() + static_cast<std::ptrdiff_t>(end));
        verdict = judged();
    }
    if (slipReader && (parserSilent || m_switchedToOlder)) m_passSlip = std::move(slip);
    CopyProcessorRecords();
    // The structure tree opens as deep as its size allows.
    if (sink) {
        int limit = m_app.ExpandOption() == 1 ? -1 : 4;
        if (sink->ProgressUpper() > 30000) limit = 3;
        sink->ExpandTree(limit);
    }
    // The verdict.
    BuildVerdict(verdict == FindingsVerdict::Valid, verdict == FindingsVerdict::OnlyCharset,
                 m_processor->CreditorIdPlacement(), m_result.classification.isEmw != 0, m_pathName,
                 m_result.classification.edition);
    return true;
}

std::string CheckDocument::OlderSubsetSchema() const {
    if (!m_subsetFallback) return {};
    return m_app.DataFolder() + "/" +
           SelectSchema(m_result.classification.formatCode, m_result.classification.debitKind != 0,
                        m_result.classification.austrianVariant, 4)
               .file;
}

bool CheckDocument::SwitchToOlderSubset() {
    const std::string path = OlderSubsetSchema();
    if (path.empty()) return false;
    if (!(path == m_olderSchemaChecked ? m_olderValid : IsValidAgainst(m_content, path))) return false;
    m_switchedToOlder = true;
    m_schemaPath = path;
    m_result.classification.edition = A(SelectSchema(m_result.classification.formatCode,
                                                     m_result.classification.debitKind != 0,
                                                     m_result.classification.austrianVariant, 4)
                                            .edition);
    m_result.classification.subset = 4;
    m_subsetFallback = false;
    return true;
}

void CheckDocument::BuildVerdict(bool valid, bool onlyCharset, int placement, bool isEmw, const std::string& path,
                                 const std::string& edition) {
    VerdictInput in;
    in.valid = valid;
    in.onlyCharset = onlyCharset;
    in.placement = placement;
    in.isEmw = isEmw;
    in.path = path;
    in.edition = edition;
    in.formatCode = m_result.classification.formatCode;
    in.subtype = m_result.classification.subtype;
    in.statusReport = m_result.classification.statusReport;
    Verdict v = ComposeVerdict(in);
    if (m_formatEnded && v.positive) {
        // Correct, but in a format the banks no longer take.
        v.positive = false;
        v.sentence = Format(msg::kVerdictFormatEnded.c_str(), path.c_str(), edition.c_str());
    }
    if (v.positive) ++m_result.state;
    m_result.verdictPositive = v.positive;
    m_result.messages.insert(m_result.messages.begin(), v.sentence);
    if (!v.note.empty()) m_result.messages.insert(m_result.messages.begin() + 1, v.note);
}

void CheckDocument::ResetResult() {
    m_singlePass = false;
    m_schemaValid = false;
    m_switchedToOlder = false;
    m_passSlip.reset();
    m_olderSchemaChecked.clear();
    m_elementCount = 0;
    m_result.messages.clear();
    m_result.verdictPositive = false;
    m_result.classification.subtype = 0;
    m_result.classification.formatCode = FormatCode::Unknown;
    m_content.clear();
    m_tally.missingRefHints = 0;
    m_saxCheckReady = false;
    m_result.classification.subset = 0;
    m_result.classification.foreignPayment = false;
    m_result.classification.statusReport = false;
    m_result.status.reset();
    m_subsetFallback = false;
    m_formatEnded = false;
    m_schemaPath.clear();
    m_result.classification.edition.clear();
    RevisitSclDirectory();  // the directory may have changed since the last check
    RevisitBlzDirectory();
    m_tally.sclNotUsed = SclDirectoryState::Valid;
    m_result.findings.clear();
    m_result.notes.clear();
    m_result.stray = {};
    m_result.cancelled = false;
    m_result.missingReferences = 0;
    m_result.slip.reset();
    m_result.state = -1;
    m_treeVerdict.reset();
    m_tally.xmlnsRepeated = 0;
}

void CheckDocument::Load(CheckSource& input) {
    ResetResult();
    const std::string path = input.path;
    // The prechecks: size, encoding, declaration.
    // [OPTION] MAXFILEMB: the largest file checked, in MB
    PrecheckResult pre = RunPrechecks(input.file, path, m_result.messages,
                                      MaxFileBytes(m_app.GetOptionInt("MAXFILEMB", 0)));
    m_declPosition = pre.declPosition;
    m_textIsUtf8 = EqualsNoCase(pre.declaredEncoding, "UTF-8") || EqualsNoCase(pre.declaredEncoding, "UTF8");
    std::string text = std::move(pre.text);
    // One validating pass where the guess of schema and classification holds
    // (event mode: where nothing draws the rows); otherwise the file is
    // checked as without the guess, from the same start, with the text the
    // guess hands back.
    const std::vector<std::string> precheckMessages = m_result.messages;
    const bool eventMode = m_app.SaxMode();
    std::optional<EventFacts> collected;  // a collecting pass that ran already
    if (eventMode && m_options.oneEventPass && !pre.nul) {
        std::optional<std::string> back = CheckInOneEventPass(std::move(text), pre, path, collected);
        if (!back) return;
        text = std::move(*back);
        m_result.messages = precheckMessages;
    }
    GuessedParse guess;
    if (!eventMode && m_options.tryOnePass && !pre.nul) {
        guess = ParseWithGuessedSchema(text);
        m_olderSchemaChecked = guess.olderSchema;
        m_olderValid = guess.olderValid;
        // Without any finding against either subset the file is well-formed.
        if (guess.clean || guess.olderValid) {
            std::optional<std::string> back = CheckInGuessedParse(std::move(text), pre, path, guess);
            if (!back) return;
            text = std::move(*back);
            m_result.messages = precheckMessages;
        }
    }
    CheckInTwoPasses(std::move(text), pre, path, guess.tree ? &guess : nullptr, collected ? &*collected : nullptr);
}

CheckDocument::GuessedParse CheckDocument::ParseWithGuessedSchema(std::string& text) const {
    GuessedParse guess;
    // The root as the well-formedness parse gives it, from its start tag alone.
    const std::string rootOnly = RootStartTagDocument(text);
    if (rootOnly.empty()) return guess;
    auto root = std::make_unique<ParsedTree>(rootOnly, std::string());
    Findings findings;
    if (!root->Parse(findings) || !root->GetDocument()) return guess;
    DetectInput det;
    root->GetAttributes(det.attrNames, det.attrValues);
    det.root = root->GetName();
    det.ns = root->GetNamespace();
    det.text = &text;
    det.tree = root.get();
    det.subset = m_app.GetOptionInt("GBIC", 0);
    std::vector<std::string> unused;
    const Detection d = DetectFormat(det, unused);
    if (d.stopped || d.schemaFile.empty()) return guess;
    // A file the newest DK subset rejects is tried against the older one: on
    // a second core that runs meanwhile, so that the answer is there at once.
    std::future<bool> older;
    if (d.subset == 5 && det.subset != 5 && m_app.SpareCore() && std::thread::hardware_concurrency() > 1) {
        guess.olderSchema = m_app.DataFolder() + "/" +
                            SelectSchema(d.formatCode, d.debitKind != 0, d.austrianVariant, 4).file;
        older = std::async(std::launch::async,
                           [&text, schema = guess.olderSchema] { return IsValidAgainst(text, schema); });
    }
    auto tree = std::make_unique<ParsedTree>(std::string(), m_app.DataFolder() + "/" + d.schemaFile);
    try {
        guess.valid = tree->Parse(text, guess.findings);  // the text is only read, by both
    } catch (...) {
        if (older.valid()) older.wait();
        throw;
    }
    if (older.valid()) guess.olderValid = older.get();
    // Without any finding the file is well-formed, and the parse without a
    // schema would have found nothing either: it reports a subset of these.
    guess.clean = guess.findings.empty() && tree->GetDocument();
    guess.root = std::move(root);
    guess.tree = std::move(tree);
    guess.schemaFile = d.schemaFile;
    return guess;
}

namespace {

// Detection's input from what an event pass read.
DetectInput EventDetectInput(const CheckDocument::EventFacts& facts) {
    DetectInput det;
    det.eventMode = true;
    det.root = facts.root;
    det.ns = facts.ns;
    det.attrNames = facts.attrNames;
    det.attrValues = facts.attrValues;
    det.prefixCount = facts.prefixCount;
    det.localInstruments = facts.localInstruments;
    det.serviceLevels = facts.serviceLevels;
    return det;
}

// The text of the first <Cd> inside the first <name> of a payment type, or
// "" (a guess: prefixed names and the like are left to the real reading).
std::string FirstCode(const std::string& text, const std::string& name) {
    const size_t open = text.find("<" + name + ">");
    if (open == std::string::npos) return {};
    const size_t end = text.find("</" + name + ">", open);
    const size_t cd = text.find("<Cd>", open);
    if (end == std::string::npos || cd == std::string::npos || cd > end) return {};
    const size_t cdEnd = text.find("</Cd>", cd);
    return cdEnd == std::string::npos || cdEnd > end ? std::string() : text.substr(cd + 4, cdEnd - cd - 4);
}

bool SameDetection(const Detection& a, const Detection& b) {
    return a.stopped == b.stopped && a.formatCode == b.formatCode && a.debitKind == b.debitKind &&
           a.austrianVariant == b.austrianVariant && a.subtype == b.subtype && a.isEmw == b.isEmw &&
           a.statusReport == b.statusReport && a.xmlnsRepeated == b.xmlnsRepeated && a.subset == b.subset &&
           a.row == b.row && a.schemaFile == b.schemaFile && a.edition == b.edition &&
           a.expectedNamespace == b.expectedNamespace && a.fileNamespace == b.fileNamespace &&
           a.directPossible == b.directPossible && a.directReason == b.directReason;
}

}  // namespace

CheckDocument::EventFacts CheckDocument::CollectEventFacts(const std::string& text) {
    EventFacts facts;
    EventRuleProcessor collecting(&facts.attrNames, &facts.attrValues);
    RunSaxPass(text, &collecting, std::string(), true);
    facts.wellFormed = collecting.m_findings.empty();
    facts.findings = std::move(collecting.m_findings);
    facts.root = collecting.RootName();
    facts.ns = collecting.RootUri();
    facts.prefixCount = static_cast<int>(collecting.PrefixedNameCount());
    facts.localInstruments = collecting.LocalInstrumentCodes();
    facts.serviceLevels = collecting.ServiceLevelCodes();
    facts.elementCount = collecting.ElementCount();
    return facts;
}

std::optional<std::string> CheckDocument::CheckInOneEventPass(std::string text, const PrecheckResult& pre,
                                                              const std::string& path,
                                                              std::optional<EventFacts>& collected) {
    // The root as the collecting pass reads it, from its start tag alone,
    // and the codes of the first payment block as the guess of the rest.
    const std::string rootOnly = RootStartTagDocument(text);
    if (rootOnly.empty()) return text;
    EventFacts guessed = CollectEventFacts(rootOnly);
    if (!guessed.wellFormed) return text;
    const std::string instrument = FirstCode(text, "LclInstrm"), level = FirstCode(text, "SvcLvl");
    if (!instrument.empty()) guessed.localInstruments.push_back(instrument);
    if (!level.empty()) guessed.serviceLevels.push_back(level);
    bool held = false;
    try {
        StartText();
        CheckText(text, pre, path, ReadFacts(guessed, pre), nullptr, false);
        if (m_saxCheckReady) {
            RunSaxCheck(nullptr);
            // What the pass read, as the collecting pass would have read it:
            // the root from its start tag, the rest from the pass. A pass
            // without any finding of the parser shows the file well-formed;
            // otherwise the collecting pass must tell.
            const EventRuleProcessor& p = *m_processor;
            EventFacts read;
            if (ParserSilent(p) || m_switchedToOlder) {
                read = guessed;
                read.prefixCount = static_cast<int>(p.PrefixedNameCount());
                read.localInstruments = p.LocalInstrumentCodes();
                read.serviceLevels = p.ServiceLevelCodes();
                read.elementCount = p.ElementCount();
            } else {
                read = CollectEventFacts(m_content);
                collected = read;
            }
            if (read.wellFormed) {
                DetectInput asGuessed = EventDetectInput(guessed), asRead = EventDetectInput(read);
                asGuessed.text = asRead.text = &m_content;
                asGuessed.subset = asRead.subset = m_app.GetOptionInt("GBIC", 0);
                std::vector<std::string> guessedMessages, readMessages;
                const Detection a = DetectFormat(asGuessed, guessedMessages), b = DetectFormat(asRead, readMessages);
                held = SameDetection(a, b) && guessedMessages == readMessages;
                m_elementCount = read.elementCount;
            }
        }
    } catch (const ParserFailure&) {
        held = false;  // the usual passes say what failed
    }
    if (held) {
        m_saxCheckReady = false;  // the rule pass has run
        m_singlePass = true;
        return std::nullopt;
    }
    // Back to the start: the text, and nothing of the guess (the caller puts
    // the prechecks' messages back).
    if (!m_content.empty()) text = std::move(m_content);
    m_processor.reset();
    ResetResult();
    return text;
}

std::optional<std::string> CheckDocument::CheckInGuessedParse(std::string text, const PrecheckResult& pre,
                                                              const std::string& path, GuessedParse& guess) {
    StartText();
    // The clean validating parse has shown the file well-formed.
    m_parser = std::move(guess.root);
    if (CheckText(text, pre, path, ReadRoot(), &guess, true)) {
        m_singlePass = true;
        return std::nullopt;
    }
    return text;
}

void CheckDocument::CheckInTwoPasses(std::string text, const PrecheckResult& pre, const std::string& path,
                                     GuessedParse* guess, const EventFacts* facts) {
    StartText();
    FirstRead read;
    if (!m_app.SaxMode()) {
        // The text is lent to the parser for the parse without schema.
        m_parser = std::make_unique<ParsedTree>(std::string(), std::string());
        m_parser->SwapText(text);
        const bool wellFormed = m_parser->Parse(m_result.findings);
        m_parser->SwapText(text);
        if (wellFormed) read = ReadRoot();
    } else {
        // The collecting pass, unless it ran already.
        EventFacts collected;
        if (!facts) {
            collected = CollectEventFacts(text);
            facts = &collected;
        }
        read = ReadFacts(*facts, pre);
    }
    CheckText(text, pre, path, read, guess, false);
}

void CheckDocument::StartText() {
    // A parse of its own for this check.
    m_parser.reset();
    m_processor.reset();
    m_result.findings.clear();
    m_rootNamespace.clear();
    // The time the check starts.
    m_checkTime = NowDate();
}

CheckDocument::FirstRead CheckDocument::ReadRoot() {
    FirstRead read;
    read.wellFormed = true;
    m_parser->GetAttributes(read.det.attrNames, read.det.attrValues);
    read.judgedEncoding = m_parser->GetEncoding();
    read.det.root = m_parser->GetName();
    read.det.ns = m_parser->GetNamespace();
    m_rootNamespace = read.det.ns;
    return read;
}

CheckDocument::FirstRead CheckDocument::ReadFacts(const EventFacts& facts, const PrecheckResult& pre) {
    FirstRead read;
    m_rootAttrNames = facts.attrNames;
    m_rootAttrValues = facts.attrValues;
    m_result.findings = facts.findings;
    read.wellFormed = facts.wellFormed;
    if (read.wellFormed) {
        m_elementCount = facts.elementCount;
        read.det = EventDetectInput(facts);
        read.judgedEncoding = pre.declaredEncoding;
    }
    return read;
}

bool CheckDocument::CheckText(std::string& text, const PrecheckResult& pre, const std::string& path, FirstRead read,
                              GuessedParse* guess, bool singlePass) {
    DetectInput& det = read.det;
    const std::string& judgedEncoding = read.judgedEncoding;
    bool wellFormed = read.wellFormed;
    // A NUL is no XML character; the text before it has been checked.
    if (pre.nul) {
        m_result.findings.push_back(
            Finding{msg::kNulByte, pre.nulLine, pre.nulColumn, FindingKind::Fatal, Severity::Error, "S063", {}});
        wellFormed = false;
    }
    if (!wellFormed) {
        m_result.messages.push_back(Format(msg::kNotWellFormed.c_str(), path.c_str()));
        m_result.state = 0;
        m_content = std::move(text);
        return true;
    }
    // Well-formed: the text stays with the document.
    m_result.state = 1;
    m_content = std::move(text);
    m_result.findings.clear();
    // What the declared encoding means for the banks.
    const std::string encodingMessage = EncodingMessage(judgedEncoding);
    if (!encodingMessage.empty()) m_result.messages.push_back(encodingMessage);
    // Format detection.
    det.text = &m_content;
    det.tree = m_app.SaxMode() ? nullptr : singlePass ? guess->tree.get() : m_parser.get();
    m_result.classification.austrianVariant = 0;
    m_tally.xmlnsRepeated = 0;
    m_result.classification.debitKind = 0;
    // [OPTION] GBIC 4 or 5 pins the DK subset; otherwise the newest one that accepts the file
    det.subset = m_app.GetOptionInt("GBIC", 0);
    Detection d = DetectFormat(det, m_result.messages);
    m_result.classification.austrianVariant = d.austrianVariant;
    m_result.classification.debitKind = d.debitKind;
    if (singlePass && (d.stopped || d.schemaFile != guess->schemaFile)) {
        text = std::move(m_content);  // the guess did not hold: back to the start
        return false;
    }
    if (d.stopped) return true;
    m_result.classification.subtype = d.subtype;
    m_result.classification.isEmw = d.isEmw;
    m_result.classification.subset = d.subset;
    m_result.classification.foreignPayment = d.foreignPayment;
    m_result.classification.statusReport = d.statusReport;
    m_subsetFallback = d.subset == 5 && det.subset != 5;
    // The end of the file's format, from the data folder's table (or the
    // program's own when that is missing or damaged, which the report says).
    // [OPTION] RETIRED "error": a format German banks no longer take fails the file
    const LifecycleInUse lifecycle = LifecycleFor(m_app.DataFolder() + "/" + kLifecycleFileName);
    const bool endedIsError = EqualsNoCase(Trim(m_app.Profile().GetString("OPTION", "RETIRED", "")), "error");
    const LifecycleHint ending = FormatLifecycleHint(d, *lifecycle.table, DayOf(NowDate()), endedIsError);
    if (!ending.text.empty()) m_result.messages.push_back(ending.text);
    if (ending.consulted && lifecycle.source != LifecycleInUse::File)
        m_result.messages.push_back(LifecycleFallbackHint(lifecycle.source));
    m_formatEnded = endedIsError && ending.ended;
    const std::string schemaPath = m_app.DataFolder() + "/" + d.schemaFile;
    // Several payment blocks cannot be sent directly.
    if (d.directPossible && d.formatCode >= FormatCode::Sepade23 && d.formatCode <= FormatCode::Payment37 &&
        HasSeveralPaymentBlocks(m_content)) {
        d.directPossible = false;
        d.directReason = msg::kReasonSeveralBlocks;
    }
    // Schema validation; in event mode it runs with the rules, in RunSaxCheck.
    if (m_app.SaxMode()) {
        m_schemaPath = schemaPath;
        m_result.classification.edition = d.edition;
        m_result.classification.isEmw = d.isEmw;
        m_processor.reset();
        m_saxCheckReady = true;
        if (!d.directPossible) m_result.messages.push_back(msg::kDirectSending + d.directReason);
        m_result.classification.formatCode = d.formatCode;
        return true;
    }
    // The parse with the guessed schema serves when the schema is this one.
    const bool guessHolds = guess && guess->tree && d.schemaFile == guess->schemaFile;
    std::unique_ptr<ParsedTree> validating;
    if (guessHolds) {
        validating = std::move(guess->tree);
    } else {
        if (guess) guess->tree.reset();  // of another schema
        try {
            validating = std::make_unique<ParsedTree>(std::string(), schemaPath);
        } catch (const std::bad_alloc&) {
            validating.reset();
        }
    }
    if (!validating) {
        m_result.messages.push_back(msg::kNoSchemaMemory);
    } else {
        ++m_result.state;
        m_parser = std::move(validating);
        bool valid;
        if (guessHolds) {
            valid = guess->valid;
            m_result.findings = std::move(guess->findings);
        } else {
            m_parser->SwapText(m_content);  // lent for the parse
            valid = m_parser->Parse(m_result.findings);
            m_parser->SwapText(m_content);
        }
        bool onlyCharset = false;
        if (!valid) onlyCharset = RewriteCharsetFindings(m_result.findings);
        m_result.classification.formatCode = d.formatCode;
        m_result.classification.edition = d.edition;
        m_schemaPath = schemaPath;
        if (!valid && !onlyCharset && SwitchToOlderSubset()) {
            m_result.findings.clear();  // the tree is the same; only the newest subset's findings go
            valid = true;
        }
        m_schemaValid = valid;
        int placement = 0;
        if (m_result.classification.debitKind != 0 && IsEdition25OrLater(d.formatCode) && (valid || onlyCharset))
            placement = CheckCreditorIdPlacement(*m_parser);
        VerdictInput verdict;
        verdict.valid = valid;
        verdict.onlyCharset = onlyCharset;
        verdict.placement = placement;
        verdict.isEmw = d.isEmw != 0;
        verdict.path = path;
        verdict.edition = m_result.classification.edition;
        m_treeVerdict = std::move(verdict);  // composed once the rules have run
    }
    // Why the file cannot be sent directly.
    if (!d.directPossible) m_result.messages.push_back(msg::kDirectSending + d.directReason);
    // The classification stays for the report.
    m_result.classification.formatCode = d.formatCode;
    if (m_schemaPath.empty()) {
        m_result.classification.edition = d.edition;
        m_schemaPath = schemaPath;
    }
    return true;
}

}  // namespace valorix
