#include "core/runtime/process_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace vemi::core {
namespace {

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer's build brings its own allocator, which the C
// library's heap settings do not reach: there this case is not built.)
//
// A picture's or a frame's block made, freed and made again comes from the
// heap and stays there in between, so its pages are faulted in once: a block
// mapped on its own, or the heap's top handed back, would have every page
// faulted in and zeroed again at the next request.
TEST(process_heap, large_blocks_come_from_the_heap_and_stay_there_when_freed)
{
    hold_large_blocks_in_heap();
    for (const std::size_t megabytes : {1, 4, 24}) {
        const std::size_t size = megabytes << 20;
        const struct mallinfo2 before = ::mallinfo2();
        void* block = std::malloc(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, size);
        const struct mallinfo2 held = ::mallinfo2();
        EXPECT_EQ(held.hblks, before.hblks) << megabytes << " MB: mapped on its own";
        std::free(block);
        const struct mallinfo2 freed = ::mallinfo2();
        EXPECT_GE(freed.fordblks, size) << megabytes << " MB: handed back to the system when freed";
        EXPECT_GE(freed.arena, held.arena) << megabytes << " MB: the heap shrank when it was freed";
    }
    // Given back on request.
    return_free_heap_memory();
}
#endif

} // namespace
} // namespace vemi::core
