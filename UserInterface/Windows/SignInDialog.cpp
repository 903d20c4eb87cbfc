/*
 * Runs a modal prompt around one WebKit authentication request and turns the outcome into a single
 * answer. The constructor takes its own reference to the request, builds and shows the dialog,
 * then leaves the rest to signals. Both the dialog's response and the request's "cancelled" signal
 * lead to Answer, where m_answered lets the first one through and drops later ones. The destructor
 * cancels a request that is still open, but does so without running the done callback.
 */
#include "Windows/SignInDialog.h"

#include "Look/WidgetStyle.h"

#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <webkit/webkit.h>

bool SignInDialog::HandlesRequest(WebKitAuthenticationRequest* request)
{
    switch (webkit_authentication_request_get_scheme(request))
    {
    case WEBKIT_AUTHENTICATION_SCHEME_DEFAULT:
    case WEBKIT_AUTHENTICATION_SCHEME_HTML_FORM:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
        return true;
    // NTLM, Negotiate, client certificate and server trust requests end up here, as does any
    // scheme not listed above.
    default:
        return false;
    }
}

// Takes a reference that the destructor releases, so the request outlives WebKit's own use of it
// while the prompt exists. The signal handlers below capture this object's address.
SignInDialog::SignInDialog(Gtk::Window& parent, WebKitAuthenticationRequest* request,
                           const std::string& fallbackText, std::function<void()> done)
    : m_request(WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request))), m_done(std::move(done))
{
    m_dialog = std::make_unique<Gtk::Dialog>("Sign in", parent, true);
    m_dialog->set_name("signInDialog");
    m_dialog->set_resizable(false);
    const char* const host = webkit_authentication_request_get_host(request);
    // A null or empty host both select fallbackText; a host such as "example.org" is shown as it
    // is.
    const std::string text = host && *host ? std::string(host) : fallbackText;

    auto* const grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_margin(18);
    grid->set_row_spacing(8);
    grid->set_column_spacing(10);
    auto* const message = Gtk::make_managed<Gtk::Label>();
    message->set_markup("<b>Sign in</b>");
    message->set_xalign(0);
    auto* const site = Gtk::make_managed<Gtk::Label>(text);
    site->set_name("signInSiteLabel");
    site->set_xalign(0);
    // A long host loses its middle, so its start and its end both stay readable.
    site->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    site->set_max_width_chars(50);
    grid->attach(*message, 0, 0, 2, 1);
    grid->attach(*site, 0, 1, 2, 1);

    auto* const userLabel = Gtk::make_managed<Gtk::Label>("Username");
    userLabel->set_xalign(1);
    m_userName = Gtk::make_managed<Gtk::Entry>();
    m_userName->set_name("signInUserNameField");
    m_userName->set_hexpand(true);
    SetAccessibleLabel(*m_userName, "Username");
    auto* const passwordLabel = Gtk::make_managed<Gtk::Label>("Password");
    passwordLabel->set_xalign(1);
    m_password = Gtk::make_managed<Gtk::Entry>();
    m_password->set_name("signInPasswordField");
    m_password->set_visibility(false);
    // The purpose is only a hint to input methods; hiding the characters is the work of
    // set_visibility above.
    m_password->set_input_purpose(Gtk::InputPurpose::PASSWORD);
    SetAccessibleLabel(*m_password, "Password");
    m_remember = Gtk::make_managed<Gtk::CheckButton>("Remember this password");
    m_remember->set_name("rememberPasswordCheckBox");
    grid->attach(*userLabel, 0, 2);
    grid->attach(*m_userName, 1, 2);
    grid->attach(*passwordLabel, 0, 3);
    grid->attach(*m_password, 1, 3);
    grid->attach(*m_remember, 1, 4);
    // Without a place to keep it, nothing is offered to remember.
    m_remember->set_visible(webkit_authentication_request_can_save_credentials(request));
    m_dialog->get_content_area()->append(*grid);

    // A credential the keyring already holds for the site fills the fields.
    if (WebKitCredential* const proposed = webkit_authentication_request_get_proposed_credential(request))
    {
        if (const char* const user = webkit_credential_get_username(proposed))
            m_userName->set_text(user);
        // A stored credential can carry a user name without a password, so each field is filled on
        // its own.
        if (webkit_credential_has_password(proposed))
            m_password->set_text(webkit_credential_get_password(proposed));
        // The proposed credential is a copy owned by the caller; the entries hold their own text
        // by now.
        webkit_credential_free(proposed);
    }

    m_dialog->add_button("Close", Gtk::ResponseType::CLOSE)->set_name("closeSignInButton");
    m_dialog->add_button("Sign In", Gtk::ResponseType::OK)->set_name("signInButton");
    m_dialog->set_default_response(Gtk::ResponseType::OK);
    // Enter in either field triggers the default response set above, the same as pressing "Sign
    // In".
    m_userName->set_activates_default(true);
    m_password->set_activates_default(true);
    // Only OK signs in. Closing the window or pressing Escape gives another response and so counts
    // as a cancel.
    m_dialog->signal_response().connect([this](int response) { Answer(response == Gtk::ResponseType::OK); });
    // WebKit may give up on the request itself (the load was stopped).
    g_signal_connect(m_request, "cancelled", G_CALLBACK(+[](WebKitAuthenticationRequest*, gpointer data) {
                         static_cast<SignInDialog*>(data)->Answer(false);
                     }),
                     this);
    m_dialog->show();
}

SignInDialog::~SignInDialog()
{
    // Disconnecting comes first so that the cancel below cannot call back into Answer on an object
    // being destroyed. The reference is dropped only after the last use of the request.
    g_signal_handlers_disconnect_by_data(m_request, this);
    if (!m_answered)
        webkit_authentication_request_cancel(m_request);
    g_object_unref(m_request);
    m_dialog->hide();
}

void SignInDialog::Answer(bool signIn)
{
    if (m_answered)
        return;
    // Set before the request is answered and the dialog hidden, so a further response raised by
    // either step returns at the check above.
    m_answered = true;
    g_signal_handlers_disconnect_by_data(m_request, this);
    if (signIn)
    {
        const WebKitCredentialPersistence persistence = m_remember->get_active()
                                                            ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT
                                                            : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION;
        // WebKit copies both strings, so the temporaries from get_text need to last only for this
        // call.
        WebKitCredential* const credential = webkit_credential_new(
            m_userName->get_text().c_str(), m_password->get_text().c_str(), persistence);
        webkit_authentication_request_authenticate(m_request, credential);
        webkit_credential_free(credential);
    }
    else
    {
        webkit_authentication_request_cancel(m_request);
    }
    m_dialog->hide();
    // Runs last, on the sign-in and the cancel path alike, when the request is answered and the
    // dialog hidden. No member is used after it.
    m_done();
}
