#pragma once
// The diagnostic log: one global context, g_theLog, that appends entries
// whose level is in its mask to "Quorv.log" in the per-user data folder. It
// is off (mask 0) until started. Every entry starts "[HH:MM:SS thread] ",
// carries the error banner when its level has bit 4, and is flushed at once.
#include "Foundation/Threads/ThreadCriticalSection.h"
#include "Platform/StringTypes.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Levels (bits of the mask).
inline constexpr uint32_t kLogTrace = 1;     // detailed trace, persistence, link decisions
inline constexpr uint32_t kLogCrawl = 2;     // crawl information
inline constexpr uint32_t kLogError = 4;     // errors, with the banner
inline constexpr uint32_t kLogThread = 8;    // threads, transfers, collection
inline constexpr uint32_t kLogTiming = 16;   // timing statistics
inline constexpr uint32_t kLogStartup = 128; // start-up and shut-down
inline constexpr uint32_t kLogAll = 0xFFFFFFFFu;

inline constexpr const char* kLogErrorBanner = "************ERROR************";
inline constexpr const wchar_t* kLogFileName = L"Quorv.log";

// What the settings dump is asked for: -1 every setting, 0 only the changed ones.
class CDebugContext
{
public:
    CDebugContext() = default;
    virtual ~CDebugContext() = default;

    int32_t m_level = 0;
};

class CLogContext
{
public:
    static constexpr size_t kUrlBufferSize = 8192;
    static constexpr size_t kUrlMaxStored = 4095;

    CLogContext();
    virtual ~CLogContext();

    CLogContext(const CLogContext&) = delete;
    CLogContext& operator=(const CLogContext&) = delete;

    // Start-up hook of engine start; the context is ready from program load.
    void Init() {}

    // Writes one entry when the level shares a bit with the mask and a file
    // is open; returns the characters written, 0 when nothing was. A level
    // that is off costs one atomic load: no lock, no formatting.
    // "%hs" takes narrow text, "%ls" wide text.
    int Log(uint32_t level, const char* format, ...);
    bool IsOn(uint32_t level) const { return (m_levelMask.load(std::memory_order_relaxed) & level) != 0; }

    // Switches logging on with the mask. When no file is open, the file is
    // the path given or else "Quorv.log" in the data folder, emptied.
    void Start(uint32_t mask, const wchar_t* path = nullptr);
    // Writes the settings dump, closes the file and switches logging off.
    void Stop();

    void SetCrawlUrl(const char* url);
    void SetPageUrl(const char* url);
    const char* GetCrawlUrl() const { return m_crawlUrl; }
    const char* GetPageUrl() const { return m_pageUrl; }

    uint32_t GetLevelMask() const { return m_levelMask.load(std::memory_order_relaxed); }
    // The path of the file once the log has been started.
    OsString GetPath() const;
    bool HasFile() const;
    // The log's lock, for callers that must keep entries of theirs together.
    CThreadCriticalSection& GetLock() { return m_lock; }

private:
    int WriteEntry(uint32_t level, const char* format, va_list args);

    std::atomic<uint32_t> m_levelMask;
    FILE* m_file;
    CThreadCriticalSection m_lock;
    OsString m_path;
    char m_crawlUrl[kUrlBufferSize];
    char m_pageUrl[kUrlBufferSize];
};

extern CLogContext g_theLog;

// While one lives on a thread, the entries that thread writes (of the levels
// that are on) go to its sink, formatted, instead of the file: work done
// ahead on a worker keeps them and writes them (CLogContext::Log with "%hs")
// at the point of the crawl where it would have written them itself.
class CLogCapture
{
public:
    using Sink = std::function<void(uint32_t level, std::string text)>;
    explicit CLogCapture(Sink sink);
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // The capture of the calling thread, if any.
    static CLogCapture* Current();
    void Keep(uint32_t level, std::string text) { m_sink(level, std::move(text)); }

private:
    Sink m_sink;
    CLogCapture* m_outer;
};

// Measures the time of a phase for the log; runs only while the log is on.
// Times are in monotonic nanoseconds.
struct CLogTimer
{
    uint64_t m_start = 0;
    uint64_t m_elapsed = 0;

    void Start();
    void Stop();
    void Add(const CLogTimer& other);
    uint64_t GetMilliseconds() const;
};

// The monotonic clock of CLogTimer, in its units.
uint64_t GetLogTimerTicks();
