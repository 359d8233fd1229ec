#pragma once

// Counts the calls of the global operator new made by the current thread
// while counting is on; the test program's operator new is replaced for it
// (in allocation_counter.cpp) and otherwise behaves as the standard one.

#include <cstddef>

namespace vemi::test {

void start_counting_allocations();
// Stops counting and answers the calls made since the start.
std::size_t stop_counting_allocations();
// The largest size asked for since the last start.
std::size_t largest_counted_allocation();

} // namespace vemi::test
