#pragma once
// The web-view half of the browser control: an off-screen view that renders
// thumbnails and the document that a page's scripts build. The desktop
// program supplies one over its web engine; runs without a display use the
// headless one, which has neither.
#include "Foundation/StringTypes.h"

class CThumbnail
{
public:
    virtual ~CThumbnail() = default;

    // Creates the off-screen view and applies the settings to it.
    virtual void Init() = 0;
    // Applies the JavaScript and user-agent settings to the view.
    virtual void UpdateSettings() = 0;
    virtual void ReleaseWebView() = 0;
    // Renders the address and writes a PNG thumbnail to the path; false
    // when no thumbnail was made.
    virtual bool SaveThumbnail(const utfstring& address, const OsString& path) = 0;
    // Loads the address, lets its scripts run and gives the rendered
    // document as HTML; false when there is none.
    virtual bool GetDomSnapshot(const utfstring& address, utfstring& snapshot) = 0;
};

// No web view: every rendering is "not available".
class CHeadlessThumbnail : public CThumbnail
{
public:
    void Init() override {}
    void UpdateSettings() override {}
    void ReleaseWebView() override {}
    bool SaveThumbnail(const utfstring&, const OsString&) override { return false; }
    bool GetDomSnapshot(const utfstring&, utfstring&) override { return false; }
};
