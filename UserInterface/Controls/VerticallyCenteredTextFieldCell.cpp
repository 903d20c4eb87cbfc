/*
 * Draws a label's text at a height computed from the cell's size instead of where the label would
 * put it. Drawing paints the background first, then shifts the canvas and lets the base class draw
 * the text, so the label's own layout is never changed.
 */
#include "Controls/VerticallyCenteredTextFieldCell.h"

#include "Controls/Geometry/VerticalCentring.h"

#include <gtkmm/snapshot.h>

VerticallyCenteredTextFieldCell::VerticallyCenteredTextFieldCell(const Glib::ustring& text,
                                                                 double titleFrameVerticalOffset)
    : Gtk::Label(text), m_titleFrameVerticalOffset(titleFrameVerticalOffset), m_backgroundColour(0, 0, 0, 0)
{
    // The cell takes its row's height; the text is placed in it when drawn.
    set_valign(Gtk::Align::FILL);
    set_vexpand(true);
}

void VerticallyCenteredTextFieldCell::SetBackgroundColour(const Gdk::RGBA& colour)
{
    m_backgroundColour = colour;
    queue_draw();
}

double VerticallyCenteredTextFieldCell::TitleRectY() const
{
    int textWidth = 0;
    int textHeight = 0;
    get_layout()->get_pixel_size(textWidth, textHeight);
    // Uses the laid-out text's pixel height and the current cell height, so the result holds only
    // until either changes.
    return VerticalCentring::TitleY(0, get_height(), textHeight, m_titleFrameVerticalOffset);
}

void VerticallyCenteredTextFieldCell::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot)
{
    const int width = get_width();
    const int height = get_height();
    if (width <= 0 || height <= 0)
        return;
    if (m_backgroundColour.get_alpha() > 0)
    {
        const graphene_rect_t area =
            GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
        gtk_snapshot_append_color(snapshot->gobj(), m_backgroundColour.gobj(), &area);
    }
    // The label draws its text where its own alignment puts it: move that to the centred place.
    int layoutX = 0;
    int layoutY = 0;
    gtk_label_get_layout_offsets(const_cast<GtkLabel*>(gobj()), &layoutX, &layoutY);
    // The shift is the wanted top less the label's own: with 10 wanted and 4 given, the text moves
    // down by 6.
    const graphene_point_t shift = GRAPHENE_POINT_INIT(0, static_cast<float>(TitleRectY() - layoutY));
    // Save and restore confine the translation to the text.
    gtk_snapshot_save(snapshot->gobj());
    gtk_snapshot_translate(snapshot->gobj(), &shift);
    Gtk::Label::snapshot_vfunc(snapshot);
    gtk_snapshot_restore(snapshot->gobj());
}
