// The XSLT map styles: the shipped styles' numbers, each style's map page
// made by our transformation against xsltproc's, the sitemaps.org export
// against the protocol's schema, the stylesheet's options and parameters,
// and what a stylesheet may not do.
#include "Maps/XmlMap.h"
#include "../Drawing/DrawingTestSupport.h"
#include "Foundation/Error.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XslDoc.h"
#include "Maps/MapOutputTestSupport.h"
#include "Maps/MapStyleTestSupport.h"
#include "Maps/TocMapStyle.h"
#include "Maps/XmlMapStyle.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
// Makes one shell word of the text. Nothing is expanded between single quotes, and an apostrophe
// is written by closing the quotes, adding an escaped one and opening them again: it's becomes
// 'it'\''s'.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class XmlMapTest : public MapOutputFixture
{
protected:
    // The preferences are global and outlive a test, so those that the tests change are kept here
    // first. The two switches are then set to 0, so that map.xml stays beside the page and
    // no-follow is off unless a test turns it on.
    void SetUp() override
    {
        MapOutputFixture::SetUp();
        m_saved.templates = g_thePrefs.m_xslTemplates.m_value;
        m_saved.templateDir = g_thePrefs.m_mapTemplateDir;
        m_saved.resDir = g_thePrefs.m_resDir;
        m_saved.deleteXml = g_thePrefs.m_deleteMapXml.m_value;
        m_saved.noFollow = g_thePrefs.m_noFollowMaps.m_value;
        g_thePrefs.m_deleteMapXml.m_value = 0;
        g_thePrefs.m_noFollowMaps.m_value = 0;
    }
    // Runs after a failed assertion too, so the next test finds the preferences as they were
    // before this one.
    void TearDown() override
    {
        g_thePrefs.m_xslTemplates.m_value = m_saved.templates;
        g_thePrefs.m_mapTemplateDir = m_saved.templateDir;
        g_thePrefs.m_resDir = m_saved.resDir;
        g_thePrefs.m_deleteMapXml.m_value = m_saved.deleteXml;
        g_thePrefs.m_noFollowMaps.m_value = m_saved.noFollow;
        MapOutputFixture::TearDown();
    }

    // A map in the style of the stylesheet of the map templates folder.
    std::unique_ptr<CSiteMap> MapFor(const std::string& file)
    {
        // Style numbers from 100 on count through this list. With a single entry, style 100 is the
        // given file.
        g_thePrefs.m_xslTemplates.m_value = {Utf8ToOs(file)};
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(std::make_unique<CXmlMapStyle>(100));
        // The factory has to choose the map class from the style it is given.
        EXPECT_EQ(map->GetClassTag(), CXmlMap::kClassTag);
        return map;
    }

    // Saves the map as "name.site" with its map folder; the map page's path.
    fs::path Save(CSiteMap& map, const std::string& name,
                  uint32_t flags = MapSave::HtmlPage | MapSave::MapFolder)
    {
        const OsString path = (m_folder.Root() / (name + ".site")).wstring();
        map.Save(&path, flags, 0);
        return m_folder.Root() / name / "map.htm";
    }

    // A stylesheet of its own in a private map templates folder.
    void UseOwnStylesheet(const std::string& text)
    {
        // Can be called again within a test: the folder may already exist, and Own.xsl is
        // overwritten.
        const fs::path folder = m_folder.Root() / "templates";
        fs::create_directories(folder);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a map reads it.
        std::ofstream(folder / "Own.xsl") << text;
        // The file name is appended directly to this folder, so it needs the slash at its end.
        g_thePrefs.m_mapTemplateDir = folder.wstring() + L"/";
    }

    // The preferences as SetUp found them. The templates list is also what the first test compares
    // with the shipped styles.
    struct
    {
        std::vector<OsString> templates;
        OsString templateDir;
        OsString resDir;
        int64_t deleteXml = 0;
        int64_t noFollow = 0;
    } m_saved;
};

// The styles the program ships, in the order of their style numbers.
const char* const kShippedStyles[] = {"Brisane 2.0.xslt", "Slick.xslt",        "Table.xslt",
                                      "ThumbTree.xslt",   "TreeView 2.0.xslt", "Yehaa.xslt"};

// The order matters as much as the names: a style is known by its number, so a file inserted in
// the middle of the list would shift the styles after it.
TEST_F(XmlMapTest, TheShippedStylesAreStylesOneHundredToOneHundredAndFive)
{
    std::vector<OsString> expected;
    for (const char* file : kShippedStyles)
        expected.push_back(Utf8ToOs(file));
    EXPECT_EQ(m_saved.templates, expected);
    // Set explicitly, so that the checks below rest on the expected list even if the comparison
    // above failed.
    g_thePrefs.m_xslTemplates.m_value = expected;
    // A key is the file name in lower case without its extension, spaces and dots: "Brisane
    // 2.0.xslt" gives brisane20.
    const wchar_t* const keys[] = {L"brisane20", L"slick", L"table", L"thumbtree", L"treeview20", L"yehaa"};
    for (int i = 0; i < 6; ++i)
    {
        const CXmlMapStyle style(100 + i);
        EXPECT_EQ(style.GetTemplateFileName(), kShippedStyles[i]);
        EXPECT_EQ(style.GetStyleKey(), keys[i]);
    }
}

// The same map.xml goes through both processors with the same stylesheet and parameters, and the
// two pages have to agree byte for byte. Each style runs twice, without and with no-follow.
TEST_F(XmlMapTest, EveryShippedStyleMakesWhatXsltprocMakesOfTheSameSiteMap)
{
    for (size_t index = 0; index < std::size(kShippedStyles); ++index)
        for (const int64_t noFollow : {0, 1})
        {
            const char* const file = kShippedStyles[index];
            SCOPED_TRACE(std::string(file) + (noFollow ? " no-follow" : ""));
            g_thePrefs.m_noFollowMaps.m_value = noFollow;
            std::unique_ptr<CSiteMap> map = MapFor(file);
            // The index and the switch are part of the name, as in style3-1, so each round has a
            // map folder of its own.
            const fs::path page =
                Save(*map, "style" + std::to_string(index) + "-" + std::to_string(noFollow));
            const fs::path xml = page.parent_path() / "map.xml";
            // The site map is still there because SetUp turned its deletion off. Without it
            // xsltproc would have no input.
            ASSERT_TRUE(fs::exists(xml));
            const std::string ours = ReadTextFile(page);
            EXPECT_NE(ours.find("Caf\xc3\xa9 menu"), std::string::npos);
            EXPECT_NE(ours.find("Home &lt;&amp;&gt;"), std::string::npos) << "the title stays text";
            EXPECT_NE(ours.find("href=\"http://example.test/a.html\""), std::string::npos);
            EXPECT_EQ(ours.find("noindex") != std::string::npos, noFollow == 1);
            // Everything the page needs is inside it.
            for (const char* outside : {"src=\"http", "href=\"//", "@import", "url("})
                EXPECT_EQ(ours.find(outside), std::string::npos) << outside;

            const fs::path theirs = m_folder.Root() / "xsltproc.htm";
            const std::string css = OsToUtf8(map->GetStyle()->GetFontCss());
            // These have to match the parameters that the map itself passes. Sizes and the boolean
            // are XPath expressions, while the font is passed as a plain string so that quotes in
            // it are not parsed. Without no-follow the parameter is left out and the stylesheet's
            // default applies.
            std::string command =
                "xsltproc --param cxThumb 60 --param cyThumb 44 --stringparam cssFont " + ShellQuoted(css) +
                (noFollow ? " --param noFollow 'true()'" : "") + " -o " + ShellQuoted(theirs.string()) + " " +
                ShellQuoted(OsToUtf8(g_thePrefs.m_mapTemplateDir) + file) + " " + ShellQuoted(xml.string());
            // Every round writes to the same xsltproc.htm. If a failed run didn't stop the test,
            // the comparison would read the page of an earlier round.
            ASSERT_EQ(RunTool(command), 0) << command;
            EXPECT_EQ(ours, ReadTextFile(theirs));
        }
}

TEST_F(XmlMapTest, TheSitemapsOrgExportIsValidByTheProtocolSchema)
{
    // The six pages get the same MIME type, so the type is no reason for the export to leave one
    // of them out.
    for (CPage* page : {m_home, m_a, m_b, m_c, m_d, m_off})
        page->m_headers.m_mimeType = "text/html";
    m_d->m_headers.SetStatus(404);
    // An export template, which reads the same site map as a map style.
    g_thePrefs.m_mapTemplateDir = g_thePrefs.m_exportTemplateDir;
    std::unique_ptr<CSiteMap> map = MapFor("Sitemaps.org xml.xsl");
    const fs::path page = Save(*map, "export");
    const std::string text = ReadTextFile(page);
    const fs::path schema = fs::path(QUORV_TEST_SOURCE_DIR) / "data" / "sitemaps" / "sitemap.xsd";
    // xmllint returns 0 only for a file that is well formed and valid by the schema.
    EXPECT_EQ(RunTool("xmllint --noout --schema " + ShellQuoted(schema.string()) + " " +
                      ShellQuoted(page.string())),
              0)
        << text;
    CXmlDoc doc;
    ASSERT_NO_THROW(doc.LoadXML(text));
    // The export's elements are in a namespace, and a name without a prefix in XPath 1.0 means no
    // namespace. Without the prefix s the queries below would find nothing.
    doc.RegisterNamespace(L"s", L"http://www.sitemaps.org/schemas/sitemap/0.9");
    // Six pages less m_off, which is off the site, and m_d, which was given status 404 above.
    EXPECT_EQ(doc.SelectNodes(L"/s:urlset/s:url").GetCount(), 4)
        << "the off-site and the failed page are left out";
    EXPECT_EQ(
        doc.SelectSingleNode(L"/s:urlset/s:url[s:loc='http://example.test/b.html']/s:lastmod").GetText(),
        "2023-07-22T04:26:40+00:00");
}

TEST_F(XmlMapTest, OptionsOfAStylesheet)
{
    // The instructions placed before the stylesheet's root element, the flags they add, and the
    // graphics folder expected afterwards, where "unchanged" means that the caller's value was
    // left alone.
    struct Case
    {
        const char* instructions;
        uint32_t flags;
        const char* folder;
    };
    // An empty value, a name in the wrong case and a wrong attribute give no flag. Of two graphics
    // folders the last one wins, and a graphics option without a directory empties the folder
    // name.
    const Case cases[] = {
        {"", 0, "unchanged"},
        {"<?qvxml-option value=\"saveXmlLinks\"?><?qvxml-option value=\"saveXmlMimeType\"?>",
         XmlMapFlag::Links | XmlMapFlag::MimeTypes, "unchanged"},
        {"<?qvxml-option value=\"ExportLinks\"?><?qvxml-option value=\"saveXmlAllPages\"?>"
         "<?qvxml-option value=\"saveXmlThumbs\"?>",
         XmlMapFlag::Links | XmlMapFlag::AllPages | XmlMapFlag::Thumbnails, "unchanged"},
        {"<?qvxml-option value=\"saveXmlMetaData\"?><?qvxml-option value=\"saveXmlPageTitles\"?>"
         "<?qvxml-option value=\"saveXmlTitleWidths\"?>",
         XmlMapFlag::MetaData | XmlMapFlag::PageTitles | XmlMapFlag::TitleWidths, "unchanged"},
        {"<?qvxml-option value=\"\"?><?qvxml-option value=\"savexmllinks\"?><?qvxml-option "
         "other=\"saveXmlLinks\"?>",
         0, "unchanged"},
        {"<?qvxml-option value=\"saveGraphics\" directory=\"one\"?><?qvxml-option value=\"saveGraphics\" "
         "directory=\"two\"?>",
         0, "two"},
        {"<?qvxml-option value=\"saveGraphics\"?>", 0, ""},
    };
    for (const Case& test : cases)
    {
        CXslDoc stylesheet;
        // Each stylesheet also has an option inside its template, to show that instructions are
        // found at any depth and not only before the root element.
        stylesheet.LoadXML(std::string("<?xml version='1.0'?>") + test.instructions +
                           "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                           "<xsl:template match='/'><?qvxml-option value=\"saveXmlLinks\"?></xsl:template>"
                           "</xsl:stylesheet>");
        // A value that no case names as a directory, so an untouched folder can be told from one
        // set to empty.
        OsString folder = L"unchanged";
        const uint32_t flags = ReadXslOptions(stylesheet, folder);
        // Links is added for the option inside the template, which is there in every case, even
        // the one without instructions of its own.
        EXPECT_EQ(flags, test.flags | XmlMapFlag::Links) << test.instructions;
        EXPECT_EQ(OsToUtf8(folder), test.folder) << test.instructions;
        EXPECT_EQ(GetXslExportOptions(stylesheet), flags);
    }
}

TEST_F(XmlMapTest, ParametersReachTheStylesheetAsLiteralsOnly)
{
    // Prints each parameter between bars, so the result shows which values arrived and which kept
    // their default. The default of evil is the text safe.
    UseOwnStylesheet(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='text'/>"
        "<xsl:param name='cxThumb' select='0'/><xsl:param name='cyThumb' select='0'/>"
        "<xsl:param name='noFollow' select='false()'/><xsl:param name='cssFont'>none</xsl:param>"
        "<xsl:param name='depth' select='0'/><xsl:param name='evil' select=\"'safe'\"/>"
        "<xsl:template match='/'>[<xsl:value-of select='$cxThumb'/>|<xsl:value-of select='$cyThumb'/>|"
        "<xsl:value-of select='$noFollow'/>|<xsl:value-of select='$cssFont'/>|<xsl:value-of "
        "select='$depth'/>|"
        "<xsl:value-of select='$evil'/>]</xsl:template></xsl:stylesheet>");
    g_thePrefs.m_noFollowMaps.m_value = 1;
    std::unique_ptr<CSiteMap> map = MapFor("Own.xsl");
    auto& style = dynamic_cast<CXmlMapStyle&>(*map->GetStyle());
    // Holds both kinds of quote, so neither kind alone can enclose it as an XPath literal. It has
    // to arrive unchanged inside the font's CSS.
    style.mapFontName.m_value = "O'Brien \"Sans\"";
    style.GetParameters()[0] = CXmlMapParam("depth", -7);
    // A parameter without a name is passed over.
    style.GetParameters()[1] = CXmlMapParam("", 9);
    // The name contains the quotes and brackets of an XPath predicate. It has to be taken as a
    // plain name that matches no declared parameter, so evil keeps its default.
    style.GetParameters()[2] = CXmlMapParam("evil'] | /xsl:stylesheet/xsl:param[@name='evil", 5);
    // The stylesheet declares no such parameter; the value goes nowhere and the transformation
    // still succeeds.
    style.GetParameters()[3] = CXmlMapParam("nothere", 3);
    const std::string css = OsToUtf8(style.GetFontCss());
    const std::string text = ReadTextFile(Save(*map, "params"));
    // 60 and 44 are the thumbnail sizes, true comes from the no-follow preference, and -7 shows
    // that a negative value keeps its sign.
    EXPECT_EQ(text, "[60|44|true|" + css + "|-7|safe]");
}

TEST_F(XmlMapTest, TheGraphicsFolderNeverLeadsOutOfItsFolders)
{
    // Graphics is the resource folder the program is told about. The folder secret lies beside it,
    // one step up, where a relative name could reach it.
    const fs::path resources = m_folder.Root() / "res";
    fs::create_directories(resources / "Graphics" / "pics");
    std::ofstream(resources / "Graphics" / "pics" / "a.png") << "png";
    fs::create_directories(resources / "secret");
    std::ofstream(resources / "secret" / "key") << "private";
    g_thePrefs.m_resDir = (resources / "Graphics").wstring() + L"/";
    // The folder named, and where its copy would show up.
    for (const auto& [directory, copy] : {std::pair<std::string, fs::path>{"pics", "graphics/pics/a.png"},
                                          {"../secret", "secret/key"},
                                          {"pics/../../secret", "secret/key"},
                                          {"pics/../../Graphics/pics", "Graphics/pics/a.png"}})
    {
        // The stylesheet is written anew in each round with another directory in its graphics
        // option.
        UseOwnStylesheet("<?qvxml-option value=\"saveGraphics\" directory=\"" + directory +
                         "\"?><xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                         "<xsl:template match='/'><p/></xsl:template></xsl:stylesheet>");
        std::unique_ptr<CSiteMap> map = MapFor("Own.xsl");
        Save(*map, "graphics");
        // Only the plain subfolder is copied. The expected places follow from joining the name to
        // the map folder: graphics/../secret is secret in the test's root. The last name leads
        // back into the resource folder, but is refused all the same because it climbs out on the
        // way.
        EXPECT_EQ(fs::exists(m_folder.Root() / copy), directory == "pics") << directory;
        EXPECT_TRUE(fs::exists(resources / "secret" / "key"));
    }
}

TEST_F(XmlMapTest, AStylesheetCannotReadFilesOutsideItsFolders)
{
    // In the test's root, next to the templates folder and not in it. The stylesheet names it by
    // its full path.
    const fs::path secret = m_folder.Root() / "secret.xml";
    std::ofstream(secret) << "<secret>private words</secret>";
    UseOwnStylesheet("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                     "<xsl:template match='/'><p><xsl:value-of select=\"document('" +
                     secret.string() + "')\"/></p></xsl:template></xsl:stylesheet>");
    std::unique_ptr<CSiteMap> map = MapFor("Own.xsl");
    try
    {
        Save(*map, "reader");
        // Not a fatal failure, so the page is still checked below if the transformation went
        // through.
        ADD_FAILURE() << "transformed";
    }
    catch (CError* error)
    {
        // Errors are thrown as pointers, and whoever catches one has to release it.
        CError::Release(error);
    }
    // Apart from the error itself, none of the file's text may have reached the page.
    EXPECT_EQ(ReadTextFile(m_folder.Root() / "reader" / "map.htm").find("private"), std::string::npos);
}

TEST_F(XmlMapTest, TheXmlFileStaysOnlyWhenAskedAndNoPageWithoutTheFlag)
{
    std::unique_ptr<CSiteMap> map = MapFor("Table.xslt");
    // Read when the map is saved, so it may be set after the map was made. The XML file is then
    // only a step on the way to the page and is removed.
    g_thePrefs.m_deleteMapXml.m_value = 1;
    const fs::path page = Save(*map, "deleted");
    EXPECT_TRUE(fs::exists(page));
    EXPECT_FALSE(fs::exists(page.parent_path() / "map.xml"));

    // Without the HtmlPage flag nothing is transformed: the document alone is saved, with neither
    // a page nor an XML file in the map folder.
    const fs::path none = Save(*map, "document", MapSave::Archive | MapSave::MapFolder);
    EXPECT_FALSE(fs::exists(none));
    EXPECT_FALSE(fs::exists(none.parent_path() / "map.xml"));
    EXPECT_TRUE(fs::exists(m_folder.Root() / "document.site"));
}

TEST_F(XmlMapTest, AStoredStylesheetNameCannotLeaveTheTemplatesFolder)
{
    const fs::path outside = m_folder.Root() / "outside.xsl";
    // A complete stylesheet that would work if it were loaded, so the error below can come only
    // from where its name leads.
    std::ofstream(outside)
        << "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
           "<xsl:template match='/'><p>outside</p></xsl:template></xsl:stylesheet>";
    // Creates the templates folder and makes it current. From there ../outside.xsl is the file
    // written above.
    UseOwnStylesheet("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'/>");
    // A name that leads out of the folder, as a stored document could bring
    // it when the templates list is empty.
    g_thePrefs.m_xslTemplates.m_value = {L"../outside.xsl"};
    auto stored = std::make_unique<CXmlMapStyle>(100);
    // The style hands out the name as it stands; the refusal comes when the map is saved.
    EXPECT_EQ(stored->GetTemplateFileName(), "../outside.xsl");
    CXmlMap map(std::move(stored));
    try
    {
        Save(map, "climb");
        ADD_FAILURE() << "saved";
    }
    catch (CReadError* error)
    {
        CError::Release(error);
    }
    // The word outside is what the other stylesheet would have written into the page.
    EXPECT_EQ(ReadTextFile(m_folder.Root() / "climb" / "map.htm").find("outside"), std::string::npos);
}

TEST_F(XmlMapTest, AnXsltMapNeedsAnXsltStyle)
{
    // The constructor takes a style of another kind without complaint. The mismatch is reported by
    // Save, as an internal error.
    CXmlMap map(CMapStyle::NewStyle(CTocMapStyle::kStyleNumber, nullptr));
    try
    {
        Save(map, "wrong");
        ADD_FAILURE() << "saved";
    }
    catch (CInternalError* error)
    {
        EXPECT_EQ(error->GetCode(), kErrInternal);
        CError::Release(error);
    }
}

// XPath 1.0 has no escape character inside a literal, so the text is enclosed in the kind of quote
// it doesn't contain.
TEST_F(XmlMapTest, StringLiterals)
{
    EXPECT_EQ(XPathStringLiteral("plain"), "'plain'");
    EXPECT_EQ(XPathStringLiteral("it's"), "\"it's\"");
    // With both kinds the text is split at its apostrophes: a, then an apostrophe in double
    // quotes, then b"c. The empty last piece adds nothing, so the parts join to a'b"c again.
    EXPECT_EQ(XPathStringLiteral("a'b\"c"), "concat('a',\"'\",'b\"c','')");
}

class XmlMapParamTest : public MapArchiveFixture
{
};

TEST_F(XmlMapParamTest, ParametersTravelWithTheStyle)
{
    CXmlMapStyle style(100);
    // Slots 0 and 9 are filled and those between stay empty, which shows that a parameter keeps
    // its position and is not moved up.
    style.GetParameters()[0] = CXmlMapParam("columns", -3);
    style.GetParameters()[9] = CXmlMapParam("rows", 12);
    std::unique_ptr<CXmlMapStyle> back = RoundTrip(style);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetParameters()[0].m_name, "columns");
    EXPECT_EQ(back->GetParameters()[0].m_value, -3);
    EXPECT_EQ(back->GetParameters()[9].m_name, "rows");
    EXPECT_EQ(back->GetParameters()[9].m_value, 12);
    EXPECT_EQ(back->GetParameters()[5].m_name, "");
    // The clone is made from the style that was read back, so it carries the parameters through
    // both steps.
    const std::unique_ptr<CMapStyle> clone = back->Clone();
    EXPECT_EQ(dynamic_cast<CXmlMapStyle&>(*clone).GetParameters()[9].m_value, 12);
}
} // namespace
