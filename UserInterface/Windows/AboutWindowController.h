#pragma once
// The About window: the program's icon, name, version, web site, support
// address and copyright. Closing it lets the window manager forget it.
#include "Text/ScriptBridgeTexts.h"
#include "Windows/CustomWindowController.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <vector>

class AboutWindowController : public CustomWindowController
{
public:
    explicit AboutWindowController(WindowManager& manager);

    static constexpr const char* kWebsite = "https://www.quorvane.example";
    static constexpr const char* kEmail = kSupportMailAddress;

    Gtk::Label* GetVersionNumberLabel() { return m_versionNumberLabel; }

protected:
    void WindowDidLoad() override;
    void DefineColours() override;

private:
    void SetLabelContents();

    Gtk::Image* m_applicationIconView = nullptr;
    Gtk::Label* m_versionNumberLabel = nullptr;
    Gtk::Label* m_websiteLabel = nullptr;
    Gtk::Label* m_emailLabel = nullptr;
    Gtk::Label* m_firstCopyrightLabel = nullptr;
    Gtk::Button* m_closeButton = nullptr;
    std::vector<Gtk::Label*> m_mainAboutLabels;
};
