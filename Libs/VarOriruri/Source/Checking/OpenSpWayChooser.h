#pragma once
// Which way a run worker makes its next run of a page its OpenSP server
// could serve: on the worker's own thread, or by the server. Both give the
// same recording; which is faster depends on the machine. A served run
// saves reading the document type definition again but costs a fork, and
// where a process's pages are slow to copy (some virtual machines) a fork
// costs several times the reading it saves.
//
// The chooser times each way's runs, leaving out the first of each (the
// server's start, the thread's first reading of its catalog), alternates
// until each way has a few timed runs, then takes the faster one, with now
// and then a run the other way (seldom while it takes more than twice as
// long), so that a change in either is seen.
#include <chrono>
#include <cstdint>

class COpenSpWayChooser
{
public:
    enum class Way
    {
        Thread,
        Server,
    };

    Way Next();
    // A run made the way given, start to end.
    void Ran(Way way, std::chrono::nanoseconds took);

    // Timed runs each way needs before the faster is taken, and how often
    // the slower way is taken after that: every so many runs, or every so
    // many when it takes more than twice as long.
    static constexpr uint64_t kTimedRuns = 2;
    static constexpr uint64_t kTryOtherEvery = 32;
    static constexpr uint64_t kTryFarSlowerEvery = 256;

private:
    struct CTimes
    {
        uint64_t m_runs = 0;
        // A moving average of the timed runs, in nanoseconds.
        double m_average = 0;
    };
    CTimes& TimesOf(Way way) { return way == Way::Thread ? m_thread : m_server; }
    bool IsTimed(const CTimes& times) const { return times.m_runs > kTimedRuns; }

    CTimes m_thread;
    CTimes m_server;
    uint64_t m_chosen = 0;
};
