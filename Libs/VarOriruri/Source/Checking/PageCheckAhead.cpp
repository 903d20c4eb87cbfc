// OpenSP ahead of the page check during a crawl (Crawl/PageChecker.h): a
// page whose download finished is queued for a run on the workers of
// COpenSpRunAhead when the check will validate it. What the validation of
// the page will depend on is foreseen on the worker: the link extractor
// reads the file into a copy of the page's facts (its DOCTYPE, XML
// declaration and the charset of a META), as it will read it into the page
// itself before the check. A run foreseen wrongly is simply not taken.
// Once its run is recorded a builder parses the page into a page validator from
// the recording (PreparedParse.h), with the facts of the page foreseen the
// same way; the check adopts it only when the page gives the same facts.
#include "Checking/CopyAnnotations.h"
#include "Checking/HtmlPageFacts.h"
#include "Checking/OpenSpRunAhead.h"
#include "Checking/PreparedParse.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/PageChecker.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/HtmlCompiler.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"

#include <memory>
#include <optional>
#include <string>

namespace
{

// What the page was when its download finished, and what the link
// extractor will change on it.
struct CPageCopy
{
    CPageHeaders m_headers;
    utfstring m_expectedMimeType;
    utfstring m_address;
    utfstring m_docType;
    utfstring m_title;
    bool m_xmlDeclared = false;
    bool m_followsLinks = false;
    bool m_linkExists = false;
    // The names the extractor enters into the validator's anchor index, and
    // whether it gave the page a base (links then resolve against it).
    CAnchorIndex m_anchors;
    bool m_baseSet = false;
};

// The link extractor's page over a copy: facts change on the copy, links
// go nowhere.
class CPageCopySink final : public CHtmlPageSink
{
public:
    explicit CPageCopySink(CPageCopy& page) : m_page(page) {}

    utfstring GetAddress() const override { return m_page.m_address; }
    utfstring GetCharset() const override { return m_page.m_headers.m_charset; }
    void SetCharset(std::string_view label, int32_t priority) override
    {
        m_page.m_headers.SetCharset(label, priority);
    }
    void SetContentType(std::string_view value) override
    {
        m_page.m_headers.SetContentType(value, kContentTypeFromPage);
    }
    void AddHeader(std::string_view name, std::string_view value) override
    {
        m_page.m_headers.AddHeader(name, value);
    }
    bool FollowsLinks() const override { return m_page.m_followsLinks; }
    void StopFollowingLinks() override { m_page.m_followsLinks = false; }
    void LeavePageTree() override {}
    void SetXmlDeclaration() override { m_page.m_xmlDeclared = true; }
    void SetReexamine() override {}
    bool OwnLinkExists() const override { return m_page.m_linkExists; }
    bool HasTitle() const override { return !m_page.m_title.empty(); }
    void SetTitle(const utfstring& title) override { m_page.m_title = title; }
    bool HasDocType() const override { return !m_page.m_docType.empty(); }
    void SetDocType(const utfstring& docType) override { m_page.m_docType = docType; }
    void SetMeta(const utfstring&, const utfstring&) override {}
    void AddLinkOut(const CHtmlFoundLink&) override {}
    void SetBaseLink(const CHtmlFoundLink&) override { m_page.m_baseSet = true; }
    bool IsThisPage(const utfstring&) const override { return false; }
    bool IsOwnUrl(const utfstring&) const override { return false; }
    bool SetRedirectUrl(const utfstring&) override { return false; }
    bool IsHomePageOfHomeSite() const override { return false; }
    void BlockHomeSite() override {}
    bool IsTypedAsHtml() const override
    {
        const utfstring& expected = m_page.m_expectedMimeType;
        const bool useExpected = !expected.empty() && expected.find('*') == utfstring::npos;
        return GetMimeTypeKind(useExpected ? expected : m_page.m_headers.m_mimeType) == kMimeKindHtml;
    }
    void NoteRule(const char*, uint64_t) override {}
    void ParseFailed(const char*) override {}
    void EnterName(const OsString& key, const OsString& value) override { m_page.m_anchors[key] = value; }

private:
    CPageCopy& m_page;
};

// The facts of the page's parse, once the extractor has read the file into
// the copy; the rest were read when the download finished.
void ForeseeParse(const CPageCopy& page, CParseFacts& facts)
{
    facts.effectiveMimeType = CPage::EffectiveMimeType(page.m_expectedMimeType, page.m_headers.m_mimeType);
    facts.contentLanguage = page.m_headers.GetDocumentLanguage();
    facts.html.m_docType = page.m_docType;
    facts.html.m_mimeType = page.m_headers.m_mimeType;
    facts.html.m_charset = page.m_headers.m_charset;
    facts.html.m_xmlDeclared = page.m_xmlDeclared;
    facts.html.m_srcDoc = false;
    facts.anchors = page.m_anchors;
    facts.responseHeaders = page.m_headers.m_headers;
}

// The run's inputs foreseen from the copy and the file (a run given way to
// another is foreseen again, from the page as it was), and the facts of the
// parse, when it can be made ahead.
bool Foresee(CPageCopy page, const OsString& file, const CHtmlCompilerSettings& compilerSettings,
             const std::string& schemasFolder, const std::string& workFolder, std::string& path,
             COpenSpRunSettings& settings, const CParseFacts& known, std::optional<CParseFacts>& parse)
{
    parse.reset();
    CPageCopySink sink(page);
    try
    {
        CHtmlCompiler::ParseFile(sink, file, compilerSettings, 0);
    }
    catch (const char*)
    {
        return false;
    }
    CHtmlPageFacts facts;
    facts.m_docType = page.m_docType;
    facts.m_mimeType = page.m_headers.m_mimeType;
    facts.m_charset = page.m_headers.m_charset;
    facts.m_xmlDeclared = page.m_xmlDeclared;
    path = OsToUtf8(file);
    settings = MakeHtmlValidationSettings(facts, path, schemasFolder, workFolder);
    if (!page.m_baseSet)
    {
        parse = known;
        ForeseeParse(page, *parse);
    }
    return true;
}

// From a crawl's start to its end its copies carry only the annotations
// its rules may read.
std::optional<CCopyAnnotationScope>& CrawlCopyAnnotations()
{
    static std::optional<CCopyAnnotationScope> scope;
    return scope;
}

} // namespace

void BeginPageCheckAhead()
{
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        CrawlCopyAnnotations().emplace(GetRuleSetCopyAnnotations(g_theRuleSet));
    }
    // Only a crawl that checks its pages validates them.
    if (g_thePrefs.m_useJavaScript.m_value == 0)
        return;
    COpenSpRunAhead::Begin();
    CValidator::BeginPredicateThreads();
}

void EndPageCheckAhead()
{
    COpenSpRunAhead::End();
    CValidator::EndPredicateThreads();
    CrawlCopyAnnotations().reset();
}

void PageDownloadedForCheck(CPage& page)
{
    if (!COpenSpRunAhead::IsActive())
        return;
    auto copy = std::make_shared<CPageCopy>();
    OsString file;
    int64_t rank = 0;
    std::string schemasFolder;
    std::string workFolder;
    // What the check's parse will read besides what the extractor changes:
    // the page as the visit leaves it before the check (status 200, its
    // links within the limit) and its page validator (the crawl's check).
    CParseFacts known;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        const CLink* link = page.m_link.get();
        // The pages the check validates: answered in full, read as HTML, of
        // the start site, not ignored; a srcdoc frame is never downloaded.
        if (!link || !link->HasFlag(CLink::flagExists) || link->HasFlag(CLink::flagIgnored) ||
            link->m_type == CLink::typeSrcDoc || link->m_dest == CLink::destOffSite || !page.m_site ||
            page.m_site != g_theWeb.GetStartSite() || page.m_localFile.empty() ||
            page.m_headers.m_status < 200 || page.m_headers.m_status > 299)
            return;
        copy->m_headers = page.m_headers;
        copy->m_expectedMimeType = *page.m_expectedMimeType;
        copy->m_address = page.Url();
        copy->m_docType = *page.m_docType;
        copy->m_title = page.Title();
        copy->m_xmlDeclared = page.TestFlag(PageFlag::XmlDeclaration);
        copy->m_followsLinks = page.TestFlag(PageFlag::FollowLinks);
        copy->m_linkExists = true;
        file = page.m_localFile;
        // The check visits the start site's pages in the order they were
        // found, which their ids follow; a large page's run goes earlier.
        rank = COpenSpRunAhead::RankOf(page.m_id, page.m_headers.m_bytesReceived);
        const wchar_t* schemas = g_thePrefs.GetSchemasFolder(0);
        schemasFolder = OsToUtf8(schemas ? schemas : L"");
        workFolder = OsToUtf8(g_thePrefs.m_tmpDir);
        known.localFile = file;
        known.success = true;
        known.special = link->m_type == CLink::typeSpecial;
        known.onCurrentSite = page.m_site && page.IsOnCurrentSite();
        known.offSite = link->m_dest == CLink::destOffSite;
        known.bytesReceived = page.m_headers.m_bytesReceived;
        known.base = CResolveBase::OfPage(&page);
    }
    known.mode = ValidatorMode::PageCheck;
    known.ReadSettings();
    if (!CPageCopySink(*copy).IsTypedAsHtml())
        return;
    CHtmlCompilerSettings compilerSettings = CHtmlCompilerSettings::FromPrefs(g_thePrefs);
    compilerSettings.parseJavaScript = false;
    compilerSettings.parseTimer = nullptr;
    // Foreseen on the run worker for its run, read by the parse a builder
    // makes once the run is recorded (the pool's lock orders the two).
    auto parse = std::make_shared<std::optional<CParseFacts>>();
    CPage* const owner = &page;
    COpenSpRunAhead::Submit(
        owner, rank,
        [copy, file, compilerSettings, schemasFolder, workFolder, known,
         parse](std::string& path, COpenSpRunSettings& settings) {
            return Foresee(*copy, file, compilerSettings, schemasFolder, workFolder, path, settings, known,
                           *parse);
        },
        [owner, parse](const COpenSpRecording& recording, const std::string& path,
                       const COpenSpRunSettings& settings) -> std::unique_ptr<COpenSpRunAheadWork>
        {
            if (!*parse)
                return nullptr;
            return CPreparedParse::Build(owner, **parse, recording, path, settings);
        });
}

void ForgetPageCheckAhead(CPage& page)
{
    COpenSpRunAhead::Drop(&page);
}
