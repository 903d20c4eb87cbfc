#pragma once
// The pages the download threads parsed ahead of their visits, one record
// per downloaded page until the scan thread visits it, for a bounded number
// of pages, and the page the scan thread asks the visit parser (a thread of
// its own while the download threads run) to parse for it. Guarded by a
// lock of their own, which is never held while the web's lock is taken.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class CPage;
class CPreparedPage;

class CPreparedPages
{
public:
    CPreparedPages();
    ~CPreparedPages();
    CPreparedPages(const CPreparedPages&) = delete;
    CPreparedPages& operator=(const CPreparedPages&) = delete;

    // On the download thread that has just downloaded the page: parses it
    // ahead of its visit when it is an HTML page of the start site with a
    // file to read, and keeps the record in place of any earlier one (unless
    // as many records as are kept wait already).
    void PrepareAhead(CPage& page);
    // The page's record, taken out (none when there is none).
    std::unique_ptr<CPreparedPage> Take(const CPage& page);

    // On the scan thread, about to parse the page it visits: asks the visit
    // parser to parse it, unless a record waits for the page or a parse of
    // it is under way. False when nothing was asked (none waits for the
    // answer then), or when parsing ahead is off.
    bool AskForParse(CPage& page);
    // Parses the page the scan thread asked for, if any, and keeps its
    // record. False when none was asked for.
    bool ParseAskedPage();
    // The visit parser: a thread that parses each page the scan thread asks
    // for as soon as it is asked, from its start until it is stopped (which
    // waits for a parse under way); stopping one not started does nothing.
    void StartVisitParser();
    void StopVisitParser();
    // On the scan thread, without the web lock: the page's record once no
    // thread parses the page any more; an ask no thread took is withdrawn
    // (none then, and the visit parses the page itself).
    std::unique_ptr<CPreparedPage> TakeWhenParsed(const CPage& page);
    // Drops the page's record, if any.
    void Discard(const CPage& page);
    // Drops every record (the crawl ended or the web was cleared).
    void Clear();

    // Whether pages are parsed ahead (on by default; tests compare a crawl
    // with it off).
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    // How many records were kept, and how many visits filed one, since the
    // process began (the crawl's log and tests read them).
    int64_t GetKeptCount() const { return m_kept; }
    int64_t GetFiledCount() const { return m_filed; }
    void NoteFiled() { ++m_filed; }

private:
    // Parses the page (already counted in m_parsing) and keeps its record;
    // the count goes, and waiters are told, however the parse ends.
    void Parse(CPage& page);

    std::atomic<bool> m_enabled{true};
    std::atomic<int64_t> m_kept{0};
    std::atomic<int64_t> m_filed{0};
    std::mutex m_mutex;
    std::map<const CPage*, std::unique_ptr<CPreparedPage>> m_pages;
    // The parses under way, by page, and the end of each.
    std::map<const CPage*, int> m_parsing;
    std::condition_variable m_parsed;
    // The page the scan thread asked to be parsed, until a thread takes it.
    CPage* m_asked = nullptr;
    // The visit parser waits for an ask or its stop.
    std::condition_variable m_askedOrStopped;
    bool m_stopVisitParser = false;
    std::thread m_visitParser;
};
