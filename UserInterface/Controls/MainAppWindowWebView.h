#pragma once
// The main window's web view: the zoomable web view wired to the one that
// answers for it (navigation and interface decisions, load events, address
// and title changes). It carries no script bridge: pages shown here run
// without any way into the program.
#include "Controls/CustomWebView.h"

#include <webkit/webkit.h>

class MainAppWindowWebViewDelegate
{
public:
    virtual ~MainAppWindowWebViewDelegate() = default;

    // True when the delegate decided (used or ignored the decision).
    virtual bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) = 0;
    virtual void LoadChanged(WebKitLoadEvent event) = 0;
    // True when the failure was handled (an error page shown).
    virtual bool LoadFailed(const char* failingUri, const GError* error, bool certificate) = 0;
    // A request for a new window; the delegate loads it in this view.
    virtual void NewWindowRequested(const char* uri) = 0;
    // True when the dialog was handled.
    virtual bool ScriptDialog(WebKitScriptDialog* dialog) = 0;
    // True when the request was taken (answered now or later).
    virtual bool Authenticate(WebKitAuthenticationRequest* request) = 0;
    virtual void AddressChanged() = 0;
    virtual void TitleChanged() = 0;
    virtual void LoadingChanged() = 0;
    // The page's answer to a search: the number of matches (0 when none).
    virtual void MatchesCounted(unsigned count) = 0;
};

class MainAppWindowWebView : public CustomWebView
{
public:
    // Without a delegate the view is wired to nothing.
    explicit MainAppWindowWebView(MainAppWindowWebViewDelegate* delegate);
    ~MainAppWindowWebView() override;

    MainAppWindowWebView(const MainAppWindowWebView&) = delete;
    MainAppWindowWebView& operator=(const MainAppWindowWebView&) = delete;

private:
    MainAppWindowWebViewDelegate* m_delegate;
    // The WebKit view while it lives: the widget tree may finalise it before this object goes.
    WebKitWebView* m_liveView = nullptr;
};
