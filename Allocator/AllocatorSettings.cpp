// The settings jemalloc reads as it starts, before the program's first
// allocation: the allocator looks this variable up in the program (which
// links this file) in place of its own empty default. MALLOC_CONF in the
// environment still overrides each of them.
//
// - narenas:4: the threads share four arenas rather than four per core. A
//   page check allocates on some twenty threads (downloads, OpenSP runs,
//   builders, predicate threads, the scan thread); with an arena each, every
//   arena kept its own partly used pages and the full check of a 1,169-page
//   site peaked 40 MB higher (thread caches spare the shared arenas most of
//   their locking: four arenas are as fast).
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
        "narenas:4,background_thread:true,dirty_decay_ms:100,muzzy_decay_ms:0";
}
