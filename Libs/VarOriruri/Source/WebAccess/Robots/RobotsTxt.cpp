#include "WebAccess/Robots/RobotsTxt.h"

#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "WebAccess/Http/BrowserControl.h"
#include "WebAccess/Robots/RobotsCompiler.h"

#include <fstream>
#include <utility>

CRobotsTxt::CRobotsTxt(CRobotsSite* site, utfstring address) : m_site(site), m_address(std::move(address)) {}

CRobotsTxt::~CRobotsTxt() = default;

void CRobotsTxt::Process(CBrowserControl& browser, CBrowserPage& page)
{
    CPageHeaders headers = browser.DownloadPage(page);
    const int status = headers.GetStatus();
    const OsString file = page.GetCacheFilePath();
    if (m_site)
        m_site->SetRobotsResponse(std::move(headers), file);
    ProcessResponse(status, file);
}

// The robots.txt answer by its status: RFC 9309 section 2.3.1
// (https://www.rfc-editor.org/rfc/rfc9309#section-2.3.1). Redirects were
// followed by the client (2.3.1.2).
// Departure: only a 200 answer is parsed; any other status leaves the site
// without rules, so a 5xx or unreachable robots.txt (2.3.1.4) allows all.
void CRobotsTxt::ProcessResponse(int status, const OsString& localFile)
{
    if (status == 200)
        Parse(localFile);
    else if (status == 401 || status == 403)
        g_theLog.Log(kLogCrawl, "CRobotsTxt::Process: robots.txt returned status=%d\n", status);
}

void CRobotsTxt::Parse(const OsString& localFile)
{
    std::ifstream input(OsToNarrow(localFile));
    // The robots.txt page has no title of its own before it is parsed.
    g_theLog.Log(kLogCrawl, "\nCRobotsTxt::Parse %hs (%hs)\n", "", m_address.c_str());
    if (!input.is_open())
        return;
    CRepCompiler compiler(m_site, input);
    compiler.Parse();
}
