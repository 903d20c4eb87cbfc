/*
 * Computes the left menu's rectangles and colour roles from the fixed offsets below, keeping no
 * state between calls. The frame functions place items in the panel; the others take an item's own
 * size and answer in its coordinates, so a caller adds the frame's origin to get panel positions.
 * The look functions map an item's state flags to colour roles, which the caller resolves to real
 * colours.
 */
#include "Layout/LeftMenuLayout.h"

#include <cmath>

namespace LeftMenuLayout
{
namespace
{
// The panel's items, from the top: the build button, the scope rows under
// it, the first separator, three command buttons, the second separator, the
// save and export commands.
constexpr double kItemWidth = kPanelWidth - 1; // the right border stays visible
constexpr double kCheckButtonTop = 28;
constexpr double kCheckButtonHeight = 52;
constexpr double kFirstScopeRowTop = 100;
constexpr double kFirstSeparatorFromTop = 238;
constexpr double kSecondSeparatorFromTop = 443;
constexpr double kCommandButtonHeight = 40;
constexpr double kFirstCommandGroupTop = 280;
constexpr double kSecondCommandGroupTop = 485;
constexpr int kFirstGroupCount = 3;

// The guide stands under the build button's glyph and reaches the discs.
constexpr double kIndentationX = 51;
constexpr double kIndentationWidth = 9;
// Four rows of 44 make 176, the height from which GetIndentationSegments counts its branches
// upwards.
constexpr double kIndentationHeight = 4 * kScopeRowHeight;

// The scope cell's radio image and its drawing parameters.
constexpr double kScopeInteriorXOffset = 66;
constexpr double kScopeInteriorYOffset = 2;
constexpr double kRadioImageSide = 16;
constexpr int kDistanceFromCircleToText = 6;
constexpr int kDiameterDifferenceBetweenCircles = 8;
constexpr int kExternalCircleWidthOffset = 2;

// The build button's cell.
constexpr double kCheckBackgroundXOffset = 22;
constexpr double kCheckBackgroundYOffset = 6;
constexpr double kCheckBackgroundWidthOffset = -51;
constexpr double kCheckBackgroundHeightOffset = -13;
constexpr double kCheckInteriorXOffset = 12;
constexpr double kCheckInteriorYOffset = 0;
constexpr double kCheckGlyphSide = 20;

// The command buttons' cells.
constexpr double kCommandGlyphX = 32;
constexpr double kCommandInteriorXOffset = 48;
constexpr double kCommandTitleGap = 8;
} // namespace

// The dark line sits one point above its light partner, at y 237 and 238 for the first separator.
// With a width of 200 the separators run from x 1 to 199, where the right border begins.
PanelLines GetPanelLines(double width, double height)
{
    PanelLines lines;
    lines.firstDark = {1, kFirstSeparatorFromTop - 1, width - 2, 1};
    lines.firstLight = {1, kFirstSeparatorFromTop, width - 2, 1};
    lines.secondDark = {1, kSecondSeparatorFromTop - 1, width - 2, 1};
    lines.secondLight = {1, kSecondSeparatorFromTop, width - 2, 1};
    lines.rightBorder = {width - 1, 0, 1, height};
    return lines;
}

Rect GetCheckButtonFrame()
{
    return {0, kCheckButtonTop, kItemWidth, kCheckButtonHeight};
}

Rect GetScopeRowFrame(int row)
{
    return {0, kFirstScopeRowTop + row * kScopeRowHeight, kItemWidth, kScopeRowHeight};
}

// Indexes 0 to 2 fall in the first group, at 280, 320 and 360; indexes 3 and 4 restart below the
// second separator, at 485 and 525. The index is not range-checked here.
Rect GetCommandButtonFrame(int index)
{
    const double top = index < kFirstGroupCount
                           ? kFirstCommandGroupTop + index * kCommandButtonHeight
                           : kSecondCommandGroupTop + (index - kFirstGroupCount) * kCommandButtonHeight;
    return {0, top, kItemWidth, kCommandButtonHeight};
}

// Starts at the build button's bottom edge, 28 + 52 = 80, which is 20 points above the first scope
// row, so the first vertical segment can span that gap.
Rect GetIndentationFrame()
{
    return {kIndentationX, kCheckButtonTop + kCheckButtonHeight, kIndentationWidth, kIndentationHeight};
}

IndentationLighting GetIndentationLighting(int selectedRow)
{
    IndentationLighting lighting;
    for (int segment = 0; segment < 4; ++segment)
    {
        // The upper bound matters: without it a row of 4 or more would satisfy segment <=
        // selectedRow for all four segments. The horizontal test needs no such check, since it
        // matches a single segment or none.
        lighting.vertical[segment] = selectedRow >= 0 && selectedRow < 4 && segment <= selectedRow;
        lighting.horizontal[segment] = segment == selectedRow;
    }
    return lighting;
}

// With the guide's height of 176 the branches lie at y 43 and 87. Added to the guide's top of 80,
// they meet the scope rows near their middles, at 122 and 166 in the panel. The order of the array
// is vertical, branch, vertical, branch, so index 2 is the second row's vertical segment.
std::array<Rect, 4> GetIndentationSegments(double width, double height)
{
    // The branches stand three and two rows above the bottom of the guide.
    const double firstBranch = height - 3 * kScopeRowHeight;
    const double secondBranch = height - 2 * kScopeRowHeight;
    return {{
        {0, 0, 1, firstBranch},
        {1, firstBranch - 1, width - 1, 1},
        {0, firstBranch, 1, kScopeRowHeight},
        {1, secondBranch - 1, width - 1, 1},
    }};
}

// For a row of 44 the image's y is 14, so the outer disc is 14 points wide at (60, 16) and the
// inner one 6 points wide at (64, 20).
RadioDiscs GetRadioDiscs(double rowHeight)
{
    // The radio image sits at the cell's interior offset, centred on the row.
    const double imageX = kScopeInteriorXOffset;
    const double imageY = std::floor((rowHeight - kRadioImageSide) / 2);
    RadioDiscs discs;
    const double side = std::trunc(kRadioImageSide - kExternalCircleWidthOffset);
    discs.outer = {std::trunc(imageX - kDistanceFromCircleToText), std::trunc(imageY + kScopeInteriorYOffset),
                   side, side};
    // An integer division, exact while the difference is even; half of it on either side keeps the
    // discs concentric.
    const double inset = kDiameterDifferenceBetweenCircles / 2;
    discs.inner = {discs.outer.x + inset, discs.outer.y + inset, side - kDiameterDifferenceBetweenCircles,
                   side - kDiameterDifferenceBetweenCircles};
    return discs;
}

// The row height moves the disc vertically only, so the result is 60 + 14 + 6 = 80 for any height.
double GetScopeTitleX(double rowHeight)
{
    const Rect outer = GetRadioDiscs(rowHeight).outer;
    return outer.x + outer.width + kDistanceFromCircleToText;
}

// The width and height offsets are negative and shrink the bezel: a frame of 199 by 52 gives 148
// by 39 at (22, 6).
Rect GetCheckButtonBezel(double width, double height)
{
    return {kCheckBackgroundXOffset, kCheckBackgroundYOffset, width + kCheckBackgroundWidthOffset,
            height + kCheckBackgroundHeightOffset};
}

// For the frame of 199 by 52 this is x 99 - 12 - 46 = 41 and y 18. The glyph's centre is then at x
// 51, where the guide starts (kIndentationX), so moving one means moving the other.
Rect GetCheckButtonGlyph(double width, double height)
{
    return {std::floor(width / 2) - kCheckInteriorXOffset - 46, height / 2 - 8 + kCheckInteriorYOffset,
            kCheckGlyphSide, kCheckGlyphSide};
}

double GetCheckButtonTitleCentreX(double width)
{
    return width / 2 + kCheckInteriorXOffset;
}

Rect GetCommandGlyphFrame(CommandGlyph glyph, double height)
{
    // The glyphs share a 16-point box centred on the button's height. The map tree is a point
    // shorter and keeps the box's bottom edge; the recording glyphs are 12 points wide and inset
    // by 2 to stay centred.
    const double x = kCommandGlyphX;
    const double y = height / 2 - 8;
    switch (glyph)
    {
    case CommandGlyph::MapTree:
        return {x, y + 1, 16, 15};
    case CommandGlyph::StartRecording:
    case CommandGlyph::StopRecording:
        return {x + 2, y + 2, 12, 12};
    default:
        return {x, y, 16, 16};
    }
}

double GetCommandTitleX()
{
    return kCommandInteriorXOffset + kCommandTitleGap;
}

// Disabled wins over the other flags: such a button stays unlit even with keepHighlighted set.
// While pressed, the glyph takes BlackLine in both modes, but the title takes DimmedGreyText in
// dark mode.
ItemLook GetCommandButtonLook(const ItemState& state, bool darkMode)
{
    ItemLook look;
    look.lit = state.enabled && (state.hovered || state.keepHighlighted);
    if (!state.enabled)
        look.title = ColourRole::BlackLine;
    else if (state.pressed)
        look.title = darkMode ? ColourRole::DimmedGreyText : ColourRole::BlackLine;
    look.glyph = !state.enabled || state.pressed ? ColourRole::BlackLine : ColourRole::GreyText;
    return look;
}

ItemLook GetCheckButtonLook(const ItemState& state)
{
    ItemLook look;
    look.lit = state.enabled && state.hovered;
    look.title = look.glyph = !state.enabled || state.pressed ? ColourRole::BlackLine : ColourRole::GreyText;
    return look;
}

// Hovering sets the background alone; the title and glyph keep their default roles even when the
// row is pressed or disabled.
ItemLook GetScopeRowLook(const ItemState& state)
{
    ItemLook look;
    look.lit = state.enabled && state.hovered;
    return look;
}
} // namespace LeftMenuLayout
