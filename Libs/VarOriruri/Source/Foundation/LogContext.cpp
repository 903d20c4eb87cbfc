// The diagnostic log.
#include "Foundation/LogContext.h"

#include "Foundation/RedactUserInfo.h"
#include "Foundation/SettingsAccess.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Platform/WinPort.h"

#include <cstring>
#include <ctime>

CLogContext g_theLog;

namespace
{

// Characters (code points) of a UTF-8 text.
int CountCharacters(const utfstring& text)
{
    int count = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9, where C3 counts and
    // A9 does not, giving 1.
    for (const unsigned char byte : text)
        if ((byte & 0xC0) != 0x80)
            ++count;
    return count;
}

void CopyUrl(char* target, const char* url)
{
    // Redaction runs before the cut to length, so it sees the whole address. A null url stores an
    // empty text.
    const utfstring clean = url ? RedactUserInfo(url) : utfstring();
    const size_t length = strnlen(clean.c_str(), CLogContext::kUrlMaxStored);
    if (length)
        memcpy(target, clean.data(), length);
    target[length] = 0;
}

// The innermost capture of each thread; captures on other threads are unaffected.
thread_local CLogCapture* t_capture = nullptr;

} // namespace

// The previous capture is remembered before this one takes its place, which lets captures nest.
CLogCapture::CLogCapture(Sink sink) : m_sink(std::move(sink)), m_outer(t_capture)
{
    t_capture = this;
}

CLogCapture::~CLogCapture()
{
    // Puts back the enclosing capture, so captures must end in reverse order of creation and on
    // the thread that made them.
    t_capture = m_outer;
}

CLogCapture* CLogCapture::Current()
{
    return t_capture;
}

CLogContext::CLogContext() : m_levelMask(0), m_file(nullptr)
{
    m_crawlUrl[0] = 0;
    m_pageUrl[0] = 0;
}

CLogContext::~CLogContext()
{
    if (m_file)
        fclose(m_file);
    m_file = nullptr;
}

int CLogContext::Log(uint32_t level, const char* format, ...)
{
    // The mask is tested before anything else so that a level that is off
    // costs neither the lock nor any formatting.
    if (!IsOn(level))
        return 0;
    va_list args;
    va_start(args, format);
    if (CLogCapture* capture = t_capture)
    {
        // A captured entry is passed on without clock, thread or banner, and needs no open file.
        // The sink runs without this function taking the log's lock.
        std::string text = VFormatString(format ? format : "", args);
        va_end(args);
        // Counted before the text is moved into the sink.
        const int characters = CountCharacters(text);
        capture->Keep(level, std::move(text));
        return characters;
    }
    const int written = WriteEntry(level, format, args);
    va_end(args);
    return written;
}

int CLogContext::WriteEntry(uint32_t level, const char* format, va_list args)
{
    // Start calls Log while holding this lock, so the lock must allow the same thread to enter
    // again.
    CCriticalSectionLock hold(m_lock);
    // The mask is tested again under the lock, because Stop may have closed the file since Log
    // looked.
    if (!m_file || !IsOn(level))
        return 0;

    char clock[256] = "";
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local))
        strftime(clock, sizeof clock, "%H:%M:%S", &local);
    utfstring entry = FormatString("[%s %lu] ", clock, GetThreadId());
    if (level & kLogError)
        entry += kLogErrorBanner;
    // Whatever address a line names, its password stays out of the log.
    entry += RedactUserInfo(VFormatString(format ? format : "", args));

    fwrite(entry.data(), 1, entry.size(), m_file);
    fflush(m_file);
    return CountCharacters(entry);
}

void CLogContext::Start(uint32_t mask, const wchar_t* path)
{
    CCriticalSectionLock hold(m_lock);
    // Set before the Log call below, which would otherwise be filtered out by the old mask.
    m_levelMask.store(mask);
    const CSettingsAccess& settings = GetSettingsAccess();
    // With a file already open, a further Start changes only the mask and ignores the path.
    if (!m_file)
    {
        m_path = (settings.dataFolder ? settings.dataFolder() : OsString()) + kLogFileName;
        if (path && *path)
            m_path = path;
        FILE* file = nullptr;
        // If opening fails, m_file stays null and WriteEntry drops entries, though the mask
        // remains on and m_path is set.
        if (OpenFile(&file, m_path.c_str(), L"w") == 0)
            m_file = file;
    }
    // Appears only when the mask includes kLogCrawl: a mask of 4 gives 4 & 2 = 0 and no start
    // line.
    Log(kLogCrawl, "Start logging %hs webview=%d\n", AppGetVersion().c_str(),
        settings.webView ? settings.webView() : 0);
}

void CLogContext::Stop()
{
    CCriticalSectionLock hold(m_lock);
    CDebugContext context;
    context.m_level = -1;
    // The dump runs while the file is open and the mask still set, so entries it logs can reach
    // the file.
    if (const auto dump = GetSettingsAccess().dump)
        dump(context);
    if (m_file)
        fclose(m_file);
    // Null lets a later Start open a file again and keeps the destructor from closing this one
    // twice.
    m_file = nullptr;
    m_levelMask.store(0);
}

void CLogContext::SetCrawlUrl(const char* url)
{
    CopyUrl(m_crawlUrl, url);
}

void CLogContext::SetPageUrl(const char* url)
{
    CopyUrl(m_pageUrl, url);
}

OsString CLogContext::GetPath() const
{
    // Locking changes the lock object, hence the cast in a const method; the path is copied while
    // the lock is held.
    CCriticalSectionLock hold(const_cast<CThreadCriticalSection&>(m_lock));
    return m_path;
}

bool CLogContext::HasFile() const
{
    CCriticalSectionLock hold(const_cast<CThreadCriticalSection&>(m_lock));
    return m_file != nullptr;
}

uint64_t GetLogTimerTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before multiplying: 2 s and 500 ns give 2000000500.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void CLogTimer::Start()
{
    if (g_theLog.GetLevelMask() != 0)
        m_start = GetLogTimerTicks();
}

void CLogTimer::Stop()
{
    // Adds to the earlier total, so several Start and Stop pairs sum up the time of one phase.
    if (g_theLog.GetLevelMask() != 0)
        m_elapsed += GetLogTimerTicks() - m_start;
}

void CLogTimer::Add(const CLogTimer& other)
{
    m_start += other.m_start;
    m_elapsed += other.m_elapsed;
}

// Integer division drops the remainder: 1999999 ns gives 1 ms.
uint64_t CLogTimer::GetMilliseconds() const
{
    // The clock counts nanoseconds: the time base is 1/1.
    return m_elapsed / 1000000u;
}
