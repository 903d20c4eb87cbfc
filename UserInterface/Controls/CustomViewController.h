#pragma once
// The base of the controllers of parts of a window that are not windows of
// their own (the address bar, the left menu). It keeps the system's arrow
// cursor, taken once, which they give an item back after showing another
// cursor over it.
#include <gdkmm/cursor.h>
#include <gtkmm/widget.h>

class CustomViewController
{
public:
    CustomViewController();
    virtual ~CustomViewController();

    CustomViewController(const CustomViewController&) = delete;
    CustomViewController& operator=(const CustomViewController&) = delete;

    const Glib::RefPtr<Gdk::Cursor>& GetRegularArrowCursor() const { return m_regularArrowCursor; }
    // The arrow over the widget again.
    void SetRegularArrowCursor(Gtk::Widget& widget) const { widget.set_cursor(m_regularArrowCursor); }

private:
    const Glib::RefPtr<Gdk::Cursor> m_regularArrowCursor;
};
