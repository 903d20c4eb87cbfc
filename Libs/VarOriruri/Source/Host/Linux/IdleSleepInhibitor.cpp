// The no-idle-sleep lock as a logind inhibitor lock: the Inhibit call of
// org.freedesktop.login1.Manager answers with a file descriptor, and the
// lock lasts until every copy of that descriptor is closed. A private
// connection is made for the call and closed after it; the descriptor
// keeps the lock on its own.
#include "Host/IdleSleepInhibitor.h"

#include "Foundation/LogContext.h"
#include "Platform/AppHost.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace
{

constexpr int kCallTimeoutMs = 10000;
// A failure whose error carries no code of its own.
constexpr int kUnknownFailure = -1;

struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree
{
    void operator()(GError* error) const { g_error_free(error); }
};
struct TextFree
{
    void operator()(gchar* text) const { g_free(text); }
};
struct VariantUnref
{
    void operator()(GVariant* value) const { g_variant_unref(value); }
};

using ErrorHolder = std::unique_ptr<GError, ErrorFree>;

// Nobody answers for logind on this bus: there is nothing to inhibit.
bool IsNoLogind(const GError* error)
{
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

int CodeOf(const GError* error)
{
    return error && error->code != 0 ? error->code : kUnknownFailure;
}

} // namespace

CIdleSleepInhibitor::CIdleSleepInhibitor(const char* why)
{
    GError* raw = nullptr;
    const std::unique_ptr<gchar, TextFree> address(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw));
    ErrorHolder error(raw);
    if (!address)
    {
        g_theLog.Log(kLogTrace, "CIdleSleepInhibitor: no system bus: %hs\n", error ? error->message : "");
        return;
    }
    const std::unique_ptr<GDBusConnection, ObjectUnref> connection(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    error.reset(raw);
    if (!connection)
    {
        g_theLog.Log(kLogTrace, "CIdleSleepInhibitor: no system bus: %hs\n", error ? error->message : "");
        return;
    }

    GUnixFDList* rawFds = nullptr;
    const utfstring who = AppGetName();
    const std::unique_ptr<GVariant, VariantUnref> reply(g_dbus_connection_call_with_unix_fd_list_sync(
        connection.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
        "org.freedesktop.login1.Manager", "Inhibit",
        g_variant_new("(ssss)", "idle:sleep", who.c_str(), why ? why : "", "block"), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &rawFds, nullptr, &raw));
    const std::unique_ptr<GUnixFDList, ObjectUnref> fds(rawFds);
    error.reset(raw);
    if (!reply)
    {
        if (IsNoLogind(error.get()))
            g_theLog.Log(kLogTrace, "CIdleSleepInhibitor: no logind: %hs\n", error->message);
        else
        {
            g_theLog.Log(kLogTrace, "CIdleSleepInhibitor: Inhibit failed: %hs\n",
                         error ? error->message : "");
            m_createResult = CodeOf(error.get());
        }
    }
    else
    {
        gint32 index = -1;
        g_variant_get(reply.get(), "(h)", &index);
        m_fd = fds ? g_unix_fd_list_get(fds.get(), index, &raw) : -1;
        error.reset(raw);
        if (m_fd < 0)
            m_createResult = CodeOf(error.get());
    }
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
}

CIdleSleepInhibitor::~CIdleSleepInhibitor()
{
    Release();
}

int CIdleSleepInhibitor::Release()
{
    if (m_fd < 0)
        return 0;
    const int result = close(m_fd);
    m_fd = -1;
    return result == 0 ? 0 : errno;
}
