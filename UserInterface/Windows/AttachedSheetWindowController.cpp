/*
 * Lays a fixed-size page over a window's content by adding a backdrop to the window's overlay,
 * then shows or hides the sheet by toggling that backdrop. SetupSheetAttachedToWindow has to run
 * before the content box or the sheet is asked for, since it creates both; until then presenting,
 * dismissing and recolouring do nothing. The static helpers need no sheet: they make buttons and
 * labels, and size a label from text measured with Pango.
 */
#include "Windows/AttachedSheetWindowController.h"

#include "Look/UserInterfaceColours.h"
#include "Look/WidgetStyle.h"
#include "Windows/AttachedSheetView.h"

#include <pango/pangocairo.h>
#include <pangomm/layout.h>

namespace
{
Gdk::RGBA SheetShade()
{
    return Gdk::RGBA(0.18, 0.24, 0.32, 0.2);
}
} // namespace

AttachedSheetWindowController::AttachedSheetWindowController() = default;

// The overlay holds the backdrop as its child, so the sheet would stay in the window if it were
// not removed here. The containing window is kept as a plain pointer and must outlive this
// controller once a sheet is set up.
AttachedSheetWindowController::~AttachedSheetWindowController()
{
    if (m_containingWindow && m_backdrop)
        m_containingWindow->remove_overlay(*m_backdrop);
}

void AttachedSheetWindowController::SetupSheetAttachedToWindow(Gtk::Overlay& containingWindow,
                                                               Gtk::Widget* referenceViewForPositioning,
                                                               int contentViewWidth, int contentViewHeight)
{
    // 1. What the sheet belongs to and its size.
    m_containingWindow = &containingWindow;
    m_referenceViewForPositioning = referenceViewForPositioning;
    m_contentViewWidth = contentViewWidth;
    m_contentViewHeight = contentViewHeight;
    // 2. and 3. The backdrop over the whole window, transparent for now.
    m_backdrop = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    m_backdrop->set_name("attachedSheet");
    m_backdrop->set_hexpand(true);
    m_backdrop->set_vexpand(true);
    m_backdrop->set_visible(false);
    // Has an effect only because m_backdrop is already assigned; the setter skips a null backdrop.
    SetWindowBackgroundToTransparent();
    // 4. The content at the top, centred, of exactly the size: 5. it cannot be resized.
    auto* const page = Gtk::make_managed<Gtk::Overlay>();
    page->set_halign(Gtk::Align::CENTER);
    page->set_valign(Gtk::Align::START);
    page->set_size_request(contentViewWidth, contentViewHeight);
    // The painted view is the page's main child and the content box is added as an overlay, so the
    // controls are drawn above the background.
    page->set_child(*Gtk::make_managed<AttachedSheetView>(contentViewWidth, contentViewHeight));
    m_attachedSheetContentView = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    m_attachedSheetContentView->set_name("attachedSheetContentView");
    m_attachedSheetContentView->set_size_request(contentViewWidth, contentViewHeight);
    page->add_overlay(*m_attachedSheetContentView);
    m_backdrop->append(*page);
    containingWindow.add_overlay(*m_backdrop);
}

void AttachedSheetWindowController::Present()
{
    if (m_backdrop)
        m_backdrop->set_visible(true);
}

void AttachedSheetWindowController::Dismiss()
{
    if (m_backdrop)
        m_backdrop->set_visible(false);
}

bool AttachedSheetWindowController::IsPresented() const
{
    // This reads the backdrop's own visibility flag, so a presented sheet counts as presented even
    // while its window is hidden.
    return m_backdrop && m_backdrop->get_visible();
}

void AttachedSheetWindowController::SetWindowBackgroundToTransparent()
{
    if (m_backdrop)
        SetWidgetBackground(*m_backdrop, Gdk::RGBA(1, 1, 1, 0));
}

void AttachedSheetWindowController::SetWindowBackgroundToOpaque()
{
    if (m_backdrop)
        SetWidgetBackground(*m_backdrop, SheetShade());
}

Gtk::Button* AttachedSheetWindowController::CreateGenericButtonWithTitle(const Glib::ustring& title)
{
    auto* const button = Gtk::make_managed<Gtk::Button>(title);
    // A size request is a minimum: a long title still widens the button.
    button->set_size_request(82, 32);
    return button;
}

Gtk::Label* AttachedSheetWindowController::CreateGenericLabel(const Pango::FontDescription& font,
                                                              const Gdk::RGBA& colour,
                                                              Gtk::Justification alignment)
{
    auto* const label = Gtk::make_managed<Gtk::Label>();
    label->set_selectable(false);
    label->set_justify(alignment);
    // Justification only aligns the lines of a text with each other; xalign places the text inside
    // the label, so both are set. Left and fill both give 0.
    label->set_xalign(alignment == Gtk::Justification::RIGHT    ? 1.0f
                      : alignment == Gtk::Justification::CENTER ? 0.5f
                                                                : 0.0f);
    SetLabelFontAndColour(*label, font, colour);
    // The height comes from the sample text and not from the label's own, so labels in one font
    // ask for the same height even while empty. A width of 0 sets no minimum beyond the label's
    // natural one.
    label->set_size_request(0, static_cast<int>(GetHeightOfString(MeasuringText(), font)));
    return label;
}

namespace
{
std::pair<double, double> Measure(const Glib::ustring& text, const Pango::FontDescription& font)
{
    // The context comes from the default Cairo font map, so text can be measured before any widget
    // exists. The wrapper takes over the reference that the create call returns.
    auto context = Glib::wrap(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    auto layout = Pango::Layout::create(context);
    layout->set_font_description(font);
    layout->set_text(text);
    int width = 0;
    int height = 0;
    layout->get_pixel_size(width, height);
    // Only the width is padded: text 50 wide and 17 high gives 60 and 17, and empty text still
    // gives a width of 10.
    return {width + 10.0, static_cast<double>(height)};
}
} // namespace

double AttachedSheetWindowController::GetWidthOfString(const Glib::ustring& text,
                                                       const Pango::FontDescription& font)
{
    return Measure(text, font).first;
}

double AttachedSheetWindowController::GetHeightOfString(const Glib::ustring& text,
                                                        const Pango::FontDescription& font)
{
    return Measure(text, font).second;
}

Glib::ustring AttachedSheetWindowController::MeasuringText()
{
    std::string text;
    // The range holds 95 characters, and the repeated percent sign makes 96. The counter stops at
    // 127, which still fits a signed char.
    for (char c = ' '; c <= '~'; ++c)
    {
        text += c;
        if (c == '%')
            text += c;
    }
    return text;
}
