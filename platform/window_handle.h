#pragma once

#include <cstdint>
#include <functional>

namespace vemi::platform {

// Names one OS window.  Values are never reused within a process, so a handle
// kept after its window died stays harmless: every operation given a stale
// handle answers "no such window" instead of touching freed memory.  A
// default-constructed handle names no window.  Handles are plain values and
// may be copied to and compared on any thread.
struct window_handle
{
    std::uint64_t value = 0;

    explicit operator bool() const { return value != 0; }
    friend bool operator==(const window_handle&, const window_handle&) = default;
};

} // namespace vemi::platform

template <>
struct std::hash<vemi::platform::window_handle>
{
    std::size_t operator()(const vemi::platform::window_handle& h) const noexcept
    {
        return std::hash<std::uint64_t>{}(h.value);
    }
};
