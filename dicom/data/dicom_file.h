#pragma once

// A DICOM Part 10 file held in memory (file meta header and data set), with
// the file-level state the program needs: the path it came from, whether that
// path is a temporary file to delete, a video stream being received for it and
// the cached first picture of its video.  Made by the manager's create_file.
//
// Element operations (those of dicom_dataset) reach the meta header for tags
// of group 0x0002 and the data set otherwise; get_toolkit_dataset returns the
// whole toolkit file format.  Thread-safe: every operation takes the file's
// recursive mutex unless its comment says otherwise.

#include "core/runtime/operation_result.h"
#include "dicom/data/dicom_dataset.h"
#include "dicom/data/dicom_pixel_data_info.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemi {

class file;

namespace platform {
class bitmap;
}

// An element inside a file's meta header or data set, for walking a file (see
// next_element).  Opaque to callers: compared and passed back only; valid
// while the file is neither reloaded, reset nor changed at that place.
using dicom_element_handle = DcmObject*;

class dicom_file : public dicom_dataset
{
public:
    using dicom_dataset::dicom_dataset;
    ~dicom_file() override;

    // Replaces the pixel data and the image pixel attributes with `info`.  On
    // failure (unknown syntax, a syntax the data set cannot be re-encoded in,
    // pixel bytes too short for the picture they describe) the file is left
    // as it was, old pixel data included.
    virtual bool set_pixel_data(const dicom_pixel_data_info& info) = 0;

    // Loads the file at `path` (with or without meta header; values above
    // 4096 bytes stay in the file until used).  When `wait_time_ms` is above
    // 0, failed attempts are repeated every `retry_period_ms` until that much
    // time has passed.  On failure the content is empty, is_loaded answers
    // false and get_path keeps the former path.
    virtual bool load(const std::wstring& path, std::int32_t retry_period_ms, std::int32_t wait_time_ms) = 0;
    // Loads the file at `path` as load does (no retry) but stops after the
    // top-level Pixel Data: its value and every element after it stay unread,
    // so scanning many files costs one header read each.  Element queries,
    // has_pixel_data and has_pixel_element answer as after load for every
    // element before that point.
    virtual bool load_header(const std::wstring& path) = 0;
    // As load_header, but reads the regular file open on `descriptor` (with
    // pread; the caller keeps and closes its descriptor) and never opens
    // `path`, which becomes get_path().  False without reading further when
    // the first bytes cannot begin a DICOM file (a preamble and "DICM", or a
    // first group of 0002 or 0008), or when the header before the Pixel Data
    // runs past header_byte_limit bytes, or once `abandon` (when given) is
    // set: a read no longer wanted ends without reading further.
    virtual bool load_header_from(int descriptor, const std::wstring& path,
                                  const std::atomic<bool>* abandon = nullptr) = 0;
    static constexpr std::uint64_t header_byte_limit = std::uint64_t{8} << 20;
    virtual bool is_loaded() = 0;
    // Empties the content; a file at the path flagged temporary is deleted
    // when it is a regular file inside the application's temporary folder (the
    // destructor does the same).  The path
    // becomes empty.
    virtual void reset() = 0;
    // Writes the file at `path` in the transfer syntax `transfer_syntax`
    // (empty: each element in its current encoding), lossy JPEG syntaxes with
    // `quality`.  The in-memory content is never changed by a save.  With
    // `adopt` not 0, a successful save makes `path` the file's path, clears
    // the temporary flag and marks the file loaded.
    virtual bool save(const std::wstring& path, const std::wstring& transfer_syntax, std::int32_t quality,
                      int adopt) = 0;
    // save() without adopting, for a content only the caller holds and drops
    // after (a file it built itself): the encoding is done in the content
    // itself rather than in a copy of it, so the content afterwards holds the
    // written representation (and, for a lossy syntax, the new identity the
    // encoding gives it).  The bytes written are those save() writes.
    virtual bool save_in_place(const std::wstring& path, const std::wstring& transfer_syntax,
                               std::int32_t quality) = 0;
    // save() with the quality 90.
    virtual bool change_transfer_syntax(const std::wstring& path, const std::wstring& transfer_syntax,
                                        int adopt) = 0;
    // Copies the MPEG stream of the pixel data (each fragment's value, in
    // order) into the plain file `path`; false when a read or write falls
    // short (what was written stays).
    virtual bool save_video_stream(const std::wstring& path) = 0;
    // An element (7FE0,0010) at any depth.
    virtual bool has_pixel_data() = 0;
    // An element (7FE0,0010) at the top level of the data set.
    virtual bool has_pixel_element() = 0;
    // The element's value as narrow text (all values, joined by "\"): the
    // meta header for group 0x0002, the data set otherwise.  False and an
    // empty text when the element is missing.
    virtual bool get_element_string(std::string& out, std::uint32_t tag, std::string_view vr) = 0;
    virtual std::int32_t is_temporary() = 0;
    virtual std::int32_t set_temporary(std::int32_t value) = 0;
    virtual std::wstring get_path() = 0;

    // Element walk, meta header (container 0) or data set (any other value),
    // top level only: the element after `previous` (the first for null), null
    // at the end.  Each output may be null; `vr` is left as it was for
    // elements without a VR name (items, pixel sequences).  Takes no lock:
    // hold the file with lock() for the whole walk.
    virtual dicom_element_handle next_element(int container, dicom_element_handle previous, std::uint32_t* tag,
                                              std::wstring* vr, std::uint32_t* vm) = 0;
    // One level into `parent`, as next_element walks the top level: a
    // sequence's items, or an item's elements.  Null for any other element
    // and at the end (here: a file without toolkit elements).  No lock.
    virtual dicom_element_handle next_child(dicom_element_handle /*parent*/, dicom_element_handle /*previous*/,
                                            std::uint32_t* /*tag*/, std::wstring* /*vr*/)
    {
        return nullptr;
    }
    // The element's value decoded with `charset_value` (a Specific Character
    // Set value); false for values above 500 bytes.  No lock (see above).
    virtual bool get_element_text_w(std::wstring& out, dicom_element_handle element,
                                    std::wstring_view charset_value) = 0;
    virtual bool get_element_text_utf8(std::string& out, dicom_element_handle element,
                                       std::string_view charset_value) = 0;
    // The raw bytes of the value, values joined by "\"; false for a null
    // handle and values above 500 bytes.  No lock (see above).
    virtual bool get_short_element_text(std::string& out, dicom_element_handle element) = 0;

    // Holds the file's recursive mutex until the matching unlock.
    virtual void lock() = 0;
    virtual void unlock() = 0;

    // Byte range [first, end) in the file at get_path() of an encapsulated
    // stream: from the first non-empty fragment's value to the end of the
    // last one (item headers in between included).  Each output may be null.
    virtual bool locate_pixel_data(std::uint64_t* first, std::uint64_t* end) = 0;
    // Every non-empty fragment of an encapsulated stream as (file offset of
    // its value, length), in order, found from the item headers in the file
    // at get_path(): also the short fragments the toolkit holds in memory.
    // False (and `out` empty) when there is no such pixel data or the file's
    // item headers do not match the fragments read.
    virtual bool list_fragments(std::vector<std::pair<std::uint64_t, std::uint64_t>>& out) = 0;

    // Receiving a video stream for a file in an MPEG syntax whose pixel data
    // is missing: begin_stream makes a temporary file in the application's
    // temporary folder (once per object), write_stream appends to it (`total`
    // ~0 keeps the announced total), end_stream closes it and records the
    // outcome.  The temporary file lives as long as this object.
    virtual bool begin_stream() = 0;
    virtual bool end_stream(const operation_result& result) = 0;
    virtual bool write_stream(const std::uint8_t* data, std::uint32_t length, std::uint64_t total) = 0;
    virtual bool is_streaming() = 0;
    virtual bool is_stream_complete() = 0;
    virtual std::uint64_t get_stream_bytes() = 0;
    virtual std::uint64_t get_stream_total() = 0;
    virtual std::int32_t get_stream_bitrate() = 0;
    virtual std::int32_t set_stream_bitrate(std::int32_t value) = 0;
    // A new reader on the received stream; empty without one.  Takes no lock:
    // the player reads while another thread writes.
    virtual std::shared_ptr<file> open_stream_file() = 0;
    virtual operation_result get_stream_result() = 0;

    // The data dictionary's name of a tag; false (and `out` untouched) when
    // the dictionary has none.  Thread-safe without the file's lock.
    virtual bool get_tag_name_w(std::uint32_t tag, std::wstring& out) = 0;
    virtual bool get_tag_name(std::uint32_t tag, std::string& out) = 0;
    // For a DICOMDIR: appends the path of every Referenced File ID under
    // `folder`, in record order.  False (list untouched) for a file that is
    // no DICOMDIR and for a DICOMDIR holding a reference that would leave the
    // folder (".", "..", empty or absolute components).
    virtual bool list_referenced_files(const std::wstring& folder, std::list<std::wstring>& out) = 0;

    // The first picture of the file's video, decoded once by image creation.
    // has_video_picture: 1 after set_video_picture, 0 again after load.
    virtual std::int32_t has_video_picture() = 0;
    // Stores `picture` (the same bitmap when `share` is not 0, else a copy)
    // and returns the picture held before.
    virtual std::shared_ptr<platform::bitmap> set_video_picture(std::shared_ptr<platform::bitmap> picture,
                                                                int share) = 0;
    // A copy of the stored picture; empty when none is set (or after load).
    virtual std::shared_ptr<platform::bitmap> get_video_picture() = 0;
    // The stored picture itself, whatever has_video_picture says, for image
    // creation; callers must not change it.
    virtual std::shared_ptr<platform::bitmap> peek_video_picture() = 0;
};

} // namespace vemi
