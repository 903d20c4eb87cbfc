/*
 * Follows the downloads of a web view from their start to the saved file. Started takes a
 * reference and connects the signals; DecideDestination asks for a target and has WebKit write to
 * a temporary part file; Finished moves that file into place and reports the outcome. m_held
 * covers each accepted download until it ends, m_downloadsInProgress just those with a target, so
 * handlers that find no entry there have nothing to update. m_alive is shared with pending
 * answers, which may arrive after the object is gone.
 */
#include "Windows/AppDownloads.h"

#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/filechooserdialog.h>
#include <webkit/webkit.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

void AppDownloads::DownloadRef::operator()(WebKitDownload* download) const
{
    // Gives back the reference that Started took with g_object_ref, when the m_held entry goes.
    g_object_unref(download);
}

AppDownloads::AppDownloads(Gtk::Window& parent, std::function<void()> changed,
                           std::function<void(const AppDownloadStatus&)> finished)
    : m_parent(parent), m_changed(std::move(changed)), m_finished(std::move(finished))
{
    const std::string desktop = Glib::get_user_special_dir(Glib::UserDirectory::DESKTOP);
    // Without a desktop folder the dialog starts in the home folder; later it opens where the last
    // target was chosen.
    m_initialFolder = desktop.empty() ? Glib::get_home_dir() : desktop;
    m_chooser = [this](const std::string& name, std::function<void(std::optional<Destination>)> answer)
    { ChooseWithDialog(name, std::move(answer)); };
}

AppDownloads::~AppDownloads()
{
    *m_alive = false;
    if (m_session)
        g_signal_handlers_disconnect_by_data(m_session, this);
    for (auto& [download, held] : m_held)
    {
        // Disconnecting comes before cancelling, because cancelling makes WebKit emit signals
        // whose handlers would change m_held during this loop.
        g_signal_handlers_disconnect_by_data(download, this);
        webkit_download_cancel(download);
    }
    // Downloads cut short leave no half file behind.
    for (const auto& [download, status] : m_downloadsInProgress)
        g_unlink(status.partPath.c_str());
}

void AppDownloads::Watch(WebKitWebView* view)
{
    m_view = view;
    // The session is connected once, on the first call. Later calls only change the view, and
    // downloads of a later view are noticed only if it uses the same session.
    if (m_session)
        return;
    m_session = webkit_web_view_get_network_session(view);
    g_signal_connect(m_session, "download-started",
                     G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer data)
                                { static_cast<AppDownloads*>(data)->Started(download); }),
                     this);
}

void AppDownloads::Started(WebKitDownload* download)
{
    // The session reports the downloads of all its views, so those of other views are dropped
    // here.
    if (webkit_download_get_web_view(download) != m_view)
        return;
    m_held.emplace(download,
                   std::unique_ptr<WebKitDownload, DownloadRef>(WEBKIT_DOWNLOAD(g_object_ref(download))));
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* download, const char* name, gpointer data) -> gboolean
                                {
                                    static_cast<AppDownloads*>(data)->DecideDestination(download,
                                                                                        name ? name : "");
                                    // TRUE tells WebKit that the destination comes later; the
                                    // download waits until it is set or the download is cancelled.
                                    return TRUE;
                                }),
                     this);
    g_signal_connect(download, "received-data",
                     G_CALLBACK(+[](WebKitDownload* download, guint64, gpointer data)
                                { static_cast<AppDownloads*>(data)->Progressed(download); }),
                     this);
    g_signal_connect(download, "failed",
                     G_CALLBACK(+[](WebKitDownload* download, GError* error, gpointer data)
                                { static_cast<AppDownloads*>(data)->Failed(download, error); }),
                     this);
    g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* download, gpointer data) {
                         static_cast<AppDownloads*>(data)->Finished(download);
                     }),
                     this);
}

void AppDownloads::DecideDestination(WebKitDownload* download, const std::string& suggestedName)
{
    // The name is the server's: only its last part is a file name.
    std::string name = std::filesystem::path(suggestedName).filename().string();
    // "../a.pdf" has been reduced to "a.pdf", while "a/" has no last part and becomes "download".
    if (name.empty() || name == "." || name == "..")
        name = "download";
    m_chooser(name,
              [this, alive = m_alive, download](std::optional<Destination> destination)
              {
                  // The flag is tested first, as no member may be touched once the object is gone.
                  // The download may also have ended while the user was choosing, in which case
                  // Finished has removed it from m_held.
                  if (!*alive || !m_held.contains(download))
                      return;
                  if (!destination || destination->path.empty())
                  {
                      // Cancelled before it began: nothing to report.
                      g_signal_handlers_disconnect_by_data(download, this);
                      webkit_download_cancel(download);
                      m_held.erase(download);
                      return;
                  }
                  const std::filesystem::path target(destination->path);
                  m_initialFolder = target.parent_path().string();
                  AppDownloadStatus status;
                  status.saveToPath = destination->path;
                  status.allowOverwrite = destination->allowOverwrite;
                  // WebKit writes into a fresh file of our making beside the target.
                  std::string part =
                      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX.part")).string();
                  // The part file is made in the target's folder because rename and link do not
                  // work across file systems: "/home/u/a.pdf" gets "/home/u/.a.pdf.XXXXXX.part",
                  // with the X's replaced to make an unused name.
                  const int descriptor = g_mkstemp_full(part.data(), O_RDWR | O_CLOEXEC, 0600);
                  if (descriptor < 0)
                  {
                      // errno is read before another call can change it. downloadError holds an
                      // errno here and from MoveIntoPlace, but a GError code from Failed.
                      status.downloadError = errno;
                      g_signal_handlers_disconnect_by_data(download, this);
                      webkit_download_cancel(download);
                      m_held.erase(download);
                      m_finished(status);
                      return;
                  }
                  close(descriptor);
                  status.partPath = part;
                  // Entered before WebKit gets the path, so that the progress and end handlers
                  // find it.
                  m_downloadsInProgress[download] = status;
                  // The part file already exists, so WebKit must be allowed to overwrite it; the
                  // answer about the target itself is applied in MoveIntoPlace.
                  webkit_download_set_allow_overwrite(download, TRUE);
                  webkit_download_set_destination(download, part.c_str());
                  m_changed();
              });
}

void AppDownloads::Progressed(WebKitDownload* download)
{
    const auto found = m_downloadsInProgress.find(download);
    if (found == m_downloadsInProgress.end())
        return;
    DownloadProgress& progress = found->second.progress;
    progress.bytesReceived = static_cast<int64_t>(webkit_download_get_received_data_length(download));
    WebKitURIResponse* const response = webkit_download_get_response(download);
    const guint64 length = response ? webkit_uri_response_get_content_length(response) : 0;
    // A missing response or a length of 0 means that the size is unknown, marked by -1.
    progress.bytesExpected = length ? static_cast<int64_t>(length) : -1;
    m_changed();
}

void AppDownloads::Failed(WebKitDownload* download, const GError* error)
{
    const auto found = m_downloadsInProgress.find(download);
    if (found == m_downloadsInProgress.end())
        return;
    // Only the code is noted: WebKit emits "finished" after "failed", and Finished cleans up and
    // reports.
    found->second.downloadError = error ? error->code : -1;
}

void AppDownloads::Finished(WebKitDownload* download)
{
    g_signal_handlers_disconnect_by_data(download, this);
    const auto found = m_downloadsInProgress.find(download);
    if (found != m_downloadsInProgress.end())
    {
        // Copied because erasing invalidates the iterator. The entry goes before m_finished runs,
        // so a percentage asked for there no longer counts this download.
        AppDownloadStatus status = found->second;
        m_downloadsInProgress.erase(found);
        if (!status.downloadError)
            status.downloadError = MoveIntoPlace(status);
        // What is left of a failed download goes; a file already at the target stays.
        if (status.downloadError)
            g_unlink(status.partPath.c_str());
        m_finished(status);
    }
    // Also reached by a download that ended before a target was chosen; its late answer then stops
    // at the m_held test.
    m_held.erase(download);
    m_changed();
}

std::optional<int64_t> AppDownloads::MoveIntoPlace(const AppDownloadStatus& status)
{
    if (status.allowOverwrite)
    {
        // The user agreed to replace the file: one rename, never half a file.
        if (g_rename(status.partPath.c_str(), status.saveToPath.c_str()) != 0)
            return errno;
        return std::nullopt;
    }
    // A second name that refuses to replace anything, then the first name goes.
    if (link(status.partPath.c_str(), status.saveToPath.c_str()) != 0)
        return errno;
    g_unlink(status.partPath.c_str());
    return std::nullopt;
}

int32_t AppDownloads::CalculateDownloadCompletePercent() const
{
    std::vector<DownloadProgress> progress;
    for (const auto& [download, status] : m_downloadsInProgress)
        progress.push_back(status.progress);
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no arguments.
    return ::CalculateDownloadCompletePercent(progress);
}

std::string AppDownloads::GetDownloadCompletePercentString() const
{
    return BuildDownloadCompletePercentText(CalculateDownloadCompletePercent());
}

void AppDownloads::ChooseWithDialog(const std::string& suggestedName,
                                    std::function<void(std::optional<Destination>)> answer)
{
    auto dialog =
        std::make_shared<Gtk::FileChooserDialog>(m_parent, "Save Download", Gtk::FileChooser::Action::SAVE);
    dialog->set_name("downloadSaveDialog");
    dialog->set_modal(true);
    dialog->add_button("Cancel", Gtk::ResponseType::CANCEL);
    dialog->add_button("Save", Gtk::ResponseType::ACCEPT);
    dialog->set_current_name(suggestedName);
    if (!m_initialFolder.empty())
        dialog->set_current_folder(Gio::File::create_for_path(m_initialFolder));
    // The handler holds the dialog it is connected to, which keeps the dialog alive after this
    // method returns. A response other than Save, or no file, answers with no destination.
    dialog->signal_response().connect(
        [dialog, answer = std::move(answer)](int response) mutable
        {
            std::optional<Destination> destination;
            if (response == Gtk::ResponseType::ACCEPT)
                if (const Glib::RefPtr<Gio::File> file = dialog->get_file())
                    // The dialog has asked before choosing an existing file.
                    destination = Destination{file->get_path(), true};
            dialog->hide();
            answer(destination);
            // The dialog goes once its own signal has returned.
            Glib::signal_idle().connect_once([dialog] {});
            // Ends the handler's own hold on the dialog; the idle callback's copy is the one that
            // outlasts the signal.
            dialog.reset();
        });
    dialog->show();
}
