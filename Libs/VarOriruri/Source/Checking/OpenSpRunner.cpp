#include "Checking/OpenSpRunner.h"

#include "Checking/Linux/NetworkSandbox.h"
#include "Checking/OpenSpSession.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

// One runner thread and the job handed to it.
class CRunnerThread
{
public:
    CRunnerThread() : m_thread([this] { Loop(); }) {}

    ~CRunnerThread()
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    CRunnerThread(const CRunnerThread&) = delete;
    CRunnerThread& operator=(const CRunnerThread&) = delete;

    // False when the thread has ended (idle too long): the job is not taken.
    bool TryStart(COpenSpRunner::Job& job)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (m_ended)
                return false;
            m_job = std::move(job);
        }
        m_wake.notify_all();
        return true;
    }

private:
    void Loop()
    {
        std::string sandboxError;
        if (DenyNetworkToThisThread(sandboxError))
            sandboxError.clear();
        else if (sandboxError.empty())
            sandboxError = "the network could not be taken from OpenSP's thread";
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;)
        {
            m_wake.wait_for(hold, COpenSpRunner::kIdleLife, [&] { return m_job || m_stopping; });
            if (!m_job)
                break;
            COpenSpRunner::Job job = std::move(m_job);
            m_job = nullptr;
            hold.unlock();
            job(sandboxError);
            job = nullptr;
            hold.lock();
        }
        m_ended = true;
        hold.unlock();
        // OpenSP's session goes with the thread.
        COpenSpSession::DropThisThread();
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    COpenSpRunner::Job m_job;
    bool m_stopping = false;
    bool m_ended = false;
    // Last: it starts once the rest is made.
    std::thread m_thread;
};

thread_local std::unique_ptr<CRunnerThread> t_runner;

} // namespace

void COpenSpRunner::Start(Job job)
{
    if (t_runner && t_runner->TryStart(job))
        return;
    // None yet, or it ended: the ended one is joined before the next starts.
    t_runner.reset();
    t_runner = std::make_unique<CRunnerThread>();
    t_runner->TryStart(job);
}

void COpenSpRunner::EndThisThread()
{
    t_runner.reset();
}
