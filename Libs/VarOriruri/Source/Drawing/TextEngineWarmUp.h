#pragma once
// Starts the text engine on a thread of its own: the font configuration is
// read and the map's default font is loaded and shaped once, while a crawl
// runs, so that the map drawn at its end does not wait for them. What is
// warmed are the engine's own process-wide caches, which the map's first
// text would fill in the same way; nothing of ours changes. The destructor
// waits for the thread.
#include <thread>

class CTextEngineWarmUp
{
public:
    CTextEngineWarmUp();
    ~CTextEngineWarmUp();
    CTextEngineWarmUp(const CTextEngineWarmUp&) = delete;
    CTextEngineWarmUp& operator=(const CTextEngineWarmUp&) = delete;

private:
    std::jthread m_thread;
};
