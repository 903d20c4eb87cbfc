/*
 * Writes one site with its home link and two robots rules to an archive, reads it back and
 * compares field by field. Several fields are first set away from the values expected after
 * reading, which separates what the record carries from what a site read back starts with.
 */
#include "Crawl/CrawlTestSupport.h"
#include "Crawl/UrlFilters.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/ArchiveTestSupport.h"

#include <memory>

namespace
{
class SiteArchiveTest : public ArchiveFixture
{
protected:
    void TearDown() override { g_theWeb.Clear(); }
};

TEST_F(SiteArchiveTest, WrittenSitesReadBackAlike)
{
    // Declared before the site, so the link outlives the site built on it.
    auto home = std::make_unique<CLink>(nullptr, "http://example.com/", CLink::typeLink);
    CSite site(*home);
    std::unique_ptr<CLink> block = MakePatternLink("http://example.com/private*", CLink::typeBlock);
    CLink::SetPooled(block->m_aliasUrl, "/private");
    site.AddRobotsBlock(std::move(block));
    site.AddRobotsBlock(MakePatternLink("http://example.com/private/open*", CLink::typeAllow));
    site.m_pageCounter = 7;
    site.m_blocked = true;
    // The alias state and the case flag are not restored: 2 comes back as 0, and false as true.
    site.m_aliasState = 2;
    site.m_ignoreCase = false;
    const auto path = PathOf("site.site");
    {
        // The block ends the output stream before the same file is opened for reading.
        CObjOStream out;
        out.SetCodes(kSiteDocumentCodes);
        out.Open(path.wstring(), site.CountObjects());
        out.WriteObject(&site);
        out.WriteObjects();
    }
    // The site, its home link and the two rules: 1 + 1 + 2.
    EXPECT_EQ(site.CountObjects(), 4);

    // The site read owns its links: deleting it frees all that was read.
    CObjIStream in;
    in.SetExpectedCodes(kSiteDocumentCodes);
    in.Open(path.wstring());
    const std::unique_ptr<CSite> back = in.ReadOwnedObjectOf<CSite>();
    in.Close();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetHomeLink(), nullptr);
    EXPECT_EQ(back->GetHomeLink()->Url(), "http://example.com/");
    ASSERT_EQ(back->GetRobotsRules().size(), 2u);
    EXPECT_EQ(back->GetRobotsRules()[0]->Url(), "http://example.com/private*");
    EXPECT_EQ(back->GetRobotsRules()[0]->AliasUrl(), "/private");
    EXPECT_EQ(back->GetRobotsRules()[1]->m_type, CLink::typeAllow);
    EXPECT_EQ(back->m_pageCounter, 7);
    EXPECT_TRUE(back->m_blocked); // no pages: the flag stays
    EXPECT_EQ(back->m_aliasState.load(), 0);
    EXPECT_TRUE(back->m_ignoreCase);
    EXPECT_EQ(back->GetHomePage(), nullptr);
    EXPECT_EQ(back->GetRobotsTxtPage(), nullptr);
    EXPECT_TRUE(back->IsOnSite(*home));
}
} // namespace
