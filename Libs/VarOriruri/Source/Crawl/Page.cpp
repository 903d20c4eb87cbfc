/*
 * Builds a crawled page from the link it was found by, keeps its state consistent and answers
 * questions about its links, address, content and size. A page starts with copies of that link; a
 * download then hands in headers and a download state, and the status chosen afterwards decides
 * the status text and may fill empty titles. Changes of flags, download state, headers and
 * incoming links are made under the web lock and reported to the owning site, which keeps its own
 * records from them. Titles and meta values are references into the shared string pool, so each
 * one replaced or dropped has to be released. The hashing functions give two pages a short value
 * to be compared by.
 */
#include "Crawl/Page.h"

#include "Crawl/Link.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Foundation/PageStatus.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Utilities.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Settings/Benchmark.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <libxml/tree.h>

extern CLogContext g_theLog;

std::atomic<int32_t> CPage::s_thumbnailCount{0};

namespace
{
CPersistentClass<CPage> s_pageClass;

void CountThumbnail(CPage* page, void* data)
{
    // A handle of 0 means no picture and kThumbnailInFile one that lies only on disk; neither
    // holds an image in memory, so neither counts.
    if (page->m_thumbnail != 0 && page->m_thumbnail != kThumbnailInFile)
        ++*static_cast<int32_t*>(data);
}

PooledString EmptyPooled()
{
    return SharedStringPool().Empty();
}
} // namespace

void RecountThumbnails()
{
    // The sum is built in a local and stored in one step, so readers of the atomic see no
    // half-finished count.
    int32_t count = 0;
    g_theWeb.ForEachPage(&CountThumbnail, &count);
    CPage::s_thumbnailCount = count;
}

// The pooled texts start at the pool's empty string, not at null, because Title() and ShortTitle()
// dereference them unchecked.
CPage::CPage()
    : m_title(EmptyPooled()), m_shortTitle(EmptyPooled()), m_docType(EmptyPooled()),
      m_expectedMimeType(EmptyPooled())
{
}

CPage::CPage(CSite* site, const CLink& link) : CPage()
{
    m_site = site;
    // A frame belongs to the page that shows it and keeps the link's depth, while other resources
    // lie one step deeper: a link of depth 2 gives a frame depth 2 and a page depth 3.
    m_depth = link.m_depth + (link.m_type == CLink::typeFrame ? 0 : 1);
    if (link.m_type == CLink::typeUserPage)
    {
        const utfstring text = LoadStringUtf8(kTextUserCreatedPage);
        if (!text.empty())
        {
            m_headers.m_statusText = text;
            m_headers.SetStatus(kStatusUserPage);
        }
    }
    // The own link keeps the kinds listed below, as later steps treat such resources differently
    // (Download does not fetch a srcdoc frame, for example). A link of another kind, a user page's
    // included, becomes a plain page link.
    int ownType = CLink::typePage;
    switch (link.m_type)
    {
    case CLink::typeFrame:
    case CLink::typeImage:
    case CLink::typeLinkElement:
    case CLink::typeSpecial:
    case CLink::typeRobotsTxt:
    case CLink::typeFormAction:
    case CLink::typeStyleSheet:
    case CLink::typeSrcDoc:
        ownType = link.m_type;
        break;
    default:
        break;
    }
    m_link = CLink::CopyWithKind(link, ownType);
    m_link->m_target = this;
    m_baseLink = CLink::CopyWithKind(link, CLink::typeBase);
    // The start site still has no pages, so a crawl is at its first one: the counter shared by all
    // pages is set anew from the pages the web holds.
    if (site && site == g_theWeb.GetStartSite() && site->GetPageCount() == 0)
        RecountThumbnails();
}

CPage::~CPage()
{
    m_linksOut.clear();
    m_linksIn.clear();
    SharedPool& pool = SharedStringPool();
    for (PooledString text : {m_title, m_shortTitle, m_docType, m_expectedMimeType})
        pool.Release(text);
    // The map orders its entries by the texts the keys point to, so no lookup may follow these
    // releases.
    for (const auto& [name, value] : m_meta)
    {
        pool.Release(name);
        pool.Release(value);
    }
}

void CPage::SetFlags(unsigned bits, bool on)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const unsigned before = m_flags;
    if (on)
        m_flags = static_cast<uint16_t>(m_flags | bits);
    else
        m_flags = static_cast<uint16_t>(m_flags & ~bits);
    // The site gets the flags before and after, and only for a real change. Setting 0x0001 on
    // 0x1416 reports 0x1416 and 0x1417; setting it again reports nothing.
    if (m_site && before != m_flags)
        m_site->NoteFlagsChanged(*this, before, m_flags);
}

bool CPage::TestFlag(unsigned bits) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return (m_flags & bits) != 0;
}

uint16_t CPage::GetFlags() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return m_flags;
}

void CPage::SetDownloadState(uint8_t state)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    const uint8_t before = m_downloadState;
    m_downloadState = state;
    // Only the name is forgotten here, the file itself stays: DeleteCacheFile copies the path
    // before it sets this state and removes the file afterwards.
    if (state == DownloadState::None)
        m_localFile.clear();
    // A visited page's copy dropped (its cache file removed after the
    // visit) is no work for the download threads and ends none of their
    // waits: they are not woken for it.
    const bool dropAfterVisit =
        before == DownloadState::Done && state == DownloadState::None && TestFlag(PageFlag::Visited);
    if (m_site && before != state && !dropAfterVisit)
        m_site->NoteDownloadStateChanged(*this);
}

uint8_t CPage::GetDownloadState() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return m_downloadState;
}

void CPage::SetHeaders(const CPageHeaders& headers)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // Both values are copied before the assignment below overwrites them, then offered to the new
    // headers with their old priority.
    const utfstring charset = m_headers.m_charset;
    const int32_t priority = m_headers.m_charsetPriority;
    if (&headers != &m_headers)
        m_headers = headers;
    if (!charset.empty())
        m_headers.SetCharset(charset, priority);
    RecountMemory();
}

void CPage::SetStatus(int32_t status)
{
    bool change = true;
    // An HTML error is accepted only for pages of the start site in a crawl of all sites, and
    // replaces only a 200: a page that already has 404 keeps it.
    if (status == kStatusHtmlError)
    {
        if (!m_site || m_site != g_theWeb.GetStartSite() || g_theWeb.m_scope != CrawlScope::AllSites)
            return;
        change = GetStatus() == 200;
    }
    if (change && status != GetStatus())
        m_headers.SetStatus(status);

    // The text follows the status now in force, which is not the argument when the change was
    // refused above.
    const int32_t now = GetStatus();
    const bool noText = m_headers.m_statusText.empty();
    uint32_t textId = 0;
    switch (now)
    {
    // Timed-out and unvisited pages get their text even over an existing one. The other cases fill
    // only an empty text, so that a reason already given by the response is kept.
    case kStatusTimedOut:
        textId = kTextStatusTimedOut;
        break;
    case kStatusUnvisited:
        textId = kTextStatusUnvisited;
        break;
    case 404:
        textId = noText ? kTextStatusNotFound : 0;
        break;
    case 415:
        textId = noText ? kTextStatusUnknownFileType : 0;
        break;
    case kStatusHtmlError:
        textId = noText ? kTextStatusHtmlError : 0;
        break;
    case 200:
        break;
    default:
        textId = noText ? GetStatusEntry(now).descriptionId : 0;
        break;
    }
    if (textId != 0)
        m_headers.m_statusText = LoadStringUtf8(textId);

    // Titles still empty take the status text. This has to come before the referrer note is
    // appended below, or the note would end up in the titles.
    if (now != 200)
    {
        if (Title().empty())
            CLink::SetPooled(m_title, m_headers.m_statusText);
        if (ShortTitle().empty())
            CLink::SetPooled(m_shortTitle, m_headers.m_statusText);
    }
    if (now == 404 || now == -1)
    {
        // A page found without a referrer names none; the note never gets a
        // null text.
        const char* referrer = GetReferrerUrl();
        m_headers.m_statusText += '\n';
        m_headers.m_statusText +=
            FormatString(LoadStringUtf8(kTextReferrerNote).c_str(), referrer ? referrer : "");
    }
}

void CPage::AddLinkIn(CLink* link)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_linksIn.push_back(link);
    RecountMemory();
}

void CPage::SetBaseLink(std::unique_ptr<CLink> link)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    m_baseLink = std::move(link);
}

int32_t CPage::GetMinLinkInDepth() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // The flag tells "no link yet" from a real depth of 0; without it the starting 0 would beat
    // every positive depth. Depths 3, 1 and 2 give 1, and a page with no incoming links gives 0 as
    // well.
    bool any = false;
    int32_t depth = 0;
    for (const CLink* link : m_linksIn)
        if (link && (!any || link->m_depth < depth))
        {
            depth = link->m_depth;
            any = true;
        }
    return depth;
}

int CPage::CountLinksOut(int type, int dest) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    int count = 0;
    for (const CLink* link : m_linksOut)
        if (link && link->m_type == type && (dest == 255 || link->m_dest == dest))
            ++count;
    return count;
}

const char* CPage::GetReferrerUrl() const
{
    if (!m_link || !m_link->m_source || !m_link->m_source->m_link)
        return nullptr;
    // The pointer looks into the text of the source page's own link, so it must not be kept beyond
    // that link.
    return m_link->m_source->m_link->Url().c_str();
}

bool CPage::IsOnCurrentSite() const
{
    // A page without a site counts as being on the current one.
    return !m_site || m_site == g_theWeb.GetStartSite();
}

const utfstring& CPage::Url() const
{
    return m_link ? m_link->Url() : *SharedStringPool().Empty();
}

void CPage::SetShortTitle(std::string_view text)
{
    CLink::SetPooled(m_shortTitle, text);
}

void CPage::SetMeta(const char* name, const char* value)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    SharedPool& pool = SharedStringPool();
    // Each map entry holds one pool reference for its name and one for its value. When the name is
    // already present, the extra reference to it is given back and the old value released; the new
    // value is interned first, so setting the same text again cannot drop it in between.
    PooledString key = pool.Intern(name ? name : "");
    const PooledString text = pool.Intern(value ? value : "");
    const auto found = m_meta.find(key);
    if (found != m_meta.end())
    {
        pool.Release(key);
        pool.Release(found->second);
        found->second = text;
    }
    else
        m_meta.emplace(key, text);
}

const utfstring* CPage::GetMeta(std::string_view name) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // Names are compared by their bytes, so case matters. The result points to the pooled value,
    // which a later SetMeta of the same name releases.
    for (const auto& [key, value] : m_meta)
        if (*key == name)
            return value;
    return nullptr;
}

CXmlNode CPage::GetDataXml(CXmlDoc& document) const
{
    if (m_dataXml.empty())
        return CXmlNode();
    document.LoadXML(m_dataXml);
    // The node lies in the caller's document and is valid only as long as that document keeps this
    // content.
    return CXmlNode(xmlDocGetRootElement(document.GetDoc()));
}

utfstring CPage::GetUrlWithoutFragment() const
{
    const utfstring& url = Url();
    // Without a '#', find gives npos and substr returns the whole address.
    return url.substr(0, url.find('#'));
}

utfstring CPage::GetShortUrl() const
{
    const utfstring& url = Url();
    const CLink* root = m_site ? m_site->GetRootLink() : nullptr;
    if (!root || !m_site->GetHomePage() || !m_site->IsOnSite(*root))
        return url;

    // The folder is the root address up to its last slash. With root x/a/index.html it is x/a, so
    // page x/a/d.html becomes d.html. For x/b/c.html the loop climbs once to x, and the result is
    // ../b/c.html.
    utfstring folder = root->Url().substr(0, 4096);
    if (const size_t slash = folder.rfind('/'); slash != utfstring::npos)
        folder.resize(slash);
    else
        folder.clear();

    utfstring result;
    while (!StartsWithNoCase(url, folder))
    {
        result += "../";
        const size_t slash = folder.rfind('/');
        if (slash == utfstring::npos)
        {
            // No slash is left, so the two addresses share no folder. Clearing both texts ends the
            // loop, and the full address is returned below.
            result.clear();
            folder.clear();
        }
        else
            folder.resize(slash);
    }
    if (result.empty() && folder.empty())
        return url;
    if (url.size() > folder.size() + 1)
        result += url.substr(folder.size() + 1);
    else
        result += "../";
    return result;
}

uint64_t HashBytes(uint64_t hash, const void* bytes, size_t count, bool skipWhiteSpace)
{
    const auto* data = static_cast<const signed char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        const signed char byte = data[i];
        if (skipWhiteSpace && (byte == 9 || byte == 10 || byte == 12 || byte == 13 || byte == 32))
            continue;
        // Bytes from 0x80 up are negative and sign-extended, so 0xE9 subtracts 23, and the sum
        // wraps modulo 2^64. Making the byte unsigned would change the hash of non-ASCII text.
        // From 5381, the letter a (97) gives 5381 * 33 + 97 = 177670.
        hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(byte));
    }
    return hash;
}

void SetHashBlob(uint64_t hash, std::vector<uint8_t>& blob)
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    blob.resize(8);
    for (int i = 0; i < 8; ++i)
        blob[static_cast<size_t>(i)] = static_cast<uint8_t>(hash >> (8 * i));
}

void CPage::HashLocalFile()
{
    uint64_t hash = HashInit();
    FILE* file = fopen(OsToUtf8(m_localFile).c_str(), "rb");
    if (!file)
        g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d", m_localFile.c_str(), errno);
    else
    {
        char block[1024];
        size_t got;
        // The hash is carried from block to block, so the result does not depend on the block
        // size. White space counts here.
        while ((got = fread(block, 1, sizeof block, file)) > 0)
            hash = HashBytes(hash, block, got, false);
        fclose(file);
    }
    SetHashBlob(hash, m_contentHash);
}

bool CPage::HasContentHash() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return !m_contentHash.empty();
}

bool CPage::HasSameContent(const CPage& other) const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // Failed pages, and pages that were never hashed, are never alike: their
    // bodies are error pages or unknown.
    if (!IsSuccessStatus(GetStatus()) || !IsSuccessStatus(other.GetStatus()))
        return false;
    if (!m_contentHash.empty() && m_contentHash == other.m_contentHash)
        return true;
    // Pages whose bytes differ still match when their text hashes agree. An empty hash matches
    // nothing, so two pages without hashes are not taken for equal.
    return !m_textHash.empty() && m_textHash == other.m_textHash;
}

long CPage::CountObjects() const
{
    // The count starts at 1 and gets another 1 at the end, so a page with no links, issues or
    // other parts counts as 2, and three changes make it 5.
    int32_t count = 1;
    for (const CLink* link : m_linksOut)
        if (link)
            count += static_cast<int32_t>(link->CountObjects());
    if (m_link)
        count += static_cast<int32_t>(m_link->CountObjects());
    if (m_baseLink)
        count += static_cast<int32_t>(m_baseLink->CountObjects());
    if (m_pageStruct)
        count += static_cast<int32_t>(m_pageStruct->CountObjects());
    for (const CIssue& issue : m_issues)
        count += static_cast<int32_t>(issue.CountObjects());
    count += static_cast<int32_t>(m_changes.size());
    return count + 1;
}

int64_t CPage::GetMemorySize() const
{
    // This is an estimate from fixed sizes per item; the lengths of titles, meta values, data XML
    // and hashes are not included.
    int64_t size = sizeof(CPage);
    size += CLink::GetMemorySize() * static_cast<int64_t>(m_linksOut.size());
    size += m_link ? CLink::GetMemorySize() : 0;
    size += m_baseLink ? CLink::GetMemorySize() : 0;
    size += 32 * static_cast<int64_t>(m_linksIn.size() + m_linksOut.size());
    size += 88 * static_cast<int64_t>(m_issues.size()) + (m_pageStruct ? 8 : 0);
    // A text of capacity up to 15 is taken to fit inside the string object and costs 32. A longer
    // one adds its buffer and the closing null: capacity 100 gives 32 + 100 + 1 = 133.
    size += m_linkRecord.capacity() <= 15 ? 32 : 32 + static_cast<int64_t>(m_linkRecord.capacity()) + 1;
    size += static_cast<int64_t>(m_headers.GetMemorySize());
    size += m_benchmark ? static_cast<int64_t>(CBenchmark::GetMemorySize()) : 0;
    return size;
}

CBenchmark* CPage::GetBenchmark(bool create)
{
    if (!m_benchmark && create)
        m_benchmark = std::make_unique<CBenchmark>();
    // The page keeps ownership; the result is null when there is no tally and none was asked for.
    return m_benchmark.get();
}

void CPage::RecountMemory()
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // A page without a site is part of no running total.
    if (m_site)
        m_site->RecountPage(*this);
}

utfstring CPage::GetLogAddress() const
{
    return Url();
}

utfstring CPage::GetCharset() const
{
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // Returned as a copy made under the lock, since a download thread may replace the headers
    // meanwhile.
    return m_headers.m_charset;
}

void CPage::AddScriptLink(const utfstring& address, int linkType)
{
    AddLinkOut(std::make_unique<CLink>(this, address.c_str(), linkType), 0);
}
