// Links out of a page: which links are kept and where they are filed, the
// re-check's mark and sweep, redirects that rename or merge pages, and the
// end-of-crawl pass over canonical links and unvisited pages.
#include "Crawl/CrawlTestSupport.h"
#include "Crawl/PageTree.h"
#include "Foundation/PageStatus.h"

#include <algorithm>
#include <memory>

namespace
{

// The canonical setting lives in the global preferences, which outlast a single test. Two tests
// below overwrite it, one of them ending with 0, so the fixture saves the value before each test
// and puts it back afterwards. Without that, the result of a test could depend on which test ran
// before it.
class PageLinksOutTest : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_savedUseCanonical = g_thePrefs.m_useCanonical.m_value;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the preference goes back first, then the base
        // fixture takes down its own state.
        g_thePrefs.m_useCanonical.m_value = m_savedUseCanonical;
        CrawlFixture::TearDown();
    }

    // Compares pointers, so it finds exactly this link object; another link with the same address
    // does not count.
    static bool LinksIn(const CPage* page, const CLink* link)
    {
        const auto& in = page->GetLinksIn();
        return std::find(in.begin(), in.end(), link) != in.end();
    }

    int64_t m_savedUseCanonical = 0;
};

// Each row gives an address, the link's depth, the depth limit and whether the link survives. Both
// limits are inclusive: with limit 2, depth 2 is kept and depth 3 dropped. A limit of 0 does not
// mean depth 0, since depth 12 is still kept with it, but 13 is dropped. Data addresses and
// unexpanded template placeholders are dropped even at depth 1.
TEST_F(PageLinksOutTest, DroppedLinksAreDeletedAndTheHandleCleared)
{
    CPage* home = MakeSite("http://example.com/");
    struct Case
    {
        const char* address;
        int32_t depth;
        int64_t limit;
        bool kept;
    };
    const Case cases[] = {
        {"data:text/html,<p>x", 1, 0, false}, {"deep.html", 12, 0, true},
        {"deeper.html", 13, 0, false},        {"limited.html", 3, 2, false},
        {"allowed.html", 2, 2, true},         {"/{{ item.url }}/page", 1, 0, false},
    };
    for (const Case& c : cases)
    {
        auto made = std::make_unique<CLink>(home, c.address, CLink::typeLink);
        made->m_depth = c.depth;
        // Taken anew for each row because all rows share one home page and kept links pile up: the
        // list holds one link after deep.html and two after allowed.html.
        const size_t before = home->GetLinksOut().size();
        const auto [link, target] = home->AddLinkOut(std::move(made), c.limit);
        EXPECT_EQ(link != nullptr, c.kept) << c.address;
        EXPECT_EQ(home->GetLinksOut().size(), before + (c.kept ? 1 : 0)) << c.address;
        EXPECT_EQ(target != nullptr, c.kept) << c.address;
        if (c.kept)
        {
            // A kept link has to be tied in everywhere at once: last in the source's list,
            // pointing at its target, listed among the target's links in, and found through the
            // web's index. A gap in one of these would leave the page graph inconsistent.
            EXPECT_EQ(home->GetLinksOut().back(), link);
            EXPECT_EQ(link->m_target, target);
            EXPECT_TRUE(LinksIn(target, link));
            EXPECT_EQ(g_theWeb.FindPage(*link), target);
        }
    }
}

TEST_F(PageLinksOutTest, LinksReachPagesOnTheStartSiteOnly)
{
    CPage* home = MakeSite("http://example.com/");
    const auto add = [home](const char* address, int type)
    {
        // Checks the link here, so that a null target returned to the caller can only mean a link
        // that was kept but leads to no page. It uses EXPECT because the ASSERT macros return
        // without a value and can't stand in a lambda that returns one.
        const CPage::AddedLink added = home->AddLinkOut(std::make_unique<CLink>(home, address, type));
        EXPECT_NE(added.link, nullptr) << address;
        return added.target;
    };
    CPage* page = add("a.html", CLink::typeLink);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_site, home->m_site);
    EXPECT_EQ(page->Url(), "http://example.com/a.html");
    // Kept, but leading to no page.
    EXPECT_EQ(add("http://elsewhere.org/", CLink::typeLink), nullptr);
    EXPECT_EQ(add("http://elsewhere.org/i.png", CLink::typeImage), nullptr);
    // An image on the site is requested like a page, but is none of the map.
    CPage* picture = add("i.png", CLink::typeImage);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Url(), "http://example.com/i.png");
    EXPECT_FALSE(picture->m_link->IsMapLink());
    // Four links: a.html, the two to elsewhere.org and i.png. Links without a target page still
    // count.
    EXPECT_EQ(home->GetLinksOut().size(), 4u);
    // A second link to a known page finds it.
    EXPECT_EQ(add("a.html#part", CLink::typeLink), page);
    // The fragment makes a second link but not a second page, so a.html now has one link in from
    // each of the two calls.
    EXPECT_EQ(page->GetLinksIn().size(), 2u);
}

TEST_F(PageLinksOutTest, LinksOfAResourceThatIsNoMapPageAreFiledOnItsReferrer)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* sheet = AddPage(home, "style.css", CLink::typeLinkElement);
    ASSERT_NE(sheet, nullptr);
    ASSERT_FALSE(sheet->m_link->IsMapLink());
    // Counted after the sheet was added, because the sheet's own link already sits in the home
    // page's list.
    const size_t before = home->GetLinksOut().size();
    CLink* link = sheet->AddLinkOut(std::make_unique<CLink>(sheet, "font.html", CLink::typeLink)).link;
    EXPECT_TRUE(sheet->GetLinksOut().empty());
    ASSERT_EQ(home->GetLinksOut().size(), before + 1);
    EXPECT_EQ(home->GetLinksOut().back(), link);
    // Only the filing moves to the referrer. The source stays the sheet, which is where the link
    // was really found.
    EXPECT_EQ(link->m_source, sheet);
}

TEST_F(PageLinksOutTest, ARecheckFilesEachLinkOnceAndSweepsTheOnesNoLongerFound)
{
    CPage* home = MakeSite("http://example.com/");
    const auto add = [home](const char* address)
    { return home->AddLinkOut(std::make_unique<CLink>(home, address, CLink::typeLink)); };
    CLink* kept = add("kept.html").link;
    CPage* goneTarget = add("gone.html").target;
    ASSERT_NE(goneTarget, nullptr);

    // The first two links were filed in the ordinary mode. From here on AddLinkOut marks a link it
    // already knows instead of filing it again.
    g_theWeb.m_traverseMode = TraverseMode::Recheck;
    // Starts the mark phase: every link must be unmarked before the page is read again, or the
    // sweep would take a vanished link for one that was found.
    for (CLink* link : home->GetLinksOut())
        link->SetFlag(CLink::flagSeen, false);
    // A repeated link returns null for both link and target, just as a rejected one does. The
    // caller can't tell them apart by the result; the existing link's seen flag shows what
    // happened.
    const CPage::AddedLink again = add("kept.html");
    EXPECT_EQ(again.link, nullptr);
    EXPECT_EQ(again.target, nullptr);
    CLink* added = add("new.html").link;
    ASSERT_NE(added, nullptr);
    // A link first found during this re-check is filed once too: its second appearance meets the
    // copy added two lines earlier.
    EXPECT_EQ(add("new.html").link, nullptr);
    EXPECT_TRUE(kept->HasFlag(CLink::flagSeen));
    EXPECT_TRUE(added->HasFlag(CLink::flagSeen));

    // A link of its own that is never filed on a page; it serves only as a key for the lookup
    // after the sweep.
    const CLink probe(home, "gone.html", CLink::typeLink);
    home->RemoveStaleLinks();
    // Before the sweep the list is kept, gone, new. Only gone.html was left unmarked, so two
    // remain, in their old order. The sweep also clears the marks of the survivors, which leaves
    // them ready for the next re-check.
    EXPECT_EQ(home->GetLinksOut().Pointers(), (std::vector<CLink*>{kept, added}));
    EXPECT_FALSE(kept->HasFlag(CLink::flagSeen));
    EXPECT_TRUE(goneTarget->GetLinksIn().empty());
    // The swept link must leave the index as well, or this lookup would hand out a pointer to a
    // deleted link.
    EXPECT_EQ(g_theWeb.FindLink(probe), goneTarget->m_link.get()); // only the page's own link is left
    EXPECT_EQ(goneTarget->m_link->m_source, nullptr);
}

TEST_F(PageLinksOutTest, RemoveStaleLinksDoesNothingOutsideARecheck)
{
    CPage* home = MakeSite("http://example.com/");
    home->AddLinkOut(std::make_unique<CLink>(home, "a.html", CLink::typeLink));
    // The traverse mode is left as the fixture sets it, and the link has to survive whatever its
    // seen mark says.
    home->RemoveStaleLinks();
    EXPECT_EQ(home->GetLinksOut().size(), 1u);
}

TEST_F(PageLinksOutTest, ARedirectToItsOwnAddressChangesOnlyTheBaseAddress)
{
    CPage* home = MakeSite("http://example.com/dir/");
    // The result tells the cases apart in these tests: the page itself when the address is its
    // own, the other page when the address is already known, and null when the page was renamed.
    // The host is compared without regard to case, so this is the page's own address.
    EXPECT_EQ(home->SetRedirectURL("http://EXAMPLE.com/dir/", false), home);
    EXPECT_EQ(home->m_baseLink->Url(), "http://example.com/dir/");
    // The address as given, when it only adds to the resolved one.
    EXPECT_EQ(home->SetRedirectURL("http://example.com/dir/#top", false), home);
    EXPECT_EQ(home->m_baseLink->Url(), "http://example.com/dir/#top");
    // The fragment reaches only the base link; the page's own address, by which it is found, stays
    // as it was.
    EXPECT_EQ(home->Url(), "http://example.com/dir/");
    EXPECT_TRUE(home->TestFlag(PageFlag::Visible));
    EXPECT_FALSE(home->TestFlag(PageFlag::RedirectAlias));
}

TEST_F(PageLinksOutTest, ARedirectToAKnownPageMergesIntoIt)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* old = AddPage(home, "old.html");
    CPage* known = AddPage(home, "new.html");
    // The first link out is the one to old.html, because AddPage files links in the order of the
    // calls. It is held here to see it change its target below.
    CLink* toOld = home->GetLinksOut()[0];
    ASSERT_EQ(toOld->m_target, old);

    EXPECT_EQ(old->SetRedirectURL("new.html", false), known);
    EXPECT_TRUE(old->TestFlag(PageFlag::RedirectAlias));
    EXPECT_FALSE(old->TestFlag(PageFlag::Visible));
    EXPECT_TRUE(old->m_link->HasFlag(CLink::flagIgnored));
    EXPECT_EQ(known->m_link->AliasUrl(), "http://example.com/old.html");
    EXPECT_EQ(old->m_baseLink->Url(), "http://example.com/new.html");
    EXPECT_EQ(old->m_baseLink->m_type, CLink::typeBase);
    // The links that led to the old page lead to the known one.
    EXPECT_TRUE(old->GetLinksIn().empty());
    EXPECT_EQ(toOld->m_target, known);
    EXPECT_TRUE(LinksIn(known, toOld));
    // Looking up the old address must now give the surviving page, so that links found later don't
    // lead to the hidden alias.
    const CLink probe(home, "old.html", CLink::typeLink);
    EXPECT_EQ(g_theWeb.FindPage(probe), known);
}

// In all three cases the known page is returned although nothing is merged, so a non-null result
// alone does not prove a merge. The alias flag of the redirecting page does.
TEST_F(PageLinksOutTest, RedirectsThatChangeNothing)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* form = AddPage(home, "form.cgi", CLink::typeFormAction);
    CPage* known = AddPage(home, "known.html");
    CPage* sheet = AddPage(home, "style.css", CLink::typeLinkElement);
    CPage* page = AddPage(home, "page.html");

    EXPECT_EQ(form->SetRedirectURL("known.html", false), known);
    EXPECT_FALSE(form->TestFlag(PageFlag::RedirectAlias));
    // The known page is a style sheet, not a page.
    EXPECT_EQ(page->SetRedirectURL("style.css", false), sheet);
    EXPECT_FALSE(page->TestFlag(PageFlag::RedirectAlias));
    EXPECT_TRUE(sheet->m_link->AliasUrl().empty());
    // A page with issues keeps them on its own address.
    page->m_issues.emplace_back();
    EXPECT_EQ(page->SetRedirectURL("known.html", false), known);
    EXPECT_FALSE(page->TestFlag(PageFlag::RedirectAlias));
    EXPECT_TRUE(page->TestFlag(PageFlag::Visible));
    EXPECT_FALSE(page->GetLinksIn().empty());
    // Covers both attempts to reach known.html, by the form and by the page with issues: neither
    // may leave an alias behind.
    EXPECT_TRUE(known->m_link->AliasUrl().empty());
}

TEST_F(PageLinksOutTest, ARemovedLinkTakesItsChildNodeOutOfThePageTree)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* kept = AddPage(home, "kept.html");
    CPage* gone = AddPage(home, "gone.html");
    AddPage(gone, "below.html");
    // The tree is set up after the pages are added, and the assertion below makes sure that the
    // node really hangs under the home page before the link is removed.
    g_theWeb.SetWebStruct(std::make_unique<CTreeWebStruct>(&g_theWeb));
    ASSERT_EQ(gone->GetTreeNode()->GetParent(), home->GetTreeNode());

    // Index 1 is the link to gone.html, the second page added to the home page.
    home->RemoveLinkOut(home->GetLinksOut()[1]);
    EXPECT_EQ(gone->GetTreeNode()->GetParent(), nullptr);
    EXPECT_FALSE(gone->GetTreeNode()->IsPlaced());
    EXPECT_NE(gone->GetTreeNode()->GetFirstChild(), nullptr) << "its subtree goes with it";
    // The node must also be unlinked from its siblings: kept.html is now the first child and has
    // no next one.
    EXPECT_EQ(home->GetTreeNode()->GetFirstChild(), kept->GetTreeNode());
    EXPECT_EQ(kept->GetTreeNode()->GetNextSibling(), nullptr);
}

TEST_F(PageLinksOutTest, ARedirectOfTheHomePageRenamesItAndTheSiteHomeLink)
{
    CPage* home = MakeSite("http://example.com/");
    ASSERT_EQ(home->m_link->m_dest, CLink::destHome);
    EXPECT_EQ(home->SetRedirectURL("http://www.example.com/start", false), nullptr);
    EXPECT_EQ(home->Url(), "http://www.example.com/start");
    EXPECT_EQ(home->m_link->AliasUrl(), "http://example.com/");
    EXPECT_EQ(home->m_baseLink->Url(), "http://www.example.com/start");
    // The new host differs from the old one, yet the link stays the home link, because the site
    // moves along with its home page. An ordinary page redirected to another host becomes off-site
    // instead.
    EXPECT_EQ(home->m_link->m_dest, CLink::destHome);
    EXPECT_EQ(home->m_site->GetHomeLink()->Url(), "http://www.example.com/start");
    EXPECT_EQ(home->m_site->GetHomeLink()->AliasUrl(), "http://example.com/");
    // No source page is needed, as the address is absolute and there is nothing to resolve.
    const CLink probe(nullptr, "http://www.example.com/start", CLink::typeLink);
    EXPECT_EQ(g_theWeb.FindPage(probe), home);
    EXPECT_TRUE(home->TestFlag(PageFlag::Visible));
}

TEST_F(PageLinksOutTest, ARedirectOffTheSiteRenamesThePageAsOffSite)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* page = AddPage(home, "away.html");
    EXPECT_EQ(page->SetRedirectURL("http://other.org/landing", false), nullptr);
    EXPECT_EQ(page->Url(), "http://other.org/landing");
    EXPECT_EQ(page->m_link->AliasUrl(), "http://example.com/away.html");
    EXPECT_EQ(page->m_link->m_dest, CLink::destOffSite);
    // Only a redirect of the home page moves the site; this one must leave the site's home link
    // alone.
    EXPECT_EQ(home->m_site->GetHomeLink()->Url(), "http://example.com/");
}

TEST_F(PageLinksOutTest, CanonicalLinksRedirectIdenticalPagesWhenTheSettingIsOn)
{
    for (const int64_t useCanonical : {1, 0})
    {
        // Both rounds use the same addresses, so the pages and the alias of the first round have
        // to go before the second starts.
        g_theWeb.Clear();
        g_thePrefs.m_useCanonical.m_value = useCanonical;
        CPage* home = MakeSite("http://example.com/");
        CPage* copy = AddPage(home, "copy.html");
        CPage* main = AddPage(home, "main.html");
        // Gives both pages the same status, title, document type, length and links out, so that
        // nothing speaks against treating them as one.
        for (CPage* page : {copy, main})
        {
            page->SetStatus(200);
            page->SetFlags(PageFlag::Visited, true);
            page->SetTitle("Same");
            CLink::SetPooled(page->m_docType, "<!DOCTYPE html>");
            page->m_headers.m_contentLength = 512;
            page->AddLinkOut(std::make_unique<CLink>(page, "/", CLink::typeLink));
        }
        // Pushed straight into the list instead of through AddLinkOut, which would have set the
        // target already. FixupLinks has to resolve it itself. The list owns the link; the raw
        // pointer is kept only to look at it afterwards.
        CLink* canonical = new CLink(copy, "main.html", CLink::typeCanonical);
        copy->m_linksOut.push_back(std::unique_ptr<CLink>(canonical)); // not yet resolved
        copy->FixupLinks();
        // The target is resolved with the setting on or off; only the redirect depends on it.
        EXPECT_EQ(canonical->m_target, main);
        EXPECT_EQ(copy->TestFlag(PageFlag::RedirectAlias), useCanonical != 0);
        EXPECT_EQ(main->m_link->AliasUrl(), useCanonical ? "http://example.com/copy.html" : "");
    }
}

TEST_F(PageLinksOutTest, CanonicalLinksToDifferentOrFailedPagesRedirectNothing)
{
    // Switched on, so that a missing redirect can only come from the pages themselves.
    g_thePrefs.m_useCanonical.m_value = 1;
    CPage* home = MakeSite("http://example.com/");
    CPage* copy = AddPage(home, "copy.html");
    CPage* longer = AddPage(home, "longer.html");
    CPage* broken = AddPage(home, "broken.html");
    for (CPage* page : {copy, longer, broken})
    {
        page->SetStatus(200);
        page->SetFlags(PageFlag::Visited, true);
        page->SetTitle("Same");
    }
    // Each target differs from the copy in one respect: longer.html in its length, broken.html in
    // its status.
    longer->m_headers.m_contentLength = 4096;
    broken->SetStatus(404);
    for (CPage* target : {longer, broken})
    {
        // The links add up: in the second round the copy holds canonical links to both pages, and
        // still neither may redirect it.
        copy->AddLinkOut(std::make_unique<CLink>(copy, target->Url().c_str(), CLink::typeCanonical));
        copy->FixupLinks();
        EXPECT_FALSE(copy->TestFlag(PageFlag::RedirectAlias)) << target->Url();
        EXPECT_EQ(copy->Url(), "http://example.com/copy.html");
    }
}

TEST_F(PageLinksOutTest, PagesNeverVisitedEndUnvisited)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* unvisited = AddPage(home, "later.html");
    // A good status does not save the page: it lacks the Visited flag, and that is what decides.
    unvisited->SetStatus(200);
    CPage* excluded = AddPage(home, "private.html");
    excluded->m_link->m_dest = CLink::destExcluded;
    // This page was not visited either, but its blocked status says why, so the pass must not
    // replace it.
    excluded->SetStatus(kStatusBlocked);
    CPage* visited = AddPage(home, "seen.html");
    visited->SetStatus(200);
    visited->SetFlags(PageFlag::Visited, true);
    visited->SetTitle("Seen");

    for (CPage* page : {unvisited, excluded, visited})
        page->FixupLinks();
    EXPECT_EQ(unvisited->GetStatus(), kStatusUnvisited);
    EXPECT_EQ(unvisited->GetStatusText(), "Unvisited");
    EXPECT_EQ(unvisited->Title(), "Unvisited");
    EXPECT_EQ(unvisited->ShortTitle(), "Unvisited");
    EXPECT_EQ(excluded->GetStatus(), kStatusBlocked);
    EXPECT_EQ(visited->GetStatus(), 200);
    EXPECT_EQ(visited->Title(), "Seen");
}

TEST_F(PageLinksOutTest, MoveLinksInIgnoresNoTargetAndItself)
{
    CPage* home = MakeSite("http://example.com/");
    CPage* page = AddPage(home, "a.html");
    page->MoveLinksIn(nullptr);
    page->MoveLinksIn(page);
    // The one link from the home page has to survive both calls, neither lost nor listed twice.
    EXPECT_EQ(page->GetLinksIn().size(), 1u);
}

} // namespace
