#pragma once
// The map styles, page-title formats and graph kinds as the interface
// offers them, by the numbers the engine's map styles use (a style's number,
// its titleStyle and its dataStyle). Styles from 100 are the map templates
// shipped in the "Maps" folder, in the order of the "XSL Templates" list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct SitemapStyleEntry
{
    int32_t number;
    const char* title;
    // The picture of the style in the style popover; none: no button there.
    const char* thumbnail;
};

inline constexpr std::array<SitemapStyleEntry, 13> kSitemapStyles{{
    {0, "Buttons", "3DButtonsStyle.png"},
    {1, "Brisane", "BrisaneStyle.png"},
    {2, "Isometric", "IsometricStyle.png"},
    {3, "Table of Contents", "TableOfContentsStyle.png"},
    {4, "PageCloud", "PageCloudStyle.png"},
    {5, "TreeView", nullptr},
    {6, "Skyscrapers", "SkyscrapersStyle.png"},
    {100, "Brisane 2.0", "Brisane2Style.png"},
    {101, "Slick", "SlickMapStyle.png"},
    {102, "Table", "TableMapStyle.png"},
    {103, "ThumbTree", "ThumbTreeStyle.png"},
    {104, "TreeView 2.0", "TreeView2Style.png"},
    {105, "Yehaa", "YehaaStyle.png"},
}};

// The style popover's buttons in the order it compares them.
inline constexpr std::array<int32_t, 12> kSitemapStylePopoverOrder{0,   1,   100, 2,   4,   6,
                                                                   101, 102, 3,   103, 104, 105};

struct SitemapChoiceEntry
{
    int32_t number;
    const char* title;
};

inline constexpr std::array<SitemapChoiceEntry, 5> kSitemapTitleFormats{{
    {0, "Short Title"},
    {1, "Full Title"},
    {2, "Short URL"},
    {3, "Title and URL"},
    {4, "Full URL"},
}};

// Graph kinds: 2 (thermometer) and 3 (wedge) show one column of the
// imported data, chosen in a submenu of columns.
inline constexpr int32_t kGraphKindNone = 0;
inline constexpr int32_t kGraphKindBarChart = 1;
inline constexpr int32_t kGraphKindThermometer = 2;
inline constexpr int32_t kGraphKindWedge = 3;
inline constexpr int32_t kGraphKindAreaChart = 4;
inline constexpr std::array<SitemapChoiceEntry, 5> kSitemapGraphKinds{{
    {kGraphKindNone, "None"},
    {kGraphKindBarChart, "Bar Chart"},
    {kGraphKindAreaChart, "Area Chart"},
    {kGraphKindThermometer, "Thermometer"},
    {kGraphKindWedge, "Wedge"},
}};

// The target of the graph-data action: "KIND:COLUMN".
std::string MakeDataStyleTarget(int32_t kind, int64_t column);
// The kind and column of a target; none for anything else.
std::optional<std::pair<int32_t, int64_t>> ParseDataStyleTarget(std::string_view target);
