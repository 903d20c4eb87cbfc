#pragma once
// The crawl driver: runs one scan from beginning to end on the calling (scan)
// thread. It records the scan in the settings, turns the start address and
// the extra addresses into links, runs the web's traversal, turns the
// crawled web into a site map, reports errors the traversal held back and
// writes the performance summary to the log. The host's interactive scan
// and its unattended re-scan both enter a crawl only here.
#include "Foundation/LogContext.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLink;

// Crawl commands.
namespace CrawlCommand
{
inline constexpr int32_t EntireSite = 4; // an interactive scan of the whole site
inline constexpr int32_t Scoped = 5;     // an interactive scan of a folder, a page, or a page and its links
inline constexpr int32_t Rescan = 6;     // the unattended re-scan of the current document
} // namespace CrawlCommand

// Marks of the start and end of a traversal; nothing is attached to them.
void CrawlStartHook();
void CrawlEndHook();

class CCrawler
{
public:
    // The re-scan form: no extra addresses.
    explicit CCrawler(const utfstring& startUrl);
    // The interactive form.
    CCrawler(const utfstring& startUrl, const std::vector<utfstring>& extraUrls);

    // Runs the scan. Errors of the engine never escape: they are shown and
    // logged, and the common tail still runs.
    void Crawl(int32_t command, bool writeTemporary);
    // Builds the extra links and runs the web's traversal with the scope,
    // scan type and traverse mode of the command.
    void RunTraverse(int32_t command, std::unique_ptr<CLink> startLink);

private:
    void WritePerformanceLog();

    utfstring m_startUrl;
    std::vector<utfstring> m_extraUrls;
    CLogTimer m_timer;
};
