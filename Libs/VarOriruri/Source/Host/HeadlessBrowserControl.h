#pragma once
// The browser control of runs without a user interface: the HTTP client in
// full, with no main view to show pages in and no off-screen view to render
// them ("not available").
#include "WebAccess/Http/BrowserControl.h"

class CHeadlessBrowserControl : public CBrowserControl
{
public:
    CHeadlessBrowserControl() : CBrowserControl(std::make_unique<CHeadlessThumbnail>()) {}

    // Nothing is shown; the record stays in its birth state.
    CPageHeaders ViewPage(CBrowserPage&, int) override { return CPageHeaders(); }
    utfstring GetTitle() override { return {}; }
    utfstring GetUrl() override { return {}; }
};
