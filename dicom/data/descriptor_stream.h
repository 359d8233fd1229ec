#pragma once

// Reading DICOM data through our own input stream.  Two things the toolkit's
// streams do not do:
// - a file is read from a descriptor the caller opened and checked, so that
//   nothing opens the path a second time (a path swapped for a FIFO or a
//   device between the check and the read never blocks a reader);
// - no value is allocated beyond the bytes that remain: every value above
//   the maximum read length is skipped (which fails when the stream ends
//   first) and read later, on demand, also in memory and in deflated data,
//   where the toolkit's streams allocate whatever length an element declares.
// Internal to the DICOM layer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DcmFileFormat;
class DcmTagKey;

namespace vemi {

// True when `bytes` (the first `size` bytes of a file) can begin a DICOM
// file: a 128-byte preamble followed by "DICM", or a first element of group
// 0002 or 0008 in either byte order.  Anything else (zeros above all) is no
// DICOM file, however the toolkit would read it.
bool starts_like_dicom(const std::uint8_t* bytes, std::size_t size);
// The lenient form for files opened by the user: only a first element of
// group 0000 (which no file holds; zeros read so) is refused.
bool may_start_dicom(const std::uint8_t* bytes, std::size_t size);

struct stream_read_options
{
    // The first top-level tag not read (the toolkit's stop tag); null: all.
    const DcmTagKey* stop_before = nullptr;
    // At most this many bytes are read (skipped values do not count); the
    // read fails when the limit comes before its end.
    std::uint64_t byte_limit = ~std::uint64_t{0};
    // Values longer than this stay where they are until used.
    std::uint32_t max_read_length = 4096;
    // When not empty, values left in an uncompressed file are read later by
    // opening this path (no descriptor stays open per file); otherwise
    // through a duplicate of the descriptor, which stays open as long as
    // such a value.
    std::string path_for_values;
    // Refuse at once what cannot begin a DICOM file: starts_like_dicom when
    // strict, may_start_dicom otherwise.
    bool strict_start = false;
    // When given and set (from any thread), the read fails at the stream's
    // next use: a reader that is no longer wanted ends in the time of one
    // element, however much data the file still declares.
    const std::atomic<bool>* abandon = nullptr;
};

// Reads the regular file open on `descriptor` (with pread: its offset is
// untouched, and the caller keeps and closes its descriptor) into `format`.
// False, `format` unspecified, when it is not a regular file, fails the
// start check, reaches the byte limit or the toolkit refuses it.
bool read_from_descriptor(DcmFileFormat& format, int descriptor, const stream_read_options& options);

// Reads `bytes` into `format`; every value ends up in memory.
bool read_from_memory(DcmFileFormat& format, std::shared_ptr<const std::vector<std::uint8_t>> bytes);

} // namespace vemi
