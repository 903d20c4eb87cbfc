#pragma once
// The thumbnails the renderer works on, in the order it takes them: those
// started ahead (as their pages are downloaded) wait in the order they came,
// behind any that a caller has claimed and waits for. A finished thumbnail
// is kept until claimed. Bounded: past the limit of those waiting no more
// are started, past that of those finished the oldest unclaimed one is
// given up (a later claim renders them). Knows nothing of how a
// thumbnail is made; one thread only (the main thread).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <utility>

template <typename Result> class CThumbnailJobs
{
public:
    using Deliver = std::function<void(Result)>;

    // What to render.
    struct Work
    {
        uint64_t id = 0;
        std::string address;
        int width = 0;
        int height = 0;
    };

    CThumbnailJobs(size_t maxWaiting, size_t maxFinished)
        : m_maxWaiting(maxWaiting), m_maxFinished(maxFinished)
    {
    }

    // A thumbnail to render ahead. One already waiting or being rendered is
    // left as it is; a finished one not claimed is stale and made again.
    void Start(const std::string& address, int width, int height)
    {
        const auto found = Find(address, width, height);
        if (found != m_jobs.end())
        {
            if (found->state != State::Finished)
                return;
            m_jobs.erase(found);
        }
        // Past the bound a page is rendered when claimed: those waiting
        // already are the ones the crawl takes first.
        if (Count(State::Waiting) < m_maxWaiting)
            m_jobs.push_back(
                Job{{++m_lastId, address, width, height}, State::Waiting, nullptr, std::nullopt});
    }

    // Asks for the thumbnail: a finished one is delivered at once; one
    // waiting goes to the front; one being rendered is delivered when it
    // ends; any other is queued at the front.
    void Claim(const std::string& address, int width, int height, Deliver deliver)
    {
        auto found = Find(address, width, height);
        if (found != m_jobs.end() && found->state == State::Finished)
        {
            Result result = std::move(*found->result);
            m_jobs.erase(found);
            deliver(std::move(result));
            return;
        }
        if (found == m_jobs.end())
        {
            m_jobs.push_back(
                Job{{++m_lastId, address, width, height}, State::Waiting, nullptr, std::nullopt});
            found = std::prev(m_jobs.end());
        }
        found->deliver = std::move(deliver);
        if (found->state == State::Waiting)
            m_jobs.splice(FirstUnclaimedWaiting(), m_jobs, found);
    }

    // The next thumbnail to render, now counted as being rendered.
    std::optional<Work> Next()
    {
        const auto found = std::find_if(m_jobs.begin(), m_jobs.end(),
                                        [](const Job& job) { return job.state == State::Waiting; });
        if (found == m_jobs.end())
            return std::nullopt;
        found->state = State::Rendering;
        return found->work;
    }

    // The end of a rendering: delivered to its claimer, or kept. A rendering
    // given up meanwhile is dropped.
    void Finished(uint64_t id, Result result)
    {
        const auto found =
            std::find_if(m_jobs.begin(), m_jobs.end(), [id](const Job& job) { return job.work.id == id; });
        if (found == m_jobs.end())
            return;
        if (found->deliver)
        {
            Deliver deliver = std::move(found->deliver);
            m_jobs.erase(found);
            deliver(std::move(result));
            return;
        }
        found->state = State::Finished;
        found->result.emplace(std::move(result));
        if (Count(State::Finished) > m_maxFinished)
            DropOldestUnclaimed(State::Finished);
    }

    // Gives up every thumbnail nobody has claimed; claimed ones go on.
    void DropUnclaimed()
    {
        m_jobs.remove_if([](const Job& job) { return !job.deliver; });
    }

    size_t Size() const { return m_jobs.size(); }

private:
    enum class State
    {
        Waiting,
        Rendering,
        Finished,
    };
    struct Job
    {
        Work work;
        State state;
        Deliver deliver;
        std::optional<Result> result;
    };
    using Jobs = std::list<Job>;

    typename Jobs::iterator Find(const std::string& address, int width, int height)
    {
        // A claimed one belongs to its claimer.
        return std::find_if(m_jobs.begin(), m_jobs.end(),
                            [&](const Job& job)
                            {
                                return !job.deliver && job.work.address == address &&
                                       job.work.width == width && job.work.height == height;
                            });
    }
    typename Jobs::iterator FirstUnclaimedWaiting()
    {
        return std::find_if(m_jobs.begin(), m_jobs.end(),
                            [](const Job& job) { return job.state == State::Waiting && !job.deliver; });
    }
    size_t Count(State state) const
    {
        return static_cast<size_t>(std::count_if(m_jobs.begin(), m_jobs.end(),
                                                 [state](const Job& job) { return job.state == state; }));
    }
    void DropOldestUnclaimed(State state)
    {
        // Ids grow with time.
        auto oldest = m_jobs.end();
        for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it)
            if (it->state == state && !it->deliver &&
                (oldest == m_jobs.end() || it->work.id < oldest->work.id))
                oldest = it;
        if (oldest != m_jobs.end())
            m_jobs.erase(oldest);
    }

    const size_t m_maxWaiting;
    const size_t m_maxFinished;
    Jobs m_jobs;
    uint64_t m_lastId = 0;
};
