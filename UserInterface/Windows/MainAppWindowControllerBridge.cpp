// The main window's script bridge, its report and help pages, its desktop
// notifications, the status bar's link, and the keys of the find bar and of
// the diagnostic log.
#include "Controls/StatusBarHyperlinkButton.h"
#include "Foundation/LogContext.h"
#include "Maps/SiteMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Text/StringConversionMethods.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/QvScriptHost.h"

#include <giomm/application.h>
#include <giomm/notification.h>
#include <glibmm/convert.h>
#include <glibmm/fileutils.h>
#include <gtkmm/eventcontrollerkey.h>

// Connects the main window to its pages' scripts, its report and help pages, desktop notifications
// and the diagnostic log. The script host is made here and attached when the web view is created,
// so it has to exist before that view. Named actions go into the group that AddActions creates,
// and AddBridgeActions also installs the window's key handling. Scan requests come back through
// the same group by name, so they obey an action's enabled state and parameter type.
void MainAppWindowController::CreateScriptHost()
{
    // The page side of the bridge; without it the pages simply ask nothing.
    std::string pageScript;
    try
    {
        // The folder path and the relative path are simply joined, so m_helpFolderURL has to end
        // in a slash. A failed conversion or read throws a Glib::Error, which leaves pageScript
        // empty and still lets the host be made.
        pageScript =
            Glib::file_get_contents(Glib::filename_from_uri(m_helpFolderURL) + "common/linux/js/bridge.js");
    }
    catch (const Glib::Error&)
    {
    }
    m_scriptHost = std::make_unique<QvScriptHost>(*this, m_helpFolderURL, std::move(pageScript));
}

void MainAppWindowController::SetMainAppWindowWebViewScripts()
{
    if (m_scriptHost)
        m_scriptHost->SetMainAppWindowWebViewScripts();
}

void MainAppWindowController::AddBridgeActions()
{
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"go-to-report", [this] { GoToReport(); }},
        {"update-watch", [this] { GoToUpdateWatchPage(); }},
        {"faq", [this] { GoToFAQPage(); }},
        {"mail-support", [this] { GoToMailSupport(); }},
        {"toggle-logging", [this] { ToggleLogging(); }},
    };
    for (const auto& [name, action] : actions)
        m_actions->add_action(name, action);
    AddWindowKeys();
}

void MainAppWindowController::GoToReport()
{
    if (const std::optional<std::string> report = GetReportURL())
        LoadURL(*report);
}

void MainAppWindowController::GoToUpdateWatchPage()
{
    LoadURL(m_updateWatchPage);
}

void MainAppWindowController::GoToFAQPage()
{
    LoadURL(m_faqPage);
}

void MainAppWindowController::GoToMailSupport()
{
    if (m_scriptHost)
        m_scriptHost->MailSupport();
}

// Returns true once an action was activated, and false when the name is unknown, the action is
// disabled or it takes a parameter that is not a string. With parameter type "s" the address
// travels in the activation; with "i" nothing is activated.
bool MainAppWindowController::RequestScan(const char* actionName, const std::string& address)
{
    const Glib::RefPtr<Gio::Action> action = m_actions->lookup_action(actionName);
    if (!action || !action->get_enabled())
        return false;
    // A request that takes the address gets it; one that does not scans what the address field holds.
    const GVariantType* const parameter = g_action_get_parameter_type(action->gobj());
    if (parameter && g_variant_type_equal(parameter, G_VARIANT_TYPE_STRING))
    {
        action->activate_variant(Glib::Variant<Glib::ustring>::create(address));
        return true;
    }
    if (parameter)
        return false;
    m_addressTextField->set_text(address);
    action->activate();
    return true;
}

void MainAppWindowController::ShowNotificationWithStatus(int32_t status, const std::string& scannedAddress)
{
    if (status != 0)
        ShowNotificationWithTitle("Sitemap complete", BuildSitemapCompleteText(scannedAddress));
}

void MainAppWindowController::ShowNotificationWithTitle(const std::string& title, const std::string& text)
{
    // Recorded before the check below, so the latest title and text are kept even when there is no
    // registered application to send them.
    m_lastNotification = {title, text};
    const Glib::RefPtr<Gio::Application> application = Gio::Application::get_default();
    if (!application || !application->is_registered())
        return;
    auto notification = Gio::Notification::create(title);
    notification->set_body(text);
    // No sound: the desktop's default for a notification without one.
    application->send_notification(notification);
}

void MainAppWindowController::ToggleLogging()
{
    const std::string name = StringConversionMethods::ConvertOsStringToString(kLogFileName);
    if (g_theLog.GetLevelMask() == 0)
    {
        g_theLog.Start(kLogAll);
        SetStatusText(BuildLoggingStartedText(name));
        return;
    }
    // The path is taken while the log still runs, so opening the file afterwards does not depend
    // on what Stop leaves behind.
    const OsString path = g_theLog.GetPath();
    g_theLog.Stop();
    SetStatusText(BuildLoggingFinishedText(name));
    try
    {
        const std::string address =
            Glib::filename_to_uri(StringConversionMethods::ConvertOsStringToString(path));
        // The program the user has for such files shows it.
        g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
    catch (const Glib::Error&)
    {
    }
}

bool MainAppWindowController::IsToggleLoggingKey(guint keyval, Gdk::ModifierType state)
{
    const Gdk::ModifierType both = Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::SHIFT_MASK;
    // Shift turns the key into a capital, so L is lowered to l before the comparison. The mask
    // demands Control and Shift together and ignores other modifiers; Control+l alone fails here
    // and stays free for win.focus-address.
    return (state & both) == both && gdk_keyval_to_lower(keyval) == GDK_KEY_l;
}

void MainAppWindowController::AddWindowKeys()
{
    auto keys = Gtk::EventControllerKey::create();
    keys->set_name("mainWindowKeys");
    // The capture phase runs from the window down to the focused widget, so these keys are seen
    // before a text field or the web view can use them.
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect(
        [this](guint keyval, guint, Gdk::ModifierType state)
        {
            if (IsToggleLoggingKey(keyval, state))
            {
                ToggleLogging();
                return true;
            }
            if (keyval == GDK_KEY_Escape && m_textFinderWindowView->get_visible())
            {
                HideTextFinder();
                return true;
            }
            return false;
        },
        false);
    keys->signal_key_released().connect(
        [this](guint keyval, guint, Gdk::ModifierType)
        {
            if (keyval != GDK_KEY_Return && keyval != GDK_KEY_KP_Enter)
                return;
            // Return finds the next occurrence of the text selected in the find field.
            const Gtk::Widget* const focus = m_window->get_focus();
            int start = 0;
            int end = 0;
            // The focus may sit on a widget inside the field, hence the ancestor test. Selection
            // bounds of 0 and 5 search on; an empty selection such as 3 and 3 does nothing.
            if (m_textFinderWindowView->get_visible() && focus &&
                (focus == m_textFinderSearchField || focus->is_ancestor(*m_textFinderSearchField)) &&
                m_textFinderSearchField->get_selection_bounds(start, end) && end != start)
                FindItemInWebView(true, true);
        });
    m_window->add_controller(keys);
}

void MainAppWindowController::BuildStatusBarLinkButton(Gtk::Box& statusBar)
{
    // The link to recorded forms, which this window keeps hidden.
    auto* const link = Gtk::make_managed<StatusBarHyperlinkButton>("View Recorded Forms");
    link->set_name("viewRecordedFormsButton");
    link->set_visible(false);
    statusBar.append(*link);
}
