#pragma once
// The base of every window controller: it owns its window, knows the window
// manager that made it, styles the window's title label, and restyles the
// window whenever the appearance changes between light and dark.
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>

class WindowManager;

class CustomWindowController
{
public:
    CustomWindowController(WindowManager& manager, const std::string& windowName);
    virtual ~CustomWindowController();

    CustomWindowController(const CustomWindowController&) = delete;
    CustomWindowController& operator=(const CustomWindowController&) = delete;

    Gtk::Window& GetWindow() { return *m_window; }
    WindowManager& GetApplicationWindowManager() { return m_applicationWindowManager; }
    Gtk::Label* GetTitleLabel() { return m_titleLabel; }

    // Builds the window's content; called once, by the window manager, before showing.
    void LoadWindow();

protected:
    // Builds the content into the window.
    virtual void WindowDidLoad() = 0;
    // The title label's font and colour; subclasses call it, then style the rest.
    void SetupWindowContentView();
    // Applies the colours of the current appearance; called again at each change.
    virtual void DefineColours();

    // A title label for the content, named "titleLabel".
    Gtk::Label& MakeTitleLabel();

    std::unique_ptr<Gtk::Window> m_window;

private:
    WindowManager& m_applicationWindowManager;
    Gtk::Label* m_titleLabel = nullptr;
    sigc::connection m_appearanceChanged;
};
