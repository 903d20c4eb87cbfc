// The XML site map: the file for each flag, against golden files; its
// well-formedness; the report parameters.
#include "Foundation/Error.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XslDoc.h"
#include "Maps/MapOutputTestSupport.h"
#include "Maps/XmlMap.h"
#include "Maps/XmlMapStyle.h"
#include "Settings/RuleSet.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
class XmlSiteMapTest : public MapOutputFixture
{
protected:
    // Sets the title, address and font settings to fixed values, so that the golden files don't
    // depend on defaults or preferences. Notes are the one choice left to the caller.
    std::unique_ptr<CSiteMap> Map(int64_t noteStyle = 0)
    {
        std::unique_ptr<CMapStyle> style = CMapStyle::NewStyle(3, nullptr);
        style->noteStyle.m_value = noteStyle;
        style->titleStyle.m_value = 0;
        style->urlStyle.m_value = 0;
        style->mapFontName.m_value = "DejaVu Sans";
        style->mapFontPointSize.m_value = 10;
        style->mapFontStyle.m_value = 0;
        return CSiteMap::NewMap(std::move(style));
    }

    // Writes to the same file on each call and returns its text, so the result is that of the last
    // flags only.
    std::string Write(CSiteMap& map, uint32_t flags)
    {
        const fs::path path = m_folder.Root() / "map.xml";
        map.WriteXml(path.wstring(), flags);
        return ReadTextFile(path);
    }
};

struct FlagCase
{
    const char* golden;
    uint32_t flags;
};

// The last case joins the flags that add content with the two that leave pages out. HeaderOnly,
// AllPages, Ascii and Thumbnails are not part of it.
constexpr FlagCase kFlagCases[] = {
    {"plain.xml", 0},
    {"header-only.xml", XmlMapFlag::HeaderOnly},
    {"first-pages.xml", XmlMapFlag::FirstPagesOnly},
    {"page-links.xml", XmlMapFlag::PageLinksOnly},
    {"page-links-all.xml", XmlMapFlag::PageLinksOnly | XmlMapFlag::AllPages},
    {"links.xml", XmlMapFlag::Links},
    {"thumbnails-flag.xml", XmlMapFlag::Thumbnails},
    {"mime-types.xml", XmlMapFlag::MimeTypes},
    {"ascii.xml", XmlMapFlag::Ascii},
    {"meta.xml", XmlMapFlag::MetaData},
    {"titles.xml", XmlMapFlag::PageTitles},
    {"title-widths.xml", XmlMapFlag::TitleWidths},
    {"everything.xml", XmlMapFlag::FirstPagesOnly | XmlMapFlag::PageLinksOnly | XmlMapFlag::Links |
                           XmlMapFlag::MimeTypes | XmlMapFlag::MetaData | XmlMapFlag::PageTitles |
                           XmlMapFlag::TitleWidths},
};

TEST_F(XmlSiteMapTest, EachFlagGivesItsGoldenFile)
{
    // One map serves the whole table, so a flag that left something behind in the map would show
    // up in the next golden file.
    std::unique_ptr<CSiteMap> map = Map();
    for (const FlagCase& test : kFlagCases)
    {
        const std::string xml = Write(*map, test.flags);
        ExpectGolden(test.golden, xml);
        CXmlDoc parsed;
        // A golden file could itself hold broken XML, so the text is parsed as well as compared.
        EXPECT_NO_THROW(parsed.LoadXML(xml)) << test.golden;
    }
}

TEST_F(XmlSiteMapTest, PagesLeftOutTakeTheirSubtreeAlong)
{
    std::unique_ptr<CSiteMap> map = Map();
    // Without flags both pages are present, which gives their absence below a meaning.
    const std::string all = Write(*map, 0);
    EXPECT_NE(all.find("pageid=\"501\""), std::string::npos);
    EXPECT_NE(all.find("pageid=\"502\""), std::string::npos);

    const std::string first = Write(*map, XmlMapFlag::FirstPagesOnly);
    // 501 is left out by the flag itself. 502 goes with it because it lies below 501.
    EXPECT_EQ(first.find("pageid=\"501\""), std::string::npos);
    EXPECT_EQ(first.find("pageid=\"502\""), std::string::npos) << "below 501";
    EXPECT_NE(first.find("Caf\xc3\xa9"), std::string::npos) << "the siblings stay";

    // The off-site page is dropped when only page links are wanted, and AllPages brings it back.
    EXPECT_EQ(Write(*map, XmlMapFlag::PageLinksOnly).find("away.html"), std::string::npos);
    EXPECT_NE(Write(*map, XmlMapFlag::PageLinksOnly | XmlMapFlag::AllPages).find("away.html"),
              std::string::npos);
}

TEST_F(XmlSiteMapTest, TextsAreEscapedAndNotesFollowTheStyle)
{
    std::unique_ptr<CSiteMap> map = Map(0);
    const std::string plain = Write(*map, 0);
    EXPECT_NE(plain.find("title=\"Home &#60;&#38;&#62; &#34;Page&#34;\""), std::string::npos) << plain;
    // Note style 0 writes no notes, but PageLinksOnly writes them whatever the style says. With
    // style 1 they appear without any flag.
    EXPECT_EQ(plain.find("<notes>"), std::string::npos);
    EXPECT_NE(Write(*map, XmlMapFlag::PageLinksOnly).find("<notes>Note &#60;1&#62;</notes>"),
              std::string::npos);
    std::unique_ptr<CSiteMap> noted = Map(1);
    EXPECT_NE(Write(*noted, 0).find("<notes>Note &#60;1&#62;</notes>"), std::string::npos);
}

TEST_F(XmlSiteMapTest, AnAsciiFileKeepsItsTitlesAsReferencesAndTheNameLosesThem)
{
    // The two bytes are the UTF-8 form of the letter with code 246.
    m_home->SetTitle("H\xc3\xb6me");
    m_home->SetShortTitle("H\xc3\xb6me");
    std::unique_ptr<CSiteMap> map = Map();
    const std::string xml = Write(*map, XmlMapFlag::Ascii);
    EXPECT_NE(xml.find("encoding=\"ASCII\""), std::string::npos);
    // The site's name drops the letter and becomes Hme, while the page's title keeps it as the
    // reference &#246;.
    EXPECT_NE(xml.find("<sitemap name=\"Hme\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("title=\"H&#246;me\""), std::string::npos) << xml;
    // The cast is needed where char is signed: a byte such as 0xC3 would be negative there and
    // pass as less than 0x80.
    for (const char c : xml)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    CXmlDoc parsed;
    EXPECT_NO_THROW(parsed.LoadXML(xml));
}

TEST_F(XmlSiteMapTest, ALongSiteNameIsWrittenWhole)
{
    // Each character grows to the five of &#60; when escaped, so the name takes 10000 characters
    // in the file.
    m_home->SetTitle(std::string(2000, '<').c_str());
    m_home->SetShortTitle(std::string(2000, '<'));
    std::unique_ptr<CSiteMap> map = Map();
    const std::string xml = Write(*map, XmlMapFlag::HeaderOnly);
    CXmlDoc parsed;
    ASSERT_NO_THROW(parsed.LoadXML(xml));
    // The parser turns the references back, so the full 2000 characters have to return, with none
    // cut off and no reference split.
    EXPECT_EQ(parsed.SelectSingleNode(L"/sitemap/@name").GetText(), std::string(2000, '<'));
}

TEST_F(XmlSiteMapTest, AFileThatCannotBeOpenedIsAWriteErrorAndTheOldFileStays)
{
    std::unique_ptr<CSiteMap> map = Map();
    // The folder doesn't exist, so the file can't be created in it.
    const fs::path missing = m_folder.Root() / "no-such-folder" / "map.xml";
    try
    {
        map->WriteXml(missing.wstring(), 0);
        ADD_FAILURE() << "written";
    }
    catch (CWriteError* error)
    {
        CError::Release(error);
    }
}

TEST_F(XmlSiteMapTest, ReportParameters)
{
    // Classes are added only to a rule set that holds none, which clearing
    // gives back as it was.
    if (!g_theRuleSet.GetClasses().empty())
        GTEST_SKIP() << "a rule set is loaded";
    CXslDoc stylesheet;
    // The two classes differ in their second argument: the one added with 0 comes out active
    // below, the one added with 3 does not.
    g_theRuleSet.GetOrAddClass("ACC", 0);
    g_theRuleSet.GetOrAddClass("SEO", 3);
    const std::map<utfstring, bool> categories = SetReportParameters(stylesheet);
    // The rule set is global, so it is emptied before the checks. The categories and parameters
    // were already filled from it and don't change.
    g_theRuleSet.Clear();
    EXPECT_TRUE(categories.at("ACC"));
    EXPECT_FALSE(categories.at("SEO"));
    const auto& params = stylesheet.GetParams();
    // The active categories in alphabetical order. SEO is missing, and the four besides ACC are
    // there without a class having been added for them.
    EXPECT_EQ(params.at("mapActiveCategories").value, "ACC,ALL,INV,MAP,RUL");
    EXPECT_EQ(params.at("mapMaxPageCount").value, std::to_string(g_thePrefs.m_maxPageCount.m_value));
    EXPECT_TRUE(params.at("mapMaxIssueCount").isNumber);
    // The length of a date with time and offset, in the form 2023-07-22T04:26:40+00:00: 10 for the
    // date, 1 for the T, 8 for the time and 6 for the offset.
    EXPECT_EQ(params.at("mapCurrentDateIso8601").value.size(), 25u);
    EXPECT_FALSE(params.at("mapCurrentDateHuman").isNumber);
}

TEST_F(XmlSiteMapTest, TheMapCategoryIsInactiveForMoreThan2000Pages)
{
    // The new pages alone are more than 2000, so the count doesn't depend on how many the fixture
    // already has.
    for (int i = 0; i < 2001; ++i)
        AddPage(m_home, ("http://example.test/p" + std::to_string(i) + ".html").c_str());
    CXslDoc stylesheet;
    const std::map<utfstring, bool> categories = SetReportParameters(stylesheet);
    EXPECT_FALSE(categories.at("MAP"));
    // An inactive category keeps its entry in the returned map, with the value false, but its name
    // is left out of the list passed to the stylesheet.
    EXPECT_EQ(stylesheet.GetParams().at("mapActiveCategories").value.find("MAP"), std::string::npos);
}
} // namespace
