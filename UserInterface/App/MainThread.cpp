/*
 * Hands work to the main loop's thread: functions copied to the heap are queued as idle callbacks,
 * run once and then freed by the destroy notify.
 */
#include "App/MainThread.h"

#include <glib.h>

#include <memory>
#include <thread>

namespace
{
std::thread::id g_mainThread;

gboolean RunPosted(gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void DeletePosted(gpointer data)
{
    delete static_cast<std::function<void()>*>(data);
}
} // namespace

void RecordMainThread()
{
    g_mainThread = std::this_thread::get_id();
}

bool IsOnMainThread()
{
    return std::this_thread::get_id() == g_mainThread;
}

void PostToMainThread(std::function<void()> work)
{
    // g_idle_add_full is safe from any thread; the default context is the main loop's.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunPosted, new std::function<void()>(std::move(work)),
                    DeletePosted);
}

void RunMainLoopUntil(const std::function<bool()>& done)
{
    // TRUE makes the call block, so whatever fulfils the condition must also wake the loop.
    while (!done())
        g_main_context_iteration(nullptr, TRUE);
}
