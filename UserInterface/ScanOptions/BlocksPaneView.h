#pragma once
// The controls of the Blocks pane over its model.
#include "ScanOptions/BlocksPaneModel.h"

#include <gtkmm/box.h>
#include <gtkmm/textview.h>

class BlocksPaneView
{
public:
    explicit BlocksPaneView(Gtk::Box& pane);
    void Fill(const BlocksPaneModel& model);
    void Read(BlocksPaneModel& model) const;

private:
    Gtk::TextView* m_blockedLinksTokenField = nullptr;
};
