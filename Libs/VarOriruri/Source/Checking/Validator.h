#pragma once
// The checker of one page. The crawl makes one page validator for every page
// it visits; CheckPage builds the page's annotated XML copy (root "doc"),
// lets the validator for the page's type fill it from the downloaded file,
// optionally parses the document the page's scripts build a second time,
// applies the rule set to the copy and writes the page's issues into the
// copy and onto the page. The validator is destroyed when the page is done.
//
// The same class is the base of the type validators (HTML and XHTML, and
// scripts). A type validator is made by CreateValidator for one parse and
// writes into its context, the page validator: every copy-building
// operation acts on the context's document, current node, position, open
// element count and page filter. Only the element-name prefix and the
// pending text belong to the validator called.
//
// Copy building (ValidatorCopy.cpp): at most 500 elements are open at once;
// deeper ones are counted but not created, and their attributes, text,
// comments and processing instructions are dropped.
//
// Everything runs on the scan thread, but for the parse of a crawled page's
// downloaded file, which an OpenSP worker may make ahead into a validator of
// its own (PreparedParse.h), with the page facts that read no crawl state
// (AnnotateAhead), that the check then takes over. A validator is
// never shared, except that its copy is read by the predicate threads while
// the page's predicates run (the copy is not changed until they have finished).
#include "Checking/CopyAnnotations.h"
#include "Checking/PageFilter.h"
#include "Checking/StyleContext.h"
#include "Checking/TextAnalysis.h"
#include "Crawl/Issue.h"
#include "Foundation/Threads/ReleaseInbox.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlElement.h"
#include "Foundation/Xml/XmlNode.h"
#include "FrontEnds/ScriptTreeBuilder.h"
#include "Platform/StringTypes.h"
#include "Settings/Rule.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CLink;
struct CLogTimer;
class CPage;
class CParseLinkRule;
class CPreparedParse;
class ScriptBehaviourState;
struct CLinkRecords;
struct CPredicateRun;

// Ends a page's predicate run (PredicateRules.cpp), waiting for its threads.
struct CPredicateRunEnd
{
    void operator()(CPredicateRun* run) const;
};
// Drops a page's link records (LinkRecords.cpp).
struct CLinkRecordsEnd
{
    void operator()(CLinkRecords* records) const;
};

// Validator modes.
namespace ValidatorMode
{
inline constexpr int32_t Normal = 0;
// The page has more links out than LimitLinksOut2: its file is not parsed.
inline constexpr int32_t TooManyLinks = 1;
// The markup parser cannot go on: no further validation messages.
inline constexpr int32_t ParserStopped = 2;
// An rss or feed element opened: the issue map is emptied, no further
// validation messages.
inline constexpr int32_t Feed = 3;
// No document type declaration, or the crawl's page check: an HTML
// validator in this mode drops every issue it adds.
inline constexpr int32_t PageCheck = 4;
} // namespace ValidatorMode

// The local files a page can be parsed from.
namespace ValidatorPass
{
inline constexpr int None = 0;
inline constexpr int Downloaded = 1;
inline constexpr int RenderedDom = 2;
} // namespace ValidatorPass

// Bit 28 of the column half of a position: found in the rendered document.
inline constexpr uint32_t kScriptedPassFlag = 0x10000000;
// A source position as issues, links and texts record it: the line in the
// low 32 bits, the column with the flags (kScriptedPassFlag) in the high.
inline uint64_t PackPosition(int line, int column, uint32_t flags)
{
    return static_cast<uint32_t>(line) | (static_cast<uint64_t>(static_cast<uint32_t>(column) | flags) << 32);
}
// The bit of the setting SpellingOptions that leaves capitalised words
// unchecked.
inline constexpr int64_t kSpellingIgnoreCapitalised = 4;
// The most elements open at once in an annotated copy.
inline constexpr int32_t kMaxOpenElements = 500;
// The element code of the copy's root.
inline constexpr uint32_t kRootElementCode = 0xE01;

// The name index of a page check: an anchor name in comparison form to the
// name as first written in the page.
using CAnchorIndex = std::map<OsString, OsString>;

class CValidator : public CScriptTreeBuilder
{
public:
    // A page validator: its own context, with a new style context, script
    // state and zeroed page filter.
    CValidator();
    ~CValidator() override;

    CValidator(const CValidator&) = delete;
    CValidator& operator=(const CValidator&) = delete;

    // The validator's type: the base gives its type string; the HTML
    // validator "html", the script validator "jscript".
    virtual utfstring GetType() const;
    virtual bool IsEnabled() const;
    // Parses a file without recording validation messages.
    virtual void HashMimeType(const OsString& file, const utfstring& mimeType);
    // Parses a file into the copy through the type validator for the MIME
    // type (the base); a type validator parses it itself. A type validator
    // that overrides one overload brings the others back into view with
    // "using CValidator::ParseMimeType;". The base never hands a parse to a
    // type validator of the caller's own type: one that lacks its own
    // operation for it would otherwise make itself again without end.
    virtual void ParseMimeType(const OsString& file, const utfstring& mimeType);
    // Parses a text held in memory (style and script texts) into the copy.
    virtual void ParseMimeType(const wchar_t* text, size_t length, const utfstring& mimeType);

    // As the file ParseMimeType; with a page, the type validator works on
    // that page instead of the context's (a linked resource parsed inline).
    void ParseMimeType(const OsString& file, const utfstring& mimeType, CPage* page);

    // The whole check of one page, on the scan thread: clear a re-check's
    // issues, parse the downloaded file, the optional rendered-DOM pass, the
    // rules, the issue output and the release of link texts. While a crawl
    // lets page checks finish later (CPendingPageCheck), it returns with the
    // page's predicates still running on the predicate threads and the rest
    // left to FinishCheck.
    void CheckPage(CPage* page);
    // Whether CheckPage left the end of the check to FinishCheck.
    bool IsCheckPending() const { return m_checkPending; }
    // The end of a check CheckPage left: the predicates' findings filed in
    // the rule set's order, the link records, the page's issues taken and
    // written, and the page check watch told.
    void FinishCheck();
    // FinishCheck in its two steps. EndCheck does what must be done in the
    // crawl's order: the predicates' findings filed and the page's issues
    // taken, with what the copy's issue output needs of them kept; it
    // returns whether FinishCopy is still to come. FinishCopy touches the
    // copy and the validator alone (it may run on another thread once the
    // scan thread has let the validator go): the link records and the
    // issues written into the copy, the statistics rules summed over it,
    // and the page check watch told; its times go to the timers given.
    bool EndCheck();
    void FinishCopy(CLogTimer& rulesTime, CLogTimer& statsTime);
    // Hands over the copy once the check has ended (the predicates no longer
    // read it), for the caller to free where it costs least; the validator is
    // left with an empty one.
    std::unique_ptr<CXmlDoc> ReleaseCopy();
    // The inbox of the thread that made the copy, when it keeps one: the
    // copy costs least to free there.
    const std::shared_ptr<CReleaseInbox>& GetCopyMaker() const { return m_copyMaker; }
    // Builds the copy from the page's local file of the pass (1 downloaded,
    // 2 rendered DOM; 0 builds the frame alone).
    void ParsePage(CPage* page, int pass);
    // ParsePage is OpenCopy, the parse and CloseCopy. OpenCopy makes the
    // document new with its root "doc" as the current node and the
    // response's Content-Language on it (false when no root could be made);
    // CloseCopy writes the page facts on the root, closes it and leaves no
    // current node. Callers that fill the copy themselves use the halves.
    bool OpenCopy(CPage* page, int pass);
    void CloseCopy();
    // The parse this page validator is built for ahead of its page's visit,
    // which gives what the parse reads of the page and keeps what it does to
    // it (PreparedParse.h); null (the page itself) on the scan thread. Type
    // validators see their context's.
    CPreparedParse* GetPreparedParse() const { return m_context->m_prepared; }
    // The annotations that only rules read which this copy carries
    // (CopyAnnotations.h), fixed as the copy is opened.
    uint8_t GetCopyAnnotations() const { return m_context->m_copyAnnotations; }
    void SetPreparedParse(CPreparedParse* prepared) { m_prepared = prepared; }
    // Takes over the parse another page validator made (everything but the
    // page and the prepared parse); the other gets this one's.
    void TakeParse(CValidator& other);
    // Whether the copy shows scripts or load or click handlers, when that was
    // found as the copy was made (a parse prepared ahead); unknown once the
    // copy is made again.
    std::optional<bool> GetCopyHasScripts() const { return m_copyHasScripts; }
    void SetCopyHasScripts(bool hasScripts) { m_copyHasScripts = hasScripts; }
    // Discards the copy and this check's issues and builds the copy again.
    void Reparse(int pass);
    // Mode 3 first empties this validator's issue map.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }

    // The type validator for the MIME type's kind, with this validator's
    // context as its context; null for kinds without one.
    std::unique_ptr<CValidator> CreateValidator(const utfstring& mimeType);

    // The context's scripted-pass flag (0 or 0x10000000).
    uint32_t GetScriptedPassFlag() const;

    // Copy building (ValidatorCopy.cpp). StartElement opens an element under
    // the current node: the prefixed name made a valid XML name, qvx-line
    // and qvx-col; the result is empty when none was made.
    CXmlElement StartElement(const OsString& name, int line, int column, uint32_t elementCode, int spelling);
    // The element name StartElement makes of a name (prefixed, a valid XML
    // name, UTF-8), and StartElement with the name made already: a writer of
    // many elements of one name makes it once.
    utfstring MakeElementName(const OsString& name) const;
    CXmlElement StartNamedElement(const utfstring& xmlName, int line, int column, uint32_t elementCode,
                                  int spelling);
    // Closes the current element with qvx-endtag-line and qvx-endtag-col
    // and the element's text statistics.
    void EndElement(int endLine, int endColumn, int spelling);
    void EndCurrentElement(int spelling);
    // Appends character data to this validator's pending text.
    void AppendText(const wchar_t* text);

    // CScriptTreeBuilder (and the same operations for other callers).
    void StartElement(const OsString& name, int line, int column) override;
    void EndCurrentElement() override;
    void SetAttribute(const OsString& name, const OsString& value) override;
    void AppendText(const OsString& text) override;
    // The context's current position becomes the given one; a current
    // element gets it as its qvx-line and qvx-col.
    void SetPosition(int line, int column) override;
    // Where a text parsed from memory begins in the page.
    int GetCurrentLine() const override { return m_textStartLine; }
    int GetCurrentColumn() const override { return m_textStartColumn; }
    ScriptBehaviourState* GetScriptState() override;
    xmlNodePtr GetCurrentNode() override;
    xmlDocPtr GetXmlDoc() override;

    // Copy writers (ValidatorWriters.cpp). Writers on the current element
    // act on the context's current node and do nothing while more than 500
    // elements are open or when it is not an element; writers on a given
    // element have no depth limit and do nothing on an empty one. Text
    // values enter the attribute name and, for indexed names, the value into
    // the page filter; number values enter the name only.
    void SetAttributeUtf8(const OsString& name, const utfstring& value);
    // The same with the name in UTF-8 already.
    void SetAttributeUtf8(const utfstring& name, const utfstring& value);
    void SetAttributeUtf8(const char* name, const utfstring& value);
    void SetAttributeAnsi(const OsString& name, const char* value);
    void SetAttributeLong(const OsString& name, int64_t value);
    // The same with the name in UTF-8 already: the digits go to libxml2 as
    // they are (a flag is the number 1).
    void SetAttributeLong(const char* name, int64_t value);
    // The low 8 bits of the value as an unsigned number (callers pass 1).
    void SetAttributeFlag(const OsString& name, int value);
    void SetElementAttributeAnsi(const CXmlElement& element, const OsString& name, const char* value);
    void SetElementAttributeW(const CXmlElement& element, const OsString& name, const OsString& value);
    void SetElementAttributeUtf8(const CXmlElement& element, const OsString& name, const utfstring& value);
    void SetElementAttributeLong(const CXmlElement& element, const OsString& name, int64_t value);
    void AppendTextUtf8(const utfstring& text);
    // Moves this validator's pending text into the context's current node
    // (characters XML does not allow become spaces) and hands it to the
    // context's text analysis.
    void FlushText();
    void AppendComment(const OsString& text);
    void AppendProcessingInstruction(const OsString& target, const OsString& content);

    // The page filter (CPageFilter) under the names the rules know it by.
    static void AddToFilter(CPageFilter* filter, const OsString& name, const utfstring& value);
    static bool MayMatch(const CPageFilter* filter, const RuleFilterKeys& keys);

    // Steps of the check that other parts of page checking provide.
    // Issues: empties the page's stored issues before a re-check, and writes
    // the issue map into the copy and onto the page (ValidatorIssues.cpp).
    void ClearPageIssues();
    // The page's issues as the copy shows them, taken on the scan thread
    // (TakeIssueOutput) and written later (OutputIssues, which then sums
    // the statistics rules over the copy).
    void TakeIssueOutput();
    void OutputIssues(CLogTimer& statsTime);
    // After a second pass over the page: one issue per rule, by rule id.
    void RegroupIssues(CPage* page);
    // The issues collected in this check become the page's (merged with the
    // ones ClearPageIssues kept) and are counted on its tally.
    void TakeCheckIssues();
    // qvx-issue-count and qvx-issue-location-count on the copy's root.
    void OutputIssueCounts();
    // Rule application (ValidatorRules.cpp): the link-parsing rules add the
    // links the copy holds to the page and the crawl, then the menu check,
    // the rules' predicates and the link records.
    void CheckRules();
    void ApplyLinkRule(CParseLinkRule& rule);
    // A link of the page found by a rule; none when the address makes no
    // link or the crawl drops it. With parse inline, the linked resource is
    // fetched and its element added under the current node.
    CLink* AddLink(const utfstring& address, int linkType, uint64_t position, bool parseInline,
                   int64_t maxDepth, const utfstring& expectedMimeType);
    // The element's start-tag (or end-tag) position, from its nearest
    // element that has one; line and column word packed as issue locations.
    uint64_t GetNodePosition(const CXmlNode& element, bool endTag) const;
    // Every enabled rule's predicate on the copy, where the page filter
    // admits it: an issue at every node it selects, or at the page when it
    // yields a true value (PredicateRules.cpp: the predicates run on the
    // predicate threads, the copy left unchanged meanwhile). It is
    // StartPredicateRules, which hands them to the predicate threads (or,
    // without them, evaluates them) and returns, and FinishPredicateRules,
    // which waits for them and files what they found in the rule set's
    // order, with the rules' counts, the page's step budget and the log.
    // The rules that read the link records wait for FinishPredicateRules,
    // which writes the records first.
    void ApplyPredicateRules();
    void StartPredicateRules();
    void FinishPredicateRules();
    // How many threads run a page's predicates (0: as many as the machine
    // has cores, up to 4: more gain little and each keeps memory of its own); returns the number before.
    static size_t SetPredicateThreads(size_t threads);
    // The predicate threads live from the start of a checking crawl to its
    // end; without them the scan thread runs the predicates alone.
    static void BeginPredicateThreads();
    static void EndPredicateThreads();
    // Link labels and menus (LinkLabels.cpp).
    void ComputeAccessibleName(const CXmlNode& element, CLink* link);
    void CheckMenuStructure();
    // qvx-linksin and qvx-linksout under the root (LinkRecords.cpp): the
    // facts of the page's links as they are now are taken under the web
    // lock (TakeLinkRecords) and formatted and written into the copy
    // (WriteLinkRecords), which may be later and on another thread.
    void TakeLinkRecords();
    void WriteLinkRecords();
    // Page facts on the root element.
    void AnnotateDocument(CXmlElement& root);
    // The page facts that the parse and the settings alone give, made where
    // the parse was made ahead of the visit (PreparedParse.cpp), at the
    // parse's end: the text measures and phrases, kept aside for
    // AnnotateDocument to move onto the root in their place, and the
    // response headers (as foreseen) under the current node. The close of
    // the copy then writes only the facts that read the crawl.
    void AnnotateAhead(const std::map<utfstring, utfstring>& responseHeaders);
    // Releases the label texts of the page's links after the check.
    void ReleaseLinkTexts();
    // Writes the context's misspelt words at an element boundary.
    void OutputSpellingErrors(int spelling);
    // Whether the rule application finds an HTML page's links in its copy
    // (the HTML link extractor then leaves them to it).
    static bool FindsLinksInCopy();

    // The validators of every kind that exist in the process.
    static int64_t CountLive();

    // Accessors.
    CValidator* GetContext() const { return m_context; }
    bool IsPageValidator() const { return m_context == this; }
    CPage* GetPage() const { return m_page; }
    // The page a type validator works on: its own when one was given, else
    // the context's.
    CPage* GetWorkPage() const;
    void SetPage(CPage* page) { m_page = page; }
    // The copy. After the check it holds the parts of the link records
    // something reads (LinkRecordReaders.h): every part while a
    // CPageCheckWatch lives.
    CXmlDoc& GetDocument() { return m_context->m_document; }
    const CXmlDoc& GetDocument() const { return m_context->m_document; }
    CXmlNode GetCurrentXmlNode() const { return m_context->m_currentNode; }
    void SetCurrentXmlNode(const CXmlNode& node) { m_context->m_currentNode = node; }
    int32_t GetOpenElementCount() const { return m_context->m_openElements; }
    CPageFilter* GetPageFilter() const { return m_context->m_pageFilter.get(); }
    CTextAnalysis& GetTextAnalysis() { return m_context->m_textAnalysis; }
    std::map<utfstring, CIssue>& GetIssueMap() { return m_context->m_issueMap; }
    CAnchorIndex& GetAnchorIndex() { return m_context->m_anchorIndex; }
    CStyleContext* GetStyleContext() const { return m_context->m_styleContext.get(); }
    const OsString& GetPendingText() const { return m_pendingText; }
    void SetElementPrefix(const OsString& prefix) { m_elementPrefix = prefix; }
    const utfstring& GetTypeString() const { return m_type; }
    void SetType(const utfstring& type) { m_type = type; }
    int GetContextLine() const { return m_context->m_currentLine; }
    int GetContextColumn() const { return m_context->m_currentColumn; }
    std::map<utfstring, CLink*>& GetLabelMap() { return m_context->m_labelMap; }
    std::map<xmlNodePtr, uint64_t>& GetContextHashCache() { return m_context->m_contextHashCache; }

protected:
    // A type validator for the context: no page, no style context, script
    // state or page filter of its own; its context is the page validator.
    explicit CValidator(CValidator& context);

    // Runs the call on the type validator, catching and logging the failures
    // a parse may raise so that the check goes on with what the copy holds.
    static void RunGuarded(const char* operation, const std::function<void()>& call);

private:
    // The context's current element unless more than 500 elements are open
    // (then, or when the current node is no element, an empty one).
    CXmlElement GetWritableElement() const;
    // A type validator of this type validator's own type.
    bool IsOwnType(const CValidator& typeValidator) const;
    // Asks the browser control for the page's rendered document and stores
    // it as the page's rendered-DOM file, when the first copy shows scripts
    // or load or click handlers; true when one was stored.
    bool StoreRenderedDom();
    // Content-Language of the response as the copy's "lang" and the text
    // analysis's language.
    void SetDocumentLanguage(CXmlElement& root);
    // The page facts of the text analysis and the phrases settings, on the
    // element (the root, or the holder AnnotateAhead keeps them on).
    void WriteTextFacts(const CXmlElement& element);
    // The response headers under the current node.
    void WriteResponseHeaders(const std::map<utfstring, utfstring>& headers);
    // Frees what AnnotateAhead made and the close did not take.
    void DropAnnotationAhead();
    // The markup of a srcdoc frame as its page's downloaded file.
    void StoreSrcdocFrame(CPage& target, const utfstring& markup);
    // The linked resource's element under the current node: from the
    // target's cache while fresh, else fetched and parsed into it.
    void ParseInline(CLink& link, CPage& target, uint64_t position, const utfstring& expectedMimeType);
    // An element or processing instruction node as the last child of the
    // context's current node, unless more than 500 elements are open.
    void AppendNode(const CXmlNode& node);

    CPage* m_page = nullptr; // not owned
    CTextAnalysis m_textAnalysis;
    std::map<utfstring, CIssue> m_issueMap;
    CAnchorIndex m_anchorIndex;
    CXmlDoc m_document;
    std::shared_ptr<CReleaseInbox> m_copyMaker;
    // What AnnotateAhead made for the copy's close: the element (outside the
    // copy, freed before it) holding the text facts, and whether the
    // response headers are in the copy already.
    struct CNodeFree
    {
        void operator()(xmlNode* node) const;
    };
    std::unique_ptr<xmlNode, CNodeFree> m_textFactsAhead;
    bool m_headersAhead = false;
    CValidator* m_context; // not owned; this for a page validator
    std::unique_ptr<CStyleContext> m_styleContext;
    std::unique_ptr<ScriptBehaviourState> m_scriptState;
    CXmlNode m_currentNode;
    OsString m_pendingText;
    int32_t m_openElements = 0;
    int32_t m_textStartLine = 1;
    int32_t m_textStartColumn = 1;
    int32_t m_currentLine = 1;
    int32_t m_currentColumn = 1;
    uint32_t m_scriptedPassFlag = 0;
    uint8_t m_copyAnnotations = kAllCopyAnnotations;
    // Gives an element of this (context's) copy its line and column.
    void PlaceElement(const CXmlElement& element, int line, int column) const;
    OsString m_elementPrefix;
    utfstring m_type;
    int32_t m_mode = ValidatorMode::Normal;
    // Accessible-name computation of links: label to the first link that
    // carried it, and a link's parent element to its context hash.
    std::map<utfstring, CLink*> m_labelMap;
    std::map<xmlNodePtr, uint64_t> m_contextHashCache;
    std::unique_ptr<CPageFilter> m_pageFilter;
    // The srcdoc frames of this check, numbered from 1.
    int32_t m_srcdocCount = 0;
    CPreparedParse* m_prepared = nullptr; // not owned
    // The page's predicates while they run, its link records until they are
    // written, whether the check shows its issues in the copy, and whether
    // FinishCheck is still to come.
    std::unique_ptr<CPredicateRun, CPredicateRunEnd> m_predicateRun;
    std::unique_ptr<CLinkRecords, CLinkRecordsEnd> m_linkRecords;
    // The parts of the link records the rules of the page's predicate run
    // read (LinkRecordReaders.h).
    uint8_t m_linkRecordPartsRead = 0;
    struct CIssueOutput
    {
        utfstring m_ruleId;
        int64_t m_priority = 0;
        int64_t m_count = 0;
        std::vector<utfstring> m_categoryIds;
    };
    std::optional<std::vector<CIssueOutput>> m_issueOutput;
    bool m_showIssues = false;
    bool m_checkPending = false;
    std::optional<bool> m_copyHasScripts;
};

// The type validators' makers: each type validator's own unit defines its
// maker; a maker gives none while its class does not exist.
std::unique_ptr<CValidator> MakeHtmlValidator(CValidator& context);
std::unique_ptr<CValidator> MakeJscriptValidator(CValidator& context);
