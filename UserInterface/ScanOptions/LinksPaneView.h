#pragma once
// The controls of the Links pane over its model: the depth field is
// enabled only while a limited depth is chosen.
#include "ScanOptions/LinksPaneModel.h"

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/textview.h>

class LinksPaneView
{
public:
    explicit LinksPaneView(Gtk::Box& pane);
    void Fill(const LinksPaneModel& model);
    void Read(LinksPaneModel& model) const;

private:
    void UpdateEnabling();

    LinksPaneModel m_shown;
    Gtk::CheckButton* m_robotsTxtCheckBox = nullptr;
    Gtk::CheckButton* m_linksRelatedDomainsCheckBox = nullptr;
    Gtk::TextView* m_additionalDomainsTokenField = nullptr;
    Gtk::CheckButton* m_crawlDepthLimitedRadio = nullptr;
    Gtk::CheckButton* m_crawlDepthUnlimitedRadio = nullptr;
    Gtk::SpinButton* m_crawlDepthTextField = nullptr;
};
