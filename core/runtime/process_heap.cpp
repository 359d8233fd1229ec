#include "core/runtime/process_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vemi::core {

void hold_large_blocks_in_heap()
{
#if defined(__GLIBC__)
    // Setting either value turns the allocator's dynamic thresholds off, so
    // both are set: the mapping threshold at the dynamic one's ceiling, the
    // trim threshold at twice that, as the dynamic rule would make it.
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void return_free_heap_memory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace vemi::core
