#pragma once
// Where an attached window (a speech bubble, the download-progress bubble)
// stands beside the point of its parent it belongs to, apart from any window
// system: coordinates run from the parent's top-left corner, y downward.
//
// The window holds its content view with a margin all round, and room for
// the arrow on the arrow's edge. It stands right of the point, vertically
// centred on it, moved away by the distance: to the right for an arrow on the
// left or right edge, down for an arrow on the top edge. Any other arrow
// position adds no room for an arrow and ignores the distance.
namespace AttachedWindowGeometry
{

struct Point
{
    double x;
    double y;
};

struct Frame
{
    double x;
    double y;
    double width;
    double height;
};

constexpr double kViewMargin = 1;
constexpr double kArrowHeight = 14;
constexpr double kArrowBaseWidth = 18;

// The window's frame around a view of that size attached at the point.
Frame WindowFrame(Point point, double viewWidth, double viewHeight, unsigned arrowPosition, double distance,
                  double arrowHeight = kArrowHeight, double viewMargin = kViewMargin);

// The point the download-progress bubble is attached at, in the reference
// view's coordinates: the bubble's right edge 28 points inside the view's
// right edge, its middle 44 points above the view's bottom edge.
Point DownloadProgressAttachmentPoint(double referenceWidth, double referenceHeight, double viewWidth);

} // namespace AttachedWindowGeometry
