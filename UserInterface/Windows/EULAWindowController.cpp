/*
 * Shows a licence text and lets the user go on only after ticking a box to accept it.
 * WindowDidLoad builds the widgets, fills the text view from the file that LicencePath names and
 * wires the signals. Toggling the box runs AcceptTermsCheckBoxHasChanged, which enables or
 * disables the next button; clicking that button runs ProceedToNextStep, which asks the window
 * manager to close the window. Both handlers use the widgets without null checks, so WindowDidLoad
 * has to run before them.
 */
#include "Windows/EULAWindowController.h"

#include "Look/UserInterfaceColours.h"
#include "Look/UserInterfaceFonts.h"
#include "Look/WidgetStyle.h"
#include "Settings/Prefs.h"
#include "Text/StringConversionMethods.h"
#include "Windows/WindowManager.h"

#include <glibmm/fileutils.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

EULAWindowController::EULAWindowController(WindowManager& manager)
    : InitialSetupWindowController(manager, "EULAWindow")
{
}

// The root folder must end with a slash, because the rest is appended as it stands: "/opt/app/"
// gives "/opt/app/Licence/Licence.txt". An empty root gives an empty path, which WindowDidLoad
// takes to mean there is nothing to read.
std::string EULAWindowController::LicencePath()
{
    const std::string root = StringConversionMethods::ConvertOsStringToString(g_thePrefs.m_rootDir);
    return root.empty() ? std::string() : root + "Licence/Licence.txt";
}

void EULAWindowController::WindowDidLoad()
{
    auto* const content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    content->set_margin(24);
    m_window->set_child(*content);

    Gtk::Label& title = MakeTitleLabel();
    title.set_text("Quorvane End-User Licence Agreement");
    content->append(title);

    // Kept in the base class's field, so that InitialSetupWindowController::DefineColours sets its
    // font and colour.
    m_explanationLabel = Gtk::make_managed<Gtk::Label>(
        "Please read the licence agreement below. To use the program, tick the box to accept its terms.");
    m_explanationLabel->set_name("explanationLabel");
    m_explanationLabel->set_xalign(0);
    m_explanationLabel->set_wrap(true);
    content->append(*m_explanationLabel);

    auto* const scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_vexpand(true);
    scroller->set_has_frame(true);
    m_eulaTextView = Gtk::make_managed<Gtk::TextView>();
    m_eulaTextView->set_name("eulaTextView");
    m_eulaTextView->set_editable(false);
    m_eulaTextView->set_cursor_visible(false);
    m_eulaTextView->set_wrap_mode(Gtk::WrapMode::WORD);
    m_eulaTextView->set_left_margin(8);
    m_eulaTextView->set_right_margin(8);
    m_eulaTextView->set_top_margin(8);
    SetAccessibleLabel(*m_eulaTextView, "Licence agreement");
    // A licence that cannot be read leaves the text empty; the window still works.
    if (const std::string path = LicencePath(); !path.empty())
    {
        try
        {
            const std::string text = Glib::file_get_contents(path);
            // A GtkTextBuffer accepts only valid UTF-8, so text in another encoding is left out
            // whole. As the length is given, a NUL byte inside the text fails the check too.
            if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
                m_eulaTextView->get_buffer()->set_text(text);
        }
        catch (const Glib::Error&)
        {
        }
    }
    scroller->set_child(*m_eulaTextView);
    content->append(*scroller);

    m_acceptTermsCheckBox =
        Gtk::make_managed<Gtk::CheckButton>("I accept the terms of the licence agreement");
    m_acceptTermsCheckBox->set_name("acceptTermsCheckBox");
    m_acceptTermsCheckBox->set_active(false);
    // The handler uses m_nextButton, which is still null here; nothing may toggle the box until
    // the button is made below.
    m_acceptTermsCheckBox->signal_toggled().connect([this] { AcceptTermsCheckBoxHasChanged(); });
    content->append(*m_acceptTermsCheckBox);

    auto* const buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    buttons->set_halign(Gtk::Align::END);
    auto* const quit = Gtk::make_managed<Gtk::Button>("Quit");
    quit->set_name("exitApplicationButton");
    quit->signal_clicked().connect([this] { ExitApplication(); });
    m_nextButton = Gtk::make_managed<Gtk::Button>("Continue");
    m_nextButton->set_name("nextButton");
    m_nextButton->add_css_class("suggested-action");
    // Matches the unticked box, since the toggled signal comes only with a change and would not
    // set this first state.
    m_nextButton->set_sensitive(false);
    m_nextButton->signal_clicked().connect([this] { ProceedToNextStep(); });
    buttons->append(*quit);
    buttons->append(*m_nextButton);
    content->append(*buttons);
    // Return leads on only once the next button is enabled.
    m_window->set_default_widget(*m_nextButton);
}

void EULAWindowController::DefineColours()
{
    InitialSetupWindowController::DefineColours();
    // The widgets are null until WindowDidLoad has made them, so a call before that colours
    // nothing here.
    if (m_eulaTextView)
    {
        SetWidgetTextColour(*m_eulaTextView, UserInterfaceColours::GetLightestBlackTextColour());
        SetWidgetBackground(*m_eulaTextView, UserInterfaceColours::IsDarkMode()
                                                 ? UserInterfaceColours::GetTransparentColour()
                                                 : UserInterfaceColours::GetWhiteColour());
    }
    if (m_acceptTermsCheckBox)
        SetWidgetTextColour(*m_acceptTermsCheckBox, UserInterfaceColours::GetLightestBlackTextColour());
}

void EULAWindowController::AcceptTermsCheckBoxHasChanged()
{
    m_nextButton->set_sensitive(m_acceptTermsCheckBox->get_active());
}

void EULAWindowController::ProceedToNextStep()
{
    // Checked again because this method is public and can be called without a click on the button.
    if (!m_acceptTermsCheckBox->get_active())
        return;
    // Closing waits for the main loop, so the click handler returns before its window goes. The
    // callback holds the manager and not this controller, so it stays valid if the controller is
    // gone by then.
    WindowManager& manager = GetApplicationWindowManager();
    Glib::signal_idle().connect_once([&manager] { manager.CloseEULAWindow(); });
}
