/*
 * Builds one window with a row for each kind of drawn control, so that their states can be checked
 * and pictured side by side. The constructor creates the controls, gives them names to be found
 * by, and keeps plain pointers to those that need colours. DefineColours then paints them all, and
 * runs again whenever the dark theme setting changes. The speech bubble is made apart, by
 * ShowBubble, because it is placed by the size of a label in the window.
 */
#include "App/SelfTestGallery.h"

#include "Controls/CheckpointsTabButtonCell.h"
#include "Controls/CircularProgressBarView.h"
#include "Controls/CustomButton.h"
#include "Controls/LeftMenuAttachedWindow.h"
#include "Controls/SpeechBubbleWindowView.h"
#include "Controls/TabButton.h"
#include "Controls/VerticallyCenteredTextFieldCell.h"
#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

namespace
{
// The drawn buttons' colours in the current appearance.
void DefineButtonColours(CustomButton& button)
{
    // The cell stores the colours themselves, so a change of appearance reaches a button only when
    // this runs again.
    CustomButtonCell& cell = button.GetCell();
    cell.m_buttonNotBeingClickedBorderColour = UserInterfaceColours::GetGreyLineColour();
    cell.m_buttonBeingHoveredOverBorderColour = UserInterfaceColours::GetCheckButtonBlueLineColour();
    cell.m_buttonBeingClickedBorderColour = UserInterfaceColours::GetDarkCheckButtonBlueLineColour();
    cell.m_buttonIsDisabledBorderColour = UserInterfaceColours::GetDimmedGreyLineColour();
    cell.SetDifferentBackgroundColour(UserInterfaceColours::GetdarkerWhiteColour());
    // Tells the cell its state again after the colours have changed, going by the widget's own
    // sensitivity.
    if (button.is_sensitive())
        cell.ButtonHasBeenEnabled();
    else
        cell.ButtonHasBeenDisabled();
    button.SetTextColourTo(UserInterfaceColours::GetLightestBlackTextColour());
    button.queue_draw();
}

// Makes a button that its future parent will own. The border thickness and corner radius are set
// once here, as they don't depend on the appearance.
CustomButton* DrawnButton(const char* title, const char* name)
{
    auto* const button = Gtk::make_managed<CustomButton>(title);
    button->set_name(name);
    CustomButtonCell& cell = button->GetCell();
    cell.m_borderThickness = 2;
    cell.m_radiusForRoundedRect = 6;
    DefineButtonColours(*button);
    button->set_size_request(110, 34);
    return button;
}
} // namespace

SelfTestGallery::SelfTestGallery()
{
    m_window.set_name("ControlsGallery");
    m_window.set_title("Controls");
    m_window.set_default_size(560, 380);
    auto* const column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 18);
    column->set_margin(20);
    m_window.set_child(*column);

    auto* const rings = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 24);
    for (const double value : {0.0, 50.0, 100.0})
    {
        auto* const ring = Gtk::make_managed<CircularProgressBarView>();
        // The names come out as ring0, ring50 and ring100.
        ring->set_name("ring" + std::to_string(static_cast<int>(value)));
        ring->set_size_request(90, 90);
        ring->SetDoubleValue(value);
        rings->append(*ring);
    }
    column->append(*rings);

    auto* const buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    CustomButton* const normal = DrawnButton("Normal", "normalButton");
    m_hoverButton = DrawnButton("Hovered", "hoverButton");
    // The state is set by hand, as no real pointer is over the button.
    m_hoverButton->GetCell().MouseIsNowHoveringOverButton();
    CustomButton* const pressed = DrawnButton("Pressed", "pressedButton");
    pressed->GetCell().ButtonIsCurrentlyBeingClicked();
    CustomButton* const disabled = DrawnButton("Disabled", "disabledButton");
    // DrawnButton coloured it while it was still enabled; the DefineColours call at the end of the
    // constructor finds it insensitive and tells its cell so.
    disabled->set_sensitive(false);
    for (CustomButton* const button : {normal, m_hoverButton, pressed, disabled})
        buttons->append(*button);
    // The window's widget tree owns the buttons; this list only points to them for recolouring.
    m_buttons = {normal, m_hoverButton, pressed, disabled};
    column->append(*buttons);

    auto* const tabRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto* const pages = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    const char* const titles[] = {"Errors", "Accessibility", "Compatibility"};
    for (int i = 0; i < 3; ++i)
    {
        auto* const page = Gtk::make_managed<Gtk::Label>(std::string("The ") + titles[i] + " checkpoints");
        page->set_name(std::string("tabPage") + titles[i]);
        page->set_xalign(0);
        pages->append(*page);
        m_tabs[i] = Gtk::make_managed<CheckpointsTabButtonCell>(titles[i], page);
        m_tabs[i]->set_name(std::string("tab") + titles[i]);
        m_tabs[i]->set_size_request(110, 30);
        // Just the first tab starts selected.
        m_tabs[i]->TabHasBeenSelected(i == 0);
        m_tabs[i]->signal_clicked().connect(
            [this, i]
            {
                // Every tab is told its state, not only the clicked one, so exactly one stays
                // selected. A click on the second gives false, true, false.
                for (int j = 0; j < 3; ++j)
                    m_tabs[j]->TabHasBeenSelected(j == i);
            });
        tabRow->append(*m_tabs[i]);
    }
    column->append(*tabRow);
    column->append(*pages);

    // Text cells of a table row, their texts in the middle of the row (the second 4 points lower).
    auto* const cells = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    for (const double offset : {0.0, 4.0})
    {
        auto* const cell = Gtk::make_managed<VerticallyCenteredTextFieldCell>(
            offset == 0 ? "Centred" : "Centred, 4 lower", offset);
        // Gives centredCell0 and centredCell4.
        cell->set_name("centredCell" + std::to_string(static_cast<int>(offset)));
        cell->set_size_request(160, 50);
        cell->set_vexpand(false);
        cells->append(*cell);
        m_cells.push_back(cell);
    }
    column->append(*cells);

    auto* const anchor = Gtk::make_managed<Gtk::Label>("A bubble explains this");
    anchor->set_name("bubbleAnchor");
    anchor->set_xalign(0);
    m_bubbleAnchor = anchor;
    column->append(*anchor);
    m_labels = {anchor};
    // Adds the three checkpoint pages after the anchor, which makes four labels. It has to come
    // after the loop that fills the page box.
    for (Gtk::Widget* page = pages->get_first_child(); page; page = page->get_next_sibling())
        m_labels.push_back(page);

    // Comes after the lists are filled, since it colours only what they hold.
    DefineColours();
    // The connection is kept because the settings object belongs to GTK and outlives this window.
    m_appearanceChanged =
        Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().signal_changed().connect(
            [this] { DefineColours(); });
}

void SelfTestGallery::DefineColours()
{
    SetWidgetBackground(m_window, UserInterfaceColours::GetWhiteColour());
    for (CustomButton* const button : m_buttons)
        DefineButtonColours(*button);
    for (Gtk::Widget* const label : m_labels)
        SetWidgetTextColour(*label, UserInterfaceColours::GetLightestBlackTextColour());
    for (VerticallyCenteredTextFieldCell* const cell : m_cells)
    {
        cell->SetBackgroundColour(UserInterfaceColours::GetLightestGreyLineColour());
        SetLabelFontAndColour(*cell, UserInterfaceFonts::GetSizeThirteenLabelFont(),
                              UserInterfaceColours::GetLightestBlackTextColour());
    }
    // There is no bubble until ShowBubble has run; one made later gets its colour when it is
    // created.
    if (m_bubble)
        m_bubble->SetBackgroundColour(UserInterfaceColours::GetLeftMenuAttachedWindowColour());
}

SelfTestGallery::~SelfTestGallery()
{
    // A theme change after this point would otherwise call DefineColours on a destroyed gallery.
    m_appearanceChanged.disconnect();
    // The bubble goes while the window and the label it is attached to still exist.
    m_bubble.reset();
}

// Call this once the window has been laid out, because the label's width and height are zero
// before that. A second call replaces the earlier bubble.
void SelfTestGallery::ShowBubble()
{
    auto* const view = Gtk::make_managed<SpeechBubbleWindowView>(
        "Scans the whole site: every page the start page leads to on the same host.");
    SetWidgetTextColour(view->GetSpeechBubbleTextView(), UserInterfaceColours::GetLightGreyTextColour());
    // The bubble is placed by the label's full width and half its height: a label of 150 by 21
    // gives 150 and 10.5. Dividing by 2.0 keeps the half.
    m_bubble = LeftMenuAttachedWindow::Create(
        view, *m_bubbleAnchor, m_bubbleAnchor->get_width(), m_bubbleAnchor->get_height() / 2.0,
        LeftMenuAttachedWindow::kArrowLeft, 8, UserInterfaceColours::GetLeftMenuAttachedWindowColour());
    m_bubble->set_name("speechBubble");
    m_bubble->popup();
}
