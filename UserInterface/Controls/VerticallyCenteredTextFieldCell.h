#pragma once
// A text that stands in the middle of its cell's height, moved down by the
// cell's vertical offset, over the cell's background colour (none by
// default). The text keeps its attributes (fonts and colours of its parts)
// and its horizontal alignment; assistive technologies read it as a label.
#include <gdkmm/rgba.h>
#include <gtkmm/label.h>

class VerticallyCenteredTextFieldCell : public Gtk::Label
{
public:
    VerticallyCenteredTextFieldCell(const Glib::ustring& text, double titleFrameVerticalOffset);

    void SetBackgroundColour(const Gdk::RGBA& colour);
    double GetTitleFrameVerticalOffset() const { return m_titleFrameVerticalOffset; }
    // The top of the text in the cell as it is drawn now.
    double TitleRectY() const;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    const double m_titleFrameVerticalOffset;
    Gdk::RGBA m_backgroundColour;
};
