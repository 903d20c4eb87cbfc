/*
 * Turns sizes and state flags into rectangles, points and colour roles, keeping no state, so the
 * functions can be called in any order. Only one builds on another: the forward shape is measured
 * from the back disc, so changing the disc moves and resizes the hollow with it.
 */
#include "AddressBar/AddressBarGeometry.h"

#include <algorithm>
#include <cmath>

AddressBarGeometry::RoundButtonColours AddressBarGeometry::GetRoundButtonColours(bool hovered, bool pressed,
                                                                                 bool enabled)
{
    if (hovered && enabled)
        return {pressed ? ColourRole::HighlightedGreyLine : ColourRole::WindowBackground,
                ColourRole::EnabledGreyLine};
    return {enabled ? ColourRole::EnabledGreyLine : ColourRole::DisabledGreyLine,
            ColourRole::WindowBackground};
}

AddressBarRect AddressBarGeometry::GetRoundButtonOval(double width, double height)
{
    return {3, 3, width - 6, height - 6};
}

AddressBarRect AddressBarGeometry::GetRoundButtonIconSquare(double width, double height)
{
    return {9, 9, width - 18, height - 18};
}

AddressBarRect AddressBarGeometry::GetBackDisc(double width, double height)
{
    return {width * 0.05, height * 0.05, width * 0.9, height * 0.9};
}

AddressBarGeometry::ForwardShape AddressBarGeometry::GetForwardShape(double backWidth, double backHeight,
                                                                     double width, double height)
{
    // With a 40 by 40 back button the disc runs from 2 to 38, so its centre, 20, lands at 20 - 32
    // = -12 in the forward frame. The hollow's radius is 18 + 2 = 20, so it cuts in as far as x =
    // 8.
    const AddressBarRect disc = GetBackDisc(backWidth, backHeight);
    ForwardShape shape{};
    // The back disc's centre, in the forward frame, which starts kForwardOverlap
    // left of the back frame's right edge.
    shape.hollowCentre = {disc.x + disc.width / 2 - (backWidth - kForwardOverlap), disc.y + disc.height / 2};
    shape.hollowRadius = disc.width / 2 + kForwardHollowGap;
    // A band a little lower than the disc, so that its corners meet the
    // hollow inside the frame.
    const double half = std::min(height * 0.35, shape.hollowRadius * 0.75);
    shape.top = height / 2 - half;
    shape.bottom = height / 2 + half;
    shape.right = width - 1;
    return shape;
}

AddressBarPoint AddressBarGeometry::GetHintPoint(double backgroundX, double bandHeight)
{
    // A band 40 high gives y = 62, which is 22 below its lower edge.
    return {backgroundX + 100, bandHeight + bandHeight - 18};
}
