/*
 * Builds the new-scan form, keeps its Check button in step with the input and hands the entries to
 * the main window. WindowDidLoad creates the widgets first and fills them afterwards. Edits to the
 * start page and changes of scope both lead to EnableOrDisableCheckButton, and StartCheck runs the
 * same test again before acting, so the Enter key obeys the same rule as the button. StartCheck
 * passes on the address, the scope and the extra pages, and only then starts the scan.
 */
#include "Windows/CheckWindowController.h"

#include "Controls/LeftMenuController.h"
#include "Look/WidgetStyle.h"
#include "Settings/Prefs.h"
#include "Text/ScanTexts.h"
#include "Text/StringConversionMethods.h"
#include "Text/StringMethods.h"
#include "Text/URLMethods.h"
#include "Windows/MainAppWindowController.h"
#include "Windows/WindowManager.h"

#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

namespace
{
// Only these four characters end a token. Commas and the bytes of multi-byte UTF-8 characters stay
// inside it.
bool IsTokenSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

CheckWindowController::CheckWindowController(WindowManager& manager)
    : CustomWindowController(manager, "CheckWindow")
{
}

void CheckWindowController::WindowDidLoad()
{
    auto* const content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    content->set_margin(20);
    Gtk::Label& title = MakeTitleLabel();
    title.set_text("New Scan");
    content->append(title);

    auto* const grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(8);
    grid->set_column_spacing(12);
    auto* const startLabel = Gtk::make_managed<Gtk::Label>("Start page:");
    startLabel->set_xalign(1);
    m_startPageTextField = Gtk::make_managed<Gtk::Entry>();
    m_startPageTextField->set_name("startPageTextField");
    m_startPageTextField->set_hexpand(true);
    m_startPageTextField->set_input_purpose(Gtk::InputPurpose::URL);
    SetAccessibleLabel(*m_startPageTextField, "Start page");
    m_startPageTextField->signal_changed().connect([this] { EnableOrDisableCheckButton(); });
    m_startPageTextField->signal_activate().connect([this] { StartCheck(); });
    grid->attach(*startLabel, 0, 0);
    grid->attach(*m_startPageTextField, 1, 0);

    auto* const scopeLabel = Gtk::make_managed<Gtk::Label>("Scope:");
    scopeLabel->set_xalign(1);
    scopeLabel->set_valign(Gtk::Align::START);
    auto* const scopes = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    for (size_t row = 0; row < std::size(kScopeTitles); ++row)
    {
        auto* const cell = Gtk::make_managed<Gtk::CheckButton>(std::string(kScopeTitles[row]));
        cell->set_name("newScanScope" + std::to_string(row));
        // Joining the first button's group turns the check buttons into radio buttons, of which at
        // most one is active; without it several scopes could be ticked at once.
        if (!m_scanTypeRadioButtons.empty())
            cell->set_group(*m_scanTypeRadioButtons.front());
        cell->signal_toggled().connect([this] { EnableOrDisableCheckButton(); });
        scopes->append(*cell);
        // A button's index here is its row in kScopeTitles; GetSelectedScopeRow and the prefill
        // below rely on that order.
        m_scanTypeRadioButtons.push_back(cell);
    }
    grid->attach(*scopeLabel, 0, 1);
    grid->attach(*scopes, 1, 1);

    auto* const extraLabel = Gtk::make_managed<Gtk::Label>("Additional pages:");
    extraLabel->set_xalign(1);
    m_additionalPagesTokenField = Gtk::make_managed<Gtk::Entry>();
    m_additionalPagesTokenField->set_name("additionalPagesTokenField");
    m_additionalPagesTokenField->set_placeholder_text("Addresses separated by spaces");
    SetAccessibleLabel(*m_additionalPagesTokenField, "Additional pages");
    grid->attach(*extraLabel, 0, 2);
    grid->attach(*m_additionalPagesTokenField, 1, 2);
    content->append(*grid);

    auto* const buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    buttons->set_halign(Gtk::Align::END);
    auto* const options = Gtk::make_managed<Gtk::Button>("Scan Options…");
    options->set_name("newScanOptionsButton");
    options->signal_clicked().connect([this] { OpenScanOptions(); });
    auto* const cancel = Gtk::make_managed<Gtk::Button>("Cancel");
    cancel->set_name("newScanCancelButton");
    cancel->signal_clicked().connect([this] { CancelCheck(); });
    m_checkButton = Gtk::make_managed<Gtk::Button>("Check");
    m_checkButton->set_name("newScanCheckButton");
    m_checkButton->add_css_class("suggested-action");
    m_checkButton->signal_clicked().connect([this] { StartCheck(); });
    buttons->append(*options);
    buttons->append(*cancel);
    buttons->append(*m_checkButton);
    content->append(*buttons);
    m_window->set_child(*content);
    SetupWindowContentView();

    // Filled afresh from the main window and the remembered extra pages.
    m_checkButton->set_sensitive(false);
    std::string startPage;
    int row = 0;
    if (MainAppWindowController* const main =
            GetApplicationWindowManager().GetMainApplicationWindowController())
    {
        if (main->ExtractURLFromAddressBarContents())
            startPage = main->GetAddressBarText();
        // Without a menu or a selected scope the first row is used. A row past the last button
        // also falls back to 0, because it indexes the button vector further down.
        if (LeftMenuController* const menu = main->GetLeftMenuController())
            row = menu->GetSelectedScopeRow().value_or(0);
        if (row >= static_cast<int>(m_scanTypeRadioButtons.size()))
            row = 0;
    }
    std::string tokens;
    // The entries are joined with single spaces, which GetAdditionalPages splits on again: "a" and
    // "b" become "a b", with no space in front.
    for (const std::string& entry : SplitAdditionalURLs(
             StringConversionMethods::ConvertOsStringToString(g_thePrefs.m_additionalURLs.m_value)))
        tokens += (tokens.empty() ? "" : " ") + entry;
    m_additionalPagesTokenField->set_text(tokens);
    m_scanTypeRadioButtons[static_cast<size_t>(row)]->set_active(true);
    m_startPageTextField->set_text(startPage);
    // Called directly because putting an empty start page into an empty field may raise no change
    // signal; the button's state must match the fields either way.
    EnableOrDisableCheckButton();
}

// Gives the index of the active scope button, or -1 when none is active, which the validity test
// rejects.
int CheckWindowController::GetSelectedScopeRow() const
{
    for (size_t row = 0; row < m_scanTypeRadioButtons.size(); ++row)
        if (m_scanTypeRadioButtons[row]->get_active())
            return static_cast<int>(row);
    return -1;
}

bool CheckWindowController::EnableOrDisableCheckButton()
{
    // The field and scope handlers are connected before the button is created, so a signal during
    // that time must find this guard.
    if (!m_checkButton)
        return false;
    const MainAppWindowController* const main =
        GetApplicationWindowManager().GetMainApplicationWindowController();
    const int row = GetSelectedScopeRow();
    const std::string text = m_startPageTextField->get_text().raw();
    // The order matters: main is tested before it is used. The row is checked against what the
    // main window offers and not against the number of buttons, so with 3 scan types rows 0 to 2
    // pass and row 3 leaves the button disabled.
    const bool valid = main && row >= 0 && row < main->GetNumberOfScanTypes() &&
                       !StringMethods::CheckIfStringIsEmpty(text) && URLMethods::ExtractURLFromString(text);
    m_checkButton->set_sensitive(valid);
    return valid;
}

// Collects characters until a separator ends the token. Runs of separators add no empty entries,
// so "a", two spaces and "b" give just "a" and "b". Duplicates are kept, and the addresses are not
// checked here.
std::vector<std::string> CheckWindowController::GetAdditionalPages() const
{
    std::vector<std::string> tokens;
    std::string token;
    const std::string text = m_additionalPagesTokenField->get_text().raw();
    for (const char c : text)
    {
        if (!IsTokenSeparator(c))
        {
            token += c;
            continue;
        }
        if (!token.empty())
            tokens.push_back(std::move(token));
        // A moved-from string has an unspecified value, so it is cleared before the next token is
        // built in it.
        token.clear();
    }
    // The last token usually has no separator after it, so the loop has not stored it yet.
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

void CheckWindowController::StartCheck()
{
    // Enter in the start page field arrives here even while the button is disabled. A true result
    // also means that a main window exists, which is why the pointer below is used without a test.
    if (!EnableOrDisableCheckButton())
        return;
    MainAppWindowController* const main = GetApplicationWindowManager().GetMainApplicationWindowController();
    main->SetAddressBarText(m_startPageTextField->get_text().raw());
    main->SelectScanTypeWithIndex(GetSelectedScopeRow());
    // Read into a local before the final call, because that call closes this dialog; no member is
    // used after it.
    const std::vector<std::string> pages = GetAdditionalPages();
    MainAppWindowController::SetAdditionalURLsFromArray(pages);
    // The main window closes this dialog and starts the scan.
    main->CheckFromCheckWindow(pages);
}

// The typed values reach the main window only through StartCheck, so cancelling leaves its address
// and scope as they were.
void CheckWindowController::CancelCheck()
{
    GetApplicationWindowManager().CloseCheckWindow();
}

void CheckWindowController::OpenScanOptions()
{
    GetApplicationWindowManager().OpenScanOptionsWindow();
}
