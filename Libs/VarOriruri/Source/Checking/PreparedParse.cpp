// The parse of a page made ahead of its visit (PreparedParse.h): built on an
// OpenSP builder from the run's recording, adopted by the scan thread's check.
#include "Checking/PreparedParse.h"

#include "Checking/HtmlSnapshot.h"
#include "Checking/OpenSpRecording.h"
#include "Checking/PageIssues.h"
#include "Checking/TimedScope.h"
#include "Checking/ValidationMessages.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"

#include <libxml/tree.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <utility>

namespace
{

// Goes up by one at the end of each successful Adopt, and not when a parse is built or turned
// down. It is atomic, so CountAdopted can read it without a lock.
std::atomic<int64_t> s_adopted{0};

// What an allocation costs besides its bytes.
constexpr size_t kAllocationOverhead = 16;

// Counts the closing zero and the allocation's overhead as well: "abc" gives 3 + 1 + 16 = 20,
// while a null pointer has no allocation and gives 0.
size_t TextBytes(const xmlChar* text)
{
    return text ? std::strlen(reinterpret_cast<const char*>(text)) + 1 + kAllocationOverhead : 0;
}

// The bytes the node's own parts hold: the node, its name and text, and its
// attributes with their values.
size_t NodeBytes(xmlNodePtr node)
{
    size_t bytes = sizeof(xmlNode) + kAllocationOverhead + TextBytes(node->content);
    // Text and comment nodes point their name at constants libxml2 shares, so counting it would
    // charge the same bytes to every such node. Only elements have the attribute list read below.
    if (node->type != XML_ELEMENT_NODE && node->type != XML_PI_NODE)
        return bytes;
    bytes += TextBytes(node->name);
    if (node->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
        {
            // An attribute's value hangs below it as child nodes, each counted with its text. For
            // id="top" the strings come to 2 + 1 + 16 = 19 for the name and 3 + 1 + 16 = 20 for
            // the value, on top of the two structures and their overheads.
            bytes += sizeof(xmlAttr) + kAllocationOverhead + TextBytes(attribute->name);
            for (xmlNodePtr value = attribute->children; value; value = value->next)
                bytes += sizeof(xmlNode) + kAllocationOverhead + TextBytes(value->content);
        }
    return bytes;
}

// Walks the tree in document order by its own links instead of by recursion, so a deeply nested
// page costs no stack. A document that was never made counts as 0.
size_t EstimateCopyBytes(const CXmlDoc& document)
{
    const xmlDocPtr doc = document.GetDoc();
    if (!doc)
        return 0;
    // The bytes of the document's tree, near enough for a bound.
    size_t bytes = sizeof(xmlDoc);
    const xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr node = doc->children;
    while (node)
    {
        bytes += NodeBytes(node);
        // Only elements and documents are entered. The child of an entity reference is the
        // entity's declaration, which belongs elsewhere in the tree, and climbing from there would
        // not lead back to the reference.
        if (node->children && (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE))
        {
            node = node->children;
            continue;
        }
        // With the subtree done, climbs to the nearest ancestor that has a next sibling. In a
        // document holding only <a><b/>t</a> the walk counts a, b and t, then climbs from t
        // through a to the document itself, which ends the loop.
        while (node && node != top && !node->next)
            node = node->parent;
        node = node && node != top ? node->next : nullptr;
    }
    return bytes;
}

} // namespace

// CParseFacts::Read calls this at adoption too, so the comparison in Adopt sees the settings as
// they are at that moment.
void CParseFacts::ReadSettings()
{
    reportLanguage = g_thePrefs.m_reportLanguage.m_value;
    spellingLanguage = g_thePrefs.m_spellingLanguage.m_value;
    spellingOptions = g_thePrefs.m_spellingOptions.m_value;
    parseHtml5 = g_thePrefs.m_parseHtml5.m_value;
    seoKeywords = g_thePrefs.m_seoKeywords.m_value;
    errKeywords = g_thePrefs.m_errKeywords.m_value;
    requiredKeywords = g_thePrefs.m_requiredKeywords.m_value;
    copyAnnotations = GetCopyAnnotationsToWrite();
}

CPreparedParse::~CPreparedParse() = default;

// Runs a validator of its own over the recording and keeps what it would have done to the page as
// a list of effects. Gives null when there is no page, when the parse asked for a different run
// than the recorded one, or when a CError or standard exception is thrown; the page then has none
// of the effects.
std::unique_ptr<CPreparedParse> CPreparedParse::Build(CPage* page, CParseFacts facts,
                                                      const COpenSpRecording& recording,
                                                      const std::string& file,
                                                      const COpenSpRunSettings& settings)
{
    if (!page)
        return nullptr;
    std::unique_ptr<CPreparedParse> prepared(new CPreparedParse());
    prepared->m_facts = std::move(facts);
    // Borrowed from the caller for the length of this call, like the settings below. Both pointers
    // are cleared before the result is returned, and Run refuses to work without them.
    prepared->m_recording = &recording;
    prepared->m_file = file;
    prepared->m_settings = &settings;
    try
    {
        auto validator = std::make_unique<CValidator>();
        validator->SetPreparedParse(prepared.get());
        validator->SetMode(prepared->m_facts.mode);
        validator->SetType(prepared->m_facts.validatorType);
        validator->GetAnchorIndex() = prepared->m_facts.anchors;
        {
            // The entries the parse writes belong where the check adopts it.
            CLogCapture capture(
                [&prepared](uint32_t level, std::string text)
                {
                    // Log entries share one list with the links, title and status, so Apply writes
                    // them at the same point among these as the parse did.
                    CEffect& effect = prepared->AddEffect(CEffect::Kind::Log);
                    effect.number = level;
                    effect.text = std::move(text);
                });
            // ParsePage's parse, but for the close of the copy's frame, which
            // reads the crawl as the check finds it: of the close, only the
            // facts the parse and the settings give are made here.
            if (validator->OpenCopy(page, ValidatorPass::Downloaded))
            {
                validator->ParseMimeType(prepared->m_facts.localFile, prepared->m_facts.effectiveMimeType,
                                         nullptr);
                // Run clears m_usable when its inputs differ from those foreseen. The copy is then
                // thrown away below, so annotating it would be wasted work.
                if (prepared->m_usable)
                    validator->AnnotateAhead(prepared->m_facts.responseHeaders);
            }
        }
        // Unhooked before the validator is stored in this same object, where it waits for adoption
        // and must record nothing more.
        validator->SetPreparedParse(nullptr);
        prepared->m_recording = nullptr;
        prepared->m_settings = nullptr;
        if (!prepared->m_usable)
            return nullptr;
        prepared->m_copyHasScripts = CHtmlSnapshot::DocumentHasScripts(validator->GetDocument());
        // An estimate of the validator and its copy's tree only; the recorded effects and new
        // rules are not in it.
        prepared->m_size = sizeof(CValidator) + EstimateCopyBytes(validator->GetDocument());
        prepared->m_validator = std::move(validator);
    }
    catch (CError* error)
    {
        CError::Release(error);
        return nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
    return prepared;
}

CParseFacts CParseFacts::Read(CValidator& validator, const CPage& page)
{
    CParseFacts facts;
    {
        // The fields read here belong to the crawl and may change on other threads, so they are
        // taken together under one lock.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        facts.localFile = page.m_localFile;
        facts.effectiveMimeType = page.GetEffectiveMimeType();
        facts.contentLanguage = page.m_headers.GetDocumentLanguage();
        // The limit itself is still allowed: with a limit of 100, 100 links give false and 101
        // give true.
        facts.tooManyLinks =
            static_cast<int64_t>(page.m_linksOut.size()) > g_thePrefs.m_limitLinksOut.m_value;
        facts.success = IsSuccessStatus(page.GetStatus());
        facts.special = page.m_link && page.m_link->m_type == CLink::typeSpecial;
        facts.onCurrentSite = page.m_site && page.IsOnCurrentSite();
        facts.offSite = page.m_link && page.m_link->m_dest == CLink::destOffSite;
        facts.bytesReceived = page.m_headers.m_bytesReceived;
        facts.responseHeaders = page.m_headers.m_headers;
    }
    facts.html = ReadHtmlPageFacts(page);
    facts.base = CResolveBase::OfPage(&page);
    facts.mode = validator.GetMode();
    facts.validatorType = validator.GetTypeString();
    facts.anchors = validator.GetAnchorIndex();
    facts.ReadSettings();
    return facts;
}

// Every return of false comes before TakeParse, so the validator has taken nothing over and the
// caller can still parse the page itself. After that the order matters: rules, parse, effects,
// close.
bool CPreparedParse::Adopt(CValidator& validator, CPage& page)
{
    if (!COpenSpRunAhead::IsActive())
        return false;
    CTimedScope timed(WebTimer::ParseValidator);
    const CParseFacts now = CParseFacts::Read(validator, page);
    if (now.localFile.empty())
        return false;
    // The inputs of the run the parse would make now.
    const wchar_t* schemas = g_thePrefs.GetSchemasFolder(0);
    const std::string path = OsToUtf8(now.localFile);
    const COpenSpRunSettings settings = MakeHtmlValidationSettings(
        now.html, path, OsToUtf8(schemas ? schemas : L""), OsToUtf8(g_thePrefs.m_tmpDir));
    std::unique_ptr<COpenSpRunAheadWork> work = COpenSpRunAhead::TakeWork(&page, path, settings);
    // The cast gives null both when no work was waiting and when the work is of another kind. The
    // work stays owned by the pointer above, so prepared and whatever is not moved out of it end
    // with this call.
    auto* prepared = dynamic_cast<CPreparedParse*>(work.get());
    if (!prepared || !prepared->m_validator || !(prepared->m_facts == now))
        return false;
    // Its recording is of no further use.
    COpenSpRunAhead::Drop(&page);

    // The message rules the parse made join the rule set now, unless a
    // parse since made them (its own are then the ones the issues name).
    if (!prepared->m_newRules.empty())
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        for (std::unique_ptr<CRule>& rule : prepared->m_newRules)
        {
            // Taken before the move below empties the pointer; the issues found by the parse name
            // the rule by this address.
            CRule* const made = rule.get();
            CRule* const held = g_theRuleSet.FindRule(made->m_id);
            if (!held)
            {
                g_theRuleSet.AddRule(std::move(rule));
                continue;
            }
            // The rule set already holds a rule of this id, and the one made here is freed with
            // the prepared parse. Issues naming it are pointed at the held one while they are
            // still in the prepared validator's map.
            for (auto& [id, issue] : prepared->m_validator->GetIssueMap())
                if (issue.m_rule == made)
                    issue.m_rule = held;
        }
    }
    validator.TakeParse(*prepared->m_validator);
    prepared->Apply(page);
    // The close reads the crawl, so the links, title and status found by the parse are put on the
    // page first.
    validator.CloseCopy();
    // The close writes facts, response headers and, when the page has
    // imported data, that data into the copy; only the data can bring a
    // script.
    bool importsData = false;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        importsData = !page.m_dataXml.empty();
    }
    // With imported data the answer worked out in Build may no longer hold, so it is not passed
    // on.
    if (!importsData)
        validator.SetCopyHasScripts(prepared->m_copyHasScripts);
    s_adopted.fetch_add(1);
    return true;
}

int64_t CPreparedParse::CountAdopted()
{
    return s_adopted.load();
}

// Fill in the effect at once: adding another may move the list's elements and leave the reference
// dangling.
CPreparedParse::CEffect& CPreparedParse::AddEffect(CEffect::Kind kind)
{
    CEffect& effect = m_effects.emplace_back();
    effect.kind = kind;
    return effect;
}

void CPreparedParse::AddAnchorLink(const utfstring& address, uint64_t position)
{
    CEffect& effect = AddEffect(CEffect::Kind::AnchorLink);
    effect.text = address;
    effect.number = position;
    // As the link built from the address on the scan thread resolves it.
    effect.resolved = ResolveAddressText(address.c_str(), CLink::typeLink, m_facts.base);
    effect.parts = CSite::GetAddressParts(effect.resolved.url);
}

void CPreparedParse::SetTitle(const utfstring& title)
{
    AddEffect(CEffect::Kind::Title).text = title;
}

void CPreparedParse::SetHtmlErrorStatus()
{
    // Setting it again changes nothing.
    if (m_effects.empty() || m_effects.back().kind != CEffect::Kind::HtmlErrorStatus)
        AddEffect(CEffect::Kind::HtmlErrorStatus);
}

void CPreparedParse::SetTextHash(uint64_t hash)
{
    AddEffect(CEffect::Kind::TextHash).number = hash;
}

// Gives the rule set's own rule when it has one. Otherwise the new rule is kept in m_newRules and
// the rule set is left alone until Adopt, so a parse that is never adopted adds no rules.
CRule* CPreparedParse::GetMessageRule(const std::string& ruleName, const utfstring& text, bool named)
{
    std::unique_ptr<CRule> made;
    CRule* rule = nullptr;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        rule = FindOrMakeMessageRule(g_theRuleSet, ruleName, text, named, made);
    }
    if (!made)
        return rule;
    // A second message of the same id gets the rule made for the first, so their issues share one
    // rule and Adopt adds it once.
    for (const std::unique_ptr<CRule>& held : m_newRules)
        if (held->m_id == made->m_id)
            return held.get();
    m_newRules.push_back(std::move(made));
    // The address stays good as m_newRules grows, since only the owning pointers move and not the
    // rules.
    return m_newRules.back().get();
}

OpenSpRunEnd CPreparedParse::Run(const std::string& file, const COpenSpRunSettings& settings,
                                 SGMLApplication& application, CColumnMap& columns, std::string& error)
{
    if (!m_recording || !m_settings || file != m_file || settings != *m_settings)
    {
        // Foreseen wrongly: the check validates the page itself.
        m_usable = false;
        return OpenSpRunEnd::NotRun;
    }
    columns = m_recording->m_columns;
    const OpenSpRunEnd end = m_recording->Replay(application, settings.m_timeLimit);
    // Set only when the recorded run did not take place; for any other end the caller's text is
    // left as it was.
    if (end == OpenSpRunEnd::NotRun)
        error = m_recording->m_error;
    return end;
}

// Replays the effects on the page in the order the parse recorded them.
void CPreparedParse::Apply(CPage& page)
{
    for (const CEffect& effect : m_effects)
    {
        switch (effect.kind)
        {
        case CEffect::Kind::AnchorLink:
        {
            // Parsed with the parse; the link's filing asks for them.
            CSite::KeepAddressParts(effect.resolved.url, effect.parts);
            auto link = std::make_unique<CLink>(&page, effect.text.c_str(), CLink::typeLink, effect.resolved);
            link->m_position = effect.number;
            page.AddLinkOut(std::move(link));
            break;
        }
        case CEffect::Kind::Title:
            page.SetTitle(effect.text.c_str());
            break;
        case CEffect::Kind::HtmlErrorStatus:
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            page.SetStatus(kStatusHtmlError);
            break;
        }
        case CEffect::Kind::TextHash:
            SetHashBlob(effect.number, page.m_textHash);
            break;
        case CEffect::Kind::Log:
            // The captured text is passed as an argument and not as the format, so a percent sign
            // in it is printed as it stands.
            g_theLog.Log(static_cast<uint32_t>(effect.number), "%hs", effect.text.c_str());
            break;
        }
    }
}
