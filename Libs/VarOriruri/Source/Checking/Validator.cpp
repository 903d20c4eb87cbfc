// The page validator's life and the order of a page check: the copy's frame,
// the type validator factory and the guarded runs of type validators.
#include "Checking/Validator.h"

#include "Checking/HtmlSnapshot.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/PendingPageCheck.h"
#include "Checking/PreparedParse.h"
#include "Checking/RuleGuard.h"
#include "Checking/TimedScope.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/PageRequest.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/ScriptBehaviour.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/Rule.h"
#include "WebAccess/Http/BrowserControl.h"

#include <atomic>
#include <exception>
#include <new>

namespace
{

int32_t GetPageStatus(const CPage* page)
{
    // Zero stands for "no page"; the status of a real page is read under the web's lock.
    if (!page)
        return 0;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return page->GetStatus();
}

// Raised by both constructors and lowered by the destructor; atomic, so validators made and
// destroyed on different threads keep the count right.
std::atomic<int64_t> s_liveValidators{0};

bool IsMarkupValidationIssue(const CIssue& issue)
{
    // The cast gives null for a missing rule and for one that is not a CRule, and both count as no
    // markup issue.
    const auto* rule = dynamic_cast<const CRule*>(issue.m_rule);
    return rule && (rule->FindCategoryRef("W3cHtml") || rule->FindCategoryRef("W3cHtml5"));
}

} // namespace

// A validator made this way is its own context and owns the style context, script state and page
// filter.
CValidator::CValidator()
    : m_context(this), m_styleContext(std::make_unique<CStyleContext>()),
      m_scriptState(std::make_unique<ScriptBehaviourState>()), m_pageFilter(std::make_unique<CPageFilter>())
{
    ++s_liveValidators;
}

// Takes the context's context, not the validator passed in, so nested type validators all point
// straight at the page validator. That one must outlive them.
CValidator::CValidator(CValidator& context) : m_context(context.m_context)
{
    ++s_liveValidators;
}

CValidator::~CValidator()
{
    // The predicate threads read the copy until the run has ended.
    m_predicateRun.reset();
    DropAnnotationAhead();
    m_document.Close();
    --s_liveValidators;
}

// The swap leaves this validator with an empty document. The predicate run ends first, and the
// current node and cached facts are reset so that nothing here refers to nodes the caller now
// owns.
std::unique_ptr<CXmlDoc> CValidator::ReleaseCopy()
{
    m_predicateRun.reset();
    DropAnnotationAhead();
    auto copy = std::make_unique<CXmlDoc>();
    copy->Swap(m_document);
    m_copyMaker.reset();
    m_copyHasScripts.reset();
    m_currentNode = CXmlNode();
    return copy;
}

int64_t CValidator::CountLive()
{
    return s_liveValidators.load();
}

utfstring CValidator::GetType() const
{
    return m_type;
}

bool CValidator::IsEnabled() const
{
    return true;
}

uint32_t CValidator::GetScriptedPassFlag() const
{
    return m_context->m_scriptedPassFlag;
}

CPage* CValidator::GetWorkPage() const
{
    // A type validator has a page of its own only when ParseMimeType was given one; otherwise the
    // context's page is used.
    return m_page ? m_page : m_context->m_page;
}

void CValidator::SetMode(int32_t mode)
{
    // Entering feed mode discards the issues collected so far; other modes keep them.
    if (mode == ValidatorMode::Feed)
        m_issueMap.clear();
    m_mode = mode;
}

bool CValidator::IsOwnType(const CValidator& typeValidator) const
{
    // Keeps a type validator from starting another of its own type. The page validator is exempt
    // because m_type already holds the page's type after the first parse, and Reparse would
    // otherwise be turned away here.
    return !IsPageValidator() && typeValidator.GetType() == GetType();
}

std::unique_ptr<CValidator> CValidator::CreateValidator(const utfstring& mimeType)
{
    const utfstring kind = GetMimeTypeKind(mimeType);
    if (kind == kMimeKindHtml)
        return MakeHtmlValidator(*this);
    if (kind == kMimeKindScript)
        return MakeJscriptValidator(*this);
    // Other kinds have no type validator, so callers must expect null.
    return nullptr;
}

// Logs and swallows the failures listed here, so a type validator that breaks off leaves what it
// has written so far and the page check goes on. An exception of another type still reaches the
// caller.
void CValidator::RunGuarded(const char* operation, const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CValidator::%hs: caught unexpected CError\n", operation);
        // CError is thrown by pointer, so the handler has to release it.
        CError::Release(error);
    }
    catch (const std::bad_alloc&)
    {
        // Must stand before the std::exception handler, which would otherwise catch it as the base
        // class.
        g_theLog.Log(kLogError, "CValidator::%hs: caught unexpected std::bad_alloc\n", operation);
    }
    catch (const std::exception& exception)
    {
        g_theLog.Log(kLogError, "CValidator::%hs: caught unexpected std::exception %hs\n", operation,
                     exception.what());
    }
    catch (const char* text)
    {
        // The front ends raise their fatal errors as bare texts.
        g_theLog.Log(kLogError, "CValidator::%hs: caught unexpected text %hs\n", operation, text ? text : "");
    }
}

void CValidator::ParseMimeType(const OsString& file, const utfstring& mimeType)
{
    ParseMimeType(file, mimeType, nullptr);
}

void CValidator::ParseMimeType(const OsString& file, const utfstring& mimeType, CPage* page)
{
    std::unique_ptr<CValidator> typeValidator = CreateValidator(mimeType);
    if (!typeValidator)
    {
        // The kind is noted even when nothing can parse it; the first kind noted stays.
        if (m_type.empty())
            m_type = GetMimeTypeKind(mimeType);
        return;
    }
    if (IsOwnType(*typeValidator))
        return;
    // Noted before the link limit, the enabled test and the status test, so a page that is not
    // parsed still has its type.
    if (IsPageValidator() && m_type.empty())
        m_type = typeValidator->GetType();

    const CPage* contextPage = m_context->m_page;
    // With a parse made ahead, the link limit and the status are judged by its stored facts and
    // not by the live page.
    CPreparedParse* const prepared = GetPreparedParse();
    size_t linksOut = 0;
    if (contextPage && !prepared)
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        linksOut = contextPage->m_linksOut.size();
    }
    // The limit itself is allowed: with a limit of 100, a page with 100 links is parsed and one
    // with 101 gets the mode TooManyLinks.
    if (prepared ? prepared->GetFacts().tooManyLinks
                 : static_cast<int64_t>(linksOut) > g_thePrefs.m_limitLinksOut.m_value)
    {
        m_mode = ValidatorMode::TooManyLinks;
        return;
    }
    if (!typeValidator->IsEnabled())
    {
        g_theLog.Log(kLogError, "CValidator::ParseMimeType: %hs validator disabled\n",
                     typeValidator->GetType().c_str());
        return;
    }
    if (prepared ? !prepared->GetFacts().success : !IsSuccessStatus(GetPageStatus(contextPage)))
        return;
    if (page)
        typeValidator->m_page = page;
    RunGuarded("ParseMimeType", [&] { typeValidator->ParseMimeType(file, mimeType); });
}

void CValidator::ParseMimeType(const wchar_t* text, size_t length, const utfstring& mimeType)
{
    std::unique_ptr<CValidator> typeValidator = CreateValidator(mimeType);
    if (!typeValidator || IsOwnType(*typeValidator))
        return;
    // Embedded text begins where the context's parse now stands, so that position is handed over
    // before parsing. The link limit, enabled and status tests of the file overload are not
    // applied here.
    typeValidator->m_textStartLine = m_context->m_currentLine;
    typeValidator->m_textStartColumn = m_context->m_currentColumn;
    RunGuarded("ParseMimeType", [&] { typeValidator->ParseMimeType(text, length, mimeType); });
}

// Passes the same tests as the file overload of ParseMimeType except for the link limit, and
// leaves m_type and m_mode alone.
void CValidator::HashMimeType(const OsString& file, const utfstring& mimeType)
{
    std::unique_ptr<CValidator> typeValidator = CreateValidator(mimeType);
    if (!typeValidator || IsOwnType(*typeValidator))
        return;
    if (!typeValidator->IsEnabled())
    {
        g_theLog.Log(kLogError, "CValidator::HashMimeType: %hs validator disabled\n",
                     typeValidator->GetType().c_str());
        return;
    }
    if (!IsSuccessStatus(GetPageStatus(m_context->m_page)))
        return;
    // The failures are logged under the parse's name, as for ParseMimeType.
    RunGuarded("ParseMimeType", [&] { typeValidator->HashMimeType(file, mimeType); });
}

bool CValidator::OpenCopy(CPage* page, int pass)
{
    // Written to the context, where GetScriptedPassFlag reads it for type validators too.
    m_context->m_scriptedPassFlag = pass == ValidatorPass::RenderedDom ? kScriptedPassFlag : 0;
    // A parse made ahead carries what the crawl's copies carried when the
    // page was downloaded, which its adoption compares with now.
    m_context->m_copyAnnotations = m_context->m_prepared ? m_context->m_prepared->GetFacts().copyAnnotations
                                                         : GetCopyAnnotationsToWrite();
    m_page = page;
    m_copyHasScripts.reset();
    DropAnnotationAhead();
    m_document.Close();
    m_document.NewDocWithNameDictionary();
    m_copyMaker = CReleaseInbox::Current();
    m_document.RegisterXmlNamespaces();
    // The new document has to be the current node, and the open element count zero, before the
    // root is started below.
    m_currentNode = CXmlNode::FromDoc(m_document);
    m_openElements = 0;
    m_pendingText.clear();
    // Each pass measures the text afresh; the report language stands for
    // the page's language until the page declares one.
    m_textAnalysis = CTextAnalysis();
    m_textAnalysis.SetDefaultLanguage(OsToUtf8(g_thePrefs.m_reportLanguage.m_value));
    m_textAnalysis.EnableSpelling(g_thePrefs.m_spellingLanguage.m_value,
                                  (g_thePrefs.m_spellingOptions.m_value & kSpellingIgnoreCapitalised) != 0);
    CXmlElement root = StartElement(L"doc", 1, 1, kRootElementCode, 0);
    // Without a root there is nothing to parse into; ParsePage then returns without calling
    // CloseCopy.
    if (!root.IsElement())
        return false;
    SetDocumentLanguage(root);
    return true;
}

void CValidator::CloseCopy()
{
    CXmlElement root(m_document);
    // The annotations are written while the root is still open; the facts made ahead are dropped
    // only afterwards.
    AnnotateDocument(root);
    DropAnnotationAhead();
    EndElement(0, 0, 0);
    m_currentNode = CXmlNode();
}

void CValidator::CNodeFree::operator()(xmlNode* node) const
{
    // xmlFreeNode looks at the node's document to see which names belong to its dictionary, so a
    // node tied to the copy must be freed while the copy still exists.
    xmlFreeNode(node);
}

// Called before the copy is closed or given away, so nothing prepared for one copy is carried into
// the next.
void CValidator::DropAnnotationAhead()
{
    m_textFactsAhead.reset();
    m_headersAhead = false;
}

void CValidator::SetDocumentLanguage(CXmlElement& root)
{
    if (!m_page)
        return;
    utfstring language;
    if (const CPreparedParse* prepared = GetPreparedParse())
        language = prepared->GetFacts().contentLanguage;
    else
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        language = m_page->m_headers.GetDocumentLanguage();
    }
    // No language in the headers leaves the report language set by OpenCopy in force and the root
    // without a lang attribute.
    if (language.empty())
        return;
    m_textAnalysis.SetLanguage(language);
    // Not entered into the page filter.
    root.SetAttributeUtf8(L"lang", language);
}

void CValidator::ParsePage(CPage* page, int pass)
{
    CTimedScope timed(WebTimer::ParseValidator);
    if (!OpenCopy(page, pass))
        return;
    // With pass None the copy is still opened and closed, which gives a document holding just the
    // annotated root.
    if (pass != ValidatorPass::None && page)
    {
        const OsString file = CBrowserControl::GetLocalFile(page, pass);
        // The qualified name runs this class's version, which picks a type validator, whatever the
        // dynamic type of the object.
        CValidator::ParseMimeType(file, page->GetEffectiveMimeType(), nullptr);
    }
    CloseCopy();
}

void CValidator::Reparse(int pass)
{
    DropAnnotationAhead();
    m_document.Close();
    ClearPageIssues();
    // The rendered pass keeps the markup validation issues found in the downloaded page and drops
    // the rest; another pass starts with an empty map.
    if (pass == ValidatorPass::RenderedDom)
        std::erase_if(m_issueMap, [](const auto& entry) { return !IsMarkupValidationIssue(entry.second); });
    else
        m_issueMap.clear();
    ParsePage(m_page, pass);
}

// Swaps instead of copying, so the other validator ends up with this one's old parse state and
// frees it. m_context and m_page stay put, since a page validator's context points to itself.
// State that a parse leaves behind has to be listed here, or it stays with the wrong copy.
void CValidator::TakeParse(CValidator& other)
{
    std::swap(m_textAnalysis, other.m_textAnalysis);
    std::swap(m_issueMap, other.m_issueMap);
    std::swap(m_anchorIndex, other.m_anchorIndex);
    m_document.Swap(other.m_document);
    std::swap(m_copyMaker, other.m_copyMaker);
    std::swap(m_styleContext, other.m_styleContext);
    std::swap(m_scriptState, other.m_scriptState);
    std::swap(m_currentNode, other.m_currentNode);
    std::swap(m_pendingText, other.m_pendingText);
    std::swap(m_openElements, other.m_openElements);
    std::swap(m_textStartLine, other.m_textStartLine);
    std::swap(m_textStartColumn, other.m_textStartColumn);
    std::swap(m_currentLine, other.m_currentLine);
    std::swap(m_currentColumn, other.m_currentColumn);
    std::swap(m_scriptedPassFlag, other.m_scriptedPassFlag);
    std::swap(m_copyAnnotations, other.m_copyAnnotations);
    std::swap(m_elementPrefix, other.m_elementPrefix);
    std::swap(m_type, other.m_type);
    std::swap(m_mode, other.m_mode);
    std::swap(m_labelMap, other.m_labelMap);
    std::swap(m_contextHashCache, other.m_contextHashCache);
    std::swap(m_pageFilter, other.m_pageFilter);
    std::swap(m_srcdocCount, other.m_srcdocCount);
    std::swap(m_textFactsAhead, other.m_textFactsAhead);
    std::swap(m_headersAhead, other.m_headersAhead);
    // The cached answer belongs to a copy that has just changed hands, so both sides must work it
    // out again.
    m_copyHasScripts.reset();
    other.m_copyHasScripts.reset();
}

// False means that the downloaded copy stands; CheckPage parses again only on true.
bool CValidator::StoreRenderedDom()
{
    if (!m_page)
        return false;
    // Only a page whose first copy shows scripts or load and click handlers
    // can differ once rendered.
    if (!CHtmlSnapshot::CopyHasScripts(*this))
        return false;
    CBrowserControl* browser = AppGetBrowserControl();
    if (!browser)
        return false;
    CPageRequest request(*m_page);
    utfstring text;
    if (!browser->GetDomSnapshot(request, PageNeedsRendering(this), text))
        return false;
    // Read before the text is moved into the snapshot, after which its length says nothing. An
    // empty text counts as not delivered.
    const bool delivered = !text.empty();
    CWebViewHtmlSnapshot snapshot(delivered, std::move(text), this);
    return snapshot.GetDomSnapshot();
}

void CValidator::CheckPage(CPage* page)
{
    if (!page)
        return;
    // A check of this very page still under way ends before its issues are
    // looked at.
    CPendingPageCheck::FinishIfPage(page);
    m_page = page;
    bool recheck = false;
    int32_t depth = 0;
    int32_t status = 0;
    {
        // The lock covers only the look at the issues and is released before they are cleared.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        recheck = !page->m_issues.empty();
    }
    if (recheck)
        ClearPageIssues();

    // The parse an OpenSP worker made ahead for the page, when it was made
    // for the page as it is now; else the parse here.
    if (!CPreparedParse::Adopt(*this, *page))
        ParsePage(page, ValidatorPass::Downloaded);

    if (page->GetCheckScriptedChanges(this))
    {
        CTimedScope timed(WebTimer::ScriptedChanges);
        // The second parse replaces the first copy, so it has to come before CheckRules.
        if (StoreRenderedDom())
            Reparse(ValidatorPass::RenderedDom);
    }

    CheckRules();

    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        depth = page->m_depth;
        status = page->GetStatus();
    }
    // A successful page deeper than the issue-depth limit plus one gets no
    // issue output; a failed page always does.
    m_showIssues = !(static_cast<int64_t>(depth) - 1 > g_theWeb.m_depthLimit && IsSuccessStatus(status));

    // The link records hold the link texts they need.
    ReleaseLinkTexts();
    // Set before the choice below, because EndCheck does nothing without it. If pending checks are
    // allowed, the check stays open here and FinishCheck has to be called later.
    m_checkPending = true;
    if (!CPendingPageCheck::IsAllowed())
        FinishCheck();
}

void CValidator::FinishCheck()
{
    // Safe to repeat in effect: once the check has ended, EndCheck returns false and the copy is
    // not finished twice.
    if (EndCheck())
        FinishCopy(g_theWeb.GetTimer(WebTimer::CheckRules), g_theWeb.GetTimer(WebTimer::Stats));
}

bool CValidator::EndCheck()
{
    if (!m_checkPending)
        return false;
    // Cleared before the work starts, so a further call made meanwhile returns at once.
    m_checkPending = false;
    {
        CTimedScope timed(WebTimer::CheckRules);
        // The predicate rules must be done before the issues are taken, or their findings would be
        // missing.
        FinishPredicateRules();
    }
    TakeCheckIssues();
    if (m_showIssues)
        TakeIssueOutput();
    return true;
}

// The caller supplies the timers; FinishCheck passes the web's own. Link records are written
// before the issues are output, and the watch is notified last, when both are done.
void CValidator::FinishCopy(CLogTimer& rulesTime, CLogTimer& statsTime)
{
    {
        CTimedScope timed(rulesTime);
        RunRuleGuarded("links", [&] { WriteLinkRecords(); });
    }
    OutputIssues(statsTime);
    CPageCheckWatch::Notify(*this);
}
