/*
 * Turns WebKit's signals and asynchronous calls into operations that each report through a
 * callback. Load arms a timer and stores its callback; the load signals, the timer and the end of
 * the web process all meet in LoadEnded, where the first to arrive takes the callback and the
 * others find none. Snapshots and scripts run as a PendingOperation apiece, which carries its own
 * callback, timer and cancellable until WebKit completes it. Both are refused while a load is
 * running, so a caller loads, waits for the result, and then draws or evaluates.
 */
#include "Rendering/OffscreenWebView.h"

#include "Foundation/LogContext.h"
#include "Rendering/RenderingArea.h"

#include <webkit/webkit.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The web process of the renderer is asked to free memory as it nears this
// and ended when it passes it; the load then fails.
constexpr guint kWebProcessMemoryLimitMb = 2048;
// The world of the application's own scripts, apart from the page's: the
// page cannot replace the functions they call.
constexpr const char* kScriptWorld = "quorv-renderer";

// One asynchronous operation of the view: its callback, bounded by a timer
// that cancels it. Deleted by the operation's completion, which always
// comes (a cancelled operation completes with an error).
template <typename Done> struct PendingOperation
{
    // The timer is at least 1 ms: a negative time cast to guint would become a wait of weeks (-5
    // turns into 4294967291 ms, about 49 days).
    explicit PendingOperation(Done done, std::chrono::milliseconds timeout) : done(std::move(done))
    {
        cancel = g_cancellable_new();
        timer = g_timeout_add(static_cast<guint>(std::max<int64_t>(timeout.count(), 1)),
                              &PendingOperation::TimedOut, this);
    }
    ~PendingOperation()
    {
        // Still set when the operation completed in time; the timer must go, as it points to this
        // object.
        if (timer)
            g_source_remove(timer);
        g_object_unref(cancel);
    }
    PendingOperation(const PendingOperation&) = delete;
    PendingOperation& operator=(const PendingOperation&) = delete;

    static gboolean TimedOut(gpointer data)
    {
        auto* self = static_cast<PendingOperation*>(data);
        // Cleared because returning G_SOURCE_REMOVE already drops the source, and the destructor
        // must not remove it again. The object is not deleted here: the cancelled call still
        // completes and its completion deletes it.
        self->timer = 0;
        g_cancellable_cancel(self->cancel);
        return G_SOURCE_REMOVE;
    }

    Done done;
    GCancellable* cancel = nullptr;
    guint timer = 0;
    int width = 0;
    int height = 0;
};

using SnapshotOperation = PendingOperation<std::function<void(OffscreenWebView::Image)>>;
using ScriptOperation = PendingOperation<std::function<void(std::optional<std::string>)>>;

OffscreenWebView::Image NoImage()
{
    return OffscreenWebView::Image(nullptr, cairo_surface_destroy);
}

// The texture's pixels as a cairo image (both premultiplied BGRA in memory).
OffscreenWebView::Image TextureImage(GdkTexture* texture)
{
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    if (width <= 0 || height <= 0)
        return NoImage();
    // Cairo returns a surface in an error state rather than null when it cannot allocate, hence
    // the status test before the pixels are touched.
    OffscreenWebView::Image image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                                  cairo_surface_destroy);
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return NoImage();
    cairo_surface_flush(image.get());
    // Rows are written at cairo's stride, which can be wider than four bytes per pixel. The flush
    // before and the mark after tell cairo that its memory is changed directly.
    gdk_texture_download(texture, cairo_image_surface_get_data(image.get()),
                         static_cast<gsize>(cairo_image_surface_get_stride(image.get())));
    cairo_surface_mark_dirty(image.get());
    return image;
}

void SnapshotTaken(GObject* view, GAsyncResult* result, gpointer data)
{
    // Takes ownership from the raw pointer given to WebKit, so each way out frees the operation,
    // its timer and its cancellable.
    std::unique_ptr<SnapshotOperation> operation(static_cast<SnapshotOperation*>(data));
    GError* error = nullptr;
    GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!texture)
    {
        g_theLog.Log(kLogCrawl, "CCreateHTMLImage::RenderThumbnail: no snapshot: %s\n",
                     error ? error->message : "");
        g_clear_error(&error);
        operation->done(NoImage());
        return;
    }
    OffscreenWebView::Image full = TextureImage(texture);
    g_object_unref(texture);
    // The visible region has the size the view is drawn at, which need not be the size asked for.
    // With a view of 1024 x 768 and a request for 256 x 192, the texture is scaled here; after
    // DrawAtThumbnailSize(256, 192) it already fits.
    if (full && (cairo_image_surface_get_width(full.get()) != operation->width ||
                 cairo_image_surface_get_height(full.get()) != operation->height))
        full = ScaleImage(full.get(), operation->width, operation->height);
    operation->done(std::move(full));
}

void ScriptEvaluated(GObject* view, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<ScriptOperation> operation(static_cast<ScriptOperation*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    std::optional<std::string> text;
    // A script that gives a number, an object or undefined yields no text and logs nothing; a
    // thrown exception comes as an error and is logged.
    if (value && jsc_value_is_string(value))
    {
        char* const chars = jsc_value_to_string(value);
        if (chars)
            text = std::string(chars);
        g_free(chars);
    }
    if (error)
        g_theLog.Log(kLogCrawl, "OffscreenWebView::EvaluateScript: %s\n", error->message);
    g_clear_error(&error);
    if (value)
        g_object_unref(value);
    operation->done(std::move(text));
}

void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* const view = static_cast<OffscreenWebView*>(data);
    if (event == WEBKIT_LOAD_STARTED)
        view->LoadStarted();
    else if (event == WEBKIT_LOAD_FINISHED && view->HasLoadStarted())
        view->LoadEnded(OffscreenWebView::LoadResult::Finished);
}

gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError* error, gpointer data)
{
    // The load ends with "finished" after this; a failed one shows no error
    // page. Stopping a load (the time-out, the next load) cancels it: not a
    // failure of the page.
    auto* const view = static_cast<OffscreenWebView*>(data);
    // After a real failure LoadEnded has used up the callback, so the "finished" event that
    // follows changes nothing.
    if (view->HasLoadStarted() &&
        !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        static_cast<OffscreenWebView*>(data)->LoadEnded(OffscreenWebView::LoadResult::Failed);
    // TRUE tells WebKit the failure is handled, which keeps its own error page out of the view.
    return TRUE;
}

void WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
{
    g_theLog.Log(kLogCrawl, "OffscreenWebView: the web process ended (%d)\n", static_cast<int>(reason));
    // Needs no start event, unlike the two handlers above: with the process gone, no further load
    // event may come to end the wait.
    static_cast<OffscreenWebView*>(data)->LoadEnded(OffscreenWebView::LoadResult::Failed);
}

// What a rendered page may do: navigate its own frames, show what WebKit
// shows. It opens no windows and downloads nothing; a PDF loads only as the
// page itself.
gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    switch (type)
    {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        webkit_policy_decision_use(decision);
        break;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
    {
        WebKitResponsePolicyDecision* const response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const char* const mime =
            webkit_uri_response_get_mime_type(webkit_response_policy_decision_get_response(response));
        // A PDF opened as the page is the main frame's main resource and passes; the same file in
        // an iframe is not, and is ignored.
        const bool pdfInFrame = mime && std::strcmp(mime, "application/pdf") == 0 &&
                                !webkit_response_policy_decision_is_main_frame_main_resource(response);
        // A type that WebKit cannot show is dropped here, so it does not turn into a download.
        if (!webkit_response_policy_decision_is_mime_type_supported(response) || pdfInFrame)
            webkit_policy_decision_ignore(decision);
        else
            webkit_policy_decision_use(decision);
        break;
    }
    default:
        webkit_policy_decision_ignore(decision);
        break;
    }
    // The decision has been made in each branch, so TRUE stops WebKit's default handler from
    // making another.
    return TRUE;
}

// Alerts, confirmations and prompts close at once with their default answer.
gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer)
{
    return TRUE;
}

gboolean PermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer)
{
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean LoadTimedOut(gpointer data)
{
    // LoadEnded clears m_loadTimer without removing the source, since returning G_SOURCE_REMOVE
    // does that.
    static_cast<OffscreenWebView*>(data)->LoadEnded(OffscreenWebView::LoadResult::TimedOut);
    return G_SOURCE_REMOVE;
}

} // namespace

OffscreenWebView::Image ScaleImage(cairo_surface_t* source, int width, int height)
{
    const int sourceWidth = cairo_image_surface_get_width(source);
    const int sourceHeight = cairo_image_surface_get_height(source);
    // Also keeps zero out of the divisions below.
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return NoImage();
    OffscreenWebView::Image image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                                  cairo_surface_destroy);
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return NoImage();
    cairo_t* const cr = cairo_create(image.get());
    // Each axis has its own factor, so the source fills the target exactly even when the shapes
    // differ: 267 x 200 into 200 x 200 shrinks the width to about 0.75 and leaves the height at 1.
    cairo_scale(cr, static_cast<double>(width) / sourceWidth, static_cast<double>(height) / sourceHeight);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // SOURCE copies the pixels with their alpha instead of blending them over the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

OffscreenWebView::OffscreenWebView()
{
    // The limit has to be passed while the context is constructed; the context keeps its own copy,
    // so the settings are freed right after.
    WebKitMemoryPressureSettings* const memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMb);
    m_context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    m_session = webkit_network_session_new_ephemeral();

    WebKitSettings* const settings = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "network-session",
                                          m_session, "settings", settings, nullptr));
    g_object_unref(settings);
    // A new widget has a floating reference that its first parent would take. Sinking it makes
    // this object an owner, so the view survives being moved in and out of rendering areas.
    g_object_ref_sink(m_view);

    g_signal_connect(m_view, "load-changed", G_CALLBACK(LoadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(LoadFailed), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(WebProcessTerminated), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(DecidePolicy), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(ScriptDialog), this);
    g_signal_connect(m_view, "permission-request", G_CALLBACK(PermissionRequest), this);

    // Gives the view its page size before the first load, outside any area.
    PlaceInRenderingArea(GTK_WIDGET(m_view), nullptr, m_width, m_height);
}

void OffscreenWebView::ShowIn(GtkWidget* area)
{
    PlaceInRenderingArea(GTK_WIDGET(m_view), area, m_width, m_height);
}

void OffscreenWebView::DrawAtThumbnailSize(int width, int height)
{
    // The page is laid out at 1024 x 768 as ever, drawn at the zoom that
    // makes it cover the thumbnail: a thumbnail of the page's shape comes
    // at its exact size, with no drawing at full size and no scaling.
    const double zoom =
        std::max(static_cast<double>(width) / kPageWidth, static_cast<double>(height) / kPageHeight);
    // For 256 x 192 both ratios are 0.25 and the view becomes 256 x 192. For 200 x 200 the larger
    // ratio, 200 / 768, wins: the view becomes 267 x 200, and the snapshot is then scaled to the
    // square.
    const int drawnWidth = std::max(1, static_cast<int>(std::lround(kPageWidth * zoom)));
    const int drawnHeight = std::max(1, static_cast<int>(std::lround(kPageHeight * zoom)));
    if (drawnWidth == m_width && drawnHeight == m_height)
        return;
    m_width = drawnWidth;
    m_height = drawnHeight;
    webkit_web_view_set_zoom_level(m_view, zoom);
    // Passing the present parent keeps the view where it is, in an area or in none, and changes
    // just its size.
    PlaceInRenderingArea(GTK_WIDGET(m_view), gtk_widget_get_parent(GTK_WIDGET(m_view)), m_width, m_height);
}

OffscreenWebView::~OffscreenWebView()
{
    // The timer holds a bare pointer to this object and would fire into freed memory.
    if (m_loadTimer)
        g_source_remove(m_loadTimer);
    m_loadTimer = 0;
    m_loadDone = nullptr;
    // Comes before the stop and the termination, as both can raise signals whose handlers would
    // call into an object being destroyed.
    g_signal_handlers_disconnect_by_data(m_view, this);
    if (gtk_widget_get_parent(GTK_WIDGET(m_view)))
        gtk_widget_unparent(GTK_WIDGET(m_view));
    webkit_web_view_stop_loading(m_view);
    webkit_web_view_terminate_web_process(m_view);
    g_object_unref(m_view);
    g_object_unref(m_session);
    g_object_unref(m_context);
}

void OffscreenWebView::ApplySettings(bool javaScript, const std::string& userAgent)
{
    // The settings belong to the view and are changed in place, so they hold for later loads too
    // and are not released here.
    WebKitSettings* const settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_javascript(settings, javaScript);
    // Null makes WebKit return to its default user agent, which undoes one set earlier.
    webkit_settings_set_user_agent(settings, userAgent.empty() ? nullptr : userAgent.c_str());
}

std::string OffscreenWebView::GetOwnUserAgent() const
{
    // Read from fresh settings, because the view's may hold an agent set by ApplySettings. The
    // string is copied before its owner is released.
    WebKitSettings* const own = webkit_settings_new();
    const char* const agent = webkit_settings_get_user_agent(own);
    std::string text = agent ? agent : "";
    g_object_unref(own);
    return text;
}

void OffscreenWebView::Load(const std::string& address, std::chrono::milliseconds timeout,
                            std::function<void(LoadResult)> done)
{
    // One load at a time: an earlier one still open is given up.
    LoadEnded(LoadResult::Failed);
    if (webkit_web_view_is_loading(m_view))
        webkit_web_view_stop_loading(m_view);
    m_loadDone = std::move(done);
    // Reset after the old load was stopped, so that its late finish is ignored until the new load
    // reports its start.
    m_loadStarted = false;
    m_loadTimer =
        g_timeout_add(static_cast<guint>(std::max<int64_t>(timeout.count(), 1)), LoadTimedOut, this);
    webkit_web_view_load_uri(m_view, address.c_str());
}

void OffscreenWebView::LoadEnded(LoadResult result)
{
    // Makes the end of a load single: a second event, or a Load with nothing open, finds no
    // callback and leaves.
    if (!m_loadDone)
        return;
    // After a time-out the timer is the source being dispatched, and its own return value removes
    // it.
    if (m_loadTimer && result != LoadResult::TimedOut)
        g_source_remove(m_loadTimer);
    m_loadTimer = 0;
    if (result == LoadResult::TimedOut)
    {
        g_theLog.Log(kLogCrawl, "loadOnMainThreadWhileBusy timed out\n");
        // The callback goes first, so the cancellation the stop causes ends
        // no later load.
        const auto done = std::move(m_loadDone);
        m_loadDone = nullptr;
        webkit_web_view_stop_loading(m_view);
        done(result);
        return;
    }
    // Moved out and cleared before the call, because the callback may start the next load, which
    // stores a new one in m_loadDone.
    const auto done = std::move(m_loadDone);
    m_loadDone = nullptr;
    done(result);
}

void OffscreenWebView::LoadStarted()
{
    if (m_loadDone)
        m_loadStarted = true;
}

bool OffscreenWebView::IsLoading() const
{
    return webkit_web_view_is_loading(m_view);
}

void OffscreenWebView::Snapshot(int width, int height, std::chrono::milliseconds timeout,
                                std::function<void(Image)> done)
{
    // A refusal calls back at once, before Snapshot returns, so callers must be ready for their
    // callback inside the call.
    if (IsLoading() || width <= 0 || height <= 0)
    {
        done(NoImage());
        return;
    }
    // Owned by nobody in between: the raw pointer travels through WebKit to SnapshotTaken, which
    // deletes it.
    auto* const operation = new SnapshotOperation(std::move(done), timeout);
    operation->width = width;
    operation->height = height;
    webkit_web_view_get_snapshot(m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 operation->cancel, SnapshotTaken, operation);
}

void OffscreenWebView::EvaluateScript(const std::string& script, std::chrono::milliseconds timeout,
                                      std::function<void(std::optional<std::string>)> done)
{
    if (IsLoading())
    {
        done(std::nullopt);
        return;
    }
    EvaluateTextScript(m_view, script, timeout, std::move(done));
}

void EvaluateTextScript(WebKitWebView* view, const std::string& script, std::chrono::milliseconds timeout,
                        std::function<void(std::optional<std::string>)> done)
{
    auto* const operation = new ScriptOperation(std::move(done), timeout);
    // Serves the off-screen view and the main window's view alike. It does not test for a running
    // load itself; EvaluateScript and other callers do that first.
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        kScriptWorld, nullptr, operation->cancel, ScriptEvaluated, operation);
}
