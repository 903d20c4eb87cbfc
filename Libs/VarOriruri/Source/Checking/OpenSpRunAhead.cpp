#include "Checking/OpenSpRunAhead.h"

#include "Checking/Linux/OpenSpForkRun.h"

#include "Checking/OpenSpRecording.h"
#include "Checking/OpenSpWayChooser.h"
#include "Foundation/Files/FileHandle.h"
#include "Foundation/Threads/ReleaseInbox.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// Recordings kept at once besides the runs under way: their bytes, and the
// bytes of what was built from them (a page's annotated copy, as its size is
// estimated, is about one and a half times its recording, at most some five
// times; a recording is some thirty times the page's bytes).
constexpr size_t kRecordingBudget = 8u * 1024 * 1024;
constexpr size_t kWorkBudget = 24u * 1024 * 1024;
// The run workers (each waiting for its OpenSP runner) keep ahead of the
// check with the builders beside them, and each run's memory counts.
constexpr size_t kMostWorkers = 4;
// Copies waiting for the builder that made them to free them; past that,
// the check finisher's releasing thread frees them.
constexpr size_t kMostReturned = 2;

// Everything a run's result depends on.
struct CRunKey
{
    std::string m_path;
    uint64_t m_size = 0;
    int64_t m_changed = 0;
    uint64_t m_inode = 0;
    uint64_t m_device = 0;
    // Of the file's bytes (HashOpenSpPage): a file written again within the
    // clock's step keeps its change time. A run ahead takes it from the bytes
    // it read; the check hashes the file as it is then.
    size_t m_hash = 0;
    std::string m_catalog;
    bool m_xml = false;
    std::string m_encoding;
    std::string m_convertFrom;
    std::string m_workFolder;
    int64_t m_timeLimit = 0;
    uint64_t m_expansionLimit = 0;
    std::string m_prefix;

    bool operator==(const CRunKey&) const = default;
};

// The hash of the file's bytes when it holds exactly size of them: read in
// one buffer of that size (one byte more to see a file that grew).
std::optional<size_t> HashFileOfSize(const std::string& path, uint64_t size)
{
    const CFileHandle file(std::fopen(path.c_str(), "rbe"));
    if (!file.IsOpen())
        return std::nullopt;
    const size_t wanted = static_cast<size_t>(size) + 1;
    const std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(wanted);
    const size_t filled = std::fread(bytes.get(), 1, wanted, file);
    if (std::ferror(file) || filled != size)
        return std::nullopt;
    return HashOpenSpPage(std::string_view(bytes.get(), filled));
}

// The key without the hash of the file's bytes: the file as it stands, and
// the settings.
std::optional<CRunKey> MakeRunKeyUnhashed(const std::string& path, const COpenSpRunSettings& settings)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    CRunKey key;
    key.m_path = path;
    key.m_size = static_cast<uint64_t>(status.st_size);
    key.m_changed = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    key.m_inode = static_cast<uint64_t>(status.st_ino);
    key.m_device = static_cast<uint64_t>(status.st_dev);
    key.m_catalog = settings.m_catalog;
    key.m_xml = settings.m_xml;
    key.m_encoding = settings.m_encoding.m_encoding;
    key.m_convertFrom = settings.m_encoding.m_convertFrom;
    key.m_workFolder = settings.m_workFolder;
    key.m_timeLimit = settings.m_timeLimit.count();
    key.m_expansionLimit = settings.m_expansionLimit;
    key.m_prefix = settings.m_prefix;
    return key;
}

std::optional<CRunKey> MakeRunKey(const std::string& path, const COpenSpRunSettings& settings)
{
    std::optional<CRunKey> key = MakeRunKeyUnhashed(path, settings);
    if (!key)
        return std::nullopt;
    const std::optional<size_t> hash = HashFileOfSize(path, key->m_size);
    if (!hash)
        return std::nullopt;
    key->m_hash = *hash;
    return key;
}

enum class State
{
    Queued,
    Running,
    // Recorded; what is built from the recording is still to be made.
    Unbuilt,
    Building,
    Recorded,
};

struct CEntry
{
    State m_state = State::Queued;
    int64_t m_rank = 0;
    uint64_t m_serial = 0;
    COpenSpRunAhead::Prepare m_prepare;
    COpenSpRunAhead::Build m_build;
    // Set while running, for a stop.
    COpenSpRecorder* m_recorder = nullptr;
    // With the builder while it builds.
    std::unique_ptr<COpenSpRecording> m_recording;
    CRunKey m_key;
    // The run's settings, for the build.
    COpenSpRunSettings m_settings;
    size_t m_size = 0;
    std::unique_ptr<COpenSpRunAheadWork> m_work;
    size_t m_workSize = 0;
};

// Queued, unbuilt or recorded owners by rank (the check's order), then serial.
using CRanked = std::set<std::tuple<int64_t, uint64_t, const void*>>;

// Two stages: run workers make the recordings in the check's order, each
// waiting for its OpenSP runner; builders make what the check takes from a
// recording, lowest rank first, while the run workers go on with the next
// runs. Runs keep further ahead of the check than builds (each stage has a
// window of its own), so the page the check reaches next has its recording
// made early; when that recording still waits for a builder and none is
// free, the check replays it into its own parse rather than wait.
class CPool
{
public:
    // Runs and recordings go further ahead than builds: a recording is a
    // fraction of the page copy built from it. While the check spends long
    // on one page (a large one), the run workers go on with the pages after
    // it instead of waiting for it with a full window.
    CPool(size_t runWorkers, size_t builders)
        : m_window(8 * runWorkers), m_buildWindow(2 * runWorkers), m_builders(builders)
    {
        for (size_t i = 0; i < runWorkers; ++i)
            m_threads.emplace_back([this] { RunLoop(); });
        for (size_t i = 0; i < builders; ++i)
            m_threads.emplace_back([this] { BuildLoop(); });
    }
    ~CPool() { Stop(); }
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    void Stop()
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
            for (auto& [owner, entry] : m_entries)
                if (entry.m_recorder)
                    entry.m_recorder->Cancel();
            m_entries.clear();
            m_queued.clear();
            m_unbuilt.clear();
            m_recorded.clear();
            m_recordedSize = 0;
            m_workSize = 0;
            m_built = 0;
            m_changed.notify_all();
        }
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
        m_threads.clear();
    }

    // The calls from the crawl's threads wake the workers once the lock is
    // free, so that they do not wake only to wait for it while the caller
    // is kept from running.
    void Submit(const void* owner, int64_t rank, COpenSpRunAhead::Prepare prepare,
                COpenSpRunAhead::Build build)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (m_stopping)
                return;
            Forget(owner);
            CEntry& entry = m_entries[owner];
            entry.m_rank = rank;
            entry.m_serial = ++m_serial;
            entry.m_prepare = std::move(prepare);
            entry.m_build = std::move(build);
            m_queued.emplace(rank, entry.m_serial, owner);
        }
        m_changed.notify_all();
    }

    void Drop(const void* owner)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            Forget(owner);
        }
        m_changed.notify_all();
    }

    // The owner's recording for the key, waiting for its run; null when
    // there is none (the caller runs OpenSP itself).
    std::unique_ptr<COpenSpRecording> Take(const void* owner, const std::optional<CRunKey>& key,
                                           std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        const auto found = WaitForRun(hold, owner, wait);
        if (found == m_entries.end())
            return nullptr;
        std::unique_ptr<COpenSpRecording> recording;
        const State state = found->second.m_state;
        if ((state == State::Recorded || state == State::Unbuilt) && key && found->second.m_key == *key)
            recording = std::move(found->second.m_recording);
        Forget(owner);
        hold.unlock();
        m_changed.notify_all();
        return recording;
    }

    // What was built from the owner's recording for the key, waiting for
    // its run and build; the entry and its recording stay.
    std::unique_ptr<COpenSpRunAheadWork> TakeWork(const void* owner, const std::optional<CRunKey>& key,
                                                  std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        const auto found = WaitForRun(hold, owner, wait);
        if (found == m_entries.end())
            return nullptr;
        CEntry& entry = found->second;
        if (entry.m_state == State::Unbuilt)
        {
            // No builder has taken it: the check replays the recording
            // into its own parse rather than wait for one.
            const auto ranked = std::make_tuple(entry.m_rank, entry.m_serial, owner);
            m_unbuilt.erase(ranked);
            m_recorded.insert(ranked);
            entry.m_state = State::Recorded;
            return nullptr;
        }
        if (entry.m_state != State::Recorded || !entry.m_work || !key || entry.m_key != *key)
            return nullptr;
        m_workSize -= entry.m_workSize;
        entry.m_workSize = 0;
        --m_built;
        std::unique_ptr<COpenSpRunAheadWork> work = std::move(entry.m_work);
        hold.unlock();
        m_changed.notify_all();
        return work;
    }

private:
    using CEntries = std::unordered_map<const void*, CEntry>;

    // The owner's entry once no run or build for it is under way (the end
    // when there is none, or when they took longer than the wait: then it is
    // forgotten and the check goes on without it).
    CEntries::iterator WaitForRun(std::unique_lock<std::mutex>& hold, const void* owner,
                                  std::chrono::milliseconds wait)
    {
        auto found = m_entries.find(owner);
        if (found == m_entries.end() || !IsBusy(found->second.m_state))
            return found;
        const uint64_t serial = found->second.m_serial;
        const bool ended = m_changed.wait_for(hold, wait,
                                              [&]
                                              {
                                                  found = m_entries.find(owner);
                                                  return found == m_entries.end() ||
                                                         found->second.m_serial != serial ||
                                                         !IsBusy(found->second.m_state);
                                              });
        if (!ended)
        {
            Forget(owner);
            return m_entries.end();
        }
        return found;
    }

    // Called with the lock held.
    void Forget(const void* owner)
    {
        const auto found = m_entries.find(owner);
        if (found == m_entries.end())
            return;
        CEntry& entry = found->second;
        const auto ranked = std::make_tuple(entry.m_rank, entry.m_serial, owner);
        switch (entry.m_state)
        {
        case State::Queued:
            m_queued.erase(ranked);
            break;
        case State::Running:
            break;
        case State::Unbuilt:
            m_unbuilt.erase(ranked);
            m_recordedSize -= entry.m_size;
            break;
        case State::Building:
            // The builder lets its recording go when it sees the entry gone.
            m_recordedSize -= entry.m_size;
            break;
        case State::Recorded:
            m_recorded.erase(ranked);
            m_recordedSize -= entry.m_size;
            m_workSize -= entry.m_workSize;
            if (entry.m_work)
                --m_built;
            break;
        }
        if (entry.m_recorder)
            entry.m_recorder->Cancel();
        m_entries.erase(found);
    }

    // Runs under way, recordings waiting for or in their build (a forgotten
    // one until its builder lets it go) and recordings kept: the run window.
    bool HasRoom() const
    {
        return m_running + m_unbuilt.size() + m_building + m_recorded.size() < m_window &&
               m_recordedSize < kRecordingBudget && m_workSize < kWorkBudget;
    }

    // A run or a build for the entry is under way, or a builder is free to
    // take its recording: the check waits for it. A recording no builder is
    // free for is the check's to parse itself.
    bool IsBusy(State state) const
    {
        return state == State::Running || state == State::Building ||
               (state == State::Unbuilt && m_building < m_builders && (HasBuildRoom() || CanDisplaceBuilt()));
    }

    // Builds under way and works kept, the page copies alive: the build
    // window.
    bool HasBuildRoom() const { return m_building + m_built < m_buildWindow && m_workSize < kWorkBudget; }

    // The kept work the check needs last, when the first recording waiting
    // for a build is needed before it; the end when there is none.
    CRanked::const_iterator LastBuiltAfterFirstUnbuilt() const
    {
        if (m_unbuilt.empty())
            return m_recorded.end();
        for (auto it = m_recorded.end(); it != m_recorded.begin();)
        {
            --it;
            if (*it < *m_unbuilt.begin())
                break;
            if (m_entries.at(std::get<2>(*it)).m_work)
                return it;
        }
        return m_recorded.end();
    }

    // A page whose run ended late (a large one) finds the build window full
    // of pages the check needs after it: the last of them gives way.
    bool CanDisplaceBuilt() const { return LastBuiltAfterFirstUnbuilt() != m_recorded.end(); }

    // Drops that work, its recording waiting for a build again; the work
    // goes to the caller, to be freed outside the lock.
    std::unique_ptr<COpenSpRunAheadWork> DisplaceBuilt()
    {
        const auto last = LastBuiltAfterFirstUnbuilt();
        CEntry& entry = m_entries.at(std::get<2>(*last));
        std::unique_ptr<COpenSpRunAheadWork> work = std::move(entry.m_work);
        m_workSize -= entry.m_workSize;
        entry.m_workSize = 0;
        --m_built;
        entry.m_state = State::Unbuilt;
        m_unbuilt.insert(*last);
        m_recorded.erase(last);
        return work;
    }

    // The set that holds the recording the check needs last, built or not;
    // null when no recording is kept.
    CRanked* LastKept()
    {
        if (m_recorded.empty())
            return m_unbuilt.empty() ? nullptr : &m_unbuilt;
        if (m_unbuilt.empty())
            return &m_recorded;
        return *m_recorded.rbegin() < *m_unbuilt.rbegin() ? &m_unbuilt : &m_recorded;
    }

    // A recording the check needs later than a queued run: it gives way.
    bool CanEvict()
    {
        const CRanked* const kept = LastKept();
        return kept && !m_queued.empty() && *m_queued.begin() < *kept->rbegin();
    }

    // The recording needed last goes back to the queue.
    void Evict()
    {
        CRanked& kept = *LastKept();
        const auto last = std::prev(kept.end());
        CEntry& entry = m_entries.at(std::get<2>(*last));
        m_recordedSize -= entry.m_size;
        m_workSize -= entry.m_workSize;
        if (entry.m_work)
            --m_built;
        entry.m_recording.reset();
        entry.m_size = 0;
        entry.m_work.reset();
        entry.m_workSize = 0;
        entry.m_state = State::Queued;
        m_queued.insert(*last);
        kept.erase(last);
    }

    void RunLoop()
    {
        // One private folder for all of this worker's runs.
        const COpenSpFolderKeeping keeping;
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;)
        {
            m_changed.wait(hold,
                           [this] { return m_stopping || (!m_queued.empty() && (HasRoom() || CanEvict())); });
            if (m_stopping)
                return;
            if (!HasRoom())
            {
                Evict();
                // A build may have room again.
                m_changed.notify_all();
            }
            const auto next = m_queued.begin();
            const void* const owner = std::get<2>(*next);
            m_queued.erase(next);
            CEntry& entry = m_entries.at(owner);
            COpenSpRecorder recorder;
            entry.m_state = State::Running;
            entry.m_recorder = &recorder;
            const uint64_t serial = entry.m_serial;
            const COpenSpRunAhead::Prepare prepare = entry.m_prepare;
            ++m_running;
            hold.unlock();
            std::optional<CRunKey> key;
            COpenSpRunSettings settings;
            std::unique_ptr<COpenSpRecording> recording = Record(prepare, recorder, key, settings);
            hold.lock();
            --m_running;
            const auto now = m_entries.find(owner);
            if (now != m_entries.end() && now->second.m_serial == serial)
            {
                CEntry& done = now->second;
                done.m_recorder = nullptr;
                if (recording && key)
                {
                    done.m_size = recording->GetSize();
                    done.m_recording = std::move(recording);
                    done.m_key = std::move(*key);
                    done.m_settings = std::move(settings);
                    m_recordedSize += done.m_size;
                    const auto ranked = std::make_tuple(done.m_rank, done.m_serial, owner);
                    if (done.m_build)
                    {
                        done.m_state = State::Unbuilt;
                        m_unbuilt.insert(ranked);
                    }
                    else
                    {
                        done.m_state = State::Recorded;
                        m_recorded.insert(ranked);
                    }
                }
                else
                    m_entries.erase(now);
            }
            m_changed.notify_all();
            if (recording)
            {
                // Not kept: freed outside the lock.
                hold.unlock();
                recording.reset();
                hold.lock();
            }
        }
    }

    void BuildLoop()
    {
        // The copies this builder makes come back to it to be freed between
        // its builds, into its own cache and arena (ReleaseInbox.h).
        const auto inbox = std::make_shared<CReleaseInbox>(
            [this]
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                m_changed.notify_all();
            },
            kMostReturned);
        const CReleaseInbox::CScope current(inbox);
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;)
        {
            m_changed.wait(hold,
                           [this, &inbox]
                           {
                               return m_stopping || inbox->HasWaiting() ||
                                      (!m_unbuilt.empty() && (HasBuildRoom() || CanDisplaceBuilt()));
                           });
            if (m_stopping)
            {
                hold.unlock();
                inbox->Close();
                return;
            }
            if (inbox->HasWaiting())
            {
                hold.unlock();
                inbox->Drain();
                hold.lock();
                continue;
            }
            if (!HasBuildRoom())
            {
                std::unique_ptr<COpenSpRunAheadWork> displaced = DisplaceBuilt();
                hold.unlock();
                displaced.reset();
                hold.lock();
                continue;
            }
            const auto next = m_unbuilt.begin();
            const void* const owner = std::get<2>(*next);
            m_unbuilt.erase(next);
            CEntry& entry = m_entries.at(owner);
            entry.m_state = State::Building;
            const uint64_t serial = entry.m_serial;
            const COpenSpRunAhead::Build build = entry.m_build;
            std::unique_ptr<COpenSpRecording> recording = std::move(entry.m_recording);
            const std::string path = entry.m_key.m_path;
            const COpenSpRunSettings settings = entry.m_settings;
            ++m_building;
            // A check waiting for a recording still queued parses it itself
            // once no builder is free.
            if (!m_unbuilt.empty())
                m_changed.notify_all();
            hold.unlock();
            std::unique_ptr<COpenSpRunAheadWork> work;
            try
            {
                work = build(*recording, path, settings);
            }
            catch (...)
            {
                // Out of memory: nothing built, the check parses the page itself.
            }
            const size_t workSize = work ? work->GetSize() : 0;
            hold.lock();
            --m_building;
            const auto now = m_entries.find(owner);
            if (now != m_entries.end() && now->second.m_serial == serial &&
                now->second.m_state == State::Building)
            {
                CEntry& done = now->second;
                done.m_recording = std::move(recording);
                done.m_work = std::move(work);
                done.m_workSize = workSize;
                m_workSize += workSize;
                if (done.m_work)
                    ++m_built;
                done.m_state = State::Recorded;
                m_recorded.emplace(done.m_rank, done.m_serial, owner);
            }
            m_changed.notify_all();
            if (recording || work)
            {
                // Forgotten meanwhile: freed outside the lock.
                hold.unlock();
                work.reset();
                recording.reset();
                hold.lock();
            }
        }
    }

    // One recorded run; null when there was nothing to run, the run was
    // stopped or the file changed meanwhile.
    static std::unique_ptr<COpenSpRecording> Record(const COpenSpRunAhead::Prepare& prepare,
                                                    COpenSpRecorder& recorder, std::optional<CRunKey>& key,
                                                    COpenSpRunSettings& settings)
    {
        try
        {
            std::string path;
            if (!prepare || !prepare(path, settings))
                return nullptr;
            key = MakeRunKeyUnhashed(path, settings);
            if (!key)
                return nullptr;
            CColumnMap columns;
            std::string error;
            COpenSpPageRead read;
            // A page the worker's OpenSP server can serve is run the way
            // that has been faster on this worker.
            thread_local COpenSpWayChooser chooser;
            std::unique_ptr<COpenSpRecording> served;
            std::optional<COpenSpWayChooser::Way> way;
            std::chrono::steady_clock::time_point started;
            const OpenSpCopyParse inServer = [&](const std::string& copyPath,
                                                 std::string_view copy) -> std::optional<OpenSpRunEnd>
            {
                std::optional<COpenSpServedCopy> servable = FindOpenSpServer(copyPath, copy, settings);
                if (!servable)
                    return std::nullopt;
                way = chooser.Next();
                started = std::chrono::steady_clock::now();
                if (*way == COpenSpWayChooser::Way::Thread)
                    return std::nullopt;
                served = RecordOpenSpInServer(std::move(*servable), recorder.GetStopFlag());
                if (!served)
                {
                    // Run on the thread after all: a run that neither way's
                    // times describe.
                    way.reset();
                    return std::nullopt;
                }
                return served->m_end;
            };
            const OpenSpRunEnd end = RunOpenSp(path, settings, recorder, columns, error,
                                               &recorder.GetStopFlag(), &read, &inServer);
            if (way && !recorder.IsCancelled())
                chooser.Ran(*way, std::chrono::steady_clock::now() - started);
            // The recording is known by the bytes the run read, from the
            // file as it stood before and after the run.
            if (recorder.IsCancelled() || !read.m_read || read.m_size != key->m_size ||
                MakeRunKeyUnhashed(path, settings) != key)
                return nullptr;
            key->m_hash = read.m_hash;
            if (served)
            {
                served->m_error = error;
                served->m_columns = columns;
                return served;
            }
            return recorder.Take(end, error, columns);
        }
        catch (...)
        {
            // Out of memory: the check runs OpenSP itself.
            return nullptr;
        }
    }

    const size_t m_window;
    const size_t m_buildWindow;
    const size_t m_builders;
    size_t m_built = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    CEntries m_entries;
    CRanked m_queued;
    CRanked m_unbuilt;
    CRanked m_recorded;
    uint64_t m_serial = 0;
    size_t m_running = 0;
    size_t m_building = 0;
    size_t m_recordedSize = 0;
    size_t m_workSize = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The pool of the crawl under way, shared by the threads that reach it.
std::mutex s_poolLock;
std::shared_ptr<CPool> s_pool;
std::atomic<bool> s_enabled{true};
std::atomic<int64_t> s_replayed{0};
std::atomic<int64_t> s_live{0};

std::shared_ptr<CPool> CurrentPool()
{
    const std::lock_guard<std::mutex> hold(s_poolLock);
    return s_pool;
}

// Cores less one, at least one, at most kMostWorkers.
size_t WorkerCount()
{
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return std::min<size_t>(cores - 1, kMostWorkers);
}

// Half the run workers, at least one: a build takes about two thirds of a
// run, and more builders at once keep more page copies alive.
size_t BuilderCount()
{
    return (WorkerCount() + 1) / 2;
}

} // namespace

void COpenSpRunAhead::Begin()
{
    if (!s_enabled.load())
        return;
    const std::lock_guard<std::mutex> hold(s_poolLock);
    if (s_pool)
        return;
    s_replayed.store(0);
    s_live.store(0);
    s_pool = std::make_shared<CPool>(WorkerCount(), BuilderCount());
}

void COpenSpRunAhead::End()
{
    std::shared_ptr<CPool> pool;
    {
        const std::lock_guard<std::mutex> hold(s_poolLock);
        pool.swap(s_pool);
    }
    if (!pool)
        return;
    pool->Stop();
}

bool COpenSpRunAhead::IsActive()
{
    return CurrentPool() != nullptr;
}

void COpenSpRunAhead::SetEnabled(bool enabled)
{
    s_enabled.store(enabled);
}

bool COpenSpRunAhead::IsEnabled()
{
    return s_enabled.load();
}

void COpenSpRunAhead::Submit(const void* owner, int64_t rank, Prepare prepare, Build build)
{
    if (const std::shared_ptr<CPool> pool = CurrentPool(); pool && owner)
        pool->Submit(owner, rank, std::move(prepare), std::move(build));
}

std::unique_ptr<COpenSpRunAheadWork> COpenSpRunAhead::TakeWork(const void* owner, const std::string& pagePath,
                                                               const COpenSpRunSettings& settings)
{
    const std::shared_ptr<CPool> pool = CurrentPool();
    if (!pool || !owner)
        return nullptr;
    std::unique_ptr<COpenSpRunAheadWork> work =
        pool->TakeWork(owner, MakeRunKey(pagePath, settings), 2 * settings.m_timeLimit);
    // Built from a replay of the recording.
    if (work)
        s_replayed.fetch_add(1);
    return work;
}

void COpenSpRunAhead::Drop(const void* owner)
{
    if (const std::shared_ptr<CPool> pool = CurrentPool(); pool && owner)
        pool->Drop(owner);
}

OpenSpRunEnd COpenSpRunAhead::Run(const void* owner, const std::string& pagePath,
                                  const COpenSpRunSettings& settings, SGMLApplication& application,
                                  CColumnMap& columns, std::string& error)
{
    std::unique_ptr<COpenSpRecording> recording;
    if (const std::shared_ptr<CPool> pool = CurrentPool(); pool && owner)
        recording = pool->Take(owner, MakeRunKey(pagePath, settings), 2 * settings.m_timeLimit);
    if (!recording)
    {
        s_live.fetch_add(1);
        return RunOpenSp(pagePath, settings, application, columns, error);
    }
    s_replayed.fetch_add(1);
    // The column map is the copy's before any event reads it.
    columns = recording->m_columns;
    const OpenSpRunEnd end = recording->Replay(application, settings.m_timeLimit);
    if (end == OpenSpRunEnd::NotRun)
        error = recording->m_error;
    return end;
}

int64_t COpenSpRunAhead::RankOf(int64_t place, int64_t bytes)
{
    return place - std::min(kMostLead, std::max<int64_t>(bytes, 0) / kLeadBytes);
}

size_t COpenSpRunAhead::MostWorkAlive()
{
    // Twice the run workers kept or in their build, one on each builder.
    return 2 * WorkerCount() + BuilderCount();
}

size_t COpenSpRunAhead::CountBuilders()
{
    return BuilderCount();
}

COpenSpRunAhead::CCounts COpenSpRunAhead::GetCounts()
{
    CCounts counts;
    counts.m_replayed = s_replayed.load();
    counts.m_live = s_live.load();
    return counts;
}
