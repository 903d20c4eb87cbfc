#pragma once
// The arrows above and below the start time's hours and minutes: a chevron
// pointing up (later) or down (earlier), filled in the border colour.
#include "Controls/CustomButtonCell.h"

class ScanStartTimePlusMinusButtonCell : public CustomButtonCell
{
public:
    explicit ScanStartTimePlusMinusButtonCell(bool plus);
    void DefineColours() override;
    void DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height) const override;

private:
    const bool m_plus;
};
