#pragma once
// Where a text cell draws its text so that it stands in the middle of the
// cell's height, moved down by the cell's own offset (y downward).
namespace VerticalCentring
{

constexpr double TitleY(double boundsY, double boundsHeight, double textHeight, double verticalOffset)
{
    return boundsY + (boundsHeight - textHeight) / 2 + verticalOffset;
}

} // namespace VerticalCentring
