#pragma once
// The threads OpenSP parses run on: one a calling thread, without the network
// (DenyNetworkToThisThread) for its whole life. It is kept while its caller
// runs one parse after another and ends after kIdleLife without one, or with
// its caller: a thread for each parse cost a thread's start on every page.
// OpenSP's session of the runner (Checking/OpenSpSession.h) ends with it.
#include <chrono>
#include <functional>
#include <string>

class COpenSpRunner
{
public:
    // How long a runner waits for its caller's next parse before it ends.
    static constexpr std::chrono::seconds kIdleLife{2};

    // What runs on the runner: sandboxError is empty when the runner is
    // without the network, else why it could not be taken away.
    using Job = std::function<void(const std::string& sandboxError)>;

    // Hands job to the calling thread's runner (started when it has none or
    // it ended) and returns at once: the job signals its own end.
    static void Start(Job job);

    // Ends the calling thread's runner, if it has one, and waits for it.
    // The libraries the runner's parses used keep per-thread state that is
    // only given back while they are set up: the engine's shut-down ends its
    // own thread's runner before it takes them down.
    static void EndThisThread();
};
