#include "Foundation/Threads/ThreadMemory.h"

#ifdef QUORV_MIMALLOC
#include <mimalloc.h>
#endif

#include <mutex>

namespace
{

#ifdef QUORV_MIMALLOC
// Milliseconds an emptied span of a segment stays committed (the default is
// 25). Shorter costs system time, each return being a madvise and a span
// used again being faulted in anew (on a virtual machine, faults and the
// page-table work of madvise took half of a full check's processor time).
// On the full check of a 1,169-page site, against 5 ms: 10 ms took ~10 %
// less time for ~2 MB (1-2 %) more peak memory, 25 ms ~15 % less for ~19 MB
// more; at 0 it took a fifth longer.
constexpr long kPromptReturnDelay = 10;
#endif

std::mutex s_promptLock;
int s_promptScopes = 0;
long s_delayBefore = 0;

} // namespace

void ReleaseEndingThreadMemory()
{
#ifdef QUORV_MIMALLOC
    // Process-wide and idempotent: a heap left by an ending thread gives its
    // empty pages back to the system when it is left, not after the
    // allocator's delay (by then the next thread has started elsewhere).
    mi_option_enable(mi_option_abandoned_page_decommit);
    // The thread's own empty pages; forced, so the heaps left by ended
    // threads are collected as well.
    mi_collect(true);
#endif
}

void BeginPromptMemoryReturn()
{
    const std::lock_guard<std::mutex> hold(s_promptLock);
    if (s_promptScopes++ > 0)
        return;
#ifdef QUORV_MIMALLOC
    s_delayBefore = mi_option_get(mi_option_decommit_delay);
    if (s_delayBefore > kPromptReturnDelay)
        mi_option_set(mi_option_decommit_delay, kPromptReturnDelay);
#endif
}

void EndPromptMemoryReturn()
{
    const std::lock_guard<std::mutex> hold(s_promptLock);
    if (s_promptScopes == 0 || --s_promptScopes > 0)
        return;
#ifdef QUORV_MIMALLOC
    mi_option_set(mi_option_decommit_delay, s_delayBefore);
#endif
}
