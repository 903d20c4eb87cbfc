#pragma once
// The base of the windows shown before the main window: a title, an
// explanation, and a button that leads on; quitting is offered instead.
#include "Windows/CustomWindowController.h"

#include <gtkmm/button.h>

class InitialSetupWindowController : public CustomWindowController
{
public:
    using CustomWindowController::CustomWindowController;

    Gtk::Label* GetExplanationLabel() { return m_explanationLabel; }
    Gtk::Button* GetNextButton() { return m_nextButton; }

    // Quits the application on the next turn of the main loop.
    void ExitApplication();

protected:
    void DefineColours() override;

    Gtk::Label* m_explanationLabel = nullptr;
    Gtk::Button* m_nextButton = nullptr;
};
