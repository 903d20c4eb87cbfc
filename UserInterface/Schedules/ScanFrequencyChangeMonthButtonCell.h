#pragma once
// The month arrows above the calendar: a triangle pointing to the next or
// the previous month, filled in the border colour.
#include "Controls/CustomButtonCell.h"

class ScanFrequencyChangeMonthButtonCell : public CustomButtonCell
{
public:
    explicit ScanFrequencyChangeMonthButtonCell(bool next);
    void DefineColours() override;
    void DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height) const override;

private:
    const bool m_next;
};
