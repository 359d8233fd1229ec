// The conversions of transfer_process: how an item is made ready for its
// receiver (a frame cut out as a picture, a picture or video file, a DICOM
// file in an accepted transfer syntax, or the next byte range of a streamed
// image).

#include "sources/transfer_process.h"

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/status_codes.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "platform/bitmap.h"
#include "sources/transfer_items.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <filesystem>
#include <cstring>
#include <vector>

namespace vemi {

namespace {

// Upper bound for the container's header size and for each version-2 block size; a header outside
// 1 to 999999 rejects the file.
constexpr std::int32_t largest_header = 999999;
// Level and component counts must each lie in 1 to 6, so the offset table holds at most 36 entries
// and levels * components cannot overflow.
constexpr std::int32_t largest_count = 6;

// Compares only the first wcslen(prefix) characters; a text shorter than the prefix compares
// unequal, so "dc" does not start with "dcm".
bool starts_with(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

std::wstring transfer_syntax_of(dicom_file& file)
{
    std::string text;
    // DICOM pads values to an even length, so trailing spaces and NULs are stripped before the
    // comparisons against exact UID strings.
    file.get_raw_string(text, 0x00020010, "UI");
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    // Each byte is widened to one wchar_t, which keeps ASCII text unchanged.
    return std::wstring(text.begin(), text.end());
}

// "mpg" or "mp4" for the MPEG syntaxes, empty for every other.
std::wstring video_format_of(const std::wstring& syntax)
{
    if (syntax == L"1.2.840.10008.1.2.4.100" || syntax == L"1.2.840.10008.1.2.4.101")
        return L"mpg";
    if (syntax == L"1.2.840.10008.1.2.4.102" || syntax == L"1.2.840.10008.1.2.4.103")
        return L"mp4";
    return {};
}

operation_result invalid_dicom()
{
    return {1, GEN_ERR_INVALID_DCM, L"Invalid DICOM file received from the source."};
}

// A short read, such as one at the end of the file, counts as failure.
bool read_exact(file& f, void* out, std::size_t count)
{
    return f.read(out, count) == count;
}

bool read_int32(file& f, std::int32_t& out)
{
    std::uint8_t b[4];
    if (!read_exact(f, b, 4))
        return false;
    // Assembled as little-endian whatever the host order: bytes 01 00 00 00 give 1, and FF FF FF
    // FF become -1 after the memcpy, which the range checks then reject.
    const std::uint32_t v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                            std::uint32_t{b[3]} << 24;
    std::memcpy(&out, &v, 4);
    return true;
}

// The facts of a streamed-image container that choose the byte ranges: the
// level sizes and the absolute offsets of the levels (one per level and
// component), each checked against the file before use.
struct container_levels
{
    std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
    std::vector<std::uint64_t> offsets;
    std::uint64_t file_size = 0;
};

// Walks the layout in order: version, header size and header, then (version 2 only) up to two
// sized blocks, a flag byte, the level and component counts, one width and height per level, and
// the relative offset table. Any short read or bad value returns false and may leave `out` partly
// filled.
bool read_container(const std::wstring& path, container_levels& out)
{
    auto f = file::open_file(path, file::flag_binary);
    if (!f)
        return false;
    out.file_size = f->seek_to_end();
    f->seek_to_begin();
    // Refuses negative counts and counts reaching past the end, so a corrupt size cannot seek
    // outside the file; landing exactly at the end is allowed.
    auto skip = [&](std::int64_t count) {
        const std::uint64_t at = f->get_position();
        if (count < 0 || at + static_cast<std::uint64_t>(count) > out.file_size)
            return false;
        f->seek(count, file::seek_current);
        return true;
    };
    std::int32_t version_bits = 0, header = 0;
    float version = 0;
    if (!read_int32(*f, version_bits))
        return false;
    // The version word is read as a float by copying its bits, then compared exactly with 1.0 and
    // 2.0.
    std::memcpy(&version, &version_bits, 4);
    if ((version != 1.0f && version != 2.0f) || !read_int32(*f, header) || header < 1 || header > largest_header ||
        !skip(header))
        return false;
    // The size word is consumed either way. An out-of-range first block size stops the loop, so no
    // second size is read; an out-of-range second size is simply not skipped.
    if (version == 2.0f) {
        for (int block = 0; block < 2; ++block) {
            std::int32_t size = 0;
            if (!read_int32(*f, size))
                return false;
            if (size >= 1 && size <= largest_header) {
                if (!skip(size))
                    return false;
            } else if (block == 0) {
                break;
            }
        }
    }
    std::uint8_t flag = 0;
    std::int32_t levels = 0, components = 0;
    if (!read_exact(*f, &flag, 1) || !read_int32(*f, levels) || !read_int32(*f, components) || levels < 1 ||
        levels > largest_count || components < 1 || components > largest_count)
        return false;
    for (std::int32_t k = 0; k < levels; ++k) {
        std::int32_t w = 0, h = 0;
        if (!read_int32(*f, w) || !read_int32(*f, h))
            return false;
        out.sizes.emplace_back(w, h);
    }
    std::vector<std::uint32_t> relative(static_cast<std::size_t>(levels * components));
    for (auto& r : relative) {
        std::int32_t v = 0;
        if (!read_int32(*f, v))
            return false;
        std::memcpy(&r, &v, 4);
    }
    // Offsets are relative to the end of the table.
    const std::uint64_t table_end = f->get_position();
    std::uint64_t previous = 0;
    bool first = true;
    for (const std::uint32_t r : relative) {
        const std::uint64_t at = table_end + r;
        // Absolute offsets must stay within the file and rise strictly. With the table ending at
        // 100 and relative values 0, 40, 40, the result is 100 and 140, and the repeated 140
        // fails.
        if (at > out.file_size || (!first && at <= previous))
            return false;
        out.offsets.push_back(at);
        previous = at;
        first = false;
    }
    return true;
}

} // namespace

// Goes through the virtual get_temporary_file_path, so subclasses decide where converted files go.
// An empty path means the result is already set.
std::wstring transfer_process::new_file_path(operation_result& result)
{
    return get_temporary_file_path(result);
}

std::wstring transfer_process::convert_frame(const std::shared_ptr<dicom_file>& file, int frame_index,
                                             std::wstring& out_format, operation_result& result)
{
    // For the MPEG syntaxes, the whole video stream is written and the output format becomes mpg
    // or mp4 whatever output_format says. Only frame 0 can be asked for.
    const std::wstring video = video_format_of(transfer_syntax_of(*file));
    if (!video.empty()) {
        if (frame_index != 0) {
            result = {1, GEN_ERR_FAILED_TO_EXTRACT_IMAGE, L"Failed to extract a frame from the dicom file."};
            return {};
        }
        const std::wstring path = new_file_path(result);
        if (path.empty())
            return {};
        if (!file->save_video_stream(path)) {
            // The partly written file is removed so that a failure leaves no temporary file
            // behind.
            delete_file(path);
            result = {1, GEN_ERR_FILE_CONVERSION, L"Failed to convert DICOM file."};
            return {};
        }
        out_format = video;
        return path;
    }
    operation_result created;
    auto image = create_dicom_image(file, static_cast<std::uint32_t>(frame_index), &created);
    if (!image) {
        result = {1, GEN_ERR_FAILED_TO_EXTRACT_IMAGE, L"Failed to extract a frame from the dicom file."};
        return {};
    }
    auto picture = image->make_bitmap(24, 0, nullptr);
    if (!picture || picture->is_null()) {
        result = {1, GEN_ERR_FAILED_TO_EXTRACT_IMAGE, L"Failed to create a bitmap from the frame."};
        return {};
    }
    platform::image_file_type type;
    // Only exactly "bmp", "png" or "jpg" are accepted. Any other value fails before a file path is
    // requested.
    if (output_format == L"bmp")
        type = platform::image_file_type::bmp;
    else if (output_format == L"png")
        type = platform::image_file_type::png;
    else if (output_format == L"jpg")
        type = platform::image_file_type::jpeg;
    else {
        result = {1, GEN_ERR_FILE_CONVERSION, L"Failed to convert DICOM file."};
        return {};
    }
    const std::wstring path = new_file_path(result);
    if (path.empty())
        return {};
    if (!picture->save(std::filesystem::path(path), type, 100)) {
        delete_file(path);
        result = {1, GEN_ERR_FILE_CONVERSION, L"Failed to convert DICOM file."};
        return {};
    }
    out_format = output_format;
    return path;
}

std::wstring transfer_process::rewrite_transfer_syntax(const std::shared_ptr<dicom_file>& file,
                                                       operation_result& result)
{
    // The caller has checked the "dcm|" prefix, so substr(4) keeps the list of accepted syntaxes,
    // for example "dcm|A|B" gives A and B. An empty list returns an empty path with the result
    // untouched, which prepare_item reads as keeping the original.
    const auto accepted = split_wstring(std::wstring_view(output_format).substr(4), L"|");
    if (accepted.empty())
        return {};
    const std::wstring own = transfer_syntax_of(*file);
    // The file already uses an accepted syntax, so no new file is made.
    if (std::find(accepted.begin(), accepted.end(), own) != accepted.end())
        return {};
    const std::wstring path = new_file_path(result);
    if (path.empty())
        return {};
    // Rewrites to the first syntax in the list.
    if (!file->change_transfer_syntax(path, accepted.front(), 0)) {
        delete_file(path);
        result = {1, GEN_ERR_CHANGE_TRANSFER, L"Failed to change the transfer syntax of the DICOM file."};
        return {};
    }
    return path;
}

// On the first call (stream_position 0) the range is set from 0 to the file size, and the position
// goes to the first level, in file order, whose width or height reaches minimum_resolution. If no
// level does, it goes to the first offset. On each later call the start moves to the old position
// and the position to the next larger offset; for offsets 100, 140, 300 and position 140 this
// gives start 140 and position 300.
void transfer_process::prepare_streamed(transfer_image& image)
{
    container_levels levels;
    if (!read_container(image.file_path, levels)) {
        image.result = {1, GEN_ERR_FILE_FORMAT, {}};
        return;
    }
    if (image.stream_position == 0) {
        image.stream_end = static_cast<std::int32_t>(std::min<std::uint64_t>(levels.file_size, INT32_MAX));
        image.stream_start = 0;
        std::uint64_t position = levels.offsets.front();
        // The offsets hold one entry per level and component, so level k begins at index k *
        // components; with 3 levels and 2 components, level 1 is offsets[2].
        const std::size_t per_level = levels.offsets.size() / levels.sizes.size();
        for (std::size_t k = 0; k < levels.sizes.size(); ++k)
            if (levels.sizes[k].first >= minimum_resolution || levels.sizes[k].second >= minimum_resolution) {
                position = levels.offsets[k * per_level];
                break;
            }
        image.stream_position = static_cast<std::int32_t>(std::min<std::uint64_t>(position, INT32_MAX));
        return;
    }
    for (const std::uint64_t offset : levels.offsets)
        if (offset > static_cast<std::uint64_t>(image.stream_position)) {
            image.stream_start = image.stream_position;
            image.stream_position = static_cast<std::int32_t>(std::min<std::uint64_t>(offset, INT32_MAX));
            return;
        }
    // When no offset lies beyond the position, the image's result becomes a format error.
    image.result = {1, GEN_ERR_FILE_FORMAT, {}};
}

transfer_process::prepared_item transfer_process::prepare_item(const std::shared_ptr<transfer_image>& image,
                                                               const std::shared_ptr<transfer_frame>& frame,
                                                               const std::shared_ptr<transfer_stream_file>& stream)
{
    // Returned whenever nothing needs preparing. Failures of a conversion go into the new item's
    // result rather than being thrown.
    prepared_item unchanged{image, frame, stream};
    if (!image || image->failed())
        return unchanged;
    const std::wstring folder = temporary_folder();

    if (frame) {
        // A frame that already failed or already has its own file needs no work.
        if (frame->failed() || !frame->file_path.empty())
            return unchanged;
        // The new frame keeps the frame index, so a failure is reported for the right frame.
        auto made = std::make_shared<transfer_frame>();
        made->frame_index = frame->frame_index;
        if (image->file_path.empty()) {
            made->result = {1, GEN_ERR_INTERNAL, L"No file path for the received image."};
        } else if (!starts_with(image->format, L"dcm")) {
            made->result = {1, GEN_ERR_INTERNAL, L"The source image is not a DICOM file."};
        } else if (auto file = load_dicom(image->file_path, false); !file) {
            made->result = invalid_dicom();
        } else {
            made->file_path = convert_frame(file, frame->frame_index, made->format, made->result);
            if (!made->file_path.empty())
                made->take_file(folder);
        }
        return {image, made, nullptr};
    }
    // Stream pieces are handed over as they arrive.
    if (stream)
        return unchanged;

    if (image->format == L"ost") {
        // Changes the image's range fields in place; the same image object is returned.
        prepare_streamed(*image);
        return unchanged;
    }

    // Converts when output_format is "dcm|..." or is neither "ost" nor the image's own format. For
    // example, dcm with "jpg" converts, while dcm with "dcm" or "ost" does not.
    const bool conversion =
        !output_format.empty() && (starts_with(output_format, L"dcm|") ||
                                   (output_format != L"ost" && output_format != image->format));
    if (conversion) {
        auto made = std::make_shared<transfer_image>();
        made->image_index = image->image_index;
        made->frame_count = image->frame_count;
        // Only DICOM sources can be converted; the error names both formats.
        if (!starts_with(image->format, L"dcm")) {
            made->result = {1, GEN_ERR_PARAM,
                            L"Cannot convert '" + image->format + L"' file to '" + output_format + L"' format."};
            return {made, nullptr, nullptr};
        }
        auto file = load_dicom(image->file_path, false);
        if (!file) {
            made->result = invalid_dicom();
            return {made, nullptr, nullptr};
        }
        if (starts_with(output_format, L"dcm|")) {
            made->file_path = rewrite_transfer_syntax(file, made->result);
            made->format = L"dcm";
            // An empty path with no error means the syntax is already accepted, so the original
            // image is handed over.
            if (made->file_path.empty() && made->result.state == 0)
                return unchanged;
        } else {
            // Only frame 0 is converted, so a multi-frame image becomes a picture of its first
            // frame, or the whole video for the MPEG syntaxes.
            made->file_path = convert_frame(file, 0, made->format, made->result);
        }
        if (!made->file_path.empty())
            made->take_file(folder);
        return {made, nullptr, nullptr};
    }

    // With mpeg_output_format "ost", an MPEG-encoded DICOM file that has pixel data is saved again
    // to a new temporary file. Any failure here is not reported, and the original is handed over.
    if (mpeg_output_format == L"ost" && starts_with(image->format, L"dcm") && !image->file_path.empty()) {
        auto file = load_dicom(image->file_path, false);
        if (file && !video_format_of(transfer_syntax_of(*file)).empty() && file->has_pixel_element()) {
            operation_result result;
            const std::wstring path = new_file_path(result);
            if (!path.empty()) {
                if (file->save(path, {}, 0, 0)) {
                    auto made = std::make_shared<transfer_image>();
                    made->image_index = image->image_index;
                    made->file_path = path;
                    made->format = image->format;
                    made->take_file(folder);
                    return {made, nullptr, nullptr};
                }
                delete_file(path);
            }
        }
    }
    return unchanged;
}

} // namespace vemi
