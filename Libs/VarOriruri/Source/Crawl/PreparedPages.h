#pragma once
// The pages the download threads parsed ahead of their visits, one record
// per downloaded page until the scan thread visits it, for a bounded number
// of pages. Guarded by a lock of their own, which is
// never held while the web's lock is taken.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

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
    std::atomic<bool> m_enabled{true};
    std::atomic<int64_t> m_kept{0};
    std::atomic<int64_t> m_filed{0};
    std::mutex m_mutex;
    std::map<const CPage*, std::unique_ptr<CPreparedPage>> m_pages;
};
