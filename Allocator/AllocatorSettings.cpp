// The settings jemalloc reads as it starts, before the program's first
// allocation: the allocator looks this variable up in the program (which
// links this file) in place of its own empty default. MALLOC_CONF in the
// environment still overrides each of them.
//
// - narenas:1: the threads share one arena rather than four per core. A
//   page check allocates on some twenty threads (downloads, OpenSP runs,
//   builders, predicate threads, the scan thread); with an arena each, every
//   arena kept its own partly used pages and the full check of a 1,169-page
//   site peaked 40 MB higher, and four shared arenas still kept 8 MB more
//   than one. The thread caches spare the one arena most of its locking: the
//   check and a links-only crawl of 13,000 pages are as fast.
// - tcache_max:4096: a thread caches freed blocks of up to 4 KB for its next
//   allocations (by default up to 32 KB). Larger blocks (text buffers, link
//   lists, recordings) go back to the arena, where another thread can use
//   them, rather than wait in the cache of the thread that freed them: 4 MB
//   lower again at the same speed; 2 KB made the check slower. The setting
//   is jemalloc 5.3's (the build asks for that version).
// - background_thread:true: a thread of the allocator's own gives emptied
//   pages back to the system, so a thread that frees a large page copy does
//   not do it in its own time, and an idle program gives them back too.
// - dirty_decay_ms:100: an emptied page goes back to the system within a
//   tenth of a second instead of ten seconds. Page copies of megabytes are
//   built and freed all through a check; a shorter delay (30 ms) was no
//   leaner here, and 0 tripled the system time. muzzy_decay_ms:0, as by
//   default, gives it back in one step rather than two.
extern "C"
{
    // The allocator's own name and type.
    __attribute__((visibility("default"), used)) const char* malloc_conf =
        "narenas:1,tcache_max:4096,background_thread:true,dirty_decay_ms:100,muzzy_decay_ms:0";
}
