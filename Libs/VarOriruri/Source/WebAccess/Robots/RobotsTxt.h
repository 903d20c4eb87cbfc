#pragma once
// Reads the robots.txt of a crawl's first site: what the server answered
// decides whether the downloaded file is parsed, and a parsed file gives the
// site its allow and block patterns (CRepCompiler). Only an answer with
// status 200 is parsed; 401 and 403 leave a line in the log; any other
// status (404, server errors, time-outs and the engine's other failure
// codes) leaves the site without robots.txt restrictions.
#include "Platform/StringTypes.h"

class CBrowserControl;
class CBrowserPage;

class CRobotsSite;

class CRobotsTxt
{
public:
    // For the site, whose robots.txt has the address given.
    CRobotsTxt(CRobotsSite* site, utfstring address);
    virtual ~CRobotsTxt();

    CRobotsTxt(const CRobotsTxt&) = delete;
    CRobotsTxt& operator=(const CRobotsTxt&) = delete;

    // Downloads the file through the browser control into the page's cache
    // file, hands the response to the site (CRobotsSite::SetRobotsResponse)
    // and acts on it. The caller holds no lock of the crawl.
    void Process(CBrowserControl& browser, CBrowserPage& page);
    // Acts on the server's answer: the status and the cache file that holds
    // the downloaded body.
    void ProcessResponse(int status, const OsString& localFile);
    // Parses the downloaded file into the site's patterns. A file that does
    // not open is skipped without a word.
    void Parse(const OsString& localFile);

    const utfstring& GetAddress() const { return m_address; }

private:
    CRobotsSite* m_site;
    utfstring m_address;
};
