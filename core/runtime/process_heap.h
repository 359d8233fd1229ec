#pragma once

// How the process's allocator treats large blocks.  Pictures, frames and
// encoded files of a megabyte or more are made and freed over and over (an
// export writes hundreds of them, one after another).  Left to itself the C
// library maps such a block afresh for each request and unmaps it when freed,
// or hands back the top of a thread's heap once more than a little is free;
// either way every page of the next block is faulted in and zeroed again by
// the kernel, which costs more than filling it.  Whether that happens
// depends on where earlier blocks happened to lie, so the same work ran fast
// in one pass and five to ten times slower in the next.

namespace vemi::core {

// Called once at process start, before any thread is made: blocks below
// 32 MB come from the heaps and stay there when freed, up to 64 MB free at a
// heap's top (the allocator's own largest dynamic settings).  Memory is given
// back to the system explicitly where much is freed at once
// (return_free_heap_memory).
void hold_large_blocks_in_heap();

// Gives every free page of every heap back to the system.
void return_free_heap_memory();

} // namespace vemi::core
