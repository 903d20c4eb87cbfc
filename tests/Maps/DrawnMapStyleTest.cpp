// The drawn styles' own settings: defaults, copies and the stored record.
#include "MapStyleTestSupport.h"
#include "Maps/CloudMapStyle.h"
#include "Maps/GridMapStyle.h"
#include "Maps/IsoMapStyle.h"
#include "Maps/NetMapStyle.h"
#include "Maps/SimMapStyle.h"

#include <gtest/gtest.h>

namespace
{
// RoundTrip stores a style and reads it into a new object. The tests first move values off their
// defaults, because a value missing from the record would come back as its default and go
// unnoticed otherwise.
class DrawnMapStyleTest : public MapArchiveFixture
{
};

// The four numbers of a column style, in stored order.
std::vector<int64_t> ColumnNumbers(const CColumnMapStyle& style)
{
    // Border, shadow, width, spacing: the expected lists below rely on this order.
    return {style.border.m_value, style.shadow.m_value, style.ColWidth.m_value, style.ColSpacing.m_value};
}

TEST_F(DrawnMapStyleTest, ColumnStylesKeepTheirFourNumbers)
{
    EXPECT_EQ(ColumnNumbers(CIsoMapStyle()), (std::vector<int64_t>{1, 1, 100, 20}));
    EXPECT_EQ(ColumnNumbers(CGridMapStyle()), (std::vector<int64_t>{1, 5, 100, 0}));

    CIsoMapStyle iso;
    // The four values differ from the defaults 1, 1, 100, 20 and from one another, so a lost or
    // swapped number shows. The shadow of -1 also covers a negative value.
    iso.border.m_value = 3;
    iso.shadow.m_value = -1;
    iso.ColWidth.m_value = 140;
    iso.ColSpacing.m_value = 12;
    iso.titleStyle.m_value = 2;
    const auto back = RoundTrip(iso);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ColumnNumbers(*back), (std::vector<int64_t>{3, -1, 140, 12}));
    EXPECT_EQ(back->titleStyle.m_value, 2);
    const auto copy = iso.Clone();
    // Casting to a reference throws std::bad_cast if Clone returned another type, which fails the
    // test.
    EXPECT_EQ(ColumnNumbers(dynamic_cast<CIsoMapStyle&>(*copy)), (std::vector<int64_t>{3, -1, 140, 12}));

    CGridMapStyle grid;
    grid.shadow.m_value = 7;
    grid.ColWidth.m_value = 60;
    // Border and spacing were left alone, so 1 and 0 are the grid's defaults around the changed 7
    // and 60.
    EXPECT_EQ(ColumnNumbers(*RoundTrip(grid)), (std::vector<int64_t>{1, 7, 60, 0}));
}

TEST_F(DrawnMapStyleTest, TheButtonStyleKeepsItsImagesAndPalettes)
{
    CNetMapStyle style;
    EXPECT_NE(style.LogoPath.m_value.find("Logo.png"), std::string::npos);
    EXPECT_NE(style.IconPath.m_value.find("Icon.png"), std::string::npos);
    EXPECT_EQ(style.ColorRow1.m_value, 6);
    EXPECT_EQ(style.ColorRow2.m_value, 0);
    EXPECT_EQ(style.ColorRowN.m_value, 1);
    style.LogoPath.m_value = "/logos/ours.png";
    // An empty path must come back empty and not turn into the default Icon.png.
    style.IconPath.m_value.clear();
    style.ColorRow1.m_value = 2;
    style.ColorRow2.m_value = 3;
    style.ColorRowN.m_value = 4;
    style.ColorLine.m_value = 5;
    style.ColWidth.m_value = 180;
    style.ColSpacing.m_value = 9;
    // One set of checks covers the stored copy and the clone. Both list elements need the same
    // type, so the clone is released from its base pointer and owned again as a CNetMapStyle.
    for (const auto& copy : {RoundTrip(style), std::unique_ptr<CNetMapStyle>(
                                                   static_cast<CNetMapStyle*>(style.Clone().release()))})
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->LogoPath.m_value, "/logos/ours.png");
        EXPECT_EQ(copy->IconPath.m_value, "");
        EXPECT_EQ(
            (std::vector<int64_t>{copy->ColorRow1.m_value, copy->ColorRow2.m_value, copy->ColorRowN.m_value,
                                  copy->ColorLine.m_value, copy->ColWidth.m_value, copy->ColSpacing.m_value}),
            (std::vector<int64_t>{2, 3, 4, 5, 180, 9}));
    }
}

TEST_F(DrawnMapStyleTest, TheSkyscraperStyleKeepsItsColoursAndFactors)
{
    CSimMapStyle style;
    EXPECT_EQ(style.m_towerColours, CSimMapStyle::kDefaultTowerColours);
    EXPECT_EQ(style.Spacing.m_value, 4);
    EXPECT_EQ(style.DropHeight.m_value, 8);
    EXPECT_EQ(style.DropSize.m_value, 2);
    EXPECT_EQ(style.Depth.m_value, 3);
    // One entry is changed in a table that otherwise keeps its defaults, so reading it back shows
    // that the table itself is stored.
    style.m_towerColours[5] = 0x123456;
    style.Spacing.m_value = 6;
    style.DropHeight.m_value = 10;
    style.DropSize.m_value = 1;
    style.TowerColorScheme.m_value = 2;
    style.Depth.m_value = 2;
    const auto back = RoundTrip(style);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_towerColours[5], 0x123456);
    EXPECT_EQ((std::vector<int64_t>{back->Spacing.m_value, back->DropHeight.m_value, back->DropSize.m_value,
                                    back->TowerColorScheme.m_value, back->Depth.m_value}),
              (std::vector<int64_t>{6, 10, 1, 2, 2}));
}

TEST_F(DrawnMapStyleTest, TheCloudRadiusIsNotStored)
{
    CCloudMapStyle style;
    EXPECT_EQ(style.ColSpacing.m_value, 140);
    style.ColSpacing.m_value = 200;
    style.titleStyle.m_value = 1;
    // A clone carries the radius of 200, unlike the stored record below, which gives 140 again.
    // The clone is a temporary and lives just until this statement ends.
    EXPECT_EQ(dynamic_cast<CCloudMapStyle&>(*style.Clone()).ColSpacing.m_value, 200);
    const auto back = RoundTrip(style);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ColSpacing.m_value, 140);
    // The title style does return as 1, so the record was really read and the radius alone fell
    // back to its default.
    EXPECT_EQ(back->titleStyle.m_value, 1);
}
} // namespace
