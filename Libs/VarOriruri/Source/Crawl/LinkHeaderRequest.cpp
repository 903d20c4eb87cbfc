// The header request of alias resolution: a header-only request through the
// application's browser control. A transport failure comes back as an
// engine status in the record, never as an error.
#include "Crawl/LinkResolve.h"
#include "Platform/AppHost.h"
#include "WebAccess/Http/BrowserControl.h"

CPageHeaders RequestHeadersThroughBrowser(const utfstring& url)
{
    if (CBrowserControl* browser = AppGetBrowserControl())
        return browser->DownloadHeaders(url);
    CPageHeaders headers;
    headers.SetStatus(kStatusCannotConnect);
    return headers;
}
