#pragma once
// The pages the download threads parsed ahead of their visits, one record
// per downloaded page until the scan thread visits it, for a bounded number
// of pages, and the pages the visit fetcher (a thread of its own while the
// download threads run) fetches and parses for the scan thread. Guarded by a
// lock of their own, which is never held while the web's lock is taken.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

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

    // The visit fetcher: while the download threads (which take the newest
    // pages first) run without a politeness delay, threads that download
    // the pages the scan thread visits next, in its order, and parse each
    // ahead of its visit. `pickNext` gives the page to fetch next, passing
    // over the pages the fetcher has tried already, none when there is none
    // now; the threads look again when woken. Its threads take turns to
    // pick, so a page is tried by one of them, once. It runs from its start
    // until it is stopped, which waits for the fetches under way; stopping
    // one not started does nothing.
    using CTried = std::function<bool(const CPage&)>;
    void StartVisitFetcher(std::function<CPage*(const CTried&)> pickNext, int threads = 1);
    void StopVisitFetcher();
    // On the scan thread as it visits a page: the fetcher looks for the next
    // pages to fetch again.
    void WakeVisitFetcher();
    // Downloads the page as its visit would, and keeps a record of its parse
    // when the page is downloaded by then (not while another thread's
    // download of it is under way); a visit of the page meanwhile waits for
    // both (TakeWhenParsed). A page downloaded already is only parsed, unless
    // it has a record or a parse under way, or its visit has begun.
    void FetchAndParse(CPage& page);
    // Whether the page has a record or a parse under way.
    bool HasParse(const CPage& page) const;
    // On the scan thread, without the web lock: the page's record once no
    // thread fetches or parses it any more.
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
    // Ends a count of the page in m_parsing and tells the waiters, however
    // the work it counted ends.
    class CParseCount;
    // Parses the page (already counted in m_parsing) and keeps its record.
    void Parse(CPage& page);
    // A visit fetcher's thread, from its start to the fetcher's stop: it
    // looks for pages at every wake after the count of wakes it was given.
    void RunVisitFetcher(uint64_t seenWakes);
    // HasParse, with m_mutex held.
    bool HasParseLocked(const CPage& page) const;

    std::atomic<bool> m_enabled{true};
    std::atomic<int64_t> m_kept{0};
    std::atomic<int64_t> m_filed{0};
    mutable std::mutex m_mutex;
    std::map<const CPage*, std::unique_ptr<CPreparedPage>> m_pages;
    // The parses under way, by page, and the end of each.
    std::map<const CPage*, int> m_parsing;
    std::condition_variable m_parsed;
    // The visit fetcher's threads wait to be woken (the wakes are counted)
    // or stopped.
    std::condition_variable m_wokenOrStopped;
    uint64_t m_fetcherWakes = 0;
    bool m_stopVisitFetcher = false;
    std::vector<std::thread> m_visitFetchers;
    // The fetcher's pick and the pages it has tried, under their own lock
    // (taken before the web's lock, which the pick takes).
    std::mutex m_pickMutex;
    std::function<CPage*(const CTried&)> m_pickNext;
    std::unordered_set<const CPage*> m_tried;
};
