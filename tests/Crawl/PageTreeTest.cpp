/*
 * Checks how pages are arranged into a tree and how that tree is walked, edited, stored and
 * repaired. Link creates pages, BuildTree gives them nodes and places these, and ParentOf and
 * ChildrenOf read the result. Building follows links breadth first, but a page with a preferred
 * parent waits for it, and pages left over go under the page they were found on. Nodes point at
 * one another, so parent, child and sibling pointers must agree after a change.
 */
#include "Crawl/PageTree.h"
#include "Crawl/CrawlTestSupport.h"
#include "Crawl/PageStoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Paths are appended to this and its length is cut off again, so the home page itself reads as an
// empty string.
constexpr const char* kSite = "http://example.com/";

class PageTreeTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_home = MakeSite(kSite);
    }

    // A link of the type from one page to an address, with its page.
    CPage* Link(CPage* from, const std::string& path, int type = CLink::typeLink, uint8_t flags = 0)
    {
        // The source page owns the link through its list, and the raw pointer stays valid because
        // the object itself does not move. Linking twice to one address adds a second link; the
        // tests keep the page from the first call.
        auto* link = new CLink(from, (std::string(kSite) + path).c_str(), type);
        link->SetFlag(flags, true);
        from->m_linksOut.push_back(std::unique_ptr<CLink>(link));
        return from->m_site->AddPage(*link);
    }

    void BuildTree(bool update = false)
    {
        // The structure is local, but the nodes belong to the pages and outlive it. With update
        // true, placed nodes keep their position; otherwise the pages get new nodes.
        CTreeWebStruct tree;
        BuildPageTree(tree, update);
    }

    static CTreePageStruct* Node(const CPage* page) { return page->GetTreeNode(); }

    // The address of the page's parent, relative to the site; "-" for none.
    static std::string ParentOf(const CPage* page)
    {
        const CTreePageStruct* parent = Node(page) ? Node(page)->GetParent() : nullptr;
        return parent ? parent->GetPage()->Url().substr(std::string(kSite).size()) : "-";
    }

    // The addresses of the node's children, relative to the site.
    static std::vector<std::string> ChildrenOf(const CPage* page)
    {
        // The page must already have a node here, unlike in ParentOf, which answers "-" for a page
        // without one.
        std::vector<std::string> children;
        for (const CTreePageStruct* child = Node(page)->GetFirstChild(); child;
             child = child->GetNextSibling())
            children.push_back(child->GetPage()->Url().substr(std::string(kSite).size()));
        return children;
    }

    CPage* m_home = nullptr;
};

// The home page claims a and b before b's links are followed, so b's link to a and c's link back
// to b change nothing, and c is left for b.
TEST_F(PageTreeTest, BreadthFirstClaimingKeepsTheOrderOfLinks)
{
    CPage* a = Link(m_home, "a.html");
    CPage* b = Link(m_home, "b.html");
    CPage* c = Link(b, "c.html");
    Link(b, "a.html");
    Link(c, "b.html");
    BuildTree();
    EXPECT_TRUE(Node(m_home)->IsPlaced());
    EXPECT_EQ(ParentOf(m_home), "-");
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"a.html", "b.html"}));
    EXPECT_EQ(ChildrenOf(b), (std::vector<std::string>{"c.html"}));
    EXPECT_EQ(ParentOf(a), "");
    EXPECT_EQ(ParentOf(c), "b.html");
    EXPECT_TRUE(a->TestFlag(PageFlag::Visited));
}

TEST_F(PageTreeTest, AMenuReferrerIsThePreferredParent)
{
    CPage* b = Link(m_home, "b.html");
    CPage* m = Link(m_home, "m.html");
    Link(b, "m.html", CLink::typeLink, CLink::flagMenu);
    BuildTree();
    EXPECT_EQ(Node(m)->GetPreferredParent(), Node(b));
    EXPECT_EQ(ParentOf(m), "b.html");
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"b.html"}));
}

// The home page links to the guide first, yet the guide waits for docs/, because the page of its
// folder links to it as well.
TEST_F(PageTreeTest, AFolderPageBeatsTheHomePage)
{
    CPage* guide = Link(m_home, "docs/guide");
    CPage* docs = Link(m_home, "docs/");
    Link(docs, "docs/guide");
    BuildTree();
    EXPECT_EQ(Node(guide)->FindFolderParent(), Node(docs));
    EXPECT_EQ(ParentOf(guide), "docs/");
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"docs/"}));
}

TEST_F(PageTreeTest, FolderSearch)
{
    CPage* docs = Link(m_home, "docs/");
    CPage* plain = Link(docs, "docs/page.html");
    CPage* query = Link(docs, "docs/item?id=3");
    CPage* bareQuery = Link(docs, "docs/item?");
    CPage* top = Link(m_home, "top.html");
    // docs/ links to this page too, but the search goes from the deepest folder upwards and meets
    // docs/a.html before it gets to docs/.
    CPage* deep = Link(docs, "docs/a/b/c.html");
    CPage* section = Link(docs, "docs/a.html");
    Link(section, "docs/a/b/c.html");
    BuildTree();
    EXPECT_EQ(Node(plain)->FindFolderParent(), Node(docs));
    EXPECT_EQ(Node(query)->FindFolderParent(), nullptr) << "a page with a query has no folder parent";
    EXPECT_EQ(Node(bareQuery)->FindFolderParent(), Node(docs));
    EXPECT_EQ(Node(top)->FindFolderParent(), nullptr) << "the home page is never a folder parent";
    // /docs/a/b/ and /docs/a/b do not exist; /docs/a/ neither; /docs/a.html
    // (the folder with the page's extension) does and links to it.
    EXPECT_EQ(Node(deep)->FindFolderParent(), Node(section));
}

// The folder makes docs the preferred parent, so home's plain link does not claim the guide, but
// docs's own link is ignored and cannot claim it either. The guide falls back to x, whose
// canonical link was the first to reach it.
TEST_F(PageTreeTest, APreferredParentWhoseLinkIsRejectedLeavesThePageToWhereItWasFound)
{
    CPage* docs = Link(m_home, "docs/");
    CPage* x = Link(m_home, "x.html");
    CPage* guide = Link(x, "docs/guide.html", CLink::typeCanonical);
    Link(docs, "docs/guide.html", CLink::typeLink, CLink::flagIgnored);
    Link(m_home, "docs/guide.html");
    BuildTree();
    EXPECT_EQ(Node(guide)->GetPreferredParent(), Node(docs));
    EXPECT_EQ(ParentOf(guide), "x.html");
    EXPECT_TRUE(Node(guide)->IsPlaced());
}

// Canonical links do not claim pages in the breadth-first pass, so both pages are left over and
// are placed through their incoming link.
TEST_F(PageTreeTest, RemainingPagesHangUnderThePageTheyWereFoundOn)
{
    CPage* x = Link(m_home, "x.html", CLink::typeCanonical);
    CPage* z = Link(x, "z.html", CLink::typeCanonical);
    BuildTree();
    EXPECT_EQ(ParentOf(x), "");
    EXPECT_EQ(ParentOf(z), "x.html");
}

TEST_F(PageTreeTest, IgnoredPagesArePlacedOnlyWithIssues)
{
    CPage* quiet = Link(m_home, "quiet.html", CLink::typeLink, CLink::flagIgnored);
    CPage* noisy = Link(m_home, "noisy.html", CLink::typeLink, CLink::flagIgnored);
    // The flag is set on the page's own incoming link as well as on the home page's outgoing one.
    // With both set, a single issue is enough to bring a page into the tree.
    quiet->m_link->SetFlag(CLink::flagIgnored, true);
    noisy->m_link->SetFlag(CLink::flagIgnored, true);
    noisy->m_issues.emplace_back();
    BuildTree();
    EXPECT_FALSE(Node(quiet)->IsPlaced());
    EXPECT_EQ(ParentOf(quiet), "-");
    EXPECT_TRUE(Node(noisy)->IsPlaced());
    EXPECT_EQ(ParentOf(noisy), "");
}

TEST_F(PageTreeTest, WalkersSkipHiddenAndInvisiblePages)
{
    CPage* a = Link(m_home, "a.html");
    CPage* b = Link(m_home, "b.html");
    CPage* c = Link(m_home, "c.html");
    CPage* a1 = Link(a, "a1.html");
    Link(a1, "a2.html");
    BuildTree();
    // Hidden set or Visible cleared both take a page out of the shown children, but an invisible
    // page still counts as shown in the tree. The root is left with one shown child, a, and three
    // descendants: a, a1 and a2.
    b->SetFlags(PageFlag::Hidden, true);
    c->SetFlags(PageFlag::Visible, false);
    CTreePageStruct* root = Node(m_home);
    EXPECT_EQ(root->CountShownChildren(), 1);
    EXPECT_EQ(root->FirstShownChild(), Node(a));
    EXPECT_EQ(root->LastShownChild(), Node(a));
    EXPECT_EQ(Node(a)->NextShownSibling(), nullptr);
    EXPECT_EQ(root->CountShownDescendants(), 3);
    EXPECT_FALSE(Node(b)->IsShownInTree());
    EXPECT_TRUE(Node(c)->IsShownInTree()) << "invisible pages stay in the editor";
    EXPECT_EQ(Node(a)->SkipSingleChildChain(), Node(a1));

    a->SetFlags(PageFlag::Hidden, true);
    EXPECT_EQ(root->CountShownChildren(), 0);
    EXPECT_EQ(root->CountShownDescendants(), 0);

    // VisitPages ignores the flags: hidden a and b and invisible c are visited too, parents before
    // their children. It returns the result of the last call, 6 here, and neither non-zero nor
    // zero results end the walk early.
    std::vector<std::string> visited;
    const long last = root->VisitPages(
        [&](CPage* page)
        {
            visited.push_back(page->Url().substr(std::string(kSite).size()));
            return static_cast<long>(visited.size());
        });
    EXPECT_EQ(visited, (std::vector<std::string>{"", "a.html", "a1.html", "a2.html", "b.html", "c.html"}));
    EXPECT_EQ(last, 6);
    visited.clear();
    Node(a)->VisitPages(
        [&](CPage* page)
        {
            visited.push_back(page->Url().substr(std::string(kSite).size()));
            return 0L;
        });
    EXPECT_EQ(visited, (std::vector<std::string>{"a.html", "a1.html", "a2.html"}))
        << "a walk stays in its subtree";
    // a is still hidden, which matters when counting from its parent but not when counting from a
    // itself.
    EXPECT_EQ(Node(a)->CountShownDescendants(), 2);
}

TEST_F(PageTreeTest, MovingNodes)
{
    CPage* a = Link(m_home, "a.html");
    CPage* b = Link(m_home, "b.html");
    CPage* c = Link(m_home, "c.html");
    CPage* leaf = Link(a, "leaf.html");
    BuildTree();

    // The mode says where the node lands relative to the given page. A move also takes the node,
    // with its subtree, out of its old place: once c is under b, home has just a and b left.
    Node(c)->MoveTo(a, CTreePageStruct::kMoveBefore);
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"c.html", "a.html", "b.html"}));
    Node(c)->MoveTo(b, CTreePageStruct::kMoveLastChild);
    EXPECT_EQ(ChildrenOf(b), (std::vector<std::string>{"c.html"}));
    EXPECT_EQ(ParentOf(c), "b.html");
    Node(a)->MoveTo(b, CTreePageStruct::kMoveAfter);
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"b.html", "a.html"}));
    Node(a)->MoveTo(b, CTreePageStruct::kMoveFirstChild);
    EXPECT_EQ(ChildrenOf(b), (std::vector<std::string>{"a.html", "c.html"}));
    EXPECT_EQ(Node(a)->GetPreviousSibling(), nullptr);
    EXPECT_EQ(Node(c)->GetPreviousSibling(), Node(a));

    // A node never moves into its own subtree, nor beside the root.
    Node(a)->MoveTo(leaf, CTreePageStruct::kMoveLastChild);
    // The root has no siblings, so this move is ignored, like the one above, which would have made
    // a loop of a and leaf.
    Node(a)->MoveTo(m_home, CTreePageStruct::kMoveBefore);
    EXPECT_EQ(ParentOf(a), "b.html");
    EXPECT_TRUE(CTreePageStruct::IsAncestorOf(Node(a), Node(a)));
    EXPECT_TRUE(CTreePageStruct::IsAncestorOf(Node(m_home), Node(leaf)));
    EXPECT_FALSE(CTreePageStruct::IsAncestorOf(Node(leaf), Node(a)));
}

TEST_F(PageTreeTest, DetachingChildren)
{
    CPage* a = Link(m_home, "a.html");
    CPage* b = Link(m_home, "b.html");
    CPage* a1 = Link(a, "a1.html");
    BuildTree();
    // The probe belongs to no page; address, scheme and type are filled in by hand so that it can
    // match a child.
    CLink probe;
    CLink::SetPooled(probe.m_url, std::string(kSite) + "a.html");
    probe.m_scheme = CLink::schemeHttp;
    probe.m_type = CLink::typeLink;
    Node(m_home)->UnlinkChildrenForLink(probe);
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"b.html"}));
    EXPECT_FALSE(Node(a)->IsPlaced());
    EXPECT_EQ(ChildrenOf(a), (std::vector<std::string>{"a1.html"})) << "a detached node keeps its subtree";
    Node(m_home)->DetachChildren();
    EXPECT_EQ(ParentOf(b), "-");
    EXPECT_EQ(Node(m_home)->GetFirstChild(), nullptr);

    // A node that goes away leaves its neighbours consistent.
    m_home->SetPageStruct(std::make_unique<CTreePageStruct>(m_home));
    EXPECT_EQ(ParentOf(a1), "a.html");
    // Replacing a node destroys the old one, so its child a1 must lose its parent pointer.
    // Replacing the home page's node left a1 alone because a had already been detached.
    a->SetPageStruct(std::make_unique<CTreePageStruct>(a));
    EXPECT_EQ(ParentOf(a1), "-");
}

TEST_F(PageTreeTest, AnUpdateKeepsPlacedNodes)
{
    CPage* a = Link(m_home, "a.html");
    CPage* b = Link(m_home, "b.html");
    BuildTree();
    // Moves b by hand to a place its links would not give. The update must respect that, while the
    // new tree at the end puts b back under the home page.
    Node(b)->MoveTo(a, CTreePageStruct::kMoveLastChild);
    CTreePageStruct* const oldNode = Node(b);

    CPage* fresh = Link(b, "fresh.html");
    BuildTree(true);
    EXPECT_EQ(Node(b), oldNode);
    EXPECT_EQ(ParentOf(b), "a.html");
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"a.html"}));
    ASSERT_NE(Node(fresh), nullptr);
    EXPECT_EQ(ParentOf(fresh), "b.html");

    BuildTree(false);
    EXPECT_NE(Node(b), oldNode) << "a new tree gives every page a new node";
    EXPECT_EQ(ParentOf(b), "");
}

TEST_F(PageTreeTest, NodesWriteAndReadBack)
{
    CPage* a = Link(m_home, "a.html");
    CPage* b = Link(m_home, "b.html");
    Link(a, "a1.html");
    Link(a, "a2.html");
    BuildTree();
    // The move makes the stored order differ from the order of links, so what is read back must
    // come from the document and not from a rebuild.
    Node(b)->MoveTo(a, CTreePageStruct::kMoveFirstChild);

    TestHome home;
    const auto path = home.Root() / "tree.site";
    WriteDocument(path, *m_home);
    ReadDocument document;
    const auto* root = dynamic_cast<CPage*>(document.Open(path));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(Node(root), nullptr);
    EXPECT_EQ(Node(root)->GetPage(), root);
    EXPECT_TRUE(Node(root)->IsPlaced()) << "a node with any link reads as placed";
    EXPECT_EQ(ChildrenOf(root), (std::vector<std::string>{"a.html"}));
    const CPage* readA = Node(root)->GetFirstChild()->GetPage();
    EXPECT_EQ(ChildrenOf(readA), (std::vector<std::string>{"b.html", "a1.html", "a2.html"}));
    EXPECT_TRUE(Node(readA)->IsPlaced());
    EXPECT_EQ(Node(readA)->GetParent(), Node(root));
    const CTreePageStruct* last = Node(readA)->GetFirstChild()->GetNextSibling()->GetNextSibling();
    EXPECT_EQ(last->GetPreviousSibling()->GetPage()->Url(), std::string(kSite) + "a1.html");
    EXPECT_EQ(last->GetNextSibling(), nullptr);
}

TEST_F(PageTreeTest, SiteAndWebStructures)
{
    CPage* a = Link(m_home, "a.html");
    CTreeWebStruct web;
    EXPECT_TRUE(web.IsValid());
    EXPECT_FALSE(CTreeWebStruct(nullptr).IsValid());
    std::unique_ptr<CSiteStruct> site(web.CreateSiteStruct(m_home->m_site));
    // CreatePageStruct hands over ownership as a base pointer; release and the cast pass it on as
    // the derived type, and the page owns the node from here. Both pages get nodes before Build
    // places them.
    m_home->SetPageStruct(std::unique_ptr<CTreePageStruct>(
        static_cast<CTreePageStruct*>(site->CreatePageStruct(m_home).release())));
    a->SetPageStruct(std::make_unique<CTreePageStruct>(a));
    site->Build();
    EXPECT_EQ(ParentOf(a), "");
    web.Build(0);
    EXPECT_EQ(ParentOf(a), "");
}
} // namespace

namespace
{
TEST_F(PageTreeTest, ADamagedTreeIsTakenApart)
{
    CPage* a = Link(m_home, "a.html");
    CPage* b = Link(m_home, "b.html");
    CPage* c = Link(m_home, "c.html");
    BuildTree();
    EXPECT_TRUE(CheckPageTree(g_theWeb));
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"a.html", "b.html", "c.html"}));

    // b forgets its neighbours, who still point at it.
    Node(b)->Unlink();
    EXPECT_FALSE(CheckPageTree(g_theWeb));
    // One inconsistent node costs the whole tree: the failed check clears the links and placement
    // of the other nodes too, so no pointer to b is left behind.
    for (const CPage* page : {m_home, a, b, c})
    {
        EXPECT_EQ(ParentOf(page), "-");
        EXPECT_EQ(Node(page)->GetFirstChild(), nullptr);
        EXPECT_EQ(Node(page)->GetNextSibling(), nullptr);
        EXPECT_FALSE(Node(page)->IsPlaced());
    }
    // An update keeps placed nodes, but none is placed now, so the pages are placed again in the
    // order of their links.
    BuildTree(true);
    EXPECT_TRUE(CheckPageTree(g_theWeb));
    EXPECT_EQ(ChildrenOf(m_home), (std::vector<std::string>{"a.html", "b.html", "c.html"}));
}
} // namespace

namespace
{
TEST_F(PageTreeTest, StoredWebStructuresReferToTheGlobalWeb)
{
    ArchiveBuilder b;
    b.Int(1);
    // The record is built by hand and holds one integer but no reference to a web, so reading has
    // to set the pointer to g_theWeb itself. End needs the value from Begin to close the object.
    const uint32_t web = b.Begin(CTreeWebStruct::kClassTag, 1);
    b.Int(0);
    b.End(web);
    TestHome home;
    const auto path = home.Root() / "web.site";
    WriteBytesToFile(path, b.Finish());
    ReadDocument document;
    const auto* read = dynamic_cast<CTreeWebStruct*>(document.Open(path));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetWeb(), &g_theWeb);
    EXPECT_TRUE(read->IsValid());
}
} // namespace
