#pragma once
// The loader and image maker over the off-screen view, for any thread: each
// step runs on the main thread while the caller waits, every wait bounded
// (a load by "PageTimeout" plus 2 seconds, a snapshot or script by a fixed
// time). The view is made, used and released on the main thread only.
#include "Rendering/OffscreenWebView.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CCreateHTMLImage
{
public:
    CCreateHTMLImage();
    ~CCreateHTMLImage();
    CCreateHTMLImage(const CCreateHTMLImage&) = delete;
    CCreateHTMLImage& operator=(const CCreateHTMLImage&) = delete;

    // Makes the view (again) and releases it; on the main thread.
    void CreateView();
    void ReleaseView();
    bool HasView() const { return m_hasView; }
    // The main window's rendering area, asked on the main thread before
    // each load (null while there is none): the view renders there.
    void SetRenderingArea(std::function<GtkWidget*()> area) { m_area = std::move(area); }
    // Runs the action on the view on the main thread and waits; nothing
    // without a view.
    void WithView(const std::function<void(OffscreenWebView&)>& action);

    // Loads the address; true when it finished loading in time. Only http,
    // https and file addresses load, a file folder never.
    bool LoadURL(const std::string& address);
    // The loaded page as an image of exactly width x height pixels; none
    // while it is still loading.
    OffscreenWebView::Image RenderThumbnail(int width, int height);
    // The value of the script in the loaded page when it is a text.
    std::optional<std::string> EvaluateScript(const std::string& script);

    // Whether the address is one the view may load.
    static bool IsLoadableAddress(const std::string& address);
    // A load's time: "PageTimeout" plus 2 seconds.
    static std::chrono::milliseconds LoadTimeout();

private:
    std::unique_ptr<OffscreenWebView> m_view; // main thread only
    std::function<GtkWidget*()> m_area;
    std::atomic<bool> m_hasView{false};
};
