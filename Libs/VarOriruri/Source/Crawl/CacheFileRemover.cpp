#include "Crawl/CacheFileRemover.h"

#include "Foundation/Text/TextConversion.h"
#include "Foundation/Threads/WakeSignal.h"

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace
{
// The download threads are woken for every batch this large; the scan
// thread removes its files itself while this many are queued.
constexpr size_t kWakeBatch = 32;
constexpr size_t kMostQueued = 512;

void RemoveNow(const OsString& path)
{
    std::error_code ignored;
    std::filesystem::remove(OsToNarrow(path), ignored);
    // Few pages have a rendered copy: looking costs no lock, where removing
    // a missing file locks the folder against the other threads' files.
    const std::string rendered = OsToNarrow(path + L".dom");
    if (std::filesystem::symlink_status(rendered, ignored).type() != std::filesystem::file_type::not_found)
        std::filesystem::remove(rendered, ignored);
}
} // namespace

void CCacheFileRemover::Remove(OsString path)
{
    if (path.empty())
        return;
    if (m_deferring)
    {
        size_t queued = 0;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            if (m_queued.size() < kMostQueued)
            {
                m_queued.push_back(std::move(path));
                queued = m_queued.size();
            }
        }
        if (queued % kWakeBatch == 0 && queued != 0)
            CrawlWakeSignal().Notify();
        if (queued != 0)
            return;
    }
    RemoveNow(path);
}

void CCacheFileRemover::RemoveQueued()
{
    std::vector<OsString> taken;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        taken.swap(m_queued);
    }
    for (const OsString& path : taken)
        RemoveNow(path);
}

void CCacheFileRemover::SetDeferring(bool deferring)
{
    m_deferring = deferring;
    if (!deferring)
        RemoveQueued();
}
