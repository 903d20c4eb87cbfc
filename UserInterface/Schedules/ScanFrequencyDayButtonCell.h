#pragma once
// A day toggle of the weekly, monthly and calendar grids: a circle (square
// frames) or rounded rectangle, outlined while the pointer is over it or it
// is chosen, filled when chosen; light grey when chosen but disabled.
#include "Controls/CustomButtonCell.h"

class ScanFrequencyDayButtonCell : public CustomButtonCell
{
public:
    ScanFrequencyDayButtonCell();
    void DefineColours() override;
    void DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height) const override;
    int GetButtonBorderInsetAmount() const { return m_borderInsetAmount; }

private:
    const int m_borderInsetAmount = 3;
    Gdk::RGBA m_disabledAndSelectedBorderAndBackgroundColour;
};
