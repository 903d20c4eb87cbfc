#pragma once
// One of the three thin frames around the frequency tabs' area: together
// they draw one rounded frame broken by the tabs.
#include "Schedules/ScheduleEditorGeometry.h"

#include <gtkmm/drawingarea.h>

class ScanFrequencyTabAreaDelimiterView : public Gtk::DrawingArea
{
public:
    explicit ScanFrequencyTabAreaDelimiterView(TabAreaDelimiter which);
    // The line colour follows the light or dark look when it is called.
    void DefineColours();

private:
    const TabAreaDelimiter m_which;
    Gdk::RGBA m_delimiterLineColour;
};
