/*
 * Replaces the global operator new and delete forms with malloc and free, and records, per thread,
 * how many allocations are made while counting is on and the largest size requested. Start resets
 * both figures and turns counting on, stop turns it off and returns the count, and the largest
 * size stays readable after stop until the next start.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Thread-local, so allocations by other threads never reach a test's count.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t largest = 0;
} // namespace

namespace {

void* counted_malloc(std::size_t size) noexcept
{
    if (counting) {
        ++allocations;
        if (size > largest)
            largest = size;
    }
    // A zero size becomes one byte, since malloc(0) may return null, which operator new would turn
    // into bad_alloc.
    return std::malloc(size ? size : 1);
}

} // namespace

// Every unaligned form is replaced, so that whatever one form allocates the
// matching delete frees with the same allocator (a sanitizer build checks it).
void* operator new(std::size_t size)
{
    if (void* p = counted_malloc(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* p = counted_malloc(size))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return counted_malloc(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return counted_malloc(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace vemi::test {

void start_counting_allocations()
{
    allocations = 0;
    largest = 0;
    counting = true;
}

std::size_t largest_counted_allocation()
{
    return largest;
}

std::size_t stop_counting_allocations()
{
    counting = false;
    return allocations;
}

} // namespace vemi::test
