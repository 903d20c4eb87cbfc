#pragma once
// OpenSP runs made ahead of the page check. While the scan thread checks one
// page, a few long-lived workers run OpenSP over pages already downloaded,
// each run recorded (OpenSpRecording.h); when the check validates such a page
// it replays the recording made for the very same inputs (the file as it is
// now, known by path, size, change time, inode and a hash of its bytes, and
// every OpenSP setting), or waits for the run under way for that page, or
// else runs OpenSP itself.
// A replay gives the validator the same events, positions, column map and
// end as the run.
//
// A builder may then make from the recording what the check will take (the
// page's validator filled from it, PreparedParse.h) while the run workers go
// on with the next runs; that is kept with the recording and counts towards
// the bounds. The check waits for a build under way as for a run; a
// recording no free builder can take is replayed into the check's own parse
// instead.
//
// At most a few runs and recordings are under way or kept at once (four
// times the run workers, and a bound on the recordings' size), and fewer
// builds and what was built (twice the run workers, and a bound on its
// size): a run worker starts the next run when the check has taken one, or
// when a run the check needs sooner than a recording is queued. Likewise a
// recording the check needs sooner than a kept work is built when the build
// window is full: the work needed last gives way, its recording kept for a
// build again. The workers exist between Begin and End, which drops what was
// not taken, stops the runs under way at their next event and joins them. Each run is made as
// RunOpenSp makes it: on a thread without the network, in a private folder,
// bounded in expansion and time.
#include "Checking/OpenSpRun.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class COpenSpRecording;

// What a builder makes from a recording, for the check to take.
class COpenSpRunAheadWork
{
public:
    virtual ~COpenSpRunAheadWork() = default;
    // Bytes held, for the bound on what is kept at once.
    virtual size_t GetSize() const = 0;
};

class COpenSpRunAhead
{
public:
    // Foresees, on a run worker, the file and the settings of a page's run;
    // false when there is nothing to run.
    using Prepare = std::function<bool(std::string& file, COpenSpRunSettings& settings)>;
    // Builds, on a builder, from the run's recording for that file and
    // those settings; null when there is nothing to keep.
    using Build = std::function<std::unique_ptr<COpenSpRunAheadWork>(
        const COpenSpRecording& recording, const std::string& file, const COpenSpRunSettings& settings)>;

    // Starts the run workers (cores less one, at least one, at most four) and
    // the builders when run-ahead is enabled; nothing when they run already.
    static void Begin();
    // Drops the queued work and the recordings, stops the runs under way and
    // joins the workers.
    static void End();
    static bool IsActive();

    // Switches run-ahead off and on for the crawls that begin afterwards
    // (on by default).
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // Queues a run for the owner (a page), replacing one queued or made
    // for it before. Runs are made in the order of their ranks, the order
    // in which the check will want them (lowest first); when the recordings
    // kept are at their bound, the one of the highest rank gives way to a
    // queued run of a lower one. Nothing while the workers are not running.
    static void Submit(const void* owner, int64_t rank, Prepare prepare, Build build = {});
    // The rank of a page of this many bytes at this place in the check's
    // order: a run and its build take time in proportion to the page's
    // size, while the check takes the next page every few milliseconds, so
    // a large page is ranked as if the check wanted it earlier, one place
    // for every kLeadBytes, at most kMostLead places. Its run and build are
    // then done when the check reaches it, rather than the check waiting for
    // them while the bounds keep the workers from going further.
    static int64_t RankOf(int64_t place, int64_t bytes);
    static constexpr int64_t kLeadBytes = 6 * 1024;
    static constexpr int64_t kMostLead = 24;
    // Forgets the owner's run: queued, running or recorded.
    static void Drop(const void* owner);

    // The owner's validation: the replay of its recording when that was made
    // for these inputs, else RunOpenSp (OpenSpRun.h). A run under way for
    // the owner is waited for, at most twice the time limit.
    static OpenSpRunEnd Run(const void* owner, const std::string& pagePath,
                            const COpenSpRunSettings& settings, SGMLApplication& application,
                            CColumnMap& columns, std::string& error);

    // What was built from the owner's recording, when that recording was
    // made for these inputs (a run under way for the owner is waited for,
    // as Run waits); the recording itself stays for Run. Null otherwise, and
    // when the recording waits for a builder and none is free to take it
    // (Run then replays it).
    static std::unique_ptr<COpenSpRunAheadWork> TakeWork(const void* owner, const std::string& pagePath,
                                                         const COpenSpRunSettings& settings);

    // The most works that live at once: those kept and those being built.
    static size_t MostWorkAlive();
    // The builders the workers have.
    static size_t CountBuilders();

    // Recordings replayed and runs made by Run since the last Begin.
    struct CCounts
    {
        int64_t m_replayed = 0;
        int64_t m_live = 0;
    };
    static CCounts GetCounts();
};
