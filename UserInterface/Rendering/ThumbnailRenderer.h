#pragma once
// Renders thumbnails in a few off-screen views side by side: each view loads
// a page (ended at "PageTimeout" plus 2 seconds) and draws it at the
// thumbnail's size. Thumbnails started ahead are rendered while the crawl
// does other work and kept until claimed (CThumbnailJobs). The views are
// made as the work needs them, at most kViews. Main thread only.
#include "Rendering/OffscreenWebView.h"
#include "Rendering/ThumbnailJobs.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CThumbnailRenderer
{
public:
    // Views side by side, each with a web process of its own.
    static constexpr size_t kViews = 3;
    // Thumbnails started ahead that may wait, and finished ones kept.
    static constexpr size_t kMaxWaiting = 64;
    static constexpr size_t kMaxFinished = 32;

    using Deliver = std::function<void(OffscreenWebView::Image)>;
    // A thumbnail's drawing gets this long once its page has loaded.
    static constexpr std::chrono::milliseconds kDrawTimeout{20000};

    // The longest a claim can wait, with a margin for a busy main loop: a
    // claimed thumbnail goes first, after at most the renderings under way;
    // each ends by its load's time-out and its drawing's.
    static std::chrono::milliseconds LongestClaimWait(std::chrono::milliseconds loadTimeout)
    {
        return 2 * (loadTimeout + kDrawTimeout) + std::chrono::milliseconds(5000);
    }

    CThumbnailRenderer();
    ~CThumbnailRenderer();
    CThumbnailRenderer(const CThumbnailRenderer&) = delete;
    CThumbnailRenderer& operator=(const CThumbnailRenderer&) = delete;

    // Scripts on or off and the user agent (empty: the view's own), for
    // every view now and later.
    void ApplySettings(bool javaScript, const std::string& userAgent);

    void Start(const std::string& address, int width, int height, std::chrono::milliseconds loadTimeout);
    void Claim(const std::string& address, int width, int height, std::chrono::milliseconds loadTimeout,
               Deliver deliver);
    void DropUnclaimed();

private:
    struct View
    {
        std::unique_ptr<OffscreenWebView> view;
        bool busy = false;
    };

    // Gives every idle view (made when needed) its next thumbnail.
    void Pump();
    void Render(View& view, const CThumbnailJobs<OffscreenWebView::Image>::Work& work);

    CThumbnailJobs<OffscreenWebView::Image> m_jobs{kMaxWaiting, kMaxFinished};
    std::vector<std::unique_ptr<View>> m_views;
    std::chrono::milliseconds m_loadTimeout{0};
    bool m_javaScript = true;
    std::string m_userAgent;
    // Cleared when the renderer goes: a view's late callback then does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
