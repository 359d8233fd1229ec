#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vemi {

namespace core {
class blob;
}

// The view-state buffer the viewer page keeps with a series' source: view-
// state records back to back, no header, no terminator.  A record is
//   u32 key bytes; the key in UTF-8 (no terminator);
//   u32 data bytes; the data, written by the view type the key names.
// The two counts follow the blob's byte order.  The key is "VIEWER_" and the
// view type's identifier.  GUI thread only (a buffer is used by one thread).
class view_state_record
{
public:
    // Keys longer than this are refused when read.
    static constexpr std::uint32_t max_key_bytes = 1048576;
    static constexpr std::uint32_t chunk_size = 8192;

    // Writes the record's data at the blob's write position; its answer is
    // the writer's answer.
    using data_writer = std::function<bool(core::blob& b)>;
    // Given each record's key and a blob that holds exactly the record's
    // data (same byte order, read position 0); true ends the reading.
    using record_handler = std::function<bool(const std::wstring& key, core::blob& data)>;

    // "VIEWER_" followed by `view_type_id`.
    static std::wstring make_key(const std::wstring& view_type_id);
    // A new empty buffer: byte-order flag 0, chunks of 8192 bytes.
    static std::shared_ptr<core::blob> create_buffer();

    // Appends one record at the write position: the key, a place-holder
    // size, the data `write` appends, then the size patched to the bytes
    // written, also when `write` answers false.  Answers `write`'s answer
    // (false without a writer, the record then holding no data).
    static bool write(core::blob& b, const std::wstring& key, const data_writer& write);

    // Reads records from the read position and hands each to `handle`
    // until it answers true or the buffer ends.  A truncated record, a key
    // over max_key_bytes or a data size past the end stops the reading
    // quietly.  The read position ends after the last record read.
    // Answers the number of records handed over.
    static int read(core::blob& b, const record_handler& handle);
};

} // namespace vemi
