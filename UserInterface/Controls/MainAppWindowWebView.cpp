/*
 * Turns WebKit's C signals into calls on the delegate and hands its answers back to WebKit. The
 * constructor adjusts the settings and, given a delegate, connects the view and its find
 * controller with the delegate pointer as user data; the destructor uses the same pointer to find
 * and remove those handlers. The delegate must therefore outlive this object, or a signal would
 * reach a dead one. A weak pointer tells the destructor whether the WebKit view still exists.
 */
#include "Controls/MainAppWindowWebView.h"

namespace
{

MainAppWindowWebViewDelegate& DelegateOf(gpointer data)
{
    // A void pointer carries no type, so the data given at connection must be exactly a
    // MainAppWindowWebViewDelegate pointer; one to a derived class could point at a different
    // address.
    return *static_cast<MainAppWindowWebViewDelegate*>(data);
}

} // namespace

MainAppWindowWebView::MainAppWindowWebView(MainAppWindowWebViewDelegate* delegate) : m_delegate(delegate)
{
    WebKitWebView* const view = GetWebKitView();
    WebKitSettings* const settings = webkit_web_view_get_settings(view);
    // Tab reaches links too.
    webkit_settings_set_enable_tabs_to_links(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // m_liveView stays null on this path, so the destructor has nothing to undo.
    if (!m_delegate)
        return;
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast;
    // this works only while the lambda captures nothing. Returning false leaves the decision to
    // WebKit's default handling.
    g_signal_connect(
        view, "decide-policy",
        G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer data) -> gboolean { return DelegateOf(data).DecidePolicy(decision, type); }),
        m_delegate);
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data)
                                { DelegateOf(data).LoadChanged(event); }),
                     m_delegate);
    g_signal_connect(
        view, "load-failed",
        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                       gpointer data) -> gboolean { return DelegateOf(data).LoadFailed(uri, error, false); }),
        m_delegate);
    // This signal brings no GError, so LoadFailed gets a null error together with the certificate
    // flag and must not read the error unchecked.
    g_signal_connect(view, "load-failed-with-tls-errors",
                     G_CALLBACK(+[](WebKitWebView*, const char* uri, GTlsCertificate*, GTlsCertificateFlags,
                                    gpointer data) -> gboolean
                                { return DelegateOf(data).LoadFailed(uri, nullptr, true); }),
                     m_delegate);
    g_signal_connect(
        view, "create",
        G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer data) -> GtkWidget*
                   {
                       // A missing request or address skips the delegate, and the answer to WebKit
                       // is still null.
                       WebKitURIRequest* const request = webkit_navigation_action_get_request(action);
                       if (const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr)
                           DelegateOf(data).NewWindowRequested(uri);
                       // Never a second view.
                       return nullptr;
                   }),
        m_delegate);
    g_signal_connect(view, "script-dialog",
                     G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) -> gboolean
                                { return DelegateOf(data).ScriptDialog(dialog); }),
                     m_delegate);
    g_signal_connect(
        view, "authenticate",
        G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data) -> gboolean
                   { return DelegateOf(data).Authenticate(request); }),
        m_delegate);
    // The notify signals say only that a property changed, not its new value; the delegate has to
    // read that from the view.
    g_signal_connect(view, "notify::uri", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                         DelegateOf(data).AddressChanged();
                     }),
                     m_delegate);
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                         DelegateOf(data).TitleChanged();
                     }),
                     m_delegate);
    g_signal_connect(view, "notify::is-loading", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                         DelegateOf(data).LoadingChanged();
                     }),
                     m_delegate);
    // The find controller is an object of its own, so its handlers are not covered by
    // disconnecting those of the view.
    WebKitFindController* const finder = webkit_web_view_get_find_controller(view);
    g_signal_connect(finder, "counted-matches",
                     G_CALLBACK(+[](WebKitFindController*, guint count, gpointer data)
                                { DelegateOf(data).MatchesCounted(count); }),
                     m_delegate);
    // A search without a hit is reported as a count of 0, so the delegate needs no separate case
    // for it.
    g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController*, gpointer data) {
                         DelegateOf(data).MatchesCounted(0);
                     }),
                     m_delegate);
    m_liveView = view;
    // GObject sets the field to null when the view is finalised. It holds the address of this
    // member, so this object must stay where it is in memory.
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&m_liveView));
}

MainAppWindowWebView::~MainAppWindowWebView()
{
    // Null means either that nothing was wired or that the view is gone and took its handlers with
    // it.
    if (!m_liveView)
        return;
    // Has to happen before the member disappears, or GObject would later write null into freed
    // memory.
    g_object_remove_weak_pointer(G_OBJECT(m_liveView), reinterpret_cast<gpointer*>(&m_liveView));
    // WebKit may keep the view a little longer than this object.
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(m_liveView), m_delegate);
    // Matching goes by user data alone, so this removes every handler on the view that was
    // connected with the delegate pointer.
    g_signal_handlers_disconnect_by_data(m_liveView, m_delegate);
}
