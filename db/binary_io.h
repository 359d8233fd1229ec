#pragma once

// Text and byte helpers shared by the binary forms of the items.  Texts of
// the wide instantiations are converted to UTF-8; those of the narrow ones
// are UTF-8 already and written as they are.  Both give the same layout: an
// int32 byte count, then the bytes.

#include "core/blob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace vemi::db {

template <typename Char>
void write_text(core::blob& blob, const std::basic_string<Char>& text)
{
    if constexpr (std::is_same_v<Char, wchar_t>)
        blob.write_wstring(text);
    else
        blob.write_string(text, 1);
}

// `out` is assigned only when the read succeeded.
template <typename Char>
void read_text(core::blob& blob, std::basic_string<Char>& out, int& error)
{
    if constexpr (std::is_same_v<Char, wchar_t>) {
        blob.read_wstring(out, error);
    } else {
        std::string text = blob.read_string(error);
        if (!error)
            out = std::move(text);
    }
}

inline void write_byte(core::blob& blob, std::uint8_t value)
{
    blob.write_bytes(&value, 1);
}

inline std::uint8_t read_byte(core::blob& blob, int& error)
{
    std::uint8_t value = 0;
    blob.read_bytes(&value, 1, error);
    return error ? 0 : value;
}

// Raw bytes kept for a reader this build does not have: `out` becomes a new
// blob of byte order `swap_bytes` holding the next `length` bytes (none for
// 0).  False when the blob runs short.
inline bool read_raw_bytes(core::blob& blob, std::uint32_t length, std::int32_t swap_bytes,
                           std::shared_ptr<core::blob>& out)
{
    out = core::blob::create(swap_bytes, core::blob::default_chunk_size);
    if (length == 0)
        return true;
    int error = 0;
    blob.read_blob(*out, length, error);
    return !error;
}

// Writes an int32 placeholder and returns its position, for write_size_at
// or patch_count.
inline std::uint32_t write_placeholder(core::blob& blob)
{
    const std::uint32_t position = blob.write_position();
    blob.write_int32(0);
    return position;
}

// Overwrites the placeholder at `position` with `count` and returns the
// write position to the end.
inline void patch_count(core::blob& blob, std::uint32_t position, std::int32_t count)
{
    blob.seek_write(position);
    blob.write_int32(count);
    blob.seek_write(core::blob::end_position);
}

} // namespace vemi::db
