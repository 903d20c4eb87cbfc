#pragma once
// The sign-in prompt for a page that asks for a user name and password
// (HTTP Basic or Digest, or WebKit's default scheme). "Sign In" answers the
// request with the typed credential, kept in the user's keyring by WebKit
// when "Remember this password" is ticked and only for this session
// otherwise; "Close" cancels it. The password is never stored or logged by
// the program itself.
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

typedef struct _WebKitAuthenticationRequest WebKitAuthenticationRequest;

class SignInDialog
{
public:
    // Whether the prompt handles the request's scheme (other schemes get WebKit's own handling).
    static bool HandlesRequest(WebKitAuthenticationRequest* request);

    // Shows the prompt for the request; fallbackText names the page when the
    // request has no host. done runs once the request is answered.
    SignInDialog(Gtk::Window& parent, WebKitAuthenticationRequest* request, const std::string& fallbackText,
                 std::function<void()> done);
    ~SignInDialog();

    SignInDialog(const SignInDialog&) = delete;
    SignInDialog& operator=(const SignInDialog&) = delete;

private:
    void Answer(bool signIn);

    WebKitAuthenticationRequest* m_request;
    std::unique_ptr<Gtk::Dialog> m_dialog;
    Gtk::Entry* m_userName = nullptr;
    Gtk::Entry* m_password = nullptr;
    Gtk::CheckButton* m_remember = nullptr;
    std::function<void()> m_done;
    bool m_answered = false;
};
