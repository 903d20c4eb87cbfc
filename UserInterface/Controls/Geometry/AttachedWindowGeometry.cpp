#include "Controls/Geometry/AttachedWindowGeometry.h"

namespace AttachedWindowGeometry
{

Frame WindowFrame(Point point, double viewWidth, double viewHeight, unsigned arrowPosition, double distance,
                  double arrowHeight, double viewMargin)
{
    // The content: the view and its margin all round, and the arrow's room.
    double width = viewWidth + 2 * viewMargin;
    double height = viewHeight + 2 * viewMargin;
    double x = point.x;
    double y = point.y;
    switch (arrowPosition)
    {
    case 0: // on the left edge
    case 1: // on the right edge
        width += arrowHeight;
        x += distance;
        break;
    case 2: // on the top edge
        height += arrowHeight;
        y += distance;
        break;
    default:
        break;
    }
    // Vertically centred on the point, the half taken in single precision.
    y -= static_cast<float>(height) / 2.0f;
    return {x, y, width, height};
}

Point DownloadProgressAttachmentPoint(double referenceWidth, double referenceHeight, double viewWidth)
{
    return {referenceWidth - viewWidth - 28, referenceHeight - 44};
}

} // namespace AttachedWindowGeometry
