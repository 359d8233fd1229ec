#pragma once

// Byte helpers shared by the binary forms of the items; texts and single
// bytes come from core/values/blob_values.h.

#include "core/values/blob.h"
#include "core/values/blob_values.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace vemi::db {

using core::read_byte;
using core::read_text;
using core::write_byte;
using core::write_text;

// Raw bytes kept for a reader this build does not have: `out` becomes a new
// blob of byte order `swap_bytes` holding the next `length` bytes (none for
// 0).  False when the blob runs short.
inline bool read_raw_bytes(core::blob& blob, std::uint32_t length, std::int32_t swap_bytes,
                           std::shared_ptr<core::blob>& out)
{
    // A payload of a few bytes gets a chunk of its own size: a file of many
    // small items would otherwise hold a default chunk for each.
    const std::uint32_t chunk = length > 0 && length < core::blob::default_chunk_size ? length
                                                                                       : core::blob::default_chunk_size;
    out = core::blob::create(swap_bytes, chunk);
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
