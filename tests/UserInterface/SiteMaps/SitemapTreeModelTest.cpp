// The page-tree editor's model over a crawled site: listing, the drop
// rules, moving, hiding and retitling pages, and the map built again from
// the edited tree.
#include "SiteMapEditingTestSupport.h"

#include "Crawl/Page.h"
#include "Crawl/PageTree.h"
#include "SiteMaps/SitemapTreeModel.h"

#include <vector>

namespace
{
class SitemapTreeModelTest : public SiteMapEditing
{
protected:
    void SetUp() override
    {
        SiteMapEditing::SetUp();
        CrawlSite();
        m_model.ReloadTree();
        m_home = m_model.ChildAtIndex(*m_model.GetRootItem(), 0);
        ASSERT_NE(m_home, nullptr);
        ASSERT_GE(m_model.NumberOfChildren(*m_home), 3u) << "a, b and docs under the home page";
    }

    // The short addresses of the item's children, in order.
    std::vector<utfstring> Children(const SitemapTreeItem& item)
    {
        std::vector<utfstring> addresses;
        for (size_t i = 0; i < m_model.NumberOfChildren(item); ++i)
            addresses.push_back(m_model.ChildAtIndex(item, i)->GetShortUrl());
        return addresses;
    }

    SitemapTreeItem* Child(size_t index) { return m_model.ChildAtIndex(*m_home, index); }

    SitemapTreeModel m_model;
    SitemapTreeItem* m_home = nullptr;
};

TEST_F(SitemapTreeModelTest, TheRootListsTheHomePageAndItemsKnowTheirPlace)
{
    SitemapTreeItem& root = *m_model.GetRootItem();
    EXPECT_EQ(m_model.NumberOfChildren(root), 1u);
    EXPECT_EQ(m_home->GetPage(), SitemapTreeModel::HomePage());
    EXPECT_EQ(m_model.ParentItem(*m_home), &root);
    EXPECT_EQ(m_model.IndexOfChild(root, *m_home), 0u);
    EXPECT_EQ(m_model.ChildAtIndex(root, 1), nullptr);
    EXPECT_EQ(m_model.ParentItem(root), nullptr);
    EXPECT_TRUE(root.IsExpanded());
    EXPECT_TRUE(root.IsVisible());
    EXPECT_EQ(root.GetShortTitle(), "");
    root.SetShortTitle("ignored");
    EXPECT_EQ(root.GetShortTitle(), "");

    const size_t count = m_model.NumberOfChildren(*m_home);
    for (size_t i = 0; i < count; ++i)
    {
        SitemapTreeItem* const child = Child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(m_model.ParentItem(*child), m_home);
        EXPECT_EQ(m_model.IndexOfChild(*m_home, *child), i);
        EXPECT_EQ(m_model.ItemOf(child->GetPage()), child) << "one item per page";
        EXPECT_FALSE(child->GetShortUrl().empty());
    }
    EXPECT_EQ(Child(count), nullptr);
    EXPECT_FALSE(m_model.IndexOfChild(*Child(0), *m_home).has_value());
}

TEST_F(SitemapTreeModelTest, DropRulesRefuseTheRootTheTopLevelAndDescendants)
{
    SitemapTreeItem& root = *m_model.GetRootItem();
    SitemapTreeItem* const first = Child(0);
    // Onto itself, onto the root, at the top level, onto the home page.
    EXPECT_FALSE(m_model.CanDropAtIndex(*first, *first, 0));
    EXPECT_FALSE(m_model.ValidateDrop(*first, first, SitemapTreeModel::kOntoItem).has_value());
    EXPECT_FALSE(m_model.CanDropAtIndex(root, *first, 0));
    EXPECT_FALSE(m_model.ValidateDrop(*first, nullptr, 0).has_value());
    EXPECT_FALSE(m_model.ValidateDrop(*first, &root, 1).has_value());
    EXPECT_FALSE(m_model.ValidateDrop(*first, m_home, SitemapTreeModel::kOntoItem).has_value());
    // The home page cannot go below one of its own pages.
    EXPECT_FALSE(m_model.CanDropAtIndex(*first, *m_home, 0));
    EXPECT_FALSE(m_model.CanDropAtIndex(*m_home, *first, SitemapTreeModel::kOntoItem));
    EXPECT_TRUE(m_model.CanDropAtIndex(*m_home, *first, 2));

    // Onto a page: in front of it, in that page's parent.
    const auto place = m_model.ValidateDrop(*first, Child(2), SitemapTreeModel::kOntoItem);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->parent, m_home);
    EXPECT_EQ(place->index, 2);
}

TEST_F(SitemapTreeModelTest, MovesFollowTheGapTheyAreDroppedInto)
{
    const std::vector<utfstring> before = Children(*m_home);
    const size_t count = before.size();

    // Position 0 to the gap before position 2 shows it at position 1.
    EXPECT_TRUE(m_model.AcceptDrop(*Child(0), m_home, 2));
    std::vector<utfstring> expected = before;
    std::swap(expected[0], expected[1]);
    EXPECT_EQ(Children(*m_home), expected);
    EXPECT_TRUE(m_model.IsChanged());

    // To the front, then to the end.
    EXPECT_TRUE(m_model.AcceptDrop(*m_model.ItemOf(Child(1)->GetPage()), m_home, 0));
    EXPECT_EQ(Children(*m_home), before);
    EXPECT_TRUE(m_model.AcceptDrop(*Child(0), m_home, static_cast<long>(count)));
    EXPECT_EQ(Children(*m_home).back(), before[0]);
    EXPECT_EQ(Children(*m_home).size(), count);

    // Onto its own place changes nothing.
    SitemapTreeItem* const second = Child(1);
    EXPECT_FALSE(m_model.DropAtIndex(*m_home, *second, 1));

    // Under another page: it leaves the home page's list.
    SitemapTreeItem* const moved = Child(0);
    SitemapTreeItem* const target = Child(1);
    EXPECT_TRUE(m_model.AcceptDrop(*moved, target, 0));
    EXPECT_EQ(Children(*m_home).size(), count - 1);
    EXPECT_EQ(m_model.ParentItem(*moved), target);
    EXPECT_EQ(m_model.ChildAtIndex(*target, 0), moved);
    // And the dragged page's old parent no longer lists it: a second drop of
    // the same page from there is still a move from where it is now.
    EXPECT_FALSE(m_model.AcceptDrop(*moved, m_home, SitemapTreeModel::kOntoItem));
}

TEST_F(SitemapTreeModelTest, ExpandingIsStoredButIsNoEdit)
{
    SitemapTreeItem* const first = Child(0);
    const bool expanded = first->IsExpanded();
    first->SetExpanded(!expanded);
    EXPECT_EQ(first->IsExpanded(), !expanded);
    EXPECT_EQ(first->GetPage()->TestFlag(PageFlag::Expanded), !expanded);
    first->SetExpanded(expanded);
    EXPECT_FALSE(m_model.IsChanged());
}

TEST_F(SitemapTreeModelTest, HidingMovingAndRetitlingChangeTheRebuiltMap)
{
    SitemapTreeItem* const hidden = Child(0);
    SitemapTreeItem* const retitled = Child(1);
    SitemapTreeItem* const moved = Child(2);
    const std::string hiddenAddress = hidden->GetPage()->Url();
    const std::string movedAddress = moved->GetPage()->Url();
    const std::string retitledAddress = retitled->GetPage()->Url();
    // The map as the crawl left it, rendered.
    ASSERT_TRUE(SitemapTreeModel::RegenerateMap());
    const std::string page = CurrentMapPage();
    ASSERT_NE(page.find(hiddenAddress), std::string::npos) << hiddenAddress << "\n" << page;
    ASSERT_LT(page.find(retitledAddress), page.find(movedAddress));

    m_model.SetVisible(*hidden, false);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(m_model.IndexOfChild(*m_home, *hidden), 0u) << "an invisible page stays listed";
    m_model.SetShortTitle(*retitled, "Renamed in the editor");
    ASSERT_TRUE(m_model.AcceptDrop(*moved, m_home, 0));
    EXPECT_TRUE(m_model.IsChanged());

    const CSiteMap* const old = CSiteMap::GetCurrentMap();
    ASSERT_TRUE(SitemapTreeModel::RegenerateMap());
    EXPECT_NE(CSiteMap::GetCurrentMap(), old);
    const std::string rebuilt = CurrentMapPage();
    EXPECT_EQ(rebuilt.find(hiddenAddress), std::string::npos) << "the hidden page left the map";
    EXPECT_NE(rebuilt.find("Renamed in the editor"), std::string::npos);
    ASSERT_NE(rebuilt.find(movedAddress), std::string::npos);
    EXPECT_LT(rebuilt.find(movedAddress), rebuilt.find(retitledAddress)) << "the moved page comes first";

    // Showing it again brings it back.
    m_model.SetVisible(*hidden, true);
    ASSERT_TRUE(SitemapTreeModel::RegenerateMap());
    EXPECT_NE(CurrentMapPage().find(hiddenAddress), std::string::npos);
}

TEST_F(SitemapTreeModelTest, NoRebuildWithoutAMapOrWhileQuitting)
{
    CrawlerHostState.store(kHostTerminating);
    EXPECT_FALSE(SitemapTreeModel::RegenerateMap());
    CrawlerHostState.store(kHostIdle);
    CSiteMap::SetCurrentMap(nullptr);
    EXPECT_FALSE(SitemapTreeModel::RegenerateMap());
}
} // namespace
