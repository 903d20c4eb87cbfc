#pragma once
// The main web view's file downloads through WebKit: each download asks
// where to save (the chooser; a save dialog by default, which asks before
// replacing a file), records its progress while it runs and reports its end.
// A file is replaced only when the chooser says the user agreed to it: WebKit
// writes into a fresh file of its own beside the destination, which takes
// the destination's name only when the download has ended well.
// Downloads of other web views (the off-screen renderer's) are left alone.
#include "Text/BrowserTexts.h"

#include <gtkmm/window.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitWebView WebKitWebView;

// One running download.
struct AppDownloadStatus
{
    DownloadProgress progress;
    std::string saveToPath;
    // The fresh file WebKit writes into; renamed to saveToPath at the end.
    std::string partPath;
    bool allowOverwrite = false;
    // WebKit's download error code, or the system's error number when the file could not take its name.
    std::optional<int64_t> downloadError;
};

class AppDownloads
{
public:
    // Where to save: the path, or none to cancel, and whether an existing
    // file there may be replaced.
    struct Destination
    {
        std::string path;
        bool allowOverwrite = false;
    };
    using Chooser = std::function<void(const std::string& suggestedName,
                                       std::function<void(std::optional<Destination>)> answer)>;

    // changed runs whenever a download starts, progresses or ends; finished
    // once for each download that ends, with its record.
    AppDownloads(Gtk::Window& parent, std::function<void()> changed,
                 std::function<void(const AppDownloadStatus&)> finished);
    ~AppDownloads();

    AppDownloads(const AppDownloads&) = delete;
    AppDownloads& operator=(const AppDownloads&) = delete;

    // Takes the downloads the web view starts.
    void Watch(WebKitWebView* view);
    // Replaces the save dialog (the self-test answers without one).
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    size_t GetCount() const { return m_downloadsInProgress.size(); }
    int32_t CalculateDownloadCompletePercent() const;
    std::string GetDownloadCompletePercentString() const;
    // The folder the save dialog opens in; the last folder saved to.
    const std::string& GetInitialFolder() const { return m_initialFolder; }

private:
    struct DownloadRef
    {
        void operator()(WebKitDownload* download) const;
    };
    void Started(WebKitDownload* download);
    void DecideDestination(WebKitDownload* download, const std::string& suggestedName);
    void Progressed(WebKitDownload* download);
    void Failed(WebKitDownload* download, const GError* error);
    void Finished(WebKitDownload* download);
    // Gives the finished download's file its name; the error number when it cannot.
    static std::optional<int64_t> MoveIntoPlace(const AppDownloadStatus& status);
    void ChooseWithDialog(const std::string& suggestedName,
                          std::function<void(std::optional<Destination>)> answer);

    Gtk::Window& m_parent;
    std::function<void()> m_changed;
    std::function<void(const AppDownloadStatus&)> m_finished;
    Chooser m_chooser;
    WebKitNetworkSession* m_session = nullptr;
    WebKitWebView* m_view = nullptr;
    std::map<WebKitDownload*, AppDownloadStatus> m_downloadsInProgress;
    // Downloads that asked where to go, held until they end.
    std::map<WebKitDownload*, std::unique_ptr<WebKitDownload, DownloadRef>> m_held;
    std::string m_initialFolder;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
