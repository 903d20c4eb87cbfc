// The no-idle-sleep lock against a logind stand-in on a private message bus
// (a dbus-daemon this test starts), and without any bus.
#include "Host/IdleSleepInhibitor.h"
#include "Foundation/LogTestSupport.h"
#include "Support/PrivateBus.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// Four strings in, one descriptor out. GDBus checks incoming calls against this description before
// passing them on, so OnCall can unpack its arguments without checking their types.
constexpr const char* kIntrospection = "<node><interface name='org.freedesktop.login1.Manager'>"
                                       "<method name='Inhibit'>"
                                       "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
                                       "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
                                       "<arg type='h' direction='out'/>"
                                       "</method></interface></node>";

// Answers Inhibit as logind does: a descriptor whose last copy closing ends
// the lock (here the write end of a pipe whose read end it keeps).
class LogindStandIn
{
public:
    // Returns only when Run has reported success or failure. By then m_context and m_loop are set
    // as well, which the destructor relies on.
    explicit LogindStandIn(const std::string& address) : m_thread([this, address] { Run(address); })
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [this] { return m_ready.has_value(); });
    }
    // The quit is handed to the loop's own thread instead of being called from here. Called
    // directly, it could come before g_main_loop_run has started and be lost; as queued work it
    // waits until the loop runs.
    ~LogindStandIn()
    {
        g_main_context_invoke(
            m_context,
            [](gpointer loop) -> gboolean
            {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        // Run uses the members up to its last line, so the thread must end before the pipe is
        // closed and they are destroyed.
        m_thread.join();
        if (m_lockEnd >= 0)
            close(m_lockEnd);
    }

    // Written once before the constructor returns, so it can be read without the mutex.
    bool IsReady() const { return m_ready.value_or(false); }
    // The arguments of the Inhibit call, once one came.
    std::string WaitForCall()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [this] { return !m_call.empty(); });
        return m_call;
    }
    // Returns once every copy of the handed-out descriptor is closed.
    void WaitForRelease() const
    {
        char byte;
        // Nobody writes to the pipe, so the read blocks while a copy of the write end is open and
        // returns 0 when the last one closes. Call it after WaitForCall, since m_lockEnd is set
        // together with m_call.
        while (read(m_lockEnd, &byte, 1) > 0)
        {
        }
    }

private:
    void Run(const std::string& address)
    {
        m_context = g_main_context_new();
        // GDBus delivers calls to the context that is the thread's default when the object is
        // registered, so this must come before the registration for OnCall to run in the loop
        // below.
        g_main_context_push_thread_default(m_context);
        m_loop = g_main_loop_new(m_context, FALSE);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {&LogindStandIn::OnCall, nullptr, nullptr, {}};
        bool ready = false;
        // The object is registered before the name is requested, so whoever finds the name on the
        // bus also finds Inhibit behind it.
        if (connection && node &&
            g_dbus_connection_register_object(connection, "/org/freedesktop/login1", node->interfaces[0],
                                              &vtable, this, nullptr, nullptr) != 0)
        {
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            ready = reply != nullptr;
            if (reply)
                g_variant_unref(reply);
        }
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            // Set on failure too, or the constructor would wait for ever.
            m_ready = ready;
        }
        m_changed.notify_all();
        // Runs even when the setup failed, so the destructor has a loop to quit in both cases.
        g_main_loop_run(m_loop);
        if (connection)
        {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (node)
            g_dbus_node_info_unref(node);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        // GDBus takes a plain function, so the object comes back through the user data given at
        // registration.
        auto* self = static_cast<LogindStandIn*>(data);
        const gchar* what = nullptr;
        const gchar* who = nullptr;
        const gchar* why = nullptr;
        const gchar* mode = nullptr;
        // The & forms point into the parameters instead of copying, so the strings are copied into
        // m_call before the call is answered.
        g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
        int ends[2];
        // Close-on-exec keeps the ends out of programs started later. A copy of the write end
        // inherited there would hold the lock open and keep WaitForRelease from returning.
        if (pipe2(ends, O_CLOEXEC) != 0)
        {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                       "pipe");
            return;
        }
        // The list takes over the write end, so it is not closed separately here.
        GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);
        {
            std::lock_guard<std::mutex> hold(self->m_mutex);
            self->m_lockEnd = ends[0];
            self->m_call = std::string(what) + "|" + who + "|" + why + "|" + mode;
        }
        // The h value is an index into the descriptor list, not a descriptor: 0 means its first
        // entry. The receiver gets its own copy of that descriptor.
        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0), fds);
        // Gives up this side's hold on the write end. Once the reply has been sent, only the
        // caller's copy keeps the lock.
        g_object_unref(fds);
        self->m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Empty while the setup is still running, then whether it succeeded.
    std::optional<bool> m_ready;
    std::string m_call;
    int m_lockEnd = -1;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    // Declared last, so that the mutex, the condition and the other members exist before the
    // thread starts using them.
    std::thread m_thread;
};

// Points the system bus at the address for the life of the object.
class SystemBusAddress
{
public:
    explicit SystemBusAddress(const std::string& address)
    {
        if (const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"))
            m_saved = old;
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    ~SystemBusAddress()
    {
        // An address that was set but empty is put back as such; only one that was not set at all
        // is removed again.
        if (m_saved)
            setenv("DBUS_SYSTEM_BUS_ADDRESS", m_saved->c_str(), 1);
        else
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

private:
    std::optional<std::string> m_saved;
};

} // namespace

TEST(IdleSleepInhibitor, TakesALogindLockAndReleasesIt)
{
    if (access("/usr/bin/dbus-daemon", X_OK) != 0)
        GTEST_SKIP() << "dbus-daemon is not installed";
    TestHome home;
    PrivateBus bus((home.Root() / "bus").string());
    ASSERT_TRUE(bus.IsRunning());
    LogindStandIn logind(bus.Address());
    ASSERT_TRUE(logind.IsReady());
    // Must be in place before the inhibitor is created, which looks for the system bus. Being
    // declared earlier, it also outlives the inhibitor.
    const SystemBusAddress system(bus.Address());

    CIdleSleepInhibitor awake("Running scan");
    // The four Inhibit arguments joined by bars: what is blocked, who asks, why, and the mode.
    EXPECT_EQ(logind.WaitForCall(), "idle:sleep|Quorv|Running scan|block");
    EXPECT_EQ(awake.GetCreateResult(), 0);
    EXPECT_TRUE(awake.IsHeld());
    EXPECT_EQ(awake.Release(), 0);
    EXPECT_FALSE(awake.IsHeld());
    // Shows that the descriptor was really closed, not just that the object reports the lock as
    // gone.
    logind.WaitForRelease();
    // Released once only.
    EXPECT_EQ(awake.Release(), 0);
}

TEST(IdleSleepInhibitor, WithoutASystemBusNothingIsHeldOrReported)
{
    TestHome home;
    // Points at a socket that nothing in the test home creates, so connecting fails. That must
    // look like success with no lock held.
    const SystemBusAddress system("unix:path=" + (home.Root() / "no-bus").string());
    CIdleSleepInhibitor awake("Running scan");
    EXPECT_EQ(awake.GetCreateResult(), 0);
    EXPECT_FALSE(awake.IsHeld());
    EXPECT_EQ(awake.Release(), 0);
}

TEST(IdleSleepInhibitor, ABusWithoutLogindIsNoFailure)
{
    if (access("/usr/bin/dbus-daemon", X_OK) != 0)
        GTEST_SKIP() << "dbus-daemon is not installed";
    TestHome home;
    PrivateBus bus((home.Root() / "bus").string());
    ASSERT_TRUE(bus.IsRunning());
    const SystemBusAddress system(bus.Address());
    CIdleSleepInhibitor awake("Running scan");
    EXPECT_EQ(awake.GetCreateResult(), 0);
    EXPECT_FALSE(awake.IsHeld());
}
