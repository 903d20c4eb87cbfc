#pragma once
// The bordered text buttons of the scheduled-scan editor (Delete, Cancel,
// Save): a rounded outline in the border colour, filled while clicked.
#include "Controls/CustomButtonCell.h"

class SetupScheduledScanButtonCell : public CustomButtonCell
{
public:
    SetupScheduledScanButtonCell();
    void DefineColours() override;
    void DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height) const override;
    // The title's colour: the border colour, white while clicked.
    Gdk::RGBA GetTitleColour() const;
};
