#pragma once
// A window of the drawn controls in their states, for the self-test's
// checks and screenshots: progress rings, drawn buttons in each border
// state, checkpoint tabs, vertically centred text cells and a speech bubble.
#include <gtkmm/window.h>

#include <memory>
#include <vector>

class CircularProgressBarView;
class CustomButton;
class LeftMenuAttachedWindow;
class TabButton;
class VerticallyCenteredTextFieldCell;

class SelfTestGallery
{
public:
    SelfTestGallery();
    ~SelfTestGallery();

    Gtk::Window& GetWindow() { return m_window; }
    CustomButton& GetHoverButton() { return *m_hoverButton; }
    TabButton& GetTab(int index) { return *m_tabs[index]; }
    void ShowBubble();
    LeftMenuAttachedWindow* GetBubble() { return m_bubble.get(); }

private:
    void DefineColours();

    Gtk::Window m_window;
    std::vector<CustomButton*> m_buttons;
    std::vector<Gtk::Widget*> m_labels;
    std::vector<VerticallyCenteredTextFieldCell*> m_cells;
    sigc::connection m_appearanceChanged;
    CustomButton* m_hoverButton = nullptr;
    TabButton* m_tabs[3] = {};
    Gtk::Widget* m_bubbleAnchor = nullptr;
    std::unique_ptr<LeftMenuAttachedWindow> m_bubble;
};
