// The runner threads of OpenSP parses: one a calling thread, kept between
// its parses, without the network, ended with its caller.
#include "Checking/OpenSpRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

// What one job saw on the runner.
struct CJobSight
{
    std::thread::id m_thread;
    std::string m_sandboxError;
    int m_socketErrno = 0;
};

// Runs a job on the calling thread's runner and waits for it.
CJobSight RunJob()
{
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    CJobSight sight;
    COpenSpRunner::Start(
        [&](const std::string& sandboxError)
        {
            CJobSight seen;
            seen.m_thread = std::this_thread::get_id();
            seen.m_sandboxError = sandboxError;
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            seen.m_socketErrno = s < 0 ? errno : 0;
            if (s >= 0)
                close(s);
            const std::lock_guard<std::mutex> hold(lock);
            sight = seen;
            done = true;
            changed.notify_all();
        });
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return done; });
    return sight;
}

} // namespace

TEST(OpenSpRunner, KeepsOneThreadWithoutTheNetworkForEachCaller)
{
    const CJobSight first = RunJob();
    const CJobSight second = RunJob();
    EXPECT_TRUE(first.m_sandboxError.empty()) << first.m_sandboxError;
    EXPECT_EQ(first.m_socketErrno, EACCES);
    EXPECT_EQ(second.m_socketErrno, EACCES);
    EXPECT_NE(first.m_thread, std::this_thread::get_id());
    EXPECT_EQ(first.m_thread, second.m_thread);

    // Another caller has a runner of its own, ended with it.
    CJobSight other;
    std::thread caller([&] { other = RunJob(); });
    caller.join();
    EXPECT_EQ(other.m_socketErrno, EACCES);
    EXPECT_NE(other.m_thread, first.m_thread);
    EXPECT_NE(other.m_thread, std::this_thread::get_id());

    // The caller keeps the network.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(s, 0);
    if (s >= 0)
        close(s);
}

// The engine's shut-down ends its own runner before it takes down the
// libraries the parses used: when EndThisThread returns, the runner's
// thread has ended and its per-thread state has been given back.
TEST(OpenSpRunner, EndThisThreadWaitsForTheRunnersEnd)
{
    static std::atomic<bool> s_stateFreed{false};
    struct CThreadState
    {
        ~CThreadState() { s_stateFreed.store(true); }
    };
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    COpenSpRunner::Start(
        [&](const std::string&)
        {
            thread_local CThreadState state;
            (void)state;
            const std::lock_guard<std::mutex> hold(lock);
            done = true;
            changed.notify_all();
        });
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return done; });
    }
    COpenSpRunner::EndThisThread();
    EXPECT_TRUE(s_stateFreed.load());
    // A later parse starts a fresh runner.
    EXPECT_TRUE(RunJob().m_sandboxError.empty());
}
