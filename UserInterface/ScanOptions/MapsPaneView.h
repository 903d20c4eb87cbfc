/*
 * Declares a view that fills four spin buttons from a model and reads them back; its pointers
 * start null and are set by the constructor.
 */
#pragma once
// The controls of the Maps pane over its model.
#include "ScanOptions/MapsPaneModel.h"

#include <gtkmm/box.h>
#include <gtkmm/spinbutton.h>

class MapsPaneView
{
public:
    explicit MapsPaneView(Gtk::Box& pane);
    void Fill(const MapsPaneModel& model);
    void Read(MapsPaneModel& model) const;

private:
    Gtk::SpinButton* m_thumbWidthTextField = nullptr;
    Gtk::SpinButton* m_thumbHeightTextField = nullptr;
    Gtk::SpinButton* m_maxPagesShownTextField = nullptr;
    Gtk::SpinButton* m_maxLineNumsShownTextField = nullptr;
};
