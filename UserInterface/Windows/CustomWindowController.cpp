/*
 * Creates the window and colours it through the virtual DefineColours, first when the content has
 * been built and again whenever GTK's dark-theme preference changes. LoadWindow is separate from
 * the constructor because WindowDidLoad belongs to the subclass, which is not yet constructed at
 * that point.
 */
#include "Windows/CustomWindowController.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"

#include <gtkmm/settings.h>

CustomWindowController::CustomWindowController(WindowManager& manager, const std::string& windowName)
    : m_window(std::make_unique<Gtk::Window>()), m_applicationWindowManager(manager)
{
    m_window->set_name(windowName);
    if (const Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default())
        m_appearanceChanged = settings->property_gtk_application_prefer_dark_theme().signal_changed().connect(
            [this] { DefineColours(); });
}

CustomWindowController::~CustomWindowController()
{
    // The settings object outlives this controller and the handler captures this, so it is
    // disconnected before the members go.
    m_appearanceChanged.disconnect();
    m_window->hide();
}

void CustomWindowController::LoadWindow()
{
    WindowDidLoad();
    DefineColours();
}

Gtk::Label& CustomWindowController::MakeTitleLabel()
{
    m_titleLabel = Gtk::make_managed<Gtk::Label>();
    m_titleLabel->set_name("titleLabel");
    m_titleLabel->set_xalign(0);
    return *m_titleLabel;
}

void CustomWindowController::SetupWindowContentView()
{
    // A subclass that never made a title label simply gets no title styling.
    if (!m_titleLabel)
        return;
    SetLabelFontAndColour(*m_titleLabel, UserInterfaceFonts::GetWindowTitleFont(),
                          UserInterfaceColours::GetDarkCheckButtonBlueLineColour());
    m_titleLabel->set_visible(true);
}

void CustomWindowController::DefineColours()
{
    SetupWindowContentView();
    SetWidgetBackground(*m_window, UserInterfaceColours::GetWhiteColour());
}
