/*
 * Lays out four number fields under two headings and copies them to and from a MapsPaneModel. Fill
 * converts the model's integers to the doubles a spin button works with, and Read turns the fields
 * back into integers. The pane checks nothing itself: the ranges come from the Field value given
 * to each control.
 */
#include "ScanOptions/MapsPaneView.h"

#include "ScanOptions/ScanOptionsWidgets.h"

MapsPaneView::MapsPaneView(Gtk::Box& pane)
{
    using Widgets = ScanOptionsWidgets;
    using Field = ScanOptionsFieldLimits::Field;
    Widgets::Heading(pane, "Page thumbnails");
    Widgets::Explanation(pane, "The size of the page pictures drawn in site maps.");
    // The Field value picks the limits, and MapsPaneModel uses the same one for the same number,
    // so control and model agree on the range.
    m_thumbWidthTextField =
        &Widgets::NumberField(pane, "thumbWidthTextField", Field::ThumbWidth, 1, "Thumbnail width", "pixels");
    m_thumbHeightTextField = &Widgets::NumberField(pane, "thumbHeightTextField", Field::ThumbHeight, 1,
                                                   "Thumbnail height", "pixels");
    Widgets::Heading(pane, "Report limits");
    Widgets::Explanation(pane, "How much of each issue a report lists.");
    m_maxPagesShownTextField = &Widgets::NumberField(pane, "maxPagesShownTextField", Field::MaxPagesShown, 1,
                                                     "Pages listed per issue", "pages");
    m_maxLineNumsShownTextField =
        &Widgets::NumberField(pane, "maxLineNumsShownTextField", Field::MaxLineNumsShown, 1,
                              "Line numbers listed per page", "lines");
}

void MapsPaneView::Fill(const MapsPaneModel& model)
{
    // A spin button clamps what it is given to its own range.
    m_thumbWidthTextField->set_value(static_cast<double>(model.thumbWidth));
    m_thumbHeightTextField->set_value(static_cast<double>(model.thumbHeight));
    m_maxPagesShownTextField->set_value(static_cast<double>(model.maxPagesShown));
    m_maxLineNumsShownTextField->set_value(static_cast<double>(model.maxLineNumsShown));
}

void MapsPaneView::Read(MapsPaneModel& model) const
{
    // The four fields are the model's whole content, so no copy of the filled model has to be kept
    // for Read.
    model.thumbWidth = ScanOptionsWidgets::IntegerOf(*m_thumbWidthTextField);
    model.thumbHeight = ScanOptionsWidgets::IntegerOf(*m_thumbHeightTextField);
    model.maxPagesShown = ScanOptionsWidgets::IntegerOf(*m_maxPagesShownTextField);
    model.maxLineNumsShown = ScanOptionsWidgets::IntegerOf(*m_maxLineNumsShownTextField);
}
