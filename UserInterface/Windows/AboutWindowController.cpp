/*
 * Builds the About window's widgets, fills in their texts and sets their fonts and colours.
 * WindowDidLoad creates the widgets and must do so before SetLabelContents, which uses the labels
 * without checking them. The raw widget pointers own nothing, as managed widgets belong to their
 * parents. The close button and the window's own close control both end in the close-request
 * handler, which passes the work to the window manager.
 */
#include "Windows/AboutWindowController.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Platform/AppHost.h"
#include "Text/WindowTexts.h"
#include "Windows/WindowManager.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>

AboutWindowController::AboutWindowController(WindowManager& manager)
    : CustomWindowController(manager, "AboutWindow")
{
}

void AboutWindowController::WindowDidLoad()
{
    auto* const row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 24);
    row->set_margin(28);
    m_window->set_child(*row);

    m_applicationIconView = Gtk::make_managed<Gtk::Image>();
    m_applicationIconView->set_name("applicationIconView");
    m_applicationIconView->set_from_icon_name("com.quorvane.Quorv");
    m_applicationIconView->set_pixel_size(128);
    m_applicationIconView->set_valign(Gtk::Align::START);
    SetAccessibleLabel(*m_applicationIconView, "Quorvane icon");
    row->append(*m_applicationIconView);

    auto* const column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    column->set_hexpand(true);
    row->append(*column);
    column->append(MakeTitleLabel());
    // The labels appear in the column in the order of the calls to this helper.
    const auto label = [column](const char* name)
    {
        auto* const made = Gtk::make_managed<Gtk::Label>();
        made->set_name(name);
        made->set_xalign(0);
        made->set_selectable(false);
        column->append(*made);
        return made;
    };
    m_versionNumberLabel = label("versionNumberLabel");
    m_websiteLabel = label("websiteLabel");
    m_emailLabel = label("emailLabel");
    m_firstCopyrightLabel = label("firstCopyrightLabel");
    m_firstCopyrightLabel->set_vexpand(true);
    m_firstCopyrightLabel->set_valign(Gtk::Align::END);
    m_mainAboutLabels = {m_versionNumberLabel, m_websiteLabel, m_emailLabel};

    m_closeButton = Gtk::make_managed<Gtk::Button>("Close");
    m_closeButton->set_name("closeButton");
    m_closeButton->set_halign(Gtk::Align::END);
    m_closeButton->signal_clicked().connect([this] { m_window->close(); });
    column->append(*m_closeButton);
    m_window->set_default_widget(*m_closeButton);

    SetLabelContents();
    WindowManager& manager = GetApplicationWindowManager();
    m_window->signal_close_request().connect(
        [&manager]
        {
            // Returning true stops GTK's default handler from destroying the window. The manager
            // is called from an idle callback, once the signal has returned, and only the manager
            // is captured, so the callback does not depend on this controller.
            Glib::signal_idle().connect_once([&manager] { manager.CloseAboutWindow(); });
            return true;
        },
        false);
}

void AboutWindowController::SetLabelContents()
{
    GetTitleLabel()->set_text("About Quorvane");
    m_versionNumberLabel->set_text("Version number: " + AppGetVersion());
    m_websiteLabel->set_text(kWebsite);
    m_emailLabel->set_text(kEmail);
    m_firstCopyrightLabel->set_text(kCopyrightText);
}

void AboutWindowController::DefineColours()
{
    CustomWindowController::DefineColours();
    for (Gtk::Label* const label : m_mainAboutLabels)
        SetLabelFontAndColour(*label, UserInterfaceFonts::GetSizeTwelveLabelFont(),
                              UserInterfaceColours::GetLightestBlackTextColour());
    if (m_firstCopyrightLabel)
        SetLabelFontAndColour(*m_firstCopyrightLabel, UserInterfaceFonts::GetSizeElevenLabelFont(),
                              UserInterfaceColours::GetDarkestGreyTextColour());
}
