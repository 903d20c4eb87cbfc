#pragma once
// The web view the main window zooms: a WebKit view whose magnification
// steps by 0.1, never below 0.3 nor above 3.
#include <gtkmm/box.h>

typedef struct _WebKitWebView WebKitWebView;

class CustomWebView : public Gtk::Box
{
public:
    CustomWebView();

    static constexpr float kLeastZoomLevel = 0.3f;
    static constexpr float kGreatestZoomLevel = 3.0f;

    void IncreaseZoomLevel();
    void DecreaseZoomLevel();
    void ResetInitialZoomLevel();
    float GetZoomLevel() const { return m_zoomLevel; }
    WebKitWebView* GetWebKitView() const { return m_view; }

private:
    void SetZoomLevel();

    WebKitWebView* m_view = nullptr;
    float m_zoomLevel = 1;
};
