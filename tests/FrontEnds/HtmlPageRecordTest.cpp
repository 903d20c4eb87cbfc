// Stored pages read into pages of a crawl: the links they add, the pages
// those links reach, refresh redirects, robots instructions, rel=nomap and
// rel=nocrawl, canonical links and PARAM links.
#include "Crawl/HtmlPageRecord.h"
#include "Crawl/CrawlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class HtmlPageRecordTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        // The crawl's own setting leaves the links of A, AREA, FRAME and IMG
        // to page checking unless it is 0.
        m_savedParseJavaScript = g_thePrefs.m_useJavaScript.m_value;
        g_thePrefs.m_useJavaScript.m_value = 0;
        m_home = MakeSite("http://site.test/");
        m_page = AddPage(m_home, "dir/page.html");
    }

    void TearDown() override
    {
        g_thePrefs.m_useJavaScript.m_value = m_savedParseJavaScript;
        CrawlFixture::TearDown();
    }

    static OsString Fixture(const char* name)
    {
        return (fs::path(QUORV_TEST_SOURCE_DIR) / "FrontEnds" / "data" / "pages" / name).wstring();
    }

    CHtmlParseStats Read(CPage* page, const char* name, const CHtmlCompilerSettings& settings = {},
                         CHtmlNameIndex* names = nullptr)
    {
        return ParseHtmlPage(*page, Fixture(name), names, settings, 0);
    }

    // The links out as "type address" lines, with " hidden" for a hidden link
    // and " -" for a link that reached no page.
    static std::vector<std::string> Links(const CPage* page)
    {
        std::vector<std::string> out;
        for (const CLink* link : page->GetLinksOut())
            out.push_back(std::to_string(link->m_type) + " " + link->Url() +
                          (link->HasFlag(CLink::flagHidden) ? " hidden" : "") + (link->m_target ? "" : " -"));
        return out;
    }

    CPage* m_home = nullptr;
    CPage* m_page = nullptr;
    int64_t m_savedParseJavaScript = 0;
};

using Lines = std::vector<std::string>;

TEST_F(HtmlPageRecordTest, LinksReachNewPagesOfTheSite)
{
    Read(m_page, "rel.html");
    ASSERT_EQ(Links(m_page),
              (Lines{"1 http://site.test/dir/hidden.html hidden", "1 http://site.test/dir/plain.html"}));
    for (const CLink* link : m_page->GetLinksOut())
    {
        EXPECT_EQ(link->m_source, m_page);
        EXPECT_EQ(link->m_target->m_site, m_home->m_site);
        EXPECT_EQ(link->m_target->m_link->m_source, m_page);
        EXPECT_EQ(link->m_position & 0xFFFFFFFF, link->Url().find("hidden") != utfstring::npos ? 3u : 5u);
    }
    EXPECT_EQ(m_page->Title(), "Rel");
    EXPECT_EQ(*m_page->m_docType, "<!DOCTYPE html>");
}

TEST_F(HtmlPageRecordTest, ARefreshWithoutDelayRenamesThePage)
{
    Read(m_page, "refresh.html");
    EXPECT_EQ(m_page->Url(), "http://site.test/dir/moved.html");
    EXPECT_EQ(m_page->m_link->AliasUrl(), "http://site.test/dir/page.html");
    EXPECT_TRUE(m_page->TestFlag(PageFlag::Reexamine));
    EXPECT_FALSE(m_page->TestFlag(PageFlag::RedirectAlias));
    // Later links resolve against the new address.
    EXPECT_EQ(Links(m_page), Lines{"1 http://site.test/dir/stay.html"});
    const utfstring* refresh = m_page->GetMeta("refresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(*refresh, "0; url='moved.html'");
}

TEST_F(HtmlPageRecordTest, ARefreshToAKnownPageMergesIntoIt)
{
    CPage* known = AddPage(m_home, "known.html");
    Read(m_page, "refresh-known.html");
    EXPECT_TRUE(m_page->TestFlag(PageFlag::RedirectAlias));
    EXPECT_FALSE(m_page->TestFlag(PageFlag::Reexamine));
    EXPECT_EQ(known->m_link->AliasUrl(), "http://site.test/dir/page.html");
    EXPECT_TRUE(m_page->GetLinksIn().empty());
}

TEST_F(HtmlPageRecordTest, ADelayedRefreshIsALink)
{
    Read(m_page, "refresh-delayed.html");
    EXPECT_EQ(m_page->Url(), "http://site.test/dir/page.html");
    EXPECT_EQ(Links(m_page), Lines{"1 http://site.test/dir/later.html"});
}

TEST_F(HtmlPageRecordTest, RobotsNofollowKeepsOnlyTheLinksBeforeIt)
{
    Read(m_page, "robots.html");
    EXPECT_EQ(Links(m_page), Lines{"1 http://site.test/dir/before.html"});
    EXPECT_FALSE(m_page->TestFlag(PageFlag::FollowLinks));
    EXPECT_FALSE(m_home->m_site->m_blocked);

    CHtmlCompilerSettings off;
    off.useRobotProtocol = false;
    CPage* other = AddPage(m_home, "other.html");
    Read(other, "robots.html", off);
    EXPECT_EQ(Links(other), (Lines{"1 http://site.test/before.html", "1 http://site.test/after.html"}));
}

TEST_F(HtmlPageRecordTest, RobotsNofollowOnTheHomePageBlocksTheSite)
{
    Read(m_home, "robots.html");
    EXPECT_TRUE(m_home->m_site->m_blocked);
}

TEST_F(HtmlPageRecordTest, CanonicalLinksToAnotherPageOnly)
{
    Read(m_page, "canonical.html");
    EXPECT_EQ(Links(m_page), (Lines{"14 http://site.test/main.html", "1 http://site.test/dir/one.html"}));
    CPage* main = m_page->GetLinksOut()[0]->m_target;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_link->m_type, CLink::typePage);
}

TEST_F(HtmlPageRecordTest, ParamLinksAndNames)
{
    CHtmlNameIndex names;
    Read(m_page, "param.html", {}, &names);
    EXPECT_EQ(Links(m_page),
              (Lines{"1 http://site.test/dir/media/clip.html", "1 http://site.test/dir/doc.html"}));
    EXPECT_EQ(names, (CHtmlNameIndex{{L"field", L"Field"}, {L"partone", L"Part One"}}));

    CHtmlCompilerSettings off;
    off.useParamTags = false;
    CPage* other = AddPage(m_home, "other.html");
    Read(other, "param.html", off);
    EXPECT_TRUE(other->GetLinksOut().empty());
}

TEST_F(HtmlPageRecordTest, WithParseJavaScriptOnlyCanonicalLinksAreAdded)
{
    CHtmlCompilerSettings settings;
    settings.parseJavaScript = true;
    Read(m_page, "canonical.html", settings);
    EXPECT_EQ(Links(m_page), Lines{"14 http://site.test/main.html"});
}

TEST_F(HtmlPageRecordTest, UnfollowedPagesAndMissingOwnLinksAddNoLinks)
{
    m_page->SetFlags(PageFlag::FollowLinks, false);
    Read(m_page, "rel.html");
    EXPECT_TRUE(m_page->GetLinksOut().empty());
    CPage* missing = AddPage(m_home, "missing.html");
    missing->m_link->SetFlag(CLink::flagExists, false);
    Read(missing, "rel.html");
    EXPECT_TRUE(missing->GetLinksOut().empty());
}

TEST_F(HtmlPageRecordTest, BaseTagsAndByteOrderMarksReachThePage)
{
    const fs::path path =
        fs::temp_directory_path() / ("quorv-page-record-" + std::to_string(::getpid()) + ".html");
    {
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF<html><base href='http://site.test/base/'><title>B</title><a href=x.html>x</a>";
    }
    ParseHtmlPage(*m_page, path.wstring(), nullptr, {}, 0);
    fs::remove(path);
    EXPECT_EQ(m_page->m_baseLink->Url(), "http://site.test/base/");
    EXPECT_EQ(Links(m_page), Lines{"1 http://site.test/base/x.html"});
    EXPECT_EQ(m_page->GetCharset(), "utf-8");
}

TEST_F(HtmlPageRecordTest, Utf16PagesGiveTheirLinks)
{
    const std::u16string text = u"<html><title>\u00C4rger</title><a href=\"u.html\">u</a>";
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text)
    {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    const fs::path path =
        fs::temp_directory_path() / ("quorv-page-utf16-" + std::to_string(::getpid()) + ".html");
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    m_page->ParseFile(path.wstring(), nullptr, 0);
    fs::remove(path);
    EXPECT_EQ(Links(m_page), Lines{"1 http://site.test/dir/u.html"});
    EXPECT_EQ(m_page->Title(), "\xC3\x84rger");
}

TEST_F(HtmlPageRecordTest, AMissingFileFailsWithItsText)
{
    try
    {
        m_page->ParseFile(L"/nonexistent/quorv/page.html", nullptr, 0);
        ADD_FAILURE() << "no failure";
    }
    catch (const char* text)
    {
        EXPECT_STREQ(text, "couldn't open file");
    }
}

TEST_F(HtmlPageRecordTest, AFileThatBreaksWhileReadEndsOnlyItsOwnParse)
{
    // A folder opens but cannot be read: the scanning engine fails.
    EXPECT_NO_THROW(m_page->ParseFile(fs::temp_directory_path().wstring(), nullptr, 0));
    EXPECT_EQ(m_page->Title(), m_page->Url());
    EXPECT_TRUE(m_page->GetLinksOut().empty());
}

TEST_F(HtmlPageRecordTest, TheCrawlSpreadsFromPageToPage)
{
    // Each fixture page read as the page its address names: the links of one
    // reach pages whose own links are read in turn.
    Read(m_home, "rel.html");
    // After the fixture's link to dir/page.html.
    ASSERT_EQ(m_home->GetLinksOut().size(), 3u);
    CPage* plain = m_home->GetLinksOut()[2]->m_target;
    Read(plain, "canonical.html");
    // Here "page.html" names another page than the reading one.
    EXPECT_EQ(Links(plain), (Lines{"14 http://site.test/page.html", "14 http://site.test/main.html",
                                   "1 http://site.test/one.html"}));
    EXPECT_EQ(m_home->m_site->GetPageCount(), 7);
    EXPECT_EQ(plain->GetLinksOut()[2]->m_target->m_depth, plain->m_depth + 1);
}

// A stream that breaks at its first refill.
class BrokenStreamBuffer : public std::streambuf
{
public:
    explicit BrokenStreamBuffer(std::string head) : m_head(std::move(head))
    {
        setg(m_head.data(), m_head.data(), m_head.data() + m_head.size());
    }

protected:
    int_type underflow() override { throw std::runtime_error("disk gone"); }

private:
    std::string m_head;
};

TEST_F(HtmlPageRecordTest, AScannerFailureLeavesAnIssueOnThePage)
{
    BrokenStreamBuffer buffer("<html><a href=kept.html>k</a><a href=pending.html>" + std::string(9000, ' '));
    std::istream input(&buffer);
    const auto record = MakeHtmlPageRecord(*m_page, nullptr);
    CHtmlCompiler::ParseStream(*record, input, {}, 0);
    ASSERT_EQ(m_page->m_issues.size(), 1u);
    EXPECT_EQ(m_page->m_issues[0].m_rule, nullptr);
    EXPECT_EQ(m_page->m_issues[0].m_texts, std::vector<utfstring>{"input in flex scanner failed"});
    EXPECT_FALSE(m_page->GetLinksOut().empty()) << "what was found before stays";
}

} // namespace
