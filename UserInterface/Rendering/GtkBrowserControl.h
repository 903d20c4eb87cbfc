#pragma once
// The desktop program's browser control: the engine's HTTP client in full,
// with the off-screen renderer for thumbnails and rendered documents, and
// the main window's web view for showing pages. While a scan maps, a page
// that the main view shows is captured from the main view itself (what the
// user sees); any other from the off-screen renderer. Web views are touched
// on the main thread only; the engine's threads wait for them there.
#include "WebAccess/Http/BrowserControl.h"

#include <functional>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWidget GtkWidget;

class CGtkBrowserControl : public CBrowserControl
{
public:
    // The main window's web view, asked on the main thread (null while
    // there is none).
    using MainViewSource = std::function<WebKitWebView*()>;

    // The main window's rendering area for pages that the renderer waits
    // for (null while there is none).
    using AreaSource = std::function<GtkWidget*()>;

    explicit CGtkBrowserControl(MainViewSource mainView, AreaSource renderingArea = nullptr);

    // Asks the main window to show the page; the record stays as newly made.
    CPageHeaders ViewPage(CBrowserPage& page, int flags) override;
    // The title and address the main view shows; empty without one.
    utfstring GetTitle() override;
    utfstring GetUrl() override;
    bool GetDomSnapshot(CBrowserPage& page, bool needsRendering, utfstring& snapshot) override;

private:
    // The text of the main view's property, read on the main thread.
    utfstring ReadMainView(const std::function<const char*(WebKitWebView*)>& read);

    MainViewSource m_mainView;
};
