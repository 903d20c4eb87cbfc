// The stored form of the web: its sites, depth limit, scope and scan type,
// start site, page tree, both pattern lists and the crawl's time stamps.
// A document refers to the global web and reads its record back into it.
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"
#include "Settings/Prefs.h"
#include "Settings/Rule.h"

#include <algorithm>
#include <climits>

namespace
{
// A document holds one web, the one it is read into (the global web): the
// reader never makes another, and a reference to another reads as none.
class CWebClassEntry
{
public:
    CWebClassEntry()
    {
        CPersistentObj::RegisterClass(m_entry, CWeb::kClassTag, CWeb::kSchema,
                                      []() -> CPersistentObj* { return nullptr; });
    }

private:
    PersistentClassEntry m_entry;
} s_webClass;

// Fields added by later schemas.
constexpr uint16_t kSchemaBlockPatterns = 2;
constexpr uint16_t kSchemaStamps = 5;
constexpr uint16_t kSchemaNoDownloadPatterns = 6;

// Reads a pattern list. The web owns its patterns: a link found on a page
// (its page owns it), or one another object owns, is not a pattern of the
// web.
void ReadPatterns(CObjIStream& in, COwningVector<CLink>& patterns)
{
    std::vector<CLink*> read;
    ReadColl(in, read);
    for (CLink* link : read)
    {
        if (!link)
            continue;
        std::unique_ptr<CPersistentObj> owned = link->m_source ? nullptr : in.ClaimObject(link);
        if (!owned)
        {
            CObjStream::Warn("CWeb::Read: pattern %s is not the web's own, left out\n", link->Url().c_str());
            continue;
        }
        patterns.push_back(std::unique_ptr<CLink>(static_cast<CLink*>(owned.release())));
    }
}
} // namespace

long CWeb::CountObjects() const
{
    CCriticalSectionLock hold(const_cast<CThreadCriticalSection&>(m_lock));
    long count = 1;
    for (const auto& site : m_sites)
        count += site->CountObjects();
    if (m_webStruct)
        count += m_webStruct->CountObjects();
    for (const CLink* pattern : m_blockPatterns)
        count += pattern->CountObjects();
    for (const CLink* pattern : m_noDownloadPatterns)
        count += pattern->CountObjects();
    return count;
}

void CWeb::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CWeb::Write\n");
    CCriticalSectionLock hold(m_lock);
    std::vector<CSite*> sites;
    sites.reserve(m_sites.size());
    for (const auto& site : m_sites)
        sites.push_back(site.get());
    WriteColl(out, sites);
    // The record holds 32 bits; the default limit fits.
    out.WriteLong(static_cast<long>(std::clamp<int64_t>(m_depthLimit, INT32_MIN, INT32_MAX)));
    out.WriteByte(static_cast<uint8_t>(static_cast<int32_t>(m_scope) & 0xFF));
    out.WriteByte(static_cast<uint8_t>(static_cast<int32_t>(m_scanType) & 0xFF));
    out.WriteObject(m_startSite);
    out.WriteObject(m_webStruct.get());
    WriteColl(out, m_blockPatterns);
    out.WriteInt64(static_cast<int64_t>(m_startStamp));
    out.WriteInt64(static_cast<int64_t>(m_endStamp));
    WriteColl(out, m_noDownloadPatterns);
}

void CWeb::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CWeb::Read\n");
    CCriticalSectionLock hold(m_lock);
    Clear();
    // The web keeps what nothing in the document owns.
    in.KeepUnclaimedIn(m_documentObjects);
    try
    {
        ReadFields(in);
    }
    catch (...)
    {
        // What was read goes while the stream still holds the objects the
        // sites point at. The start site may be one of them, and links
        // without a source are the stream's until the read ends.
        m_startSite = nullptr;
        Clear();
        throw;
    }
    TakeStartLinks(in);
}

void CWeb::TakeStartLinks(CObjIStream& in)
{
    // Links without a source page that reached the home page (the start
    // link) belong to the web, which deletes them when it is cleared; one
    // that another object owns (or a second entry of one link) is not the
    // web's to keep.
    CPage* home = m_startSite ? m_startSite->GetHomePage() : nullptr;
    if (!home)
        return;
    std::erase_if(home->m_linksIn,
                  [&](CLink* link)
                  {
                      if (!link || link->m_source)
                          return false;
                      std::unique_ptr<CPersistentObj> claimed = in.ClaimObject(link);
                      if (!claimed)
                          return true;
                      m_startLinks.push_back(std::unique_ptr<CLink>(static_cast<CLink*>(claimed.release())));
                      return false;
                  });
}

void CWeb::ReadFields(CObjIStream& in)
{
    RecountThumbnails();
    LoadStatusImages();
    const uint16_t schema = in.GetStoredSchema(this);
    m_scope = CrawlScope::Blocked;
    m_scanType = ScanType::WholeSite;

    // The web owns each site once, the start site among them.
    std::vector<std::unique_ptr<CSite>> sites;
    ReadOwnedColl(in, sites);
    for (std::unique_ptr<CSite>& site : sites)
        if (site)
            m_sites.push_back(std::move(site));
    m_depthLimit = in.ReadLong();
    m_scope = static_cast<CrawlScope>(in.ReadByte());
    m_scanType = static_cast<ScanType>(in.ReadByte());
    m_startSite = in.ReadObjectOf<CSite>();
    if (m_startSite &&
        std::none_of(m_sites.begin(), m_sites.end(),
                     [this](const std::unique_ptr<CSite>& held) { return held.get() == m_startSite; }))
    {
        CObjStream::Warn("CWeb::Read: the start site is not in the site list\n");
        std::unique_ptr<CPersistentObj> owned = in.ClaimObject(m_startSite);
        if (owned)
            m_sites.emplace_back(static_cast<CSite*>(owned.release()));
        else
            m_startSite = nullptr;
    }
    m_webStruct = in.ReadOwnedObjectOf<CWebStruct>();

    if (schema >= kSchemaBlockPatterns)
    {
        ReadPatterns(in, m_blockPatterns);
        m_blockIndex.reset();
    }

    const CPage* home = m_startSite ? m_startSite->GetHomePage() : nullptr;
    const utfstring address = home && home->m_link ? home->m_link->Url() : utfstring();
    m_crawlPrefs = std::make_unique<CPrefs>(address.c_str(), true);
    // The rule states consult the opened crawl's settings as a crawl's.
    if (this == &g_theWeb)
        SetCurrentCrawlPrefs(m_crawlPrefs.get());

    m_startStamp = 0;
    m_endStamp = 0;
    if (schema >= kSchemaStamps)
    {
        m_startStamp = static_cast<TimeTicks>(in.ReadInt64());
        m_endStamp = static_cast<TimeTicks>(in.ReadInt64());
    }
    if (schema >= kSchemaNoDownloadPatterns)
        ReadPatterns(in, m_noDownloadPatterns);

    RecountThumbnails();
    for (const auto& site : m_sites)
    {
        for (CPage* page : site->GetPages())
            if (page)
                IndexLink(page->m_link.get());
        if (CPage* robots = site->GetRobotsTxtPage())
            IndexLink(robots->m_link.get());
    }
    CheckPageTree(*this);
    // Every page is read: the sites count them from here on.
    for (const auto& site : m_sites)
        site->RecountAll();
}
