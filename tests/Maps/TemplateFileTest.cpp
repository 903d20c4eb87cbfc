// HTML map templates: markers in every spelling, header and footer, the
// title with and without a crawl, line ends and NUL bytes; and the default
// template as shipped.
#include "Maps/TemplateFile.h"
#include "../Crawl/CrawlTestSupport.h"
#include "Foundation/Error.h"
#include "Settings/Prefs.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
class TemplateFileTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_savedNoFollow = g_thePrefs.m_noFollowMaps.m_value;
        g_thePrefs.m_noFollowMaps.m_value = 0;
    }
    void TearDown() override
    {
        g_thePrefs.m_noFollowMaps.m_value = m_savedNoFollow;
        CrawlFixture::TearDown();
    }

    OsString Write(const std::string& text)
    {
        const auto path = m_home.Root() / "Template.htm";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path.wstring();
    }
    bool Valid(const std::string& text)
    {
        CTemplateFile file;
        file.Open(Write(text));
        return file.CheckValid();
    }
    std::string Header(const std::string& text, bool fullPage = false, const std::string& css = {})
    {
        CTemplateFile file;
        file.Open(Write(text));
        file.m_css = css;
        std::ostringstream out;
        file.OutputHeader(out, fullPage);
        return out.str();
    }
    std::string Footer(const std::string& text)
    {
        CTemplateFile file;
        file.Open(Write(text));
        std::ostringstream out;
        file.OutputFooter(out);
        return out.str();
    }
    void LoadCrawlTitled(const char* title)
    {
        CPage* home = MakeSite("http://example.test/");
        home->SetTitle(title);
    }

    TestHome m_home;
    int64_t m_savedNoFollow = 0;
};

TEST_F(TemplateFileTest, MapMarkersInEverySpelling)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"<!--QUORVANE MAP-->", true},
        {"<!-- quorvane map -->", true},
        {"<!--QUORVANEMAP-->", true},
        {"<!--quorvane-->", true},
        {"<!-- -- QuorVane -\n- Map \t -->", true},
        {"<!--QUORVANE TITLE-->", false},
        {"<!--QUORVANE MAPS-->", false},
        {"<!--QUORVANE MAP->", false},
        {"<!-- map -->", false},
        {"", false},
        {"<html><body></body></html>", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(Valid("<p>" + text + "</p>"), valid) << text;
}

TEST_F(TemplateFileTest, HeaderAndFooterAroundTheFirstMapMarker)
{
    const std::string page =
        "<html><head>\r\n<!--QUORVANE META--><!--QUORVANE PREAMBLE--><style><!--QUORVANE "
        "CSS--></style></head>\r<body><!--QUORVANE MAP-->\n<!--QUORVANE MAP--><!--QUORVANE "
        "META--><!--QUORVANE PREAMBLE--><!--QUORVANE CSS--><!--QUORVANE VERSION--></body>";
    EXPECT_EQ(Header(page, false, "a{b:c}"), "<html><head>\n<style>a{b:c}</style></head>\n<body>");
    EXPECT_EQ(
        Header(page, true),
        "<html><head>\n<meta http-equiv='X-UA-Compatible' content='IE=5' ><!-- site map --><style></style>"
        "</head>\n<body>");
    EXPECT_EQ(Footer(page), "\n<!--QUORVANE MAP--><!--QUORVANE META--><!--QUORVANE PREAMBLE--><!--QUORVANE "
                            "CSS-->Quorvane.Web</body>");
    g_thePrefs.m_noFollowMaps.m_value = 1;
    EXPECT_EQ(Header("<!--QUORVANE META--><!--QUORVANE MAP-->"),
              "<meta name='robots' content='noindex, nofollow' >");
}

TEST_F(TemplateFileTest, TheTitleWithAndWithoutACrawl)
{
    const std::string page =
        "<title><!--QUORVANE TITLE--></title><!--QUORVANE MAP--><h1><!--QUORVANE TITLE--></h1>";
    EXPECT_EQ(Header(page), "<title></title>");
    EXPECT_EQ(Footer(page), "<h1><!--QUORVANE TITLE--></h1>") << "no crawl: the footer keeps the marker";
    LoadCrawlTitled("Fish & <Chips>");
    EXPECT_EQ(Header(page), "<title>Fish &#38; &#60;Chips&#62;</title>");
    EXPECT_EQ(Footer(page), "<h1>Fish &#38; &#60;Chips&#62;</h1>");
}

TEST_F(TemplateFileTest, ANulByteEndsTheHeaderOrTheFooter)
{
    const std::string page = std::string("ab\0cd<!--QUORVANE MAP-->ef\0gh", 30);
    EXPECT_EQ(Header(page), "ab");
    EXPECT_FALSE(Valid(page)) << "the scan ends at the NUL byte";
    const std::string after = std::string("ab<!--QUORVANE MAP-->ef\0gh", 26);
    EXPECT_EQ(Footer(after), "ef");
}

TEST_F(TemplateFileTest, AMissingTemplateAndOneNotOpened)
{
    CTemplateFile file;
    try
    {
        file.Open((m_home.Root() / "none.htm").wstring());
        ADD_FAILURE() << "opened";
    }
    catch (CTemplateError* error)
    {
        EXPECT_EQ(error->GetCode(), kErrTemplateMissingOnSave);
        CError::Release(error);
    }
    CTemplateFile unopened;
    try
    {
        unopened.CheckValid();
        ADD_FAILURE() << "checked";
    }
    catch (CInternalError* error)
    {
        EXPECT_EQ(error->GetCode(), kErrInternal);
        CError::Release(error);
    }
}

TEST_F(TemplateFileTest, TheDefaultTemplateHoldsEveryMarkerInItsPlace)
{
    CTemplateFile file;
    file.Open(g_thePrefs.m_mapTemplateDir + L"Template.htm");
    ASSERT_TRUE(file.CheckValid());
    std::ostringstream header;
    file.OutputHeader(header, true);
    const std::string head = header.str();
    EXPECT_NE(head.find("<head>"), std::string::npos);
    EXPECT_NE(head.find("<meta http-equiv='X-UA-Compatible'"), std::string::npos);
    EXPECT_NE(head.find("<!-- site map -->"), std::string::npos);
    EXPECT_NE(head.find("content=\"Quorvane.Web\""), std::string::npos);
    EXPECT_EQ(head.find("QUORVANE"), std::string::npos) << "every marker in the head is replaced";
    CTemplateFile footerFile;
    footerFile.Open(g_thePrefs.m_mapTemplateDir + L"Template.htm");
    std::ostringstream footer;
    footerFile.OutputFooter(footer);
    EXPECT_NE(footer.str().find("</html>"), std::string::npos);
    EXPECT_EQ(footer.str().find("QUORVANE"), std::string::npos);
}
} // namespace
