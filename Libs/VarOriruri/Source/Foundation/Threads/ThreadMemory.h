#pragma once
// What threads do with the allocator's memory: before one ends, and while a
// page check keeps many threads allocating at once.

// Called last on a thread that is about to end: frees the allocator's empty
// pages of the thread, and has the heap the thread leaves (blocks it made may
// outlive it) give the pages no block uses back to the system at once,
// instead of keeping them resident until another thread takes the heap
// over. Does nothing under an allocator other than mimalloc.
void ReleaseEndingThreadMemory();

// Between these calls (they nest) the allocator gives the memory of freed
// pages back to the system a few milliseconds after they empty rather than
// after its default of tens: a checking crawl's threads each build and free
// page copies of megabytes, and with the default delay the emptied pages of
// all of them stayed resident at once. The last end restores the delay the
// first begin found. Do nothing under an allocator other than mimalloc.
void BeginPromptMemoryReturn();
void EndPromptMemoryReturn();
