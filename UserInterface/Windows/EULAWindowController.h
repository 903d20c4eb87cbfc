#pragma once
// The end-user licence agreement, shown before the program is first used and
// after each new build. The next button leads on only while the acceptance
// box is ticked; the quit button ends the program instead.
#include "Windows/InitialSetupWindowController.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/textview.h>

class EULAWindowController : public InitialSetupWindowController
{
public:
    explicit EULAWindowController(WindowManager& manager);

    Gtk::CheckButton* GetAcceptTermsCheckBox() { return m_acceptTermsCheckBox; }
    Gtk::TextView* GetEulaTextView() { return m_eulaTextView; }

    // The licence's text file under the resources folder.
    static std::string LicencePath();

    void AcceptTermsCheckBoxHasChanged();
    void ProceedToNextStep();

protected:
    void WindowDidLoad() override;
    void DefineColours() override;

private:
    Gtk::TextView* m_eulaTextView = nullptr;
    Gtk::CheckButton* m_acceptTermsCheckBox = nullptr;
};
