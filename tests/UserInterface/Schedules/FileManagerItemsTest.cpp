// Showing a report in the file manager: the file is selected through the
// file-manager interface of a stand-in on a private bus; without a file
// manager there, its folder is opened instead.
#include "Schedules/Linux/FileManagerItems.h"
#include "Support/PrivateBus.h"
#include "Support/TestHome.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

constexpr const char* kIntrospection = "<node><interface name='org.freedesktop.FileManager1'>"
                                       "<method name='ShowItems'>"
                                       "<arg type='as' direction='in'/><arg type='s' direction='in'/>"
                                       "</method></interface></node>";

GDBusConnection* Connect(const std::string& address)
{
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// A file manager on the bus that records the items it was asked to show.
class FileManagerStandIn
{
public:
    explicit FileManagerStandIn(const std::string& address)
        : m_connection(Connect(address)), m_node(g_dbus_node_info_new_for_xml(kIntrospection, nullptr))
    {
        static const GDBusInterfaceVTable vtable = {&FileManagerStandIn::OnCall, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so that a call sent to the name
        // finds a handler. The null checks come first because the registration reads m_node. Any
        // failure leaves m_ready false.
        if (!m_connection || !m_node ||
            g_dbus_connection_register_object(m_connection, "/org/freedesktop/FileManager1",
                                              m_node->interfaces[0], &vtable, this, nullptr, nullptr) == 0)
            return;
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        m_ready = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
    }
    ~FileManagerStandIn()
    {
        if (m_connection)
        {
            // Closing the connection makes the bus release the name. It also ends calls into this
            // object, whose address was given to the registration.
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
        if (m_node)
            g_dbus_node_info_unref(m_node);
    }
    FileManagerStandIn(const FileManagerStandIn&) = delete;
    FileManagerStandIn& operator=(const FileManagerStandIn&) = delete;

    bool IsReady() const { return m_ready; }
    const std::string& Items() const { return m_items; }

private:
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FileManagerStandIn*>(data);
        GVariantIter* items = nullptr;
        const gchar* startup = nullptr;
        // The iterator is newly allocated and freed below, while strings fetched with & point into
        // parameters and must not be freed.
        g_variant_get(parameters, "(as&s)", &items, &startup);
        const gchar* item = nullptr;
        while (g_variant_iter_next(items, "&s", &item))
            self->m_items += std::string(item) + "\n";
        g_variant_iter_free(items);
        // Sends an empty reply and gives up the invocation. Without it the caller would wait for
        // its time-out.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GDBusConnection* m_connection;
    GDBusNodeInfo* m_node;
    bool m_ready = false;
    std::string m_items;
};

// Shows the file and runs the main context until the answer is known.
FileManagerShown Show(const std::string& path, GDBusConnection* bus, std::string& openedFolder)
{
    // Empty until the callback has run, so that any answer, whichever it is, ends the loop below.
    std::optional<FileManagerShown> shown;
    ShowFileInFileManager(
        path, [&shown](FileManagerShown how) { shown = how; }, bus,
        [&openedFolder](const std::string& uri)
        {
            // Replaces the real opening of a folder: it notes the address and reports success.
            openedFolder = uri;
            return true;
        });
    // TRUE makes each turn wait for an event, so the loop does not spin. The callback refers to
    // the local variable, so the function must not return before it has run.
    while (!shown)
        g_main_context_iteration(nullptr, TRUE);
    return *shown;
}

TEST(FileManagerItems, TheReportIsSelectedOrItsFolderOpened)
{
    TestHome home;
    // The space and the # check the encoding: they must arrive as %20 and %23.
    const std::string report = home.Root().string() + "/My Reports/site #1.site";
    // Declared after home, whose folder it uses, so it is destroyed first.
    PrivateBus bus(home.Root().string() + "/bus");
    ASSERT_TRUE(bus.IsRunning());
    GDBusConnection* client = Connect(bus.Address());
    ASSERT_NE(client, nullptr);
    const std::string folderUri = "file://" + home.Root().string() + "/My%20Reports";

    // No file manager on the bus: the folder opens.
    std::string opened;
    EXPECT_EQ(Show(report, client, opened), FileManagerShown::FolderOpened);
    EXPECT_EQ(opened, folderUri);
    {
        FileManagerStandIn fileManager(bus.Address());
        ASSERT_TRUE(fileManager.IsReady());
        // Emptied so that the check below can tell that no folder was opened this time.
        opened.clear();
        EXPECT_EQ(Show(report, client, opened), FileManagerShown::Selected);
        // OnCall ends each item with a line break, so an exact match also proves that one item was
        // requested, once.
        EXPECT_EQ(fileManager.Items(), "file://" + home.Root().string() + "/My%20Reports/site%20%231.site\n");
        EXPECT_EQ(opened, "");
    }
    g_dbus_connection_close_sync(client, nullptr, nullptr);
    g_object_unref(client);
}

} // namespace
