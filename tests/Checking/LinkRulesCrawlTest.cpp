// A crawl with the default settings finds the pages' links through the
// link-parsing rules over their annotated copies: it spreads from the start
// page, links every style sheet, image and object, turns srcdoc frames into
// pages and writes the link records with their anchor marks; its copies
// carry the annotations its statistics rules read.
#include "Checking/CopyAnnotations.h"
#include "Checking/LinkRecordReaders.h"
#include "Checking/PageCheckWatch.h"
#include "Checking/PageIssues.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/WebPersistenceTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleTestSupport.h"
#include "Settings/StatsRule.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

class LinkRulesCrawl : public LoopbackCrawl
{
protected:
    void SetUp() override
    {
        m_server.Get().set_mount_point("/ck", std::string(QUORV_TEST_SOURCE_DIR) + "/Checking/data/site");
        // Counted before the response goes out, so a finished crawl has
        // every request counted.
        m_server.Get().set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&)
            {
                const std::lock_guard<std::mutex> hold(m_requestsLock);
                if (request.method == "GET")
                    ++m_requests[request.path];
                return httplib::Server::HandlerResponse::Unhandled;
            });
        LoopbackCrawl::SetUp();
        m_rules.Load();
        g_thePrefs.m_useJavaScript.m_value = 2;
    }
    void TearDown() override
    {
        m_rules.Unload();
        LoopbackCrawl::TearDown();
    }

    CPage* FindPage(const std::string& path)
    {
        for (CPage* page : g_theWeb.GetStartSite()->GetPages())
            if (page->Url() == m_server.Url(path))
                return page;
        return nullptr;
    }

    // The addresses of the page's links out that the rules found.
    static std::set<std::string> FollowedLinks(const CPage& page)
    {
        std::set<std::string> addresses;
        for (const CLink* link : page.m_linksOut)
            if (!link->HasFlag(CLink::flagIgnored))
                addresses.insert(link->Url());
        return addresses;
    }

    // The totals of a statistics rule added to the shipped set, over a
    // crawl of the site without a page-check watch and over one with a
    // watch (whose checks write every record and annotation).
    std::pair<int64_t, int64_t> CrawlWithStatsRule(const wchar_t* nodePath, const wchar_t* valueExpr)
    {
        m_rules.Unload();
        m_rules.Load();
        CStatsRule added;
        added.m_ruleId = "Added";
        added.m_nodePath = nodePath;
        added.m_valueExpr = valueExpr;
        g_theRuleSet.AddStatsRule(added);
        const auto total = []
        {
            for (const auto& rule : g_theRuleSet.GetStatsRules())
                if (rule->m_ruleId == "Added")
                    return rule->m_total;
            return int64_t{-1};
        };
        g_theWeb.Clear();
        Crawl("/ck/index.html");
        const int64_t unwatched = total();
        g_theWeb.Clear();
        {
            const CPageCheckWatch watch([](const CValidator&) {});
            Crawl("/ck/index.html");
        }
        return {unwatched, total()};
    }

    BuiltRuleSetScope m_rules;
    std::mutex m_requestsLock;
    std::map<std::string, int> m_requests;
};

TEST_F(LinkRulesCrawl, SpreadsThroughTheRulesAndFetchesEachResourceOnce)
{
    std::map<std::string, std::string> linksInCopies;
    const CPageCheckWatch watch(
        [&](const CValidator& validator)
        {
            const CXmlNode out = validator.GetDocument().SelectSingleNode(L"/doc/qvx-linksout");
            linksInCopies[validator.GetPage()->Url()] = out.IsEmpty() ? "" : out.GetXml();
        });
    Crawl("/ck/index.html");

    for (const char* path : {"/ck/index.html", "/ck/two.html", "/ck/three.html"})
        ASSERT_NE(FindPage(path), nullptr) << path;
    // The srcdoc frames of three.html are not fetched: their pages hold the
    // frames' markup. Every style sheet, image and object the pages use is
    // requested too, once, however many pages use it; each is a page of the
    // crawl but no page of the map.
    for (const char* path : {"/ck/index.html", "/ck/two.html", "/ck/three.html", "/ck/style.css",
                             "/ck/logo.png", "/ck/movie.svg", "/ck/gone.png"})
        EXPECT_EQ(m_requests[path], 1) << path;
    for (const auto& [path, status] :
         std::map<std::string, int>{{"/ck/style.css", 200}, {"/ck/logo.png", 200}, {"/ck/gone.png", 404}})
    {
        const CPage* resource = FindPage(path);
        ASSERT_NE(resource, nullptr) << path;
        EXPECT_EQ(resource->GetStatus(), status) << path;
        ASSERT_NE(resource->m_link, nullptr);
        EXPECT_FALSE(resource->m_link->IsMapLink()) << path;
    }
    // Every checked page wrote its link records.
    for (const char* path : {"/ck/index.html", "/ck/two.html", "/ck/three.html"})
        EXPECT_FALSE(linksInCopies[m_server.Url(path)].empty()) << path;

    // The home page's links: its anchors, the style sheet, the image and the
    const CPage* home = FindPage("/ck/index.html");
    // object, each found by its rule (addresses are kept without fragment).
    const std::set<std::string> expected = {
        m_server.Url("/ck/two.html"), m_server.Url("/ck/three.html"), m_server.Url("/ck/style.css"),
        m_server.Url("/ck/logo.png"), m_server.Url("/ck/movie.svg"),
    };
    EXPECT_EQ(FollowedLinks(*home), expected);
    size_t rulesLinks = 0;
    for (const CLink* link : home->m_linksOut)
        rulesLinks += !link->HasFlag(CLink::flagIgnored);
    EXPECT_EQ(rulesLinks, 9u);
    // The first title names the page.
    EXPECT_EQ(home->Title(), "Checked home");
}

TEST_F(LinkRulesCrawl, TwoSrcdocFramesBecomeTwoPages)
{
    std::set<std::string> frames;
    const CPageCheckWatch watch(
        [&](const CValidator& validator)
        {
            const std::string address = validator.GetPage()->Url();
            if (address.find("#!srcdoc(") != std::string::npos)
                frames.insert(address);
        });
    Crawl("/ck/index.html");
    const std::string three = m_server.Url("/ck/three.html");
    // Both frames' pages were checked.
    EXPECT_EQ(frames, (std::set<std::string>{three + "#!srcdoc(1)", three + "#!srcdoc(2)"}));
    const CPage* threePage = FindPage("/ck/three.html");
    ASSERT_NE(threePage, nullptr);
    for (const char* suffix : {"#!srcdoc(1)", "#!srcdoc(2)"})
    {
        const std::string address = three + suffix;
        const CLink* found = nullptr;
        for (const CLink* link : threePage->m_linksOut)
            if (link->Url() == address)
                found = link;
        ASSERT_NE(found, nullptr) << suffix;
        EXPECT_EQ(found->m_type, CLink::typeSrcDoc);
        ASSERT_NE(found->m_target, nullptr);
        EXPECT_NE(found->m_target, threePage);
    }
}

TEST_F(LinkRulesCrawl, LinkRecordsMarkBrokenAnchors)
{
    std::string second;
    const CPageCheckWatch watch(
        [&](const CValidator& validator)
        {
            if (validator.GetPage()->Url() == m_server.Url("/ck/two.html"))
                second = validator.GetDocument().SelectSingleNode(L"/doc/qvx-linksin").GetXml();
        });
    Crawl("/ck/index.html");
    ASSERT_FALSE(second.empty());
    CXmlDoc records;
    records.LoadXML(second);
    const auto count = [&records](const wchar_t* xpath) { return records.SelectNodes(xpath).GetCount(); };
    // The rules' links; the element events' anchors are marked ignored.
    EXPECT_EQ(
        count(L"//qvx-link[not(@ignored)][@anchor='Part'][not(@broken-anchor) and not(@broken-anchor-case)]"),
        1);
    EXPECT_EQ(count(L"//qvx-link[not(@ignored)][@anchor='part'][@broken-anchor-case='part']"), 1);
    EXPECT_EQ(count(L"//qvx-link[not(@ignored)][@anchor='nowhere'][@broken-anchor='nowhere']"), 1);
    EXPECT_EQ(count(L"//qvx-link[not(@ignored)][not(@anchor)][@referrer-pageid]"), 1);
    EXPECT_EQ(count(L"//qvx-link[@ignored]"), 4);

    // The rule that reads the records reports the missing anchor on the
    // page that lacks it, at the link in the page that names it; only the
    // records it waited for could show it the link.
    const CPage* const two = FindPage("/ck/two.html");
    ASSERT_NE(two, nullptr);
    std::vector<uint64_t> brokenAnchors;
    for (const CIssue& issue : two->m_issues)
        if (const CRule* rule = GetIssueRule(issue); rule && rule->m_id == "ErrBrokenAnchor")
            brokenAnchors = issue.GetLocations();
    EXPECT_EQ(brokenAnchors, std::vector<uint64_t>{MakeLocationId(10, 46, 0)});
}

// A link record holds, in a fixed order, the link's address (escaped for a
// link in), the page across the link, its marks, its anchor and how the
// anchor checks against the page's, and its label.
TEST_F(LinkRulesCrawl, LinkRecordsKeepTheirForm)
{
    const std::map<std::string, std::string> expected = {
        {"/doc/qvx-linksin/qvx-link[not(@ignored)][@anchor='part']",
         R"(<qvx-link qvx-line="10" qvx-col="1" full-url="SITE/two.html" referrer-url="SITE/index.html" )"
         R"(referrer-pageid="2" referrer-type="html" anchor="part" broken-anchor-case="part" )"
         R"(qvx-endtag-line="0" qvx-endtag-col="0"/>)"},
        {"/doc/qvx-linksin/qvx-link[not(@ignored)][@anchor='nowhere']",
         R"(<qvx-link qvx-line="10" qvx-col="46" full-url="SITE/two.html" referrer-url="SITE/index.html" )"
         R"(referrer-pageid="2" referrer-type="html" anchor="nowhere" broken-anchor="nowhere" )"
         R"(qvx-endtag-line="0" qvx-endtag-col="0"/>)"},
        {"/doc/qvx-linksout/qvx-link[not(@ignored)][@anchor='Top']",
         R"(<qvx-link qvx-line="9" qvx-col="68" full-url="SITE/index.html" pageid="2" expected-mime-type="*/*" )"
         R"(content-length="N" uncompressed-length="598" link-type="1" link-scheme="1" anchor="Top" )"
         R"(qvx-text-type="0" qvx-endtag-line="0" qvx-endtag-col="0">Home</qvx-link>)"},
    };
    std::map<std::string, std::string> records;
    const CPageCheckWatch watch(
        [&](const CValidator& validator)
        {
            if (validator.GetPage()->Url() != m_server.Url("/ck/two.html"))
                return;
            for (const auto& [path, xml] : expected)
                records[path] = validator.GetDocument().SelectSingleNode(Utf8ToOs(path)).GetXml();
        });
    Crawl("/ck/index.html");
    const std::string site = m_server.Url("/ck/");
    // The compressed length is zlib's.
    static const std::regex compressed(R"( content-length="\d+")");
    for (auto& [path, xml] : records)
    {
        for (size_t at = 0; (at = xml.find(site, at)) != std::string::npos;)
            xml.replace(at, site.size(), "SITE/");
        xml = std::regex_replace(xml, compressed, R"( content-length="N")");
    }
    EXPECT_EQ(records, expected);
}

// The start site's robots.txt names a site map; its last Sitemap line
// reaches the rule model, on the rule that reports site maps.
class LinkRulesCrawlWithRobots : public LinkRulesCrawl
{
protected:
    void SetUp() override
    {
        m_server.Get().Get("/robots.txt",
                           [](const httplib::Request&, httplib::Response& response)
                           {
                               response.set_content("User-agent: *\nDisallow: /private/\n\n"
                                                    "Sitemap: http://example.com/old-sitemap.xml\n"
                                                    "Sitemap: http://example.com/sitemap.xml\n",
                                                    "text/plain");
                           });
        LinkRulesCrawl::SetUp();
    }
};

TEST_F(LinkRulesCrawlWithRobots, RobotsSitemapReachesTheRuleModel)
{
    CRule* rule = g_theRuleSet.FindRule("SeoSitemapOrg");
    ASSERT_NE(rule, nullptr);
    rule->m_sitemapUrl = "left from an earlier crawl";
    Crawl("/ck/index.html");
    EXPECT_EQ(m_requests["/robots.txt"], 1);
    EXPECT_EQ(rule->m_sitemapUrl, "http://example.com/sitemap.xml");
}

TEST_F(LinkRulesCrawl, ACrawlWithoutRobotsSitemapLeavesNoSitemapAddress)
{
    CRule* rule = g_theRuleSet.FindRule("SeoSitemapOrg");
    ASSERT_NE(rule, nullptr);
    rule->m_sitemapUrl = "left from an earlier crawl";
    Crawl("/ck/index.html");
    EXPECT_EQ(rule->m_sitemapUrl, "");
}

// The rule file's statistics rules sum over the checked pages of one crawl:
// the fixture site's pages hold 4 images and 6 links with addresses; a
// second crawl starts from zero again.
TEST_F(LinkRulesCrawl, StatisticsRulesSumOverTheCrawl)
{
    const auto totals = []
    {
        std::map<std::string, int64_t> byId;
        for (const auto& rule : g_theRuleSet.GetStatsRules())
            byId[rule->m_ruleId] = rule->m_total;
        return byId;
    };
    Crawl("/ck/index.html");
    const std::map<std::string, int64_t> first = totals();
    EXPECT_EQ(first.at("StatsImages"), 4);
    EXPECT_EQ(first.at("StatsLinks"), 6);
    EXPECT_GT(first.at("StatsWords"), 0);
    g_theWeb.Clear();
    Crawl("/ck/index.html");
    EXPECT_EQ(totals(), first);
}

// A check writes only the parts of the link records something reads; the
// statistics rules that read them find every record a watched crawl (whose
// checks write them all) finds: a rule that names a part, and one whose
// expression reaches every element. The rule file's own statistics rules
// read none, and its rule for missing anchors reads the links in.
TEST_F(LinkRulesCrawl, StatisticsRulesFindTheRecordsTheyRead)
{
    EXPECT_EQ(GetStatsRulesLinkRecordParts(), 0);
    CRule* const anchors = g_theRuleSet.FindRule("ErrBrokenAnchor");
    ASSERT_NE(anchors, nullptr);
    EXPECT_EQ(GetRuleLinkRecordParts(*anchors), kLinksInRecords);
    const struct
    {
        const wchar_t* nodePath;
        const wchar_t* valueExpr;
    } cases[] = {
        {L"/doc", L"count(qvx-linksout/qvx-link)"},
        {L"/doc/qvx-linksin", L"count(qvx-link)"},
        {L"/doc", L"count(//*)"},
    };
    for (const auto& [nodePath, valueExpr] : cases)
    {
        const auto [unwatched, watched] = CrawlWithStatsRule(nodePath, valueExpr);
        EXPECT_GT(unwatched, 0) << std::wstring(valueExpr);
        EXPECT_EQ(unwatched, watched) << std::wstring(valueExpr);
    }
}

TEST_F(LinkRulesCrawl, StatisticsRulesFindTheAnnotationsTheyRead)
{
    // The shipped rules read none of the annotations only rules read, so a
    // crawl's copies carry none of them.
    EXPECT_EQ(GetRuleSetCopyAnnotations(g_theRuleSet), 0);
    const struct
    {
        const wchar_t* valueExpr;
        uint8_t read;
    } cases[] = {
        {L"count(//*[@qvx-line > 0])", kPositions},
        {L"count(//*[@qvx-endtag-line > 0])", kEndTagPositions},
        {L"count(//@qvx-text-type)", kTextTypes},
        {L"count(//*/@*[starts-with(name(), 'qvx-longest')])", kLongestRuns},
        {L"count(//@*)", kAllCopyAnnotations},
    };
    for (const auto& [valueExpr, read] : cases)
    {
        const auto [unwatched, watched] = CrawlWithStatsRule(L"/doc", valueExpr);
        EXPECT_EQ(GetRuleSetCopyAnnotations(g_theRuleSet), read) << std::wstring(valueExpr);
        EXPECT_GT(unwatched, 0) << std::wstring(valueExpr);
        EXPECT_EQ(unwatched, watched) << std::wstring(valueExpr);
        EXPECT_EQ(GetCopyAnnotationsToWrite(), kAllCopyAnnotations);
    }
}

} // namespace
