/*
 * Paints a picture button with Cairo on a child drawing area instead of relying on the theme's
 * button look. Pointer events and the two selection methods only change flags and queue a redraw;
 * Draw then works out the tint and the border from those flags. A click does not select the button
 * here: the owner does that through SitemapStyleHasBeenSelected and its counterpart. Without a
 * loaded thumbnail, nothing is painted.
 */
#include "Windows/SitemapStyleButton.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <pangomm/layout.h>

#include <filesystem>
#include <numbers>

namespace
{
constexpr double kDefaultBorderWidth = 1;
constexpr double kSelectedBorderWidth = 3;

// Adds a closed path and leaves it to the caller to clip, fill or stroke it. Cairo joins the four
// corner arcs with straight lines, which form the sides. With x 0, width 100 and radius 10, the
// right-hand arcs are centred at 90 and reach the edge at 100. The radius must not exceed half the
// shorter side, or the arcs overlap.
void RoundedRectangle(const Cairo::RefPtr<Cairo::Context>& context, double x, double y, double width,
                      double height, double radius)
{
    constexpr double kQuarter = std::numbers::pi / 2;
    // Starts without a current point; otherwise Cairo would draw a line from the previous point to
    // the first arc.
    context->begin_new_sub_path();
    context->arc(x + width - radius, y + radius, radius, -kQuarter, 0);
    context->arc(x + width - radius, y + height - radius, radius, 0, kQuarter);
    context->arc(x + radius, y + height - radius, radius, kQuarter, 2 * kQuarter);
    context->arc(x + radius, y + radius, radius, 2 * kQuarter, 3 * kQuarter);
    context->close_path();
}

void SetColour(const Cairo::RefPtr<Cairo::Context>& context, const Gdk::RGBA& colour)
{
    context->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
}
} // namespace

SitemapStyleButton::SitemapStyleButton(int32_t styleNumber, const std::string& title,
                                       const std::string& thumbnailPath)
    : m_styleNumber(styleNumber), m_title(title)
{
    set_has_frame(false);
    set_tooltip_text(title);
    SetAccessibleLabel(*this, title);
    if (!thumbnailPath.empty() && std::filesystem::is_regular_file(thumbnailPath))
    {
        try
        {
            m_thumbnail = Cairo::ImageSurface::create_from_png(thumbnailPath);
        }
        catch (const std::exception&)
        {
            // A file that is not a readable PNG is treated like a missing one: the button keeps
            // its tooltip and accessible label but shows no picture.
            m_thumbnail.reset();
        }
    }
    // The 8 extra pixels leave a margin of 4 on each side, as Draw centres the picture in the
    // area.
    m_drawing.set_content_width(static_cast<int>(kThumbnailWidth) + 8);
    m_drawing.set_content_height(static_cast<int>(kThumbnailHeight) + 8);
    m_drawing.set_draw_func(sigc::mem_fun(*this, &SitemapStyleButton::Draw));
    set_child(m_drawing);

    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([this](double, double) { SetHovering(true); });
    motion->signal_leave().connect([this] { SetHovering(false); });
    add_controller(motion);
    auto click = Gtk::GestureClick::create();
    // In the capture phase the gesture sees the press on its way down, before handlers in the
    // bubble phase.
    click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    click->signal_pressed().connect([this](int, double, double) { SetClicking(true); });
    click->signal_released().connect([this](int, double, double) { SetClicking(false); });
    // GTK emits this when a press is held too long or moves too far to count as a click, so the
    // pressed look is cleared then too.
    click->signal_stopped().connect([this] { SetClicking(false); });
    add_controller(click);
}

// Affects this button alone; the previously selected one keeps its thick border until it is told
// otherwise.
void SitemapStyleButton::SitemapStyleHasBeenSelected()
{
    m_sitemapStyleIsSelected = true;
    m_drawing.queue_draw();
}

void SitemapStyleButton::SitemapStyleIsNoLongerSelected()
{
    m_sitemapStyleIsSelected = false;
    m_drawing.queue_draw();
}

void SitemapStyleButton::SetHovering(bool hovering)
{
    if (!get_visible() || !is_sensitive())
        return;
    m_mouseIsHoveringOverButton = hovering;
    m_drawing.queue_draw();
}

void SitemapStyleButton::SetClicking(bool clicking)
{
    if (!get_visible() || !is_sensitive())
        return;
    m_mouseIsClickingButton = clicking;
    m_drawing.queue_draw();
}

// Hovering and pressing share one tint. At rest the colour is transparent, so Draw can fill with
// it unconditionally and leave the picture unchanged.
Gdk::RGBA SitemapStyleButton::GetOverlayColour() const
{
    if (m_mouseIsClickingButton || m_mouseIsHoveringOverButton)
        return UserInterfaceColours::GetDimmedBlueTextColour();
    return UserInterfaceColours::GetTransparentColour();
}

Gdk::RGBA SitemapStyleButton::GetBorderViewBorderColour() const
{
    return m_sitemapStyleIsSelected ? UserInterfaceColours::GetCheckButtonBlueLineColour()
                                    : UserInterfaceColours::GetLightGreyLineColour();
}

// Selection is tested first and wins over the pointer: selected and hovered gives 3, hovered alone
// gives 0, which Draw takes as no border, and neither gives 1.
double SitemapStyleButton::GetBorderViewBorderWidth() const
{
    if (m_sitemapStyleIsSelected)
        return kSelectedBorderWidth;
    if (m_mouseIsClickingButton || m_mouseIsHoveringOverButton)
        return 0;
    return kDefaultBorderWidth;
}

// Paints from back to front: picture, tint, name, border. The order matters, since the tint would
// otherwise cover the name and the border.
void SitemapStyleButton::Draw(const Cairo::RefPtr<Cairo::Context>& context, int width, int height) const
{
    if (!m_thumbnail)
        return;
    const double x = (width - kThumbnailWidth) / 2;
    const double y = (height - kThumbnailHeight) / 2;
    // The thumbnail, scaled into its rounded rectangle.
    context->save();
    RoundedRectangle(context, x, y, kThumbnailWidth, kThumbnailHeight, kThumbnailCornerRadius);
    // Cuts off the picture's corners. The clip and the transform below last until restore, so the
    // later steps draw in the area's own coordinates. Clipping also uses up the path, which is why
    // the tint builds it again.
    context->clip();
    context->translate(x, y);
    // Each axis is scaled separately, so a picture of other proportions is stretched to fit. One
    // twice as wide as kThumbnailWidth gets a horizontal factor of 0.5. Translating first keeps x
    // and y themselves unscaled.
    context->scale(kThumbnailWidth / m_thumbnail->get_width(), kThumbnailHeight / m_thumbnail->get_height());
    context->set_source(m_thumbnail, 0, 0);
    context->paint();
    context->restore();
    // The tint.
    RoundedRectangle(context, x, y, kThumbnailWidth, kThumbnailHeight, kThumbnailCornerRadius);
    SetColour(context, GetOverlayColour());
    context->fill();
    // The style's name over the picture.
    if (IsStyleNameShown())
    {
        auto layout =
            Pango::Layout::create(const_cast<SitemapStyleButton*>(this)->m_drawing.get_pango_context());
        layout->set_font_description(UserInterfaceFonts::GetSizeTwelveBoldLabelFont());
        layout->set_text(m_title);
        // Pango measures in units of 1/PANGO_SCALE pixel. The width gives the centring something
        // to centre within and makes a long title wrap.
        layout->set_width(static_cast<int>(kThumbnailWidth * PANGO_SCALE));
        layout->set_alignment(Pango::Alignment::CENTER);
        int textWidth = 0;
        int textHeight = 0;
        layout->get_pixel_size(textWidth, textHeight);
        SetColour(context, UserInterfaceColours::GetLightGreyTextColour());
        // Uses the measured height, wrapped lines included: a text 20 high on a picture 100 high
        // starts 40 below its top.
        context->move_to(x - 2, y + (kThumbnailHeight - textHeight) / 2);
        layout->show_in_cairo_context(context);
    }
    // The border.
    const double border = GetBorderViewBorderWidth();
    if (border > 0)
    {
        // A stroke lies half on each side of its path, so the path is moved inwards by half the
        // border. At width 3 it is inset by 1.5 and the stroke's outer edge meets the picture's
        // edge.
        RoundedRectangle(context, x + border / 2, y + border / 2, kThumbnailWidth - border,
                         kThumbnailHeight - border, kThumbnailCornerRadius);
        SetColour(context, GetBorderViewBorderColour());
        context->set_line_width(border);
        context->stroke();
    }
}
