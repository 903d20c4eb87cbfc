#pragma once
// What a thread does with the allocator's memory before it ends.

// Called last on a thread that is about to end: frees the allocator's empty
// pages of the thread, and has the heap the thread leaves (blocks it made may
// outlive it) give the pages no block uses back to the system at once,
// instead of keeping them resident until another thread takes the heap
// over. Does nothing under an allocator other than mimalloc.
void ReleaseEndingThreadMemory();
