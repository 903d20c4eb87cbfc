/*
 * Keeps web views at a page size of their own, whatever room the window gives them.
 * PlaceInRenderingArea stores the size on the view as object data; AllocateArea reads it back
 * whenever GTK lays the area out, and a view without an area is allocated directly. The area
 * itself asks for a single pixel and clips its children.
 */
#include "Rendering/RenderingArea.h"

namespace
{

constexpr const char* kPageWidthKey = "quorv-page-width";
constexpr const char* kPageHeightKey = "quorv-page-height";

void MeasureArea(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline,
                 int* naturalBaseline)
{
    *minimum = 1;
    *natural = 1;
    *minimumBaseline = -1;
    *naturalBaseline = -1;
}

// A view gets its page size by hand: never shown it has no other, and in
// the area it gets that and not the area's. Unsized it lays pages out at no
// width.
void AllocatePage(GtkWidget* view, int width, int height)
{
    int minimum = 0;
    int natural = 0;
    // GTK expects a widget to be measured before it is allocated; the results are not used, as the
    // page size is fixed.
    gtk_widget_measure(view, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
    gtk_widget_measure(view, GTK_ORIENTATION_VERTICAL, width, &minimum, &natural, nullptr, nullptr);
    const GtkAllocation allocation{0, 0, width, height};
    gtk_widget_size_allocate(view, &allocation, -1);
}

void AllocateArea(GtkWidget* area, int, int, int)
{
    // The area's own size is ignored and the children all start at 0, 0, so they overlap rather
    // than share the row.
    for (GtkWidget* child = gtk_widget_get_first_child(area); child;
         child = gtk_widget_get_next_sibling(child))
        AllocatePage(child, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(child), kPageWidthKey)),
                     GPOINTER_TO_INT(g_object_get_data(G_OBJECT(child), kPageHeightKey)));
}

} // namespace

GtkWidget* MakeRenderingArea()
{
    GtkWidget* const area = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(area, "renderingArea");
    // Replaces the box's own layout, which would size children from the space the area has.
    gtk_widget_set_layout_manager(area, gtk_custom_layout_new(nullptr, MeasureArea, AllocateArea));
    gtk_widget_set_overflow(area, GTK_OVERFLOW_HIDDEN);
    gtk_widget_set_size_request(area, 1, 1);
    gtk_widget_set_halign(area, GTK_ALIGN_START);
    gtk_widget_set_valign(area, GTK_ALIGN_END);
    gtk_widget_set_can_target(area, FALSE);
    gtk_widget_set_can_focus(area, FALSE);
    gtk_widget_set_focusable(area, FALSE);
    gtk_accessible_update_state(GTK_ACCESSIBLE(area), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    return area;
}

void PlaceInRenderingArea(GtkWidget* view, GtkWidget* area, int pageWidth, int pageHeight)
{
    g_object_set_data(G_OBJECT(view), kPageWidthKey, GINT_TO_POINTER(pageWidth));
    g_object_set_data(G_OBJECT(view), kPageHeightKey, GINT_TO_POINTER(pageHeight));
    GtkWidget* const parent = gtk_widget_get_parent(view);
    // Within the same area the stored numbers suffice and AllocateArea uses them at its next run.
    // Two nulls must not stop here: a view without a parent still needs AllocatePage below.
    if (parent == area && area)
        return;
    // A widget must leave its old parent before it is appended to another. This drops the parent's
    // reference, so the caller has to hold one.
    if (parent)
        gtk_box_remove(GTK_BOX(parent), view);
    if (area)
    {
        gtk_widget_set_can_focus(view, FALSE);
        gtk_box_append(GTK_BOX(area), view);
    }
    else
        AllocatePage(view, pageWidth, pageHeight);
}
