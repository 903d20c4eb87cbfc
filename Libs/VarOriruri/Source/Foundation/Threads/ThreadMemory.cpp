#include "Foundation/Threads/ThreadMemory.h"

#ifdef QUORV_MIMALLOC
#include <mimalloc.h>
#endif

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
