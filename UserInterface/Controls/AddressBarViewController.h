#pragma once
// The toolbar band of the main window: back and forward, refresh or stop,
// home, the address field in its rounded background with the loading
// indicator, and "Open File...". It shows and hides the hint bubble that
// points at the field when a scan is asked for without a usable address.
// What the buttons do is the main window's.
#include <gtkmm/spinner.h>

#include <memory>

class AddressBarBackgroundView;
class AddressBarCustomButton;
class AddressBarTextField;
class AddressBarView;
class CustomButton;
class MainAppWindowController;

class AddressBarViewController
{
public:
    // What the hint bubble says.
    static constexpr const char* kAddressHint = "Type the address of the site to map here.";
    // The sizes of the round buttons and of back and forward.
    static constexpr int kRoundButtonSize = 30;
    static constexpr int kBackForwardSize = 30;

    explicit AddressBarViewController(MainAppWindowController& main);
    ~AddressBarViewController();

    AddressBarViewController(const AddressBarViewController&) = delete;
    AddressBarViewController& operator=(const AddressBarViewController&) = delete;

    AddressBarView& GetToolbarBackground() { return *m_toolbarBackground; }
    AddressBarBackgroundView& GetAddressBarBackground() { return *m_addressBarBackground; }
    AddressBarTextField& GetAddressTextField() { return *m_addressTextField; }
    Gtk::Spinner& GetLoadingIndicator() { return *m_loadingIndicator; }
    AddressBarCustomButton& GetBackButton() { return *m_backButton; }
    AddressBarCustomButton& GetForwardButton() { return *m_forwardButton; }
    AddressBarCustomButton& GetRefreshButton() { return *m_refreshButton; }
    AddressBarCustomButton& GetStopLoadingButton() { return *m_stopLoadingButton; }
    AddressBarCustomButton& GetHomepageButton() { return *m_homepageButton; }
    CustomButton& GetOpenFileButton() { return *m_openFileButton; }

    void ShowAddressBarSpeechBubbleWindow();
    // Hides the hint; the field selects its text on focus again.
    void HideAddressBarSpeechBubbleWindow();
    // The colours of the look now in force.
    void DefineColours();

private:
    void SetOpenFileButtonFontStyle();

    MainAppWindowController& m_main;
    AddressBarView* m_toolbarBackground = nullptr;
    AddressBarBackgroundView* m_addressBarBackground = nullptr;
    AddressBarTextField* m_addressTextField = nullptr;
    Gtk::Spinner* m_loadingIndicator = nullptr;
    AddressBarCustomButton* m_backButton = nullptr;
    AddressBarCustomButton* m_forwardButton = nullptr;
    AddressBarCustomButton* m_refreshButton = nullptr;
    AddressBarCustomButton* m_stopLoadingButton = nullptr;
    AddressBarCustomButton* m_homepageButton = nullptr;
    CustomButton* m_openFileButton = nullptr;
};
