/*
 * Asks the desktop's file manager over D-Bus to select a file, and opens the file's folder if that
 * cannot be done. The call is asynchronous, so its state lives in a heap request that travels as
 * the callback's data and is owned again by the callback. A missing connection, an address that
 * cannot be built and a failed call all end in the same folder fallback, and each path reports its
 * outcome once.
 */
#include "Schedules/Linux/FileManagerItems.h"

#include <filesystem>
#include <memory>

namespace
{

// After five seconds without an answer the call ends with an error, and the folder is opened
// instead.
constexpr int kCallTimeoutMs = 5000;

struct CShowRequest
{
    std::string m_folderUri;
    std::function<void(FileManagerShown)> m_done;
    std::function<bool(const std::string&)> m_openFolder;
};

// An empty result stands for failure, for instance for a relative path, which GLib cannot turn
// into a file address.
std::string FileUri(const std::string& path)
{
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    const std::string out = uri ? uri : "";
    g_free(uri);
    return out;
}

bool OpenWithDefaultProgram(const std::string& uri)
{
    return g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr) != FALSE;
}

void OpenFolderInstead(CShowRequest& request)
{
    const auto open = request.m_openFolder ? request.m_openFolder : OpenWithDefaultProgram;
    // An empty folder address counts as failed without trying to open it.
    const bool opened = !request.m_folderUri.empty() && open(request.m_folderUri);
    if (request.m_done)
        request.m_done(opened ? FileManagerShown::FolderOpened : FileManagerShown::Failed);
}

void ShowItemsAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes back the request released by ShowFileInFileManager, so it is freed on both ways out.
    std::unique_ptr<CShowRequest> request(static_cast<CShowRequest*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply)
    {
        g_variant_unref(reply);
        if (request->m_done)
            request->m_done(FileManagerShown::Selected);
        return;
    }
    g_clear_error(&error);
    OpenFolderInstead(*request);
}

} // namespace

void ShowFileInFileManager(const std::string& path, std::function<void(FileManagerShown)> done,
                           GDBusConnection* bus, std::function<bool(const std::string&)> openFolder)
{
    auto request = std::make_unique<CShowRequest>();
    request->m_folderUri = FileUri(std::filesystem::path(path).parent_path().string());
    request->m_done = std::move(done);
    request->m_openFolder = std::move(openFolder);
    const std::string fileUri = FileUri(path);
    // Either branch yields a reference owned here, so the same unref fits a passed bus and the
    // session bus.
    GDBusConnection* connection = bus ? static_cast<GDBusConnection*>(g_object_ref(bus))
                                      : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // On this path done runs before the function returns, not later from the main loop.
    if (!connection || fileUri.empty())
    {
        if (connection)
            g_object_unref(connection);
        OpenFolderInstead(*request);
        return;
    }
    const gchar* items[] = {fileUri.c_str(), nullptr};
    // The ^as format copies the null-terminated array, so the local strings may go away while the
    // call is pending.
    g_dbus_connection_call(connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, ShowItemsAnswered,
                           request.release());
    g_object_unref(connection);
}
