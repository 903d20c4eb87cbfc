// A page's way from found to collected: CPage::Download fetches it into its
// cache file (on a download thread or on the scan thread), CPage::Collect
// reads its links, hands it to page checking, captures its thumbnail and
// removes the cache file. The naming of a page's local files lives here too.
#include "Crawl/HtmlPageRecord.h"
#include "Crawl/Link.h"
#include "Crawl/LinkText.h"
#include "Crawl/MimeTypeKind.h"
#include "Crawl/Page.h"
#include "Crawl/PageChecker.h"
#include "Crawl/PageRequest.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Threads/WakeSignal.h"
#include "Foundation/Threads/WorkerThread.h"
#include "FrontEnds/HtmlCompiler.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/Mime/MimeType.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{

// The source path the page's errors name.
constexpr const char* kPageSource = "Libs/VarOriruri/Source/Page";

// The end of another thread's download wakes a page's waiting collector at
// once; this bounds a wait whose wake-up went missing.
constexpr std::chrono::milliseconds kDownloadWaitGuard{1000};
constexpr int32_t kStatusNotModified = 304;
constexpr int32_t kStatusUnsupportedType = 415;
constexpr int32_t kStatusLinkChecked = 1002;

// The names of the cache files this crawl makes begin so.
constexpr const char* kCachePrefix = "page-";

// Pages with more on-site links than this are site maps.
constexpr int kSiteMapLinkCount = 79;

bool IsSuccess(int32_t status)
{
    return status >= 200 && status < 400;
}

bool IsFailure(int32_t status)
{
    return !IsSuccess(status) && status != kStatusLinkChecked && status != kStatusUserPage;
}

utfstring MimeEssence(const utfstring& type)
{
    return SerializeMimeEssence(ParseMimeType(type));
}

// The extension of a cache file for the address's extension.
utfstring CacheExtension(utfstring extension)
{
    LowerAsciiInPlace(extension);
    if (extension.empty())
        return "htm";
    if (extension == "exe" || extension == "com")
        return "bin";
    if (extension == "js")
        return "qvxjs";
    // Anything that is not a plain extension cannot be part of the name.
    for (const char c : extension)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) || extension.size() > 16)
            return "htm";
    return extension;
}

// A random text drawn once per process, so that names made from it cannot
// be told in advance.
const utfstring& ProcessToken()
{
    static const utfstring token = []
    {
        std::random_device source;
        return FormatString("%08x%08x", static_cast<unsigned>(source()), static_cast<unsigned>(source()));
    }();
    return token;
}

// Creates an empty cache file with a name nobody can guess in the folder,
// readable by this user only; empty when it cannot be made.
OsString MakeCacheFile(const OsString& folder, const utfstring& extension)
{
    if (folder.empty())
        return {};
    std::string name = OsToUtf8(folder.c_str()) + kCachePrefix + ProcessToken() + "-XXXXXX." + extension;
    const int suffix = static_cast<int>(extension.size() + 1);
    const int descriptor = mkstemps(name.data(), suffix);
    if (descriptor < 0)
    {
        g_theLog.Log(kLogError, "CBrowserControl::GetLocalFile: cannot create %hs: %d\n", name.c_str(),
                     errno);
        return {};
    }
    close(descriptor);
    return Utf8ToOs(name);
}

void RemoveFile(const OsString& path)
{
    if (path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(OsToNarrow(path), ignored);
}

// Parses a page and hands it to page checking, on the collecting thread.
class CParseThread final : public CWorkerThread
{
public:
    CParseThread(CPage* page, CValidator* validator) : m_page(page), m_validator(validator) {}
    ~CParseThread() override { Wait(); }

protected:
    void ThreadProc() override
    {
        const bool html = GetMimeTypeKind(m_page->GetEffectiveMimeType()) == kMimeKindHtml;
        OsString local;
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            local = m_page->m_localFile;
        }
        if (html && local.empty())
            // Only the headers were asked for: there is nothing to read.
            g_theLog.Log(kLogTrace, "CParseThread: no local file for %hs\n", m_page->Url().c_str());
        else if (html)
            m_page->ParseFile(local, m_validator, 0);
        else
            m_page->SetTitle(m_page->Url().c_str());
        m_page->Check(m_validator);
    }

private:
    CPage* m_page;
    CValidator* m_validator;
};

// Whether the collected page gets a thumbnail from the browser's view. A
// thumbnail needs a view that can show the page (a headless run has none)
// and a working folder for it; an alias of a redirect has none, and a type
// with a MIME icon is drawn with its icon.
bool TakesThumbnail(const CPage& page, CBrowserControl& browser)
{
    const utfstring mime = MimeEssence(page.m_headers.m_mimeType);
    OsString local;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        local = page.m_localFile;
    }
    return !page.TestFlag(PageFlag::RedirectAlias) && g_theWeb.GetMimeIconType(mime.c_str()).empty() &&
           !local.empty() && !g_thePrefs.m_tmpResourceDir.empty() && browser.CanDisplayFile(local, mime);
}

// A page that its collection will picture starts rendering as soon as it is
// downloaded: the view renders it while the scan thread parses and checks
// pages, and the thumbnail step takes the picture (or renders it then, when
// it was not started here).
void StartThumbnailAhead(CPage& page, CBrowserControl& browser, const CPageHeaders& headers)
{
    // Only a page answered in full is read and pictured.
    if (AppGetState() != kHostMapping || g_theWeb.m_scope == CrawlScope::AllSites || headers.m_status < 200 ||
        headers.m_status > 299)
        return;
    {
        // A resource that answers with a page is not collected as one.
        CCriticalSectionLock hold(g_theWeb.GetLock());
        const CLink* const link = page.m_link.get();
        if (!link || ((link->m_type == CLink::typeImage || link->m_type == CLink::typeLinkElement ||
                       link->m_type == CLink::typeStyleSheet) &&
                      headers.m_mimeType == "text/html"))
            return;
    }
    if (!TakesThumbnail(page, browser))
        return;
    CPageRequest request(page);
    browser.StartThumbnail(request, headers);
}

} // namespace

OsString CBrowserControl::GetLocalFile(CPage* page, int kind)
{
    if (!page)
        return {};
    // A new cache file is made outside the web's lock: making a file takes
    // long enough to hold up every other thread of the crawl.
    bool makeCacheFile = false;
    OsString cacheFolder;
    utfstring cacheExtension;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        const CLink* link = page->m_link.get();
        if (page->m_localFile.empty() && link)
        {
            if (link->m_scheme == CLink::schemeFile && link->m_type != CLink::typeSrcDoc)
                page->m_localFile = Utf8ToOs(link->GetLocalPath());
            else if (link->m_scheme == CLink::schemeUpload && link->m_type != CLink::typeSrcDoc)
            {
                if (!g_thePrefs.m_uploadDir.empty())
                    page->m_localFile = g_thePrefs.m_uploadDir + Utf8ToOs(link->GetPath());
                g_theLog.Log(kLogCrawl, "CBrowserControl::GetLocalFile resolved upload URL %hs to %ls\n",
                             link->Url().c_str(), page->m_localFile.c_str());
            }
            else
            {
                makeCacheFile = true;
                cacheFolder = g_thePrefs.m_tmpDir;
                cacheExtension = CacheExtension(link->GetExtension());
            }
        }
    }
    if (makeCacheFile)
    {
        OsString made = MakeCacheFile(cacheFolder, cacheExtension);
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            // Another thread may have named one meanwhile: the first stays.
            if (page->m_localFile.empty())
                made.swap(page->m_localFile);
        }
        RemoveFile(made);
    }

    CCriticalSectionLock hold(g_theWeb.GetLock());
    const CLink* link = page->m_link.get();
    if (kind == 2)
    {
        if (link && link->m_scheme == CLink::schemeFile)
        {
            if (g_thePrefs.m_tmpDir.empty())
                return {};
            return g_thePrefs.m_tmpDir +
                   Utf8ToOs(FormatString("%s-%p.dom", ProcessToken().c_str(), static_cast<void*>(page)));
        }
        return page->m_localFile.empty() ? OsString() : page->m_localFile + L".dom";
    }
    return page->m_localFile;
}

utfstring CPage::GetEffectiveMimeType() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return EffectiveMimeType(*m_expectedMimeType, m_headers.m_mimeType);
}

utfstring CPage::EffectiveMimeType(const utfstring& expected, const utfstring& served)
{
    return !expected.empty() && expected.find('*') == utfstring::npos ? expected : served;
}

uint32_t CPage::GetDownloadOptions() const
{
    uint32_t options = 0;
    if (g_theWeb.m_scope == CrawlScope::AllSites)
        options |= 0x4 | 0x800;
    if (g_thePrefs.m_useCache.m_value == 0)
        options |= 0x8;
    return options;
}

bool CPage::HasFetchedLink() const
{
    return m_link && m_link->HasFlag(CLink::flagExists) && m_link->m_dest != CLink::destBlockedBySite &&
           m_link->m_dest != CLink::destExcluded && m_link->m_type != CLink::typeSrcDoc;
}

void CPage::Download(bool waitTillComplete)
{
    try
    {
        CBrowserControl* browser = AppGetBrowserControl();
        const int32_t state = AppGetState();
        utfstring address;
        bool fetch = false;
        uint8_t was = DownloadState::Done;
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            address = GetUrlWithoutFragment();
            fetch = (state == kHostMapping || state == kHostBusy) && browser && HasFetchedLink();
            // A download thread took the page before its visit; when the scan
            // thread has visited it since, the page is the visit's: fetched
            // by it, or collected with its copy dropped (its state none again).
            // Fetching it here would request it a second time.
            if (fetch && !waitTillComplete && m_downloadState == DownloadState::None &&
                TestFlag(PageFlag::Visited))
            {
                g_theLog.Log(kLogCrawl, "CPage::Download: visited meanwhile %hs\n", address.c_str());
                return;
            }
            if (fetch)
            {
                was = m_downloadState;
                if (was == DownloadState::None)
                    m_downloadState = DownloadState::Running;
            }
        }
        if (fetch && was == DownloadState::Running)
        {
            g_theLog.Log(kLogCrawl, "CPage::Download: downloadInProgess %hs isWaitTillComplete=%d\n",
                         address.c_str(), waitTillComplete ? 1 : 0);
            if (!waitTillComplete)
                return;
            // The other download ends in state 2 whatever happens to it,
            // and says so through the crawl's signal.
            CWakeSignal& signal = CrawlWakeSignal();
            for (;;)
            {
                const uint64_t seen = signal.GetCount();
                if (GetDownloadState() != DownloadState::Running)
                    break;
                signal.WaitPast(seen, kDownloadWaitGuard);
            }
        }
        else if (fetch && was == DownloadState::Done)
            g_theLog.Log(kLogCrawl, "CPage::Download: already downloaded %hs\n", address.c_str());
        else if (fetch)
        {
            g_theLog.Log(kLogCrawl, "CPage::Download: start downloading %hs\n", address.c_str());
            bool headersOnly = false;
            CSiteDownloadTime* siteTime = nullptr;
            {
                CCriticalSectionLock hold(g_theWeb.GetLock());
                m_headers.m_statusText.clear();
                headersOnly = g_theWeb.IsNotDownloaded(*m_link);
                if (m_site)
                    siteTime = &m_site->m_downloadTime;
            }
            AppStatus(kTextDownloading, address.c_str());
            g_theWeb.WaitBetweenPages(*m_link, waitTillComplete ? 1 : 0);
            CPageHeaders headers;
            if (headersOnly)
                headers = browser->DownloadHeaders(address, siteTime);
            else
            {
                // Names the cache file before the request, which hashes it.
                CBrowserControl::GetLocalFile(this, 1);
                CPageRequest request(*this);
                headers = browser->DownloadPage(request);
            }
            SetHeaders(headers);
            g_theLog.Log(kLogCrawl, "CPage::Download: finished downloading %hs\n", address.c_str());
            if (!headersOnly)
                PageDownloadedForCheck(*this);
            // A page spaced out from the last request by the scan thread
            // itself is rendered at its thumbnail step, after its wait.
            if (!waitTillComplete || g_thePrefs.m_pageDelay.m_value <= 0)
                StartThumbnailAhead(*this, *browser, headers);
        }

        // The file's size is looked up for the log alone: a visit of a page
        // downloaded ahead comes through here too.
        if (g_theLog.IsOn(kLogCrawl))
        {
            OsString local;
            {
                CCriticalSectionLock hold(g_theWeb.GetLock());
                local = m_localFile;
            }
            std::error_code error;
            const auto size = local.empty() ? 0 : std::filesystem::file_size(OsToNarrow(local), error);
            g_theLog.Log(kLogCrawl, "CPage::Download: %hs size=%ld\n", address.c_str(),
                         static_cast<long>(error ? 0 : size));
        }
        SetDownloadState(DownloadState::Done);
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CPage::Download failed\n");
        CError::Release(error);
        SetDownloadState(DownloadState::Done);
    }
}

void CPage::DeleteCacheFile()
{
    OsString path;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        // Only files the crawl made: a local page is its own cache.
        const OsString ours = g_thePrefs.m_tmpDir + Utf8ToOs(kCachePrefix);
        if (m_localFile.empty() || g_thePrefs.m_tmpDir.empty() ||
            m_localFile.compare(0, ours.size(), ours) != 0)
            return;
        path = m_localFile;
        SetDownloadState(DownloadState::None);
    }
    g_theWeb.GetCacheFileRemover().Remove(std::move(path));
}

// The home page's server says how the whole site treats the case of its
// addresses (an Apache server tells them apart); the home link is indexed
// again under the key the new rule gives it.
void CPage::AdoptServerCaseRule()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!m_site || m_site->GetHomePage() != this)
        return;
    const bool ignoresCase = (m_headers.m_flags & CPageHeaders::kFlagCaseInsensitiveUrls) != 0;
    if (m_site->m_ignoreCase == ignoresCase)
        return;
    m_site->m_ignoreCase = ignoresCase;
    g_theWeb.IndexLink(m_link.get());
}

void CPage::Collect(CValidator* validator)
{
    utfstring address;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        address = Url();
    }
    g_theLog.Log(kLogThread, "CPage::Collect\n\n>>> Collecting: '%hs' id=%ld\n", address.c_str(),
                 static_cast<long>(m_id));
    g_theLog.SetPageUrl(address.c_str());
    try
    {
        CBrowserControl* browser = AppGetBrowserControl();
        if (AppGetState() != kHostMapping || !browser)
            throw new CSilentError(kPageSource, 1243);
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            if (!m_link || !m_link->HasFlag(CLink::flagExists))
            {
                SetStatus(404);
                throw new CFileNotFoundError(kPageSource, 1250);
            }
        }

        const uint8_t before = GetDownloadState();
        Download(true);
        AdoptServerCaseRule();

        const bool allSites = g_theWeb.m_scope == CrawlScope::AllSites;
        const int32_t status = GetStatus();
        bool parse = true;
        if (status == kStatusNotModified)
        {
            // Nothing new: the page stays as the last crawl left it while
            // the picture its map shows is still there. A page whose
            // thumbnail file has gone is collected again, which takes a new
            // one.
            bool pictured = false;
            {
                CCriticalSectionLock hold(g_theWeb.GetLock());
                pictured = m_thumbnail != 0 || m_link->m_type == CLink::typeUserPage;
            }
            pictured = pictured || !g_theWeb.GetMimeIconType(GetEffectiveMimeType().c_str()).empty();
            if (allSites || (pictured && HasCurrentMapThumbnailFile()))
            {
                SetStatus(200);
                throw new CSilentError(kPageSource, 1279);
            }
        }
        else
        {
            if (TestFlag(PageFlag::RedirectAlias))
                throw new CSilentError(kPageSource, 1284);
            if (status == kStatusUnsupportedType && g_theWeb.m_scope == CrawlScope::StartSite)
            {
                SetFlags(PageFlag::Visible, false);
                SetStatus(status);
                throw new CSilentError(kPageSource, 1291);
            }
        }

        int linkType = 0;
        int linkDest = 0;
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            linkType = m_link->m_type;
            linkDest = m_link->m_dest;
        }
        // A redirect the client could not follow has no page of its own to
        // read: it keeps its status and text.
        if ((IsFailure(status) || IsUnfollowedRedirect(status)) && status != kStatusNotModified)
        {
            SetStatus(status);
            parse = false;
        }
        else if ((linkType == CLink::typeImage || linkType == CLink::typeLinkElement ||
                  linkType == CLink::typeStyleSheet) &&
                 m_headers.m_mimeType == "text/html")
        {
            SetStatus(status);
            parse = false;
        }

        if (parse)
        {
            g_theLog.Log(kLogThread, "Mime Type: %hs\n", m_headers.m_mimeType.c_str());
            int onSite = 0;
            size_t allLinks = 0;
            bool isHome = false;
            {
                CCriticalSectionLock hold(g_theWeb.GetLock());
                // The re-check marks every link it finds again; those left
                // unmarked are removed afterwards.
                if (g_theWeb.m_traverseMode == TraverseMode::Recheck)
                    for (CLink* out : m_linksOut)
                        if (out)
                            out->SetFlag(CLink::flagSeen, false);
                SetStatus(200);
                SetFlags(PageFlag::RecheckRequested, false);
                for (const CLink* out : m_linksOut)
                    if (out && out->m_dest == CLink::destOnSite)
                        ++onSite;
                allLinks = m_linksOut.size();
                isHome = m_site && m_site->GetHomePage() == this;
            }
            if ((onSite > kSiteMapLinkCount || StrStrI(address.c_str(), "/sitemap") ||
                 StrStrI(address.c_str(), "/site-map")) &&
                !isHome)
            {
                SetFlags(PageFlag::TreeLinks, false);
                g_theLog.Log(kLogCrawl, "Collect: ignoring site map page %hs, #links = %d\n", address.c_str(),
                             static_cast<int>(allLinks));
            }

            if (m_site && m_site == g_theWeb.GetStartSite())
            {
                if (!IsKnownMimeType(GetEffectiveMimeType().c_str()) || linkDest == CLink::destOffSite)
                {
                    utfstring name;
                    {
                        CCriticalSectionLock hold(g_theWeb.GetLock());
                        name = m_link->GetFileName();
                    }
                    SetTitle(name.c_str());
                }
                else
                {
                    AppStatus(kTextAnalyzing, address.c_str());
                    if (!m_link->HasFlag(CLink::flagIgnored))
                    {
                        CParseThread parser(this, validator);
                        parser.RunThread();
                        parser.Wait();
                    }
                }
            }

            if (!allSites)
            {
                if (!TakesThumbnail(*this, *browser))
                    g_theLog.Log(kLogTrace,
                                 "CPage::Collect not capturing thumbnail (meta redirect or not text/html)\n");
                else
                {
                    if (before != DownloadState::Done)
                        g_theWeb.WaitBetweenPages(*m_link, 1);
                    CLogTimer& timer = g_theWeb.GetTimer(WebTimer::Thumb);
                    timer.Start();
                    SetFlags(PageFlag::ThumbnailInWorkFolder | PageFlag::ThumbnailTaken, true);
                    const OsString path = g_thePrefs.m_tmpResourceDir +
                                          Utf8ToOs(FormatString("%ld.png", static_cast<long>(m_id)));
                    CPageRequest request(*this);
                    const bool made = browser->SaveThumbnail(request, m_headers,
                                                             static_cast<int>(GetDownloadOptions()), path);
                    timer.Stop();
                    if (made)
                    {
                        CCriticalSectionLock hold(g_theWeb.GetLock());
                        m_thumbnail = kThumbnailInFile;
                    }
                    else
                    {
                        // Not an error of the page: it simply has no picture.
                        SetFlags(PageFlag::ThumbnailTaken, false);
                        g_theLog.Log(kLogTrace, "CPage::Collect: thumbnail not available for %hs\n",
                                     address.c_str());
                    }
                }
                RemoveStaleLinks();
            }
        }

        bool removeCache = false;
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            removeCache = m_link->m_scheme == CLink::schemeHttp && m_link->m_type != CLink::typeFormAction &&
                          IsSuccess(GetStatus());
            for (const CLink* out : m_linksOut)
                if (out && out->HasFlag(CLink::flagSameLabel))
                    removeCache = false;
        }
        if (removeCache)
            DeleteCacheFile();
    }
    catch (CSilentError* error)
    {
        g_theLog.Log(kLogTrace, "CPage::Collect page ignored: not modified or redirected\n");
        CError::Release(error);
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CPage::Collect failed\n");
        CError::Release(error);
    }
    catch (const char* text)
    {
        // The extractor raises plain texts, for a file it cannot open.
        g_theLog.Log(kLogError, "CPage::Collect failed: %hs\n", text ? text : "");
    }
    g_theLog.Log(kLogThread, "<<< Collected: '%hs'\n", address.c_str());
}

void CPage::Check(CValidator* validator)
{
    utfstring address;
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        address = Url();
    }
    g_theLog.Log(kLogTrace, "CPage::Check IN %hs\n", address.c_str());
    CLogTimer& timer = g_theWeb.GetTimer(WebTimer::Check);
    timer.Start();
    const int32_t status = GetStatus();
    if (validator && (status == 200 || status == kStatusLinkChecked) &&
        g_thePrefs.m_useJavaScript.m_value != 0)
    {
        CheckCollectedPage(*validator, *this);
    }
    timer.Stop();
    g_theLog.Log(kLogTrace, "CPage::Check OUT %hs\n", address.c_str());
}

bool CPage::GetCheckScriptedChanges(CValidator* validator) const
{
    if (!validator || !IsHtmlValidator(*validator))
        return false;
    const CPrefs& prefs = g_thePrefs;
    if (prefs.m_runJavaScript.m_value == 0)
        return false;
    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (!m_link || m_link->m_type == CLink::typeSrcDoc || !IsSuccess(GetStatus()))
        return false;
    switch (prefs.m_useJavaScript.m_value)
    {
    case 2:
        return true;
    case 1:
        return m_depth < 2 || IsJavaScriptRoutingUrl(m_link->Url());
    default:
        return false;
    }
}
