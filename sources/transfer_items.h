#pragma once

// The items of a transfer: one image, one frame of it, or one piece of a
// streamed image.  Each holds its outcome and the file that carries it.

#include "core/runtime/operation_result.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

// What every item holds.  An item deletes its file when it is destroyed only
// when it was told it owns it (take_file): a file the transfer made itself in
// the application's temporary folder.  Files the item merely points at (the
// user's own files, even one named "x.tmp") are never deleted.
class transfer_item
{
public:
    transfer_item() = default;
    virtual ~transfer_item();
    transfer_item(const transfer_item&) = delete;
    transfer_item& operator=(const transfer_item&) = delete;

    // The item owns `file_path` from now on; it is deleted at destruction when
    // its name ends in ".tmp" and it lies inside `temporary_folder`.
    void take_file(const std::wstring& temporary_folder);
    // The file belongs to someone else from now on (the receiver took it).
    void release_file() { m_owns_file = false; }
    bool owns_file() const { return m_owns_file; }
    bool failed() const { return result.state != 0; }

    operation_result result;
    std::wstring file_path;
    std::wstring format;
    bool done = false;

private:
    bool m_owns_file = false;
    std::wstring m_temporary_folder;
};

class transfer_frame : public transfer_item
{
public:
    std::int32_t frame_index = -1;
};

class transfer_stream_file : public transfer_item
{
public:
    // Pieces that the source still announced after this one.
    std::uint32_t remaining = 0;
};

class transfer_image : public transfer_item
{
public:
    std::int32_t frame_count = 0;
    std::vector<std::shared_ptr<transfer_frame>> frames; // one slot per frame
    std::int32_t frames_received = 0;
    std::int32_t image_index = -1;
    std::list<std::shared_ptr<transfer_stream_file>> stream_files;
    std::int32_t stream_position = 0;
    std::int32_t stream_end = 0;
    std::int32_t stream_start = 0;
    std::int32_t frames_sent = 0;
    std::int32_t frames_failed = 0;
};

} // namespace vemi
