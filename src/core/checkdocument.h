// CheckDocument: one check of one file, from its bytes to the verdict. Everything
// the check finds stays in the document: the summary messages (verdict first),
// the findings with line and column, the check state and the classification
// of the file. The front ends read it; the rules write only into the findings
// and the tally they are handed.
#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/detect.h"
#include "core/verdict.h"
#include "platform/clock.h"
#include "rules/classification.h"
#include "rules/statusreport.h"
#include "rules/summary.h"
#include "xml/parsedtree.h"

namespace valorix {

class AppValues;
class IPrompt;
class IEventSink;
class EventRuleProcessor;
class CheckDocument;
struct PrecheckResult;

/// The file a check reads: its bytes and its name.
struct CheckSource {
    std::istream& file;
    std::string path;  ///< as shown in messages (CP1252)
};

/// How one check runs: set by the front end before the check.
struct CheckOptions {
    /// Tree mode tries the validating parse with the guessed schema first;
    /// false: always the parse without schema, then the validating one (the
    /// reference the tests compare with).
    bool tryOnePass = true;
    /// Event mode without anything to draw (the command line): the check runs
    /// the validating rule pass with the classification that the root and
    /// the first codes suggest, and the collecting pass only when that pass
    /// cannot show the file well-formed or its classification another.
    bool oneEventPass = false;
    /// The summary slip of a payment file is made (in event mode read in the
    /// rule pass where it shows the file valid).
    bool slip = false;
    /// Event mode: what draws the rows while the rule pass runs, asked for
    /// once the text is loaded and well-formed; null (or a null answer): nothing draws.
    std::function<IEventSink*(const CheckDocument&)> eventRows;
    /// The history's answer for the slip: lines for the summary (the second
    /// submission of a file); null: the check keeps no history.
    std::function<std::vector<std::string>(const FileSummary&)> history;
    /// Finds the sent file a status report answers (the history's entry) and
    /// its transactions' lines in it; null: the report's table stands alone.
    std::function<void(StatusReport&)> matchStatus;
};

/// Characters of a file that is not well-formed and declares no encoding
/// that explains them (umlauts and sharp s): each is a report line.
struct StrayCharacters {
    /// Text positions of every such character, in text order.
    std::vector<long> positions;
    /// The first ones, with line and column (CP1252 text).
    Findings listed;
    /// The line that counts the others; "" when every one is listed.
    std::string more;
};

/// What a check produces. The front ends read it; the check writes it.
struct CheckResult {
    /// The summary messages (CP1252), the verdict first, the closing hints last.
    std::vector<std::string> messages;
    /// Report lines after the messages that are no message of their own (the
    /// namespace note).
    std::vector<std::string> notes;
    /// The findings with their positions, in the order they were found.
    Findings findings;
    StrayCharacters stray;
    /// -1: nothing loaded; 0: not well-formed; 1: well-formed; 2: validated; 3: and correct.
    int state = -1;
    /// The composed verdict says the file is correct (also: correct but for
    /// unsupported characters); false before a verdict and after a negative one.
    bool verdictPositive = false;
    /// The user stopped the check (event mode's rule pass): nothing of it stands.
    bool cancelled = false;
    Classification classification;
    /// Transactions without an end-to-end reference: the report names the
    /// first and counts the others.
    uint32_t missingReferences = 0;
    /// The summary slip, when it was asked for and the file is well-formed.
    std::optional<FileSummary> slip;
    /// The bank's answer: what a well-formed status report (pain.002) says,
    /// or the returns in a statement; none for payment files.
    std::optional<StatusReport> status;

    /// A finding as the report words it: the missing reference's hint says
    /// how many further transactions lack one.
    std::string ReportText(const Finding& finding) const;
};

class CheckDocument {
public:
    CheckDocument(const AppValues& app, IPrompt& prompt);
    ~CheckDocument();
    CheckDocument(const CheckDocument&) = delete;
    CheckDocument& operator=(const CheckDocument&) = delete;

    /// Checks the file from its bytes to the verdict and the closing hints:
    /// everything a front end shows is in the result. Throws ParserFailure
    /// when the parser library fails.
    const CheckResult& Run(CheckSource input, const CheckOptions& options = {});
    const CheckResult& Result() const { return m_result; }

    /// Event mode: what the collecting pass reads for detection.
    struct EventFacts {
        bool wellFormed = false;
        Findings findings;
        std::string root, ns;
        std::vector<std::string> attrNames, attrValues;
        int prefixCount = 0;
        std::vector<std::string> localInstruments, serviceLevels;
        uint32_t elementCount = 0;
    };

    /// The checked file's name as messages show it (CP1252); "" before a check.
    const std::string& PathName() const { return m_pathName; }
    /// The file's text as the check read it (decoded to what the parser reads).
    const std::string& Text() const { return m_content; }
    /// The parser reads the text as UTF-8: its columns count characters.
    bool TextIsUtf8() const { return m_textIsUtf8; }
    /// Tree mode: the parsed document; null in event mode and before a parse.
    ParsedTree* Tree() const { return m_parser.get(); }
    /// Event mode: the elements the pass counted.
    uint32_t ElementCount() const { return m_elementCount; }
    /// When the check started (the clock's date).
    LocalTime CheckTime() const { return m_checkTime; }
    /// The schema the file was validated against; "" when none.
    const std::string& SchemaPath() const { return m_schemaPath; }
    /// One validating pass served for well-formedness and validity.
    bool SinglePass() const { return m_singlePass; }
    /// Where the XML declaration was found: -1 at the start, 0 after other characters, 1 not at all.
    int DeclarationPosition() const { return m_declPosition; }
    /// Tree mode: the root element's namespace.
    const std::string& RootNamespace() const { return m_rootNamespace; }
    /// The slip is read from what the check read (the valid tree, or the
    /// rule pass that showed the file valid), not from the text once more.
    bool SlipFromCheck() const { return m_passSlip || (m_parser && m_schemaValid && m_result.state >= 2); }

private:
    friend struct CheckDocumentProbe;  // the tests' view of the check's inner state
    /// The slip of the checked file; `file` gives the file's own bytes for
    /// its hash. A file valid against its schema is read from the tree.
    FileSummary Summary(std::istream& file);
    /// Event mode: validates the loaded text and applies every rule in one
    /// event pass, drawing through `sink` (may be null). False when the user
    /// cancelled; throws ParserFailure when the pass failed.
    bool RunSaxCheck(IEventSink* sink);
    /// The closing messages of a well-formed file's check: the hint about
    /// BICs that could not be asked for want of a valid SCL directory (once),
    /// then the slip and the history's answer.
    void AddClosingMessages(std::istream& file);
    /// The stray characters of a file that is not well-formed.
    void FindStrayCharacters();
    /// The composed verdict goes to the head of the messages; a positive one
    /// raises the check state.
    void BuildVerdict(bool valid, bool onlyCharset, int placement, bool isEmw, const std::string& path,
                      const std::string& edition);
    /// Appends the processor's findings to the document's.
    void CopyProcessorRecords();
    /// True, with schema and edition switched to the older DK subset, when the
    /// subset is chosen automatically and the older one accepts the text.
    bool SwitchToOlderSubset();
    /// The older DK subset's schema a rejected file is tried against; "" when
    /// the subset is pinned or the edition has none.
    std::string OlderSubsetSchema() const;
    void Load(CheckSource& input);
    /// Nothing of an earlier check (or of a guess that did not hold) stays.
    void ResetResult();
    static EventFacts CollectEventFacts(const std::string& text);
    /// Tree mode: the file validated against the schema its root start tag
    /// suggests, before anything else is known.
    struct GuessedParse {
        std::unique_ptr<ParsedTree> root;  ///< the root start tag alone, parsed without schema
        std::unique_ptr<ParsedTree> tree;  ///< the whole file, validated; null: no guess
        std::string schemaFile;
        Findings findings;
        bool valid = false;
        bool clean = false;  ///< no finding at all: well-formed and valid
        /// The older DK subset, validated at the same time on another core
        /// when the newest one is chosen automatically: its schema ("": not
        /// run) and whether the file is valid against it (and so well-formed).
        std::string olderSchema;
        bool olderValid = false;
    };
    GuessedParse ParseWithGuessedSchema(std::string& text) const;

    // The three ways to check a text. Each owns the text it reads: it stays
    // with the document once the check holds, and a way that finds its guess
    // wrong hands it back for the next.
    /// Event mode with nothing to draw: one validating rule pass with the
    /// classification that the root and the first codes suggest. The text
    /// back (and the result reset) when the guess does not hold, with what
    /// the collecting pass read in `collected` when it ran.
    std::optional<std::string> CheckInOneEventPass(std::string text, const PrecheckResult& pre, const std::string& path,
                                                   std::optional<EventFacts>& collected);
    /// Tree mode: the clean guessed parse stands for both parses. The text
    /// back when the file turns out to need another schema.
    std::optional<std::string> CheckInGuessedParse(std::string text, const PrecheckResult& pre, const std::string& path,
                                                   GuessedParse& guess);
    /// The plain way: a pass for well-formedness (tree mode: the parse
    /// without schema; event mode: the collecting pass, unless `facts` holds
    /// what it read), then validation (a guessed parse of the schema that
    /// detection picks serves) or, in event mode, the rule pass.
    void CheckInTwoPasses(std::string text, const PrecheckResult& pre, const std::string& path, GuessedParse* guess,
                          const EventFacts* facts);

    /// What the pass for well-formedness read: detection's input and the
    /// encoding the parser judged.
    struct FirstRead {
        bool wellFormed = false;
        DetectInput det;
        std::string judgedEncoding;
    };
    /// Nothing of an earlier way's parse stays; the check's time starts.
    void StartText();
    /// Tree mode: the root as the parse without schema gives it (m_parser).
    FirstRead ReadRoot();
    /// Event mode: what the collecting pass read.
    FirstRead ReadFacts(const EventFacts& facts, const PrecheckResult& pre);
    /// The check from well-formedness on: detection, then validation or the
    /// set-up of the rule pass; the text goes to the document. With
    /// `singlePass` the clean guessed parse stands for both parses; false
    /// (the text back in `text`) when the file needs another schema.
    bool CheckText(std::string& text, const PrecheckResult& pre, const std::string& path, FirstRead read,
                   GuessedParse* guess, bool singlePass);
    /// Tree mode: the rules over the parsed document, once it is loaded.
    void RunTreeRules();

    const AppValues& m_app;
    IPrompt& m_prompt;
    CheckOptions m_options;
    CheckResult m_result;

    std::vector<std::string> m_rootAttrNames, m_rootAttrValues;  // of the event passes
    std::unique_ptr<ParsedTree> m_parser;
    std::unique_ptr<EventRuleProcessor> m_processor;
    std::string m_content;
    std::string m_pathName;  ///< path of the loaded file; empty before a check
    std::string m_rootNamespace;
    std::string m_schemaPath;
    RuleTally m_tally;
    /// The subset was chosen automatically: a file the newest one rejects is tried against the older one.
    bool m_subsetFallback = false;
    /// The file's format has ended and the profile makes that an error
    /// (OPTION/RETIRED=error): the verdict is negative.
    bool m_formatEnded = false;
    int m_declPosition = 1;
    /// The parser reads `m_content` as UTF-8 (declared so, or declaring no
    /// encoding): its columns then count characters, not bytes.
    bool m_textIsUtf8 = true;
    uint32_t m_elementCount = 0;
    LocalTime m_checkTime{};
    /// Event mode: the rule pass is still to run: the load got as far as it
    /// (no early stop) and did not run it itself.
    bool m_saxCheckReady = false;
    /// One validating pass served for well-formedness and validity (tree
    /// mode), or for the collecting pass too (event mode, oneEventPass).
    bool m_singlePass = false;
    /// Tree mode: the tree was validated without any finding of the parser
    /// (against the newest or the older DK subset).
    bool m_schemaValid = false;
    /// The newest DK subset rejected the file and the older one accepts it,
    /// without any finding: the file is well-formed too.
    bool m_switchedToOlder = false;
    /// Event mode: the slip read in the rule pass, when the pass showed the
    /// file valid, so its values read as the text gives them.
    std::optional<FileSummary> m_passSlip;
    /// Tree mode: what the validation says of the verdict, composed with the
    /// rules' findings once they have run.
    std::optional<VerdictInput> m_treeVerdict;
    /// The older DK subset's schema already validated against, and the answer.
    std::string m_olderSchemaChecked;
    bool m_olderValid = false;
};

}  // namespace valorix
