#pragma once
// The three frequency tabs (Once, Weekly, Monthly) side by side, drawn as
// one segmented control with rounded outer corners; the selected tab is
// filled.
#include "Controls/CustomButtonCell.h"
#include "Schedules/ScheduleEditorGeometry.h"

class ScanFrequencyTabButtonCell : public CustomButtonCell
{
public:
    explicit ScanFrequencyTabButtonCell(FrequencyTab tab);
    void DefineColours() override;
    void DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height) const override;

private:
    const FrequencyTab m_tab;
};
