#pragma once
// The map-style popover: a grid of the styles' thumbnail buttons beside the
// widget that opened it. Choosing one hands its style number on; the
// button of the current style is marked (TreeView has no button).
#include "Windows/SitemapStyleButton.h"

#include <gtkmm/popover.h>

#include <functional>
#include <vector>

class SitemapStylePopover
{
public:
    static constexpr int kContentWidth = 1004;
    static constexpr int kContentHeight = 238;

    // The thumbnails come from the folder.
    SitemapStylePopover(const std::string& thumbnailFolder, std::function<void(int32_t)> choose,
                        std::function<void()> aboutToShow);
    ~SitemapStylePopover();

    SitemapStylePopover(const SitemapStylePopover&) = delete;
    SitemapStylePopover& operator=(const SitemapStylePopover&) = delete;

    // Shows the popover beside the widget (which becomes its parent).
    void ShowBeside(Gtk::Widget& anchor);
    void Hide() { m_popover.popdown(); }
    Gtk::Popover& GetPopover() { return m_popover; }

    void DeselectAllSitemapStyleButtons();
    // Marks the button of the style; a number without a button marks none.
    void SelectStyle(int32_t number);
    const std::vector<SitemapStyleButton*>& GetButtons() const { return m_buttons; }
    // The button of the style; none when it has none.
    SitemapStyleButton* FindButton(int32_t number) const;

private:
    Gtk::Popover m_popover;
    std::vector<SitemapStyleButton*> m_buttons;
    std::function<void()> m_aboutToShow;
};
