#pragma once
// The new-scan dialog: a start page, the scope of the scan and extra pages
// to scan (one token each, ended by a space, tab or line break). It keeps
// nothing of its own: it is filled from the main window and the remembered
// extra pages each time it opens, and hands its values to the main window,
// which starts the scan and closes it.
#include "Windows/CustomWindowController.h"

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>

#include <string>
#include <vector>

class CheckWindowController : public CustomWindowController
{
public:
    explicit CheckWindowController(WindowManager& manager);

    // Enabled only for a start page that is an address and a scope the main
    // window offers; answers whether it is now enabled.
    bool EnableOrDisableCheckButton();
    void StartCheck();
    void CancelCheck();
    void OpenScanOptions();

    // The extra pages as typed, one entry per token.
    std::vector<std::string> GetAdditionalPages() const;

protected:
    void WindowDidLoad() override;

private:
    int GetSelectedScopeRow() const;

    Gtk::Entry* m_startPageTextField = nullptr;
    std::vector<Gtk::CheckButton*> m_scanTypeRadioButtons;
    Gtk::Entry* m_additionalPagesTokenField = nullptr;
    Gtk::Button* m_checkButton = nullptr;
};
