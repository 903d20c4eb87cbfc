/*
 * Builds the toolbar's widgets, puts them in the band from left to right and connects them to the
 * main window controller. It also shows and removes the hint bubble at the address field, and
 * recolours the widgets when the look changes. The bubble belongs to the main controller and is
 * shared with the left menu's explanations, so the toolbar is passed as the anchor both to show
 * and to hide the hint.
 */
#include "Controls/AddressBarViewController.h"

#include "AddressBar/AddressBarGeometry.h"
#include "Controls/AddressBarBackgroundView.h"
#include "Controls/AddressBarCustomButton.h"
#include "Controls/AddressBarCustomButtonCell.h"
#include "Controls/AddressBarTextField.h"
#include "Controls/AddressBarView.h"
#include "Controls/BackForwardButtonCell.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Look/UserInterfaceColours.h"
#include "Look/WidgetStyle.h"
#include "Windows/MainAppWindowController.h"

#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/fixed.h>

namespace
{
using Icon = AddressBarCustomButtonCell::Icon;
constexpr int kOpenFileButtonHeight = 24;
constexpr int kOpenFileButtonPadding = 10;
// The band's ends keep this clear.
constexpr int kBandPadding = 6;
} // namespace

AddressBarViewController::AddressBarViewController(MainAppWindowController& main) : m_main(main)
{
    m_toolbarBackground = Gtk::make_managed<AddressBarView>();
    m_toolbarBackground->set_spacing(4);

    // Forward lies under the right of the back button's frame, its shape
    // hollowed around the back disc; back is on top.
    constexpr int size = kBackForwardSize;
    m_backButton = Gtk::make_managed<AddressBarCustomButton>(
        "backButton", "Back", std::make_unique<BackForwardButtonCell>("Back", size, size), size, size);
    m_forwardButton = Gtk::make_managed<AddressBarCustomButton>(
        "forwardButton", "Forward", std::make_unique<BackForwardButtonCell>("Forward", size, size), size,
        size);
    auto* const backAndForward = Gtk::make_managed<Gtk::Fixed>();
    backAndForward->set_name("backForwardButtons");
    // Forward starts before the back button's frame ends, by the width of the overlap.
    backAndForward->put(*m_forwardButton, size - AddressBarGeometry::kForwardOverlap, 0);
    // Gtk::Fixed draws its children in the order they were added, so back has to be put in after
    // forward.
    backAndForward->put(*m_backButton, 0, 0);
    backAndForward->set_valign(Gtk::Align::CENTER);
    backAndForward->set_margin_start(kBandPadding);

    constexpr int round = kRoundButtonSize;
    m_refreshButton = Gtk::make_managed<AddressBarCustomButton>(
        "refreshButton", "Reload", std::make_unique<AddressBarCustomButtonCell>(Icon::Refresh), round, round);
    m_stopLoadingButton = Gtk::make_managed<AddressBarCustomButton>(
        "stopLoadingButton", "Stop", std::make_unique<AddressBarCustomButtonCell>(Icon::Stop), round, round);
    m_homepageButton = Gtk::make_managed<AddressBarCustomButton>(
        "homepageButton", "Home", std::make_unique<AddressBarCustomButtonCell>(Icon::Home), round, round);

    m_addressTextField = Gtk::make_managed<AddressBarTextField>();
    m_loadingIndicator = Gtk::make_managed<Gtk::Spinner>();
    SetAccessibleLabel(*m_loadingIndicator, "Loading");
    // The background view takes both widgets as its children, so they are not appended to the band
    // themselves. The callback asks the main controller each time, so the answer is current at
    // every request.
    m_addressBarBackground = Gtk::make_managed<AddressBarBackgroundView>(
        *m_addressTextField, *m_loadingIndicator, [this] { return m_main.SomePageIsLoading(); });
    m_addressBarBackground->set_margin_top(6);
    // The extra point below makes room for the line along the band's bottom edge, leaving 6 clear
    // points on either side of the background.
    m_addressBarBackground->set_margin_bottom(7);

    // "Open File..." in light grey on a blue rounded ground.
    m_openFileButton = Gtk::make_managed<CustomButton>("Open File...");
    m_openFileButton->set_name("openFileButton");
    m_openFileButton->set_valign(Gtk::Align::CENTER);
    m_openFileButton->set_margin_end(kBandPadding);
    ClearThemeFrame(*m_openFileButton);
    m_openFileButton->set_size_request(-1, kOpenFileButtonHeight);
    // The title is the button's child widget; its margins widen the button, whose width is
    // otherwise left to GTK by the -1 above.
    if (Gtk::Widget* const title = m_openFileButton->get_child())
    {
        title->set_margin_start(kOpenFileButtonPadding);
        title->set_margin_end(kOpenFileButtonPadding);
    }
    CustomButtonCell& openFileCell = m_openFileButton->GetCell();
    openFileCell.SetDifferentBackgroundColour(openFileCell.m_blueBackgroundColour);
    // A quarter of the height: 24 gives a corner radius of 6.
    openFileCell.m_radiusForRoundedRect = kOpenFileButtonHeight / 4.0;
    SetAccessibleLabel(*m_openFileButton, "Open File...");
    m_openFileButton->SetCursorName({});
    m_openFileButton->signal_clicked().connect([this] { m_main.OpenExistingFile("open"); });

    for (Gtk::Widget* const widget :
         std::initializer_list<Gtk::Widget*>{backAndForward, m_refreshButton, m_stopLoadingButton,
                                             m_homepageButton, m_addressBarBackground, m_openFileButton})
        m_toolbarBackground->append(*widget);

    // The hint goes once the field is edited or left.
    m_addressTextField->signal_changed().connect([this] { HideAddressBarSpeechBubbleWindow(); });
    // This controller is separate from the ones the field and its background add for selecting the
    // text and drawing the ring; all of them receive the focus changes.
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_leave().connect([this] { HideAddressBarSpeechBubbleWindow(); });
    m_addressTextField->add_controller(focus);
    SetOpenFileButtonFontStyle();
}

AddressBarViewController::~AddressBarViewController() = default;

void AddressBarViewController::SetOpenFileButtonFontStyle()
{
    // Called at construction and again from DefineColours, since the colour depends on the current
    // look.
    if (!m_openFileButton->get_label().empty())
        m_openFileButton->SetTextColourTo(UserInterfaceColours::GetLightGreyTextColour());
}

void AddressBarViewController::ShowAddressBarSpeechBubbleWindow()
{
    // The hint answers what the user just did: it takes the place of an
    // explanation left up by the pointer resting on a left-menu item while a
    // scan was asked for from the keyboard.
    m_main.HideSpeechBubbleWindow();
    // The background's left edge is converted to toolbar coordinates, as the bubble is anchored to
    // the toolbar. GetBackgroundX gives the edge as it stands at this moment, even in the middle
    // of an animation. Only x is used afterwards; the height comes from the band.
    double x = 0, y = 0;
    if (!m_addressBarBackground->translate_coordinates(*m_toolbarBackground,
                                                       m_addressBarBackground->GetBackgroundX(), 0, x, y))
        x = 0;
    const AddressBarPoint point = AddressBarGeometry::GetHintPoint(x, m_toolbarBackground->get_height());
    m_main.ShowSpeechBubbleWindowWithText(*m_toolbarBackground, kAddressHint, point.x, point.y,
                                          LeftMenuAttachedWindow::kArrowTop, 0);
}

void AddressBarViewController::HideAddressBarSpeechBubbleWindow()
{
    m_main.HideSpeechBubbleWindowForAnchor(*m_toolbarBackground);
    // Selecting on focus is switched back on here, so any suspension lasts only until the field is
    // next edited or left. A text set by the program counts as an edit too, because it emits the
    // same changed signal.
    m_addressTextField->SetShouldSelectTextWhenResponding(true);
}

void AddressBarViewController::DefineColours()
{
    for (AddressBarCustomButton* const button :
         {m_backButton, m_forwardButton, m_refreshButton, m_stopLoadingButton, m_homepageButton})
    {
        // The cells keep their colours as members, so these must be renewed before the redraw or
        // the button would appear in the old look.
        button->GetCell().DefineColours();
        button->queue_draw();
    }
    // The open-file button is not one of the cell-drawn buttons above, so its title colour is set
    // separately.
    SetOpenFileButtonFontStyle();
    // The field's colours are stored as text attributes and a redraw alone would not change them;
    // the two backgrounds below fetch theirs while drawing.
    m_addressTextField->SetTextColour();
    m_toolbarBackground->queue_draw();
    m_addressBarBackground->queue_draw();
}
