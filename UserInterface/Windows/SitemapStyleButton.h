#pragma once
// One map style in the style popover: the style's thumbnail with rounded
// corners, a tint and the style's name while the pointer is over it or
// presses it, and a border that is thick and blue for the current style,
// thin and grey otherwise, and gone while hovered.
#include <cairomm/surface.h>
#include <gdkmm/rgba.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <string>

class SitemapStyleButton : public Gtk::Button
{
public:
    static constexpr double kThumbnailWidth = 134;
    static constexpr double kThumbnailHeight = 73;
    static constexpr double kThumbnailCornerRadius = 14;

    // The thumbnail is read from the file (none: the button shows no picture).
    SitemapStyleButton(int32_t styleNumber, const std::string& title, const std::string& thumbnailPath);

    int32_t GetStyleNumber() const { return m_styleNumber; }
    void SitemapStyleHasBeenSelected();
    void SitemapStyleIsNoLongerSelected();
    bool IsSitemapStyleSelected() const { return m_sitemapStyleIsSelected; }
    bool HasThumbnail() const { return static_cast<bool>(m_thumbnail); }

    // What the drawing shows now.
    Gdk::RGBA GetOverlayColour() const;
    Gdk::RGBA GetBorderViewBorderColour() const;
    double GetBorderViewBorderWidth() const;
    bool IsStyleNameShown() const { return m_mouseIsClickingButton || m_mouseIsHoveringOverButton; }

    // The pointer's comings and goings (also for tests).
    void SetHovering(bool hovering);
    void SetClicking(bool clicking);

private:
    void Draw(const Cairo::RefPtr<Cairo::Context>& context, int width, int height) const;

    int32_t m_styleNumber;
    std::string m_title;
    Cairo::RefPtr<Cairo::ImageSurface> m_thumbnail;
    Gtk::DrawingArea m_drawing;
    bool m_sitemapStyleIsSelected = false;
    bool m_mouseIsClickingButton = false;
    bool m_mouseIsHoveringOverButton = false;
};
