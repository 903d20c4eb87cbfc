#pragma once
// A 1 x 1 area inside the main window for the renderer's view. WebKit
// throttles the timers of a view that is not on screen and runs no
// animation frames for it; a view in this area is mapped and drawn, so the
// scripts of a page that the renderer waits for run as in a browser. The
// view inside is laid out at its page size; only its top left pixel shows.
// Hidden from assistive technologies. Main thread.
#include <gtk/gtk.h>

// A new area (a floating reference, for the window to take).
GtkWidget* MakeRenderingArea();

// Puts the view into the area (taking it from any earlier one), or, without
// an area, out of any and sized by hand at its page size.
void PlaceInRenderingArea(GtkWidget* view, GtkWidget* area, int pageWidth, int pageHeight);
