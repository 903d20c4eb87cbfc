#pragma once
// Where the left menu of the main window draws each of its parts, and which
// colours an item takes in each of its states: plain numbers and rules, no
// widgets, so that they hold apart from any window. Every rectangle is in
// points with the origin at the top left of the panel or of the item and y
// growing downwards.
#include <array>

namespace LeftMenuLayout
{
struct Rect
{
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

inline constexpr double kPanelWidth = 200;

// The panel's background: two engraved separators (a dark line over a
// light one, inset a point at both ends) and a one-point border on the
// right edge.
struct PanelLines
{
    Rect firstDark, firstLight, secondDark, secondLight;
    Rect rightBorder;
};
PanelLines GetPanelLines(double width, double height);

// The items' frames in the panel. The command buttons are numbered from the
// top: "Map Style", "Edit Map", "Scan Options", then the save and export
// commands below the second separator.
inline constexpr int kCommandButtonCount = 5;
Rect GetCheckButtonFrame();
Rect GetScopeRowFrame(int row);
Rect GetCommandButtonFrame(int index);
// The guide lines to the left of the scope rows.
Rect GetIndentationFrame();

// The guide: each scope row has a vertical segment (down to its branch)
// and a horizontal branch towards its radio disc. Selecting a row lights the
// vertical segments from the top down to that row and that row's branch
// only; rows count from 0, and a row outside 0-3 lights nothing.
struct IndentationLighting
{
    std::array<bool, 4> vertical{};
    std::array<bool, 4> horizontal{};
};
IndentationLighting GetIndentationLighting(int selectedRow);
// The segments that are drawn, in the guide's bounds: first vertical, first
// branch, second vertical, second branch (the rows stand 44 points apart;
// the third and fourth rows are not drawn).
std::array<Rect, 4> GetIndentationSegments(double width, double height);

// A scope row: its radio disc in the row (outer disc, and the inner disc
// shown while the row is selected) and where its title starts.
inline constexpr double kScopeRowHeight = 44;
struct RadioDiscs
{
    Rect outer, inner;
};
RadioDiscs GetRadioDiscs(double rowHeight);
double GetScopeTitleX(double rowHeight);

// The build button: its rounded bezel, its site-map glyph and the centre of
// its title, in a frame of that size.
Rect GetCheckButtonBezel(double width, double height);
Rect GetCheckButtonGlyph(double width, double height);
double GetCheckButtonTitleCentreX(double width);
inline constexpr double kCheckButtonBorderThickness = 2;
inline constexpr double kCheckButtonCornerRadius = 4;

// A command button's glyph and where its title starts.
enum class CommandGlyph
{
    MapStyle,
    MapTree,
    ScanOptions,
    Save,
    Export,
    StartRecording,
    StopRecording,
};
Rect GetCommandGlyphFrame(CommandGlyph glyph, double height);
double GetCommandTitleX();

// The colours of an item's title and glyph, by their names in the palette.
enum class ColourRole
{
    GreyText,
    BlackLine,
    DimmedGreyText,
};
struct ItemState
{
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
    // The map-style button stays lit while its popover is open.
    bool keepHighlighted = false;
};
struct ItemLook
{
    // Lit: the hover background with its top and bottom lines.
    bool lit = false;
    ColourRole title = ColourRole::GreyText;
    ColourRole glyph = ColourRole::GreyText;
};
// A disabled command button neither lights nor brightens; a pressed one
// darkens its title and glyph.
ItemLook GetCommandButtonLook(const ItemState& state, bool darkMode);
// The build button: its row lights while hovered; pressed or disabled, its
// title and glyph darken.
ItemLook GetCheckButtonLook(const ItemState& state);
ItemLook GetScopeRowLook(const ItemState& state);
} // namespace LeftMenuLayout
