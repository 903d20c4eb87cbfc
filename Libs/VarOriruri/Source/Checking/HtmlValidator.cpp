/*
 * Validates a page's file with OpenSP and turns what the parser reports into issues of the page
 * check. Validate clears the per-run state, starts or replays a run, and receives its events
 * through the overrides while that call lasts; afterwards it annotates the finished copy. A
 * message passes from error() through DecideValidationMessage to a rule and then AddIssue, with
 * columns mapped back to the page's own text. When a prepared parse exists, page facts, rules,
 * status and text hash go through it instead of the live page, so those branches take no web lock.
 */
#include "Checking/HtmlValidator.h"

#include "Checking/AccessibleNames.h"
#include "Checking/AttributeValues.h"
#include "Checking/DuplicateIds.h"
#include "Checking/HtmlPageFacts.h"
#include "Checking/OpenSpMessage.h"
#include "Checking/OpenSpRun.h"
#include "Checking/OpenSpRunAhead.h"
#include "Checking/PageIssues.h"
#include "Checking/ParserEncoding.h"
#include "Checking/PreparedParse.h"
#include "Checking/StyleFindings.h"
#include "Checking/ValidationMessages.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

extern CLogContext g_theLog;

std::unique_ptr<CValidator> MakeHtmlValidator(CValidator& context)
{
    return std::make_unique<CHtmlValidator>(context);
}

CHtmlValidator::CHtmlValidator(CValidator& context) : CValidator(context) {}

CHtmlValidator::~CHtmlValidator()
{
    m_currentEntity = OpenEntityPtr();
}

utfstring CHtmlValidator::GetType() const
{
    return "html";
}

// The MIME type passed in is not used: Validate takes it from the page's facts. A quiet run still
// fills the copy's state but records no parser messages and skips the annotations.
void CHtmlValidator::HashMimeType(const OsString& file, const utfstring& /*mimeType*/)
{
    m_quiet = true;
    Validate(file);
    m_quiet = false;
}

void CHtmlValidator::ParseMimeType(const OsString& file, const utfstring& /*mimeType*/)
{
    m_quiet = false;
    Validate(file);
    m_quiet = false;
    // The text of the page as far as it was analysed: pages with the same
    // text get the same hash.
    CPage* page = GetWorkPage();
    // The hash is kept only when the work page is the context's own page, so a run for another
    // page cannot overwrite it.
    if (page && page == GetContext()->GetPage())
    {
        if (CPreparedParse* prepared = GetPreparedParse())
            prepared->SetTextHash(GetTextAnalysis().GetTextHash());
        else
            SetHashBlob(GetTextAnalysis().GetTextHash(), page->m_textHash);
    }
}

void CHtmlValidator::Validate(const OsString& file)
{
    CPage* const page = GetWorkPage();
    CPreparedParse* const prepared = GetPreparedParse();
    // Without a prepared parse or a page, default facts are used: empty strings and both flags
    // false.
    const CHtmlPageFacts facts =
        prepared ? prepared->GetFacts().html : (page ? ReadHtmlPageFacts(*page) : CHtmlPageFacts());
    const utfstring folder = OsToUtf8(g_thePrefs.GetSchemasFolder(0) ? g_thePrefs.GetSchemasFolder(0) : L"");
    const std::string path = OsToUtf8(file);
    const COpenSpRunSettings settings =
        MakeHtmlValidationSettings(facts, path, folder, OsToUtf8(g_thePrefs.m_tmpDir));
    m_sgmlMode = !settings.m_xml;
    m_columns = CColumnMap();

    // Taken before the run adds elements, so the element events can tell the page's elements from
    // those already open in the copy. This and the resets below must come before the run, because
    // events start to arrive inside it.
    m_startDepth = GetOpenElementCount();
    m_lastLine = 1;
    m_insertedBreaks = 0;
    m_unpulledIssues.clear();
    m_pulledLocations.clear();
    m_inScript = false;
    m_minimizedAttributes.clear();
    m_closedVoidElements.clear();
    m_afterVoidElement = false;
    AddWindowElements();

    std::string error;
    // The run made ahead for this page when there is one for these very
    // inputs, else a run now.
    // A parse made ahead replays the recording it was made from.
    const OpenSpRunEnd end = prepared ? prepared->Run(path, settings, *this, m_columns, error)
                                      : COpenSpRunAhead::Run(page, path, settings, *this, m_columns, error);
    m_currentEntity = OpenEntityPtr();
    // These passes read the finished tree, so they follow the run, and they happen however it
    // ended. Accessible names are written first because the next call classifies the text written
    // there.
    if (!m_quiet)
    {
        AnnotateAccessibleNames(xmlDocGetRootElement(GetDocument().GetDoc()));
        ClassifyAccessibleNames(xmlDocGetRootElement(GetDocument().GetDoc()));
        AnnotateStyleFindings(xmlDocGetRootElement(GetDocument().GetDoc()));
        AnnotateDuplicateIds(xmlDocGetRootElement(GetDocument().GetDoc()));
    }
    switch (end)
    {
    case OpenSpRunEnd::Finished:
        break;
    case OpenSpRunEnd::TimeLimit:
    case OpenSpRunEnd::ExpansionLimit:
        g_theLog.Log(kLogError, "CHtmlValidator::Validate: validation of %hs stopped (%hs)\n",
                     OsToUtf8(file).c_str(),
                     end == OpenSpRunEnd::TimeLimit ? "time limit" : "expansion limit");
        // The issue is left out when the mode is no longer Normal, for example because an earlier
        // message has already stopped recording.
        if (GetMode() == ValidatorMode::Normal && !m_quiet)
            AddNamedIssue("ValidationStopped", 1, 1);
        StopRecording();
        break;
    // A run that did not happen leaves only a log entry: no issue is added and the modes stay as
    // they are.
    case OpenSpRunEnd::NotRun:
        g_theLog.Log(kLogError, "CHtmlValidator::Validate: %hs not validated: %hs\n", OsToUtf8(file).c_str(),
                     error.c_str());
        break;
    }
}

// Without a page the answer is false, that is SGML.
bool CHtmlValidator::IsXmlDocument() const
{
    if (const CPreparedParse* prepared = GetPreparedParse())
        return IsXmlPage(prepared->GetFacts().html);
    const CPage* page = GetWorkPage();
    return page && IsXmlPage(ReadHtmlPageFacts(*page));
}

utfstring CHtmlValidator::GetInputSpec(const OsString& file) const
{
    if (const CPreparedParse* prepared = GetPreparedParse())
        return MakeOpenSpInputSpec(OsToUtf8(file),
                                   GetParserEncoding(prepared->GetFacts().html.m_charset).m_encoding);
    const CPage* page = GetWorkPage();
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const CParserEncoding encoding = GetParserEncoding(page ? page->GetCharset() : utfstring());
    return MakeOpenSpInputSpec(OsToUtf8(file), encoding.m_encoding);
}

// An end is sent only after a start that gave an element; otherwise EndCurrentElement would act on
// an element that was open before.
void CHtmlValidator::AddWindowElements()
{
    if (StartElement(L"qvx-window", 1, 1, 0, 0).IsElement())
    {
        if (StartElement(L"qvx-screen", 1, 1, 0, 0).IsElement())
            EndCurrentElement(0);
        EndCurrentElement(0);
    }
}

void CHtmlValidator::GetLocation(Position position, int& line, int& column) const
{
    const Location location(m_currentEntity, position);
    line = static_cast<int>(location.lineNumber);
    column = static_cast<int>(location.columnNumber);
    ToPageColumn(line, column);
}

// Only columns differ between the parsed copy and the page, so the line passes through unchanged.
void CHtmlValidator::ToPageColumn(int line, int& column) const
{
    column = m_columns.PageColumn(line, column);
}

// Once this validator's mode is not Normal, error() drops later messages. AddIssue refuses only
// PageCheck mode, so the message that stopped recording can still be recorded itself.
void CHtmlValidator::StopRecording()
{
    SetMode(ValidatorMode::ParserStopped);
    GetContext()->SetMode(ValidatorMode::ParserStopped);
}

void CHtmlValidator::AddNamedIssue(const char* ruleName, int line, int column)
{
    CPreparedParse* const prepared = GetPreparedParse();
    CRule* rule = prepared ? prepared->GetMessageRule(ruleName, "", true)
                           : GetMessageRule(g_theRuleSet, ruleName, "", true);
    // A missing rule or one whose effective state is not 0 drops the issue silently.
    if (!rule || rule->GetEffectiveState() != 0)
        return;
    CIssue issue;
    issue.m_rule = rule;
    AddIssue(issue, line, column);
}

void CHtmlValidator::AddIssue(CIssue& issue, int line, int column)
{
    CPage* page = GetContext()->GetPage();
    const CRule* rule = GetIssueRule(issue);
    if (!page || !rule || GetMode() == ValidatorMode::PageCheck)
        return;
    if (CPreparedParse* prepared = GetPreparedParse())
    {
        // Returning here, before the status is set, keeps a page reached by a special link from
        // being marked as an HTML error by a rule that does not count for it. The branch below
        // does the same with the live page.
        if (rule->m_pageScope != 3 && prepared->GetFacts().special)
            return;
        prepared->SetHtmlErrorStatus();
    }
    else
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        if (rule->m_pageScope != 3 && page->m_link && page->m_link->m_type == CLink::typeSpecial)
            return;
        page->SetStatus(kStatusHtmlError);
    }
    const uint64_t location =
        MakeLocationId(static_cast<uint32_t>(line), static_cast<uint32_t>(column), GetScriptedPassFlag());
    MergeIssueInto(GetIssueMap(), issue, location);
    // Remembered by rule id so that the next pull visits only issues that gained locations.
    m_unpulledIssues.insert(rule->m_id);
}

void CHtmlValidator::openEntityChange(const OpenEntityPtr& entity)
{
    m_currentEntity = entity;
}

void CHtmlValidator::KeepMinimizedAttribute(const OsString& message)
{
    // OpenSP: "NAME" is not a member of a group specified for any attribute
    static const OsString kSuffix = L"\" is not a member of a group specified for any attribute";
    // The suffix begins with the name's closing quote. For "DISABLED" followed by the suffix, end
    // is 9, the search back from 8 finds the opening quote at 0, and the 8 characters from 1
    // become "disabled". An end of 0 is refused because end - 1 would wrap round.
    const size_t end = message.find(kSuffix);
    const size_t start = end == OsString::npos || end == 0 ? OsString::npos : message.rfind(L'"', end - 1);
    if (start == OsString::npos || m_minimizedAttributes.size() >= kMaxMinimizedAttributes)
        return;
    OsString name = message.substr(start + 1, end - start - 1);
    LowerAscii(name);
    // Only names that make an XML attribute name as they stand.
    const bool valid =
        !name.empty() && name.size() <= 64 && name[0] >= L'a' && name[0] <= L'z' &&
        std::all_of(name.begin(), name.end(),
                    [](wchar_t c)
                    { return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-'; });
    if (valid)
        m_minimizedAttributes.push_back(std::move(name));
}

void CHtmlValidator::error(const ErrorEvent& event)
{
    // Done before the mode and quiet tests, since the names are needed for the copy's attributes
    // even when no message is recorded.
    KeepMinimizedAttribute(CharStringToOs(event.message.ptr, event.message.len));
    if (GetMode() != ValidatorMode::Normal || m_quiet)
        return;
    int line = 0;
    int column = 0;
    GetLocation(event.pos, line, column);
    CPage* page = GetContext()->GetPage();
    CValidationMessageFacts facts;
    facts.m_type = static_cast<OpenSpMessageType>(event.type);
    CPreparedParse* const prepared = GetPreparedParse();
    if (prepared)
    {
        facts.m_statusSuccessful = page && prepared->GetFacts().success;
        facts.m_xmlDeclaration = page && prepared->GetFacts().html.m_xmlDeclared;
    }
    else
    {
        // This can run on OpenSP's thread while the scan thread waits for the run, so Validate
        // must not be called with the web lock held: this line would then wait for a thread that
        // is itself waiting.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        facts.m_statusSuccessful = page && IsSuccessStatus(page->GetStatus());
        facts.m_xmlDeclaration = page && page->TestFlag(PageFlag::XmlDeclaration);
    }
    facts.m_xmlDocument = IsXmlDocument();
    facts.m_parseHtml5 = g_thePrefs.m_parseHtml5.m_value != 0;
    facts.m_inScript = m_inScript;
    COpenSpMessage message = ParseOpenSpMessage(CharStringToOs(event.message.ptr, event.message.len));
    // A position given in the message text wins over the event's, but only if it has both line and
    // column. The event's column was already mapped by GetLocation, so only the message's own is
    // mapped here; mapping twice would shift it.
    if (message.m_line == 0 || message.m_column == 0)
    {
        message.m_line = line;
        message.m_column = column;
    }
    else
        ToPageColumn(message.m_line, message.m_column);
    const CValidationMessageAction action = DecideValidationMessage(message, facts);
    if (action.m_stopRecording)
        StopRecording();
    // Placed before the switch to PageCheck below, in which AddIssue would refuse this issue. It
    // uses the event's position, not the one from the message text.
    if (!action.m_namedIssue.empty())
        AddNamedIssue(action.m_namedIssue.c_str(), line, column);
    // From here on AddIssue refuses issues, including one for this same message, and error()
    // returns early. Only this validator's mode changes, not the context's.
    if (action.m_noDocType)
        SetMode(ValidatorMode::PageCheck);
    if (action.m_endTagOmitted)
    {
        // Set on the element itself, so not entered into the page filter;
        // the root is the copy's frame, never an element of the page.
        const CXmlElement current = CXmlElement::FromNode(GetCurrentXmlNode());
        if (current.IsElement() && current.GetName() != "doc")
            current.SetAttributeLong(L"qvx-end-tag-omitted", 1);
    }
    // Cleared after the decision, which was made with the flag as it stood when the message came.
    if (action.m_leaveScript)
        m_inScript = false;
    if (!action.m_record)
        return;
    CRule* rule = prepared ? prepared->GetMessageRule(action.m_ruleName, action.m_text, action.m_named)
                           : GetMessageRule(g_theRuleSet, action.m_ruleName, action.m_text, action.m_named);
    if (!rule || rule->GetEffectiveState() != 0)
        return;
    CIssue issue;
    issue.m_rule = rule;
    utfstring text = rule->FormatMessage(nullptr);
    // A rule with an empty message yields an issue that has a location but no text.
    if (!text.empty())
    {
        ReplaceAll(text, "{!subject}", QuotedPartsKey(action.m_text, ' ').c_str());
        issue.m_texts.push_back(text);
    }
    AddIssue(issue, message.m_line, message.m_column);
}
