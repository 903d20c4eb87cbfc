// The tree-view map: list items, connectors and toggles by depth, the depth
// limit, the images beside the page, the stored expansion depth, and the
// toggle script run in a DOM (jsdom).
#include "Maps/TreeMap.h"
#include "../Drawing/DrawingTestSupport.h"
#include "Maps/MapOutputTestSupport.h"
#include "Maps/MapStyleTestSupport.h"
#include "Maps/TreeMapStyle.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace
{
// The expected markup of a toggle link in an open list item, compared character by character. The
// handler's result is returned to the browser, so a script function that returns false cancels the
// jump to '#'.
constexpr const char* kToggleOpen =
    "<a href='#' onclick='return toggleExpando(this)' class='open'>&nbsp;<img "
    "src='treeview/trans.gif' alt='Toggle branch' width='1' height='1' /></a>";
constexpr const char* kToggleClosed =
    "<a href='#' onclick='return toggleExpando(this)' class='closed'>&nbsp;<img "
    "src='treeview/trans.gif' alt='Toggle branch' width='1' height='1' /></a>";

// Runs the command through the shell and returns what it writes to standard output. Error output
// is included only if the command redirects it. The exit status is dropped, and a pipe that can't
// be opened gives an empty text, so the caller's comparison is what reports a failure.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        // The last block is usually shorter than the buffer and has no terminating zero, so
        // exactly the bytes read are appended. A count of 0 ends the loop.
        while (const size_t got = fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

class TreeMapTest : public MapOutputFixture
{
protected:
    // A map with a fixed title style, so the expected texts don't hang on the style's default. An
    // item is open when its depth is less than the expansion depth. With 2, the home page (depth
    // 0) and its children (depth 1) are open and deeper items are closed.
    static std::unique_ptr<CTreeMap> Map(int64_t expansionDepth = 2)
    {
        auto style = std::make_unique<CTreeMapStyle>();
        style->expansionDepth.m_value = expansionDepth;
        style->titleStyle.m_value = 0;
        return std::make_unique<CTreeMap>(std::move(style));
    }

    fs::path Save(CTreeMap& map, const std::string& name,
                  uint32_t flags = MapSave::HtmlPage | MapSave::MapFolder)
    {
        // The map has to be created before it is saved. "tree" gives the document tree.site and
        // the page tree/map.htm, whose path is returned whether or not the flags asked for a page.
        map.Create();
        const OsString path = (m_folder.Root() / (name + ".site")).wstring();
        map.Save(&path, flags, 0);
        return m_folder.Root() / name / "map.htm";
    }

    // The list item line that holds the address.
    static std::string Item(const std::string& html, const std::string& address)
    {
        const size_t at = html.find("<a href='" + address + "'");
        if (at == std::string::npos)
            return {};
        // The connectors and the toggle stand between the list item's tag and the page link, so
        // the start is searched backwards. The end is searched from the page link on, because a
        // toggle before it has a closing tag of its own; the 4 takes in that tag.
        const size_t start = html.rfind("<li", at);
        return html.substr(start, html.find("</a>", at) + 4 - start);
    }
};

TEST_F(TreeMapTest, ItemsConnectorsAndTogglesByDepth)
{
    std::unique_ptr<CTreeMap> map = Map();
    const std::string html = ReadTextFile(Save(*map, "tree"));
    EXPECT_NE(html.find("function toggleExpando(object)"), std::string::npos);
    EXPECT_NE(html.find("li.closed ul { \ndisplay: none;\n}\n"), std::string::npos) << html;
    EXPECT_NE(html.find("body { font-size:"), std::string::npos);
    EXPECT_NE(html.find("<ul id='root'><li class='open'>"), std::string::npos);
    EXPECT_EQ(Item(html, "http://example.test/"),
              "<li class='open'><span class='space'>&nbsp;</span><a href='http://example.test/' "
              "class='page'>Home &#60;&#38;&#62; &#34;Page&#34;</a>");
    // A page without children has a connector where a parent has its toggle: join3 when siblings
    // follow, join2 for the last one, as with away.html below.
    EXPECT_EQ(Item(html, "http://example.test/a.html"),
              "<li class='open'><span class='space'>&nbsp;</span><span class='join3'>&nbsp;</span><a "
              "href='http://example.test/a.html' class='page'>Caf\xc3\xa9 menu</a>");
    EXPECT_EQ(Item(html, "http://example.test/b.html"),
              std::string("<li class='open'><span class='space'>&nbsp;</span>") + kToggleOpen +
                  "<a href='http://example.test/b.html' class='page'>Bee&#39;s page</a>");
    // The page is at depth 2, so it is closed. Its second column is join1 because its parent
    // b.html still has a sibling to come.
    EXPECT_EQ(
        Item(html, "http://example.test/deep/c.html"),
        std::string("<li class='closed'><span class='space'>&nbsp;</span><span class='join1'>&nbsp;</span>") +
            kToggleClosed + "<a href='http://example.test/deep/c.html' class='page'>Deep</a>");
    // One column for each level: a space for the home page, join1 for b.html, which has a later
    // sibling, a space for c.html, which is the last child, and join2 for the page itself.
    EXPECT_EQ(Item(html, "http://example.test/deep/d.html"),
              "<li class='closed'><span class='space'>&nbsp;</span><span class='join1'>&nbsp;</span><span "
              "class='space'>&nbsp;</span><span class='join2'>&nbsp;</span><a "
              "href='http://example.test/deep/d.html' class='page'>Deeper</a>");
    EXPECT_EQ(Item(html, "http://example.test/away.html"),
              "<li class='open'><span class='space'>&nbsp;</span><span class='join2'>&nbsp;</span><a "
              "href='http://example.test/away.html' class='page'>Away</a>");
    // After the deepest page, two lists and their items have to close in turn, those of c.html and
    // b.html, before the next sibling of b.html.
    EXPECT_NE(html.find("Deeper</a></li>\n</ul></li>\n</ul></li>\n"), std::string::npos) << html;
    EXPECT_FALSE(fs::exists(m_folder.Root() / "tree" / "treeview")) << "images only with the graphics flag";
}

TEST_F(TreeMapTest, ExpansionDepthZeroClosesEveryItem)
{
    std::unique_ptr<CTreeMap> map = Map(0);
    const std::string html = ReadTextFile(Save(*map, "closed"));
    // Even the root at depth 0 is closed, since 0 is not less than 0.
    EXPECT_EQ(html.find("<li class='open'>"), std::string::npos);
    EXPECT_NE(html.find("<ul id='root'><li class='closed'><span class='space'>&nbsp;</span><a"),
              std::string::npos);
}

TEST_F(TreeMapTest, ANodeAtTheDepthLimitKeepsItsToggleAndAnEmptyList)
{
    CPage* page = m_d;
    for (int i = 0; i < 15; ++i)
    {
        // Each new page becomes the parent of the next, which makes a single chain: level0 is at
        // depth 4, below d, and level14 at depth 18.
        page = AddPage(page, ("http://example.test/level" + std::to_string(i) + ".html").c_str());
        page->SetTitle(("level" + std::to_string(i)).c_str());
        page->m_headers.SetStatus(200);
        page->SetFlags(PageFlag::Visible, true);
    }
    CTreeWebStruct tree;
    BuildPageTree(tree, false);
    std::unique_ptr<CTreeMap> map = Map();
    // The pages named below are worked out from this limit, so another value ends the test here.
    ASSERT_EQ(map->GetDepthLimit(), 13);
    const std::string html = ReadTextFile(Save(*map, "deep"));
    // d is at depth 3: level9 at depth 13 is written, level10 is not.
    const std::string deepest = Item(html, "http://example.test/level9.html");
    EXPECT_NE(deepest.find(kToggleClosed), std::string::npos) << deepest;
    // The child level10 is cut off, yet level9 is still written as a parent, with a toggle and a
    // list that holds nothing.
    EXPECT_NE(html.find("level9</a><ul></ul></li>"), std::string::npos);
    EXPECT_EQ(html.find("level10.html"), std::string::npos);
}

TEST_F(TreeMapTest, TheGraphicsFlagCopiesTheConnectorImages)
{
    std::unique_ptr<CTreeMap> map = Map();
    const fs::path page = Save(*map, "images", MapSave::HtmlPage | MapSave::Graphics | MapSave::MapFolder);
    for (const char* image :
         {"iedoc.gif", "open.gif", "closed.gif", "join1.gif", "join2.gif", "join3.gif", "trans.gif"})
    {
        const std::string bytes = ReadTextFile(page.parent_path() / "treeview" / image);
        // A reverse search from position 0 can match only at the start, so this checks the file's
        // signature. An empty text gives npos and fails.
        EXPECT_EQ(bytes.rfind("GIF89a", 0), 0u) << image;
    }
}

class TreeMapStyleArchiveTest : public MapArchiveFixture
{
};

TEST_F(TreeMapStyleArchiveTest, TheExpansionDepthIsStoredAndCloned)
{
    CTreeMapStyle style;
    EXPECT_EQ(style.expansionDepth.m_value, 2);
    // A value other than the default 2, so that a depth lost on the way can't pass for one that
    // was stored.
    style.expansionDepth.m_value = 4;
    std::unique_ptr<CTreeMapStyle> back = RoundTrip(style);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->expansionDepth.m_value, 4);
    // The cast to a reference throws if the clone is of another class. The temporary clone lives
    // until the end of the whole expression, long enough to read its depth.
    EXPECT_EQ(dynamic_cast<CTreeMapStyle&>(*back->Clone()).expansionDepth.m_value, 4);
}

TEST_F(TreeMapTest, TheToggleOpensAndClosesABranchInADom)
{
    // The environment variable takes precedence over the folder compiled in.
    const char* env = std::getenv("QUORV_NPM_TESTDATA");
    const fs::path modules = env ? env : QUORV_NPM_TESTDATA;
    if (!fs::exists(modules / "jsdom" / "package.json"))
        GTEST_SKIP() << "jsdom not found under " << modules << " (scripts/setup-npm-testdata.sh installs it)";
    std::unique_ptr<CTreeMap> map = Map();
    const fs::path page = Save(*map, "dom");
    const fs::path script = fs::path(QUORV_TEST_SOURCE_DIR) / "data" / "maps" / "tree-toggle.js";
    // Error output is merged in, so a message from node shows up in the failed comparison instead
    // of getting lost.
    const std::string out = Output("NODE_PATH='" + modules.string() + "' node '" + script.string() + "' '" +
                                   page.string() + "' 2>&1");
    // Two toggles are expected because only b.html and c.html have children. The first use turns a
    // branch to the opposite state, the second brings it back, and the list's display value
    // follows the item's class through the style rule for li.closed.
    EXPECT_EQ(out, "toggles 2\n"
                   "closed-before closed closed none -\n"
                   "closed-first open open block prevented\n"
                   "closed-second closed closed none prevented\n"
                   "open-before open open block -\n"
                   "open-first closed closed none prevented\n"
                   "open-second open open block prevented\n");
}
} // namespace
