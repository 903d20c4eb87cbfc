#pragma once
// The off-screen web view that renders crawled pages: a WebKit view that is
// never shown, sized 1024 x 768 by hand, in a web context and network
// session of its own (nothing it loads is stored on disk, its web process
// has a memory limit). Rendered pages are hostile: the view has no script
// bridge, opens no windows, downloads nothing, shows no script dialogs and
// loads no PDF inside a frame. Main thread only. Every operation ends by
// its callback, exactly once: when it finished, failed, or ran past its
// time (the load is then stopped).
#include <cairo.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _GtkWidget GtkWidget;

class OffscreenWebView
{
public:
    static constexpr int kPageWidth = 1024;
    static constexpr int kPageHeight = 768;

    enum class LoadResult
    {
        Finished,
        Failed,
        TimedOut,
    };
    // A cairo image surface of the rendering; null for none.
    using Image = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

    OffscreenWebView();
    ~OffscreenWebView();
    OffscreenWebView(const OffscreenWebView&) = delete;
    OffscreenWebView& operator=(const OffscreenWebView&) = delete;

    // Scripts on or off; the user agent (empty: the view's own).
    void ApplySettings(bool javaScript, const std::string& userAgent);
    // The user agent the view sends of its own.
    std::string GetOwnUserAgent() const;

    // Loads the address (http, https or file). A load that has not ended by
    // the timeout is stopped and reported as timed out.
    void Load(const std::string& address, std::chrono::milliseconds timeout,
              std::function<void(LoadResult)> done);
    bool IsLoading() const;
    // The visible page drawn into an image of exactly width x height
    // pixels; none when the view is loading or cannot draw.
    void Snapshot(int width, int height, std::chrono::milliseconds timeout, std::function<void(Image)> done);
    // The value of the script (evaluated in a world of its own, so the
    // page's scripts cannot change the functions it calls) when it is a
    // text; none otherwise.
    void EvaluateScript(const std::string& script, std::chrono::milliseconds timeout,
                        std::function<void(std::optional<std::string>)> done);

    WebKitWebView* GetView() const { return m_view; }
    // Puts the view into the main window's rendering area, where its
    // page's timers and animation frames run as on screen; without an area,
    // out of any.
    void ShowIn(GtkWidget* area);
    // Draws the page (still laid out at 1024 x 768) at the smallest zoom
    // that covers a thumbnail of the size; for a view that makes thumbnails.
    void DrawAtThumbnailSize(int width, int height);

    // The view's load events. Only a load seen starting after Load ends
    // it, so the late end of a stopped load ends no later one.
    void LoadStarted();
    bool HasLoadStarted() const { return m_loadStarted; }
    // A load that ends (finished, failed, stopped, the web process gone).
    void LoadEnded(LoadResult result);

private:
    WebKitWebContext* m_context = nullptr;
    WebKitNetworkSession* m_session = nullptr;
    WebKitWebView* m_view = nullptr;
    // The size the view is drawn at.
    int m_width = kPageWidth;
    int m_height = kPageHeight;
    std::function<void(LoadResult)> m_loadDone;
    unsigned m_loadTimer = 0;
    bool m_loadStarted = false;
};

// Evaluates the script in the view's main frame, in a world of its own, and
// gives its value when it is a text; none when it is not, fails or runs past
// the timeout. Main thread.
void EvaluateTextScript(WebKitWebView* view, const std::string& script, std::chrono::milliseconds timeout,
                        std::function<void(std::optional<std::string>)> done);

// Scales the image into a new one of exactly width x height pixels.
OffscreenWebView::Image ScaleImage(cairo_surface_t* source, int width, int height);
