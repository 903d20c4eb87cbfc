/*
 * Fills a box with a WebKit view and keeps its own zoom level, which each zoom command changes,
 * clamps and then pushes to the view.
 */
#include "Controls/CustomWebView.h"

#include "Look/WidgetStyle.h"

#include <webkit/webkit.h>

#include <algorithm>

CustomWebView::CustomWebView()
{
    m_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    Gtk::Widget* const view = Gtk::manage(Glib::wrap(GTK_WIDGET(m_view)));
    view->set_hexpand(true);
    view->set_vexpand(true);
    view->set_name("webKitView");
    SetAccessibleLabel(*view, "Web page");
    append(*view);
}

void CustomWebView::IncreaseZoomLevel()
{
    // The sum is made in double, then narrowed: 1.0 gives 1.1, and 3.0 gives 3.1, which is cut
    // back to 3.0.
    m_zoomLevel = std::min(static_cast<float>(static_cast<double>(m_zoomLevel) + 0.1), kGreatestZoomLevel);
    SetZoomLevel();
}

void CustomWebView::DecreaseZoomLevel()
{
    m_zoomLevel = std::max(static_cast<float>(static_cast<double>(m_zoomLevel) - 0.1), kLeastZoomLevel);
    SetZoomLevel();
}

void CustomWebView::ResetInitialZoomLevel()
{
    m_zoomLevel = 1;
    SetZoomLevel();
}

void CustomWebView::SetZoomLevel()
{
    webkit_web_view_set_zoom_level(m_view, m_zoomLevel);
}
