// The map colours: defaults, shades, palettes and the fade to the background.
#include "Drawing/Palette.h"
#include "Settings/Prefs.h"

#include <gtest/gtest.h>

namespace
{
// Colours hold red in the lowest byte, then green, then blue: 0xCCCCFF is a light red.
TEST(PaletteTest, DefaultColoursAndShades)
{
    EXPECT_EQ(GetDefaultBackColour(), 0xFFFFFF);
    EXPECT_EQ(GetDefaultTextColour(), 0x000000);
    EXPECT_EQ(GetDefaultFrameColour(), 0x808080);
    EXPECT_EQ(GetDefaultLineColour(), 0xCCCCCC);
    EXPECT_EQ(GetShadeColours(), (PaletteColours{0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xAAAAAA}));

    // Sets 6 and -5 do not exist and give greys, as set 1 does.
    const struct
    {
        int set, index;
        DrawColour colour;
    } shades[] = {
        {0, 0, 0xCCCCFF}, {0, 3, 0x3333FF},  {3, 1, 0xFF9999}, {3, 2, 0xFF6666},  {1, 2, 0x666666},
        {6, 1, 0x999999}, {-5, 3, 0x333333}, {0, 4, 0xCCCCFF}, {3, -1, 0xFFCCCC}, // outside 0..3: the set's
                                                                                  // first entry
    };
    for (const auto& shade : shades)
        EXPECT_EQ(GetShadeColour(shade.set, shade.index), shade.colour) << shade.set << "," << shade.index;
}

// Numbers without a palette, here 6, 11 and -1, share one grey palette.
TEST(PaletteTest, BuiltInUnknownAndCustomPalettes)
{
    EXPECT_EQ(GetPaletteColours(0), (PaletteColours{0x6666FF, 0x0000CC, 0x000099, 0xFFFFFF}));
    EXPECT_EQ(GetPaletteColours(5), (PaletteColours{0x3399FF, 0x0066FF, 0x003399, 0x000000}));
    const PaletteColours greys = {0x999999, 0x666666, 0x333333, 0xFFFFFF};
    EXPECT_EQ(GetPaletteColours(6), greys);
    EXPECT_EQ(GetPaletteColours(11), greys);
    EXPECT_EQ(GetPaletteColours(-1), greys);

    const auto saved = g_thePrefs.m_customColors.m_value;
    g_thePrefs.m_customColors.m_value[2] = {1, 2, 3, 4};
    EXPECT_EQ(GetPaletteColours(9), (PaletteColours{1, 2, 3, 4}));
    // Comparing addresses shows that the palette is a reference into the preferences, not a copy.
    // Number 9 reaches custom entry 2.
    EXPECT_EQ(&GetPaletteColours(9), g_thePrefs.GetCustomColor(9));
    // The preferences are global, so the old colours go back for the tests that follow.
    g_thePrefs.m_customColors.m_value = saved;
}

TEST(PaletteTest, BlendingFadesTowardWhite)
{
    // Per channel, (0x80 * 128 + 0xFF * 127) / 255 is 191.25, cut to 191 or 0xBF.
    EXPECT_EQ(BlendWithBackground(128, 0x808080), 0xBFBFBF);
    EXPECT_EQ(BlendWithBackground(255, 0x123456), 0x123456);
    EXPECT_EQ(BlendWithBackground(0, 0x123456), 0xFFFFFF);
    // Each channel on its own: red 0xFF stays, green and blue 0 become 127.
    EXPECT_EQ(BlendWithBackground(128, 0x0000FF), 0x7F7FFF);
    // A weight above 255 counts as 255 and leaves the colour unchanged.
    EXPECT_EQ(BlendWithBackground(400, 0x123456), 0x123456);
}
} // namespace
