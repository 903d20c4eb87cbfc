/*
 * Builds the controls of one scan-options pane and moves values between them and a LinksPaneModel.
 * The constructor creates the widgets inside the given box and keeps plain pointers to them. Fill
 * puts a model into the controls and remembers it, and Read starts from that remembered model and
 * lays the controls' values over it.
 */
#include "ScanOptions/LinksPaneView.h"

#include "Look/WidgetStyle.h"
#include "ScanOptions/ScanOptionsWidgets.h"
#include "ScanOptions/TokenList.h"

LinksPaneView::LinksPaneView(Gtk::Box& pane)
{
    using Widgets = ScanOptionsWidgets;
    Widgets::Heading(pane, "Link following");
    m_robotsTxtCheckBox = &Widgets::CheckBox(pane, "robotsTxtCheckBox", "Obey robots.txt instructions");
    m_linksRelatedDomainsCheckBox =
        &Widgets::CheckBox(pane, "linksRelatedDomainsCheckBox", "Follow links into related domains");
    Widgets::Explanation(pane, "Related domains share the start address's registered domain, such as "
                               "shop.example.com beside www.example.com.");
    Widgets::Heading(pane, "Additional domains");
    Widgets::Explanation(pane,
                         "Pages on these hosts count as part of the site. Put one host name on a line.");
    m_additionalDomainsTokenField =
        &Widgets::TokenField(pane, "additionalDomainsTokenField", "Additional domains", 110);
    Widgets::Heading(pane, "Crawl depth");
    m_crawlDepthUnlimitedRadio =
        &Widgets::Radio(pane, "crawlDepthUnlimitedRadio", "Follow links to any depth", nullptr);
    // Takes the unlimited radio as its last argument, so that one has to be created first.
    m_crawlDepthLimitedRadio =
        &Widgets::Radio(pane, "crawlDepthLimitedRadio",
                        "Follow links this many clicks from the start page:", m_crawlDepthUnlimitedRadio);
    m_crawlDepthTextField = &Widgets::NumberField(pane, "crawlDepthTextField",
                                                  ScanOptionsFieldLimits::Field::CrawlDepth, 1, "", "");
    SetAccessibleLabel(*m_crawlDepthTextField, "Crawl depth");
    m_crawlDepthTextField->set_margin_start(24);
    m_crawlDepthTextField->set_halign(Gtk::Align::START);
    // One handler serves both radios: choosing either one toggles this one on or off.
    m_crawlDepthLimitedRadio->signal_toggled().connect([this] { UpdateEnabling(); });
}

void LinksPaneView::UpdateEnabling()
{
    m_crawlDepthTextField->set_sensitive(m_crawlDepthLimitedRadio->get_active());
}

void LinksPaneView::Fill(const LinksPaneModel& model)
{
    // The copy keeps loadedCrawlDepth, which has no control of its own, so that Read can hand it
    // back.
    m_shown = model;
    m_robotsTxtCheckBox->set_active(model.robotsTxt);
    m_linksRelatedDomainsCheckBox->set_active(model.linksRelatedDomains);
    ScanOptionsWidgets::SetText(*m_additionalDomainsTokenField, TokenList::Join(model.additionalDomains));
    m_crawlDepthTextField->set_value(static_cast<double>(model.crawlDepth));
    (model.crawlDepthUnlimited ? m_crawlDepthUnlimitedRadio : m_crawlDepthLimitedRadio)->set_active(true);
    // Called directly because GTK emits "toggled" only on a change: on a first fill with an
    // unlimited depth the limited radio stays off, no signal comes, and the field would stay
    // enabled.
    UpdateEnabling();
}

void LinksPaneView::Read(LinksPaneModel& model) const
{
    // Replaces whatever the caller's model held, then the controls overwrite their own fields.
    model = m_shown;
    model.robotsTxt = m_robotsTxtCheckBox->get_active();
    model.linksRelatedDomains = m_linksRelatedDomainsCheckBox->get_active();
    // Breaking at white space makes two hosts typed on one line two entries, just as on two lines.
    model.additionalDomains = TokenList::Split(ScanOptionsWidgets::TextOf(*m_additionalDomainsTokenField),
                                               TokenList::Break::WhiteSpace);
    model.crawlDepthUnlimited = m_crawlDepthUnlimitedRadio->get_active();
    model.crawlDepth = ScanOptionsWidgets::IntegerOf(*m_crawlDepthTextField);
}
