#pragma once
// The back and forward buttons of the address bar, chosen by the cell's
// title: "Back" is a disc with a chevron pointing left; "Forward" a rounded
// shape to its right whose left side is hollowed around the back disc, with
// a chevron pointing right. The colours follow the round buttons' rule.
#include "Controls/AddressBarCustomButtonCell.h"

#include <string>

class BackForwardButtonCell : public AddressBarCustomButtonCell
{
public:
    // The back button's frame size places the forward button's hollow.
    BackForwardButtonCell(std::string title, double backWidth, double backHeight);

    void DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height) const override;

private:
    void DrawLeftArrowAndCircle(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height,
                                const Colours& colours) const;
    void DrawRightArrowAndBackgroundShape(const Cairo::RefPtr<Cairo::Context>& cairo, double width,
                                          double height, const Colours& colours) const;
    // A chevron of that half-height about its point, opening to the right
    // (pointing left) or to the left.
    static void AddChevron(const Cairo::RefPtr<Cairo::Context>& cairo, double tipX, double y,
                           double halfHeight, bool pointingLeft);

    std::string m_title;
    double m_backWidth;
    double m_backHeight;
};
