/*
 * Feeds queued page addresses to a small pool of off-screen views and returns the images through
 * the job list. Start and Claim queue work and call Pump, which pairs waiting jobs with idle
 * views. Render then loads and draws by callbacks, and its last step frees the view, reports the
 * image and pumps again, so one finished job sets off the next.
 */
#include "Rendering/ThumbnailRenderer.h"

#include "Foundation/LogContext.h"
#include "WebAccess/Http/BrowserControl.h"

#include <algorithm>

CThumbnailRenderer::CThumbnailRenderer() = default;

// Callbacks test whether the flag still exists, not its value. As the last member declared it is
// destroyed first, so a callback that runs while the views are being destroyed already finds it
// gone.
CThumbnailRenderer::~CThumbnailRenderer()
{
    *m_alive = false;
}

void CThumbnailRenderer::ApplySettings(bool javaScript, const std::string& userAgent)
{
    m_javaScript = javaScript;
    m_userAgent = userAgent;
    for (const std::unique_ptr<View>& view : m_views)
        view->view->ApplySettings(javaScript, userAgent);
}

void CThumbnailRenderer::Start(const std::string& address, int width, int height,
                               std::chrono::milliseconds loadTimeout)
{
    // One time-out is kept for all jobs: a load uses the latest value given, also when its job was
    // queued earlier with another.
    m_loadTimeout = loadTimeout;
    m_jobs.Start(address, width, height);
    Pump();
}

void CThumbnailRenderer::Claim(const std::string& address, int width, int height,
                               std::chrono::milliseconds loadTimeout, Deliver deliver)
{
    m_loadTimeout = loadTimeout;
    m_jobs.Claim(address, width, height, std::move(deliver));
    Pump();
}

void CThumbnailRenderer::DropUnclaimed()
{
    m_jobs.DropUnclaimed();
}

void CThumbnailRenderer::Pump()
{
    for (;;)
    {
        auto idle = std::find_if(m_views.begin(), m_views.end(),
                                 [](const std::unique_ptr<View>& view) { return !view->busy; });
        if (idle == m_views.end() && m_views.size() >= kViews)
            return;
        // Asked for only once a view is free or may still be made, because Next already marks the
        // job as being rendered.
        const std::optional<CThumbnailJobs<OffscreenWebView::Image>::Work> work = m_jobs.Next();
        if (!work)
            return;
        if (idle == m_views.end())
        {
            auto made = std::make_unique<View>();
            made->view = std::make_unique<OffscreenWebView>();
            made->view->ApplySettings(m_javaScript, m_userAgent);
            m_views.push_back(std::move(made));
            idle = std::prev(m_views.end());
        }
        // The reference stays good when m_views grows, since the vector holds pointers and the
        // View objects do not move.
        Render(**idle, *work);
    }
}

void CThumbnailRenderer::Render(View& view, const CThumbnailJobs<OffscreenWebView::Image>::Work& work)
{
    view.busy = true;
    view.view->DrawAtThumbnailSize(work.width, work.height);
    const std::weak_ptr<bool> alive = m_alive;
    // Ends the rendering (at most once) and gives the view its next one.
    auto finish = [this, alive, &view, id = work.id](OffscreenWebView::Image image)
    {
        if (alive.expired())
            return;
        // Freed before the job is reported: the claimer's callback may claim again, and the Pump
        // inside that call can then use this view.
        view.busy = false;
        m_jobs.Finished(id, std::move(image));
        Pump();
    };
    view.view->Load(work.address, m_loadTimeout,
                    [this, alive, &view, work, finish](OffscreenWebView::LoadResult loaded)
                    {
                        if (alive.expired())
                            return;
                        if (loaded == OffscreenWebView::LoadResult::TimedOut)
                            g_theLog.Log(kLogCrawl, "CCreateHTMLImage::LoadURL %hs timed out\n",
                                         RedactUrlForLog(work.address).c_str());
                        if (loaded != OffscreenWebView::LoadResult::Finished)
                        {
                            // A failed load still ends the job, with a null image, so that its
                            // claimer gets an answer and the view is freed.
                            finish(OffscreenWebView::Image(nullptr, cairo_surface_destroy));
                            return;
                        }
                        view.view->Snapshot(work.width, work.height, kDrawTimeout, finish);
                    });
}
