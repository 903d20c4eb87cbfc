// STAND-IN, until the HTTP client is built: the header request of alias
// resolution goes through the application's browser control, which does not
// exist yet; the request then fails as a connection failure would, so no
// alias is ever recorded. The HTTP client's merge replaces the body with
// CBrowserControl::DownloadHeaders.
#include "Crawl/LinkResolve.h"
#include "Foundation/PageStatus.h"

CPageHeaders RequestHeadersThroughBrowser(const utfstring&)
{
    CPageHeaders headers;
    headers.SetStatus(kStatusCannotConnect);
    return headers;
}
