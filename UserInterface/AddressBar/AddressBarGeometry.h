#pragma once
// Where the address bar draws its parts and in which colours, apart from any
// window: the round buttons' oval and icon square and the colours their
// state picks, the back button's disc and the forward button's shape
// hollowed around it, the address background's fill, and the point the hint
// bubble attaches to. Coordinates are a view's own, y downwards.

struct AddressBarRect
{
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const AddressBarRect&) const = default;
};

struct AddressBarPoint
{
    double x = 0, y = 0;
    bool operator==(const AddressBarPoint&) const = default;
};

class AddressBarGeometry
{
public:
    AddressBarGeometry() = delete;

    // The round buttons' lines and the address background's corners.
    static constexpr double kRoundButtonLineWidth = 1.4;
    static constexpr double kBackgroundCornerRadius = 14;
    // The address background is white only when taller than this.
    static constexpr double kWhiteBackgroundMinimumHeight = 200;

    // Which of the button's colours a part takes: the window's background,
    // or one of the cell's three greys.
    enum class ColourRole
    {
        WindowBackground,
        EnabledGreyLine,
        DisabledGreyLine,
        HighlightedGreyLine,
    };
    // The border takes the line colour.
    struct RoundButtonColours
    {
        ColourRole line;
        ColourRole background;
        bool operator==(const RoundButtonColours&) const = default;
    };
    // Hovered and enabled: the line in the highlighted grey while pressed,
    // else in the window's background, on the enabled grey. Otherwise the
    // line in the enabled or disabled grey on the window's background.
    static RoundButtonColours GetRoundButtonColours(bool hovered, bool pressed, bool enabled);

    // The oval of a round button of that size, and the square its icon fills.
    static AddressBarRect GetRoundButtonOval(double width, double height);
    static AddressBarRect GetRoundButtonIconSquare(double width, double height);
    // The stop icon's cross spans this part of the icon square on each axis.
    static constexpr double kStopCrossStart = 0.204;
    static constexpr double kStopCrossEnd = 0.796;

    // The back button's disc, from 5 % to 95 % of its frame.
    static AddressBarRect GetBackDisc(double width, double height);
    // The forward button stands this far over the back button's frame, and
    // its left side is hollowed by a circle about the back disc's centre,
    // this much wider than the disc.
    static constexpr double kForwardOverlap = 8;
    static constexpr double kForwardHollowGap = 2;
    // The forward shape in its own frame: the band it spans vertically,
    // the hollow circle's centre and radius, and its rounded right end.
    struct ForwardShape
    {
        double top, bottom;
        AddressBarPoint hollowCentre;
        double hollowRadius;
        double right;
    };
    static ForwardShape GetForwardShape(double backWidth, double backHeight, double width, double height);

    // Whether the address background fills white (a view taller than
    // kWhiteBackgroundMinimumHeight) rather than in the address-bar colour.
    static bool FillsBackgroundWhite(double height) { return height > kWhiteBackgroundMinimumHeight; }

    // The hint bubble's point, in the band's coordinates: 100 points right of
    // the address background's left edge and the band's height less 18 below
    // the band.
    static AddressBarPoint GetHintPoint(double backgroundX, double bandHeight);
};
