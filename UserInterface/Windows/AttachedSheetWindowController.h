#pragma once
// The base of the sheets attached to a window (the scan progress sheet, the
// scan-options window): a page laid over the containing window's content,
// with a backdrop over the rest of the window (transparent, or a translucent
// slate shade once the sheet's content is set up), of a fixed size at the
// top of the window, centred.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <pangomm/fontdescription.h>

class AttachedSheetView;

class AttachedSheetWindowController
{
public:
    AttachedSheetWindowController();
    virtual ~AttachedSheetWindowController();

    AttachedSheetWindowController(const AttachedSheetWindowController&) = delete;
    AttachedSheetWindowController& operator=(const AttachedSheetWindowController&) = delete;

    // Lays the sheet over the overlay's content, hidden until presented.
    void SetupSheetAttachedToWindow(Gtk::Overlay& containingWindow, Gtk::Widget* referenceViewForPositioning,
                                    int contentViewWidth, int contentViewHeight);
    void Present();
    void Dismiss();
    bool IsPresented() const;

    void SetWindowBackgroundToTransparent();
    void SetWindowBackgroundToOpaque();

    Gtk::Box& GetAttachedSheetContentView() { return *m_attachedSheetContentView; }
    Gtk::Widget& GetSheet() { return *m_backdrop; }
    int GetContentViewWidth() const { return m_contentViewWidth; }
    int GetContentViewHeight() const { return m_contentViewHeight; }

    static Gtk::Button* CreateGenericButtonWithTitle(const Glib::ustring& title);
    static Gtk::Label* CreateGenericLabel(const Pango::FontDescription& font, const Gdk::RGBA& colour,
                                          Gtk::Justification alignment);
    // The text's size in the font, widened by 10 points.
    static double GetWidthOfString(const Glib::ustring& text, const Pango::FontDescription& font);
    static double GetHeightOfString(const Glib::ustring& text, const Pango::FontDescription& font);
    // Every printable ASCII character, the percent sign twice: the text label heights are measured with.
    static Glib::ustring MeasuringText();

private:
    Gtk::Overlay* m_containingWindow = nullptr;
    Gtk::Widget* m_referenceViewForPositioning = nullptr;
    int m_contentViewWidth = 0;
    int m_contentViewHeight = 0;
    Gtk::Box* m_backdrop = nullptr;
    Gtk::Box* m_attachedSheetContentView = nullptr;
};
