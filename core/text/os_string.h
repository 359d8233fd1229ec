#pragma once

// The OS layer's own growable string.  `buffer` is never null and always
// zero-terminated; `length` counts the characters before the terminator and
// `capacity` the characters the buffer holds, terminator included.  Growing
// allocates exactly the size needed, with no spare room.

#include <cstdint>
#include <string>
#include <utility>

namespace vemi {

template <typename Char>
class OSStringT
{
public:
    OSStringT() : buffer(new Char[1]{Char()}), length(0), capacity(1) {}

    // Copies a zero-terminated text; null counts as empty.
    explicit OSStringT(const Char* text)
    {
        const std::int32_t n = text ? static_cast<std::int32_t>(std::char_traits<Char>::length(text)) : 0;
        buffer = new Char[n + 1];
        if (n > 0)
            std::char_traits<Char>::copy(buffer, text, n);
        buffer[n] = Char();
        length = n;
        capacity = n + 1;
    }

    OSStringT(const OSStringT& other) : OSStringT(other.buffer) {}
    OSStringT(OSStringT&& other) noexcept : OSStringT() { swap(other); }
    OSStringT& operator=(OSStringT other) noexcept
    {
        swap(other);
        return *this;
    }
    ~OSStringT() { delete[] buffer; }

    // Appends a zero-terminated text; nothing for null or empty.
    void append(const Char* text)
    {
        if (!text || !*text)
            return;
        const auto n = static_cast<std::int32_t>(std::char_traits<Char>::length(text));
        if (length + n < capacity) {
            std::char_traits<Char>::copy(buffer + length, text, n);
        } else {
            const std::int32_t size = length + n + 1;
            Char* grown = new Char[size];
            std::char_traits<Char>::copy(grown, buffer, length);
            std::char_traits<Char>::copy(grown + length, text, n);
            delete[] buffer;
            buffer = grown;
            capacity = size;
        }
        length += n;
        buffer[length] = Char();
    }

    void swap(OSStringT& other) noexcept
    {
        std::swap(buffer, other.buffer);
        std::swap(length, other.length);
        std::swap(capacity, other.capacity);
    }

    Char* buffer = nullptr;
    std::int32_t length = 0;
    std::int32_t capacity = 0;
};

} // namespace vemi
