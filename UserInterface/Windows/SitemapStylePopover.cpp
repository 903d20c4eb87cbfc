/*
 * Builds the map-style grid once and then keeps its marks in step with the style number the caller
 * names. A click handler passes its number to the callback and changes no mark itself, so a new
 * mark appears when SelectStyle is called. The buttons belong to the grid; m_buttons holds plain
 * pointers to them, usable while the popover keeps its child.
 */
#include "Windows/SitemapStylePopover.h"

#include "Windows/PopoverAnchor.h"

#include "Menus/SitemapStyleTable.h"

#include <gtkmm/flowbox.h>

#include <algorithm>

SitemapStylePopover::SitemapStylePopover(const std::string& thumbnailFolder,
                                         std::function<void(int32_t)> choose,
                                         std::function<void()> aboutToShow)
    : m_aboutToShow(std::move(aboutToShow))
{
    m_popover.set_name("sitemapStylePopover");
    auto* const grid = Gtk::make_managed<Gtk::FlowBox>();
    grid->set_name("sitemapStylePopoverContentView");
    grid->set_selection_mode(Gtk::SelectionMode::NONE);
    // Equal minimum and maximum ask for six columns whatever the width.
    grid->set_max_children_per_line(6);
    grid->set_min_children_per_line(6);
    grid->set_homogeneous(true);
    grid->set_size_request(kContentWidth, kContentHeight);
    grid->set_margin(8);
    for (const int32_t number : kSitemapStylePopoverOrder)
    {
        const auto entry = std::ranges::find(kSitemapStyles, number, &SitemapStyleEntry::number);
        auto* const button =
            Gtk::make_managed<SitemapStyleButton>(number, entry->title, thumbnailFolder + entry->thumbnail);
        button->set_name("sitemapStyleButton" + std::to_string(number));
        // The handler keeps its own copy of the callback, since the constructor's argument is gone
        // by the time of a click.
        button->signal_clicked().connect([choose, number] { choose(number); });
        grid->append(*button);
        m_buttons.push_back(button);
    }
    m_popover.set_child(*grid);
    m_popover.signal_show().connect(
        [this]
        {
            // The caller may pass an empty callback.
            if (m_aboutToShow)
                m_aboutToShow();
        });
}

SitemapStylePopover::~SitemapStylePopover()
{
    DetachPopover(m_popover);
}

void SitemapStylePopover::ShowBeside(Gtk::Widget& anchor)
{
    ShowPopoverBeside(m_popover, anchor);
}

void SitemapStylePopover::DeselectAllSitemapStyleButtons()
{
    for (SitemapStyleButton* const button : m_buttons)
        button->SitemapStyleIsNoLongerSelected();
}

void SitemapStylePopover::SelectStyle(int32_t number)
{
    // Clearing first leaves at most one button marked.
    DeselectAllSitemapStyleButtons();
    if (SitemapStyleButton* const button = FindButton(number))
        button->SitemapStyleHasBeenSelected();
}

SitemapStyleButton* SitemapStylePopover::FindButton(int32_t number) const
{
    for (SitemapStyleButton* const button : m_buttons)
        if (button->GetStyleNumber() == number)
            return button;
    return nullptr;
}
