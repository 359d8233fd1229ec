/*
 * Turns the part files of a streamed image into a loaded, uncompressed DICOM file. The first part
 * is parsed in order: a float version, the header length and the DICOM header, then version 2.0's
 * optional blocks, a flag byte, two counts and two tables. The header is copied to a temporary
 * file and loaded, and the second table is read as int32 byte thresholds. The rest of the first
 * part and every further part are joined into one memory stream and decoded as a JPEG 2000 code
 * stream at the stage the received byte count reaches. The picture replaces the header's pixel
 * data, is saved to a fresh temporary file and is reloaded; each failure path resets or deletes
 * what was made.
 */
#include "graphics/streamed_image.h"

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "dicom/codec/chunked_memory_stream.h"
#include "dicom/codec/j2k_stream_decode.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/dicom_stream_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vemi::graphics {

namespace {

// Upper bound for the header length and each optional block size; values outside 1..999,999 make
// the header malformed or mean no block.
constexpr std::int32_t largest_header = 999'999;
// Upper bound for both counts, so table_2 holds at most 36 entries and table_1 at most 48 bytes.
constexpr int largest_count = 6;
constexpr std::size_t copy_block = 8192;
constexpr wchar_t explicit_little_endian[] = L"1.2.840.10008.1.2.1";

// Only a full read of count bytes succeeds; a short one counts as failure.
bool read_exact(file& f, void* out, std::size_t count)
{
    return f.read(out, count) == count;
}

// Little-endian whatever the host: the bytes 01 00 00 00 give 1.
bool read_int32(file& f, std::int32_t& out)
{
    std::uint8_t bytes[4];
    if (!read_exact(f, bytes, 4))
        return false;
    out = static_cast<std::int32_t>(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                    std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24);
    return true;
}

// The float is taken from its 32-bit pattern as stored, so the version must arrive as that pattern
// in little-endian order.
bool read_float32(file& f, float& out)
{
    std::int32_t bits = 0;
    if (!read_int32(f, bits))
        return false;
    std::memcpy(&out, &bits, 4);
    return true;
}

// Copies `count` bytes from `from` into `to`; false when either side is short.
bool copy_bytes(file& from, file& to, std::int32_t count)
{
    std::vector<std::uint8_t> block(copy_block);
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
        const std::size_t n = std::min(left, block.size());
        if (!read_exact(from, block.data(), n) || to.write(block.data(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

// Appends the rest of `from` to the stream in reads of 8,192 bytes.
void append_rest(file& from, chunked_memory_stream& stream)
{
    std::vector<std::uint8_t> block(copy_block);
    // A read shorter than the block ends the loop, so a file of exactly 16,384 bytes takes a third
    // read that returns and writes 0 bytes.
    for (;;) {
        const std::size_t n = from.read(block.data(), block.size());
        stream.write(block.data(), n);
        if (n < block.size())
            return;
    }
}

// Version 2.0's optional blocks: each present when its size is 1..999,999.
bool skip_optional_blocks(file& f)
{
    std::int32_t size = 0;
    if (!read_int32(f, size))
        return false;
    // An out-of-range first size means no blocks; its four bytes stay consumed, and parsing
    // continues at the flag byte.
    if (size < 1 || size > largest_header)
        return true;
    f.seek(size, file::seek_current);
    if (!read_int32(f, size))
        return false;
    // The second size is consumed whether or not a block follows it.
    if (size >= 1 && size <= largest_header)
        f.seek(size, file::seek_current);
    return true;
}

// Columns and rows of the header as atoi reads their text.
void read_header_size(dicom_file& header, int* out)
{
    std::string text;
    if (header.get_element_string(text, 0x00280011, "US"))
        out[0] = std::atoi(text.c_str());
    if (header.get_element_string(text, 0x00280010, "US"))
        out[1] = std::atoi(text.c_str());
}

// What the header tells about the picture to decode.
struct header_facts
{
    std::uint16_t samples_per_pixel = 0;
    std::uint16_t pixel_representation = 0;
    std::wstring photometric;
};

header_facts read_facts(dicom_file& header)
{
    header_facts facts;
    header.get_uint16(0x00280002, facts.samples_per_pixel);
    header.get_uint16(0x00280103, facts.pixel_representation);
    header.get_string_w(facts.photometric, 0x00280004, L"CS", L"");
    return facts;
}

// The stage the received bytes complete: the highest k whose table entry is
// at most `received`, or -1.
int received_stage(const std::vector<std::int32_t>& table, std::uint64_t received)
{
    // Scanned from the end: with the table {100, 500, 2000} and 700 bytes received, k = 1; fewer
    // than 100 bytes give -1.
    for (int k = static_cast<int>(table.size()) - 1; k >= 0; --k)
        if (static_cast<std::int64_t>(table[static_cast<std::size_t>(k)]) <= static_cast<std::int64_t>(received))
            return k;
    return -1;
}

bool put_picture(dicom_file& target, decoded_picture& picture, const header_facts& facts)
{
    dicom_pixel_data_info info;
    info.transfer_syntax = explicit_little_endian;
    info.flags = dicom_pixel_data_info::flag_photometric | dicom_pixel_data_info::flag_dimensions |
                 dicom_pixel_data_info::flag_bit_depths;
    info.columns = static_cast<std::uint16_t>(picture.width);
    info.rows = static_cast<std::uint16_t>(picture.height);
    info.photometric_interpretation = facts.photometric;
    info.pixel_representation = facts.pixel_representation;
    // Three-sample pictures are always described with 8 bits; otherwise the decoder's depth is
    // stored, with the high bit one below it (16 bits: high bit 15).
    const int bits = facts.samples_per_pixel == 3 ? 8 : picture.bits;
    info.bits_allocated = static_cast<std::uint16_t>(bits);
    info.bits_stored = static_cast<std::uint16_t>(bits);
    info.high_bit = static_cast<std::uint16_t>(bits - 1);
    info.samples_per_pixel = facts.samples_per_pixel;
    info.pixel_data_length = static_cast<std::uint32_t>(picture.size);
    // The pixel buffer is moved into info, which is why the caller reads width and height before
    // this call.
    info.pixel_data = std::move(picture.pixels);
    return target.set_pixel_data(info);
}

// A temporary file of the application's, created exclusively and closed;
// empty without one.
std::wstring new_temporary_file(application& app)
{
    // Only the path is kept; the handle is closed before returning.
    std::shared_ptr<file> made = app.open_temporary_file();
    if (!made)
        return {};
    std::wstring path = made->get_path();
    made->close();
    return path;
}

} // namespace

void decode_streamed_image(const std::shared_ptr<application>& app, std::shared_ptr<dicom_file>& out,
                           const std::list<std::shared_ptr<dicom_stream_file>>& parts, int* picture_size,
                           int* header_size)
{
    // Cleared first, so every early return leaves out empty.
    out.reset();
    if (!app || parts.empty() || !parts.front())
        return;
    std::shared_ptr<dicom_manager> manager = app->get_dicom_manager();
    std::shared_ptr<file> first = file::open_file(parts.front()->path, file::flag_binary);
    if (!manager || !first)
        return;

    float version = 0;
    std::int32_t header_bytes = 0;
    if (!read_float32(*first, version) || (version != 1.0f && version != 2.0f) || !read_int32(*first, header_bytes) ||
        header_bytes < 1 || header_bytes > largest_header)
        return;

    // The DICOM header goes through a temporary file of its own.
    std::shared_ptr<file> header_copy = app->open_temporary_file();
    if (!header_copy)
        return;
    const std::wstring header_path = header_copy->get_path();
    // The copy is closed before load reads it by its path.
    const bool copied = copy_bytes(*first, *header_copy, header_bytes);
    header_copy->close();
    std::shared_ptr<dicom_file> result = copied ? manager->create_file() : nullptr;
    // Until set_temporary runs, the header copy has to be deleted by hand on failure.
    if (!result || !result->load(header_path, 0, 0)) {
        delete_file(header_path);
        return;
    }
    // From here the header copy goes with the file's content (reset).
    result->set_temporary(1);
    if (header_size)
        read_header_size(*result, header_size);

    std::uint8_t flag = 0;
    std::int32_t count_a = 0, count_b = 0;
    // Version 1.0 has no optional blocks, so its flag byte directly follows the header.
    if ((version == 2.0f && !skip_optional_blocks(*first)) || !read_exact(*first, &flag, 1) ||
        !read_int32(*first, count_a) || !read_int32(*first, count_b) || count_a < 1 || count_a > largest_count ||
        count_b < 1 || count_b > largest_count) {
        result->reset();
        return;
    }
    // table_1 is read only to move past its count_a × 8 bytes; table_2 holds the count_a × count_b
    // thresholds that received_stage scans.
    std::vector<std::uint8_t> table_1(static_cast<std::size_t>(count_a) * 8);
    std::vector<std::int32_t> table_2(static_cast<std::size_t>(count_a * count_b));
    bool tables = read_exact(*first, table_1.data(), table_1.size());
    for (std::size_t k = 0; tables && k < table_2.size(); ++k)
        tables = read_int32(*first, table_2[k]);
    if (!tables) {
        result->reset();
        return;
    }

    const header_facts facts = read_facts(*result);
    // Only 1- and 3-sample pictures are decoded; interleave and components below follow this
    // value.
    if (facts.samples_per_pixel != 1 && facts.samples_per_pixel != 3) {
        result->reset();
        return;
    }
    std::unique_ptr<decoded_picture> picture;
    {
        chunked_memory_stream stream;
        append_rest(*first, stream);
        // The first part is closed once its remaining bytes are in the stream; a further part that
        // is null or cannot be opened is skipped without failing.
        first.reset();
        for (auto it = std::next(parts.begin()); it != parts.end(); ++it) {
            std::shared_ptr<file> part = *it ? file::open_file((*it)->path, file::flag_binary) : nullptr;
            if (part)
                append_rest(*part, stream);
        }
        // rewind's answer is passed as the received byte count before the decoder reads the
        // stream.
        const int stage = received_stage(table_2, stream.rewind());
        j2k_decode_request request;
        request.stream = &stream;
        // Example: count_a 3, count_b 2 and stage 1 give max_layers 1 and reduce 3 - 1 - 1 = 1; no
        // stage reached (-1) gives reduce 3.
        request.max_layers = count_b - 1;
        request.reduce = count_a - stage - 1;
        request.interleave = facts.samples_per_pixel == 3 ? 1 : 0;
        request.components = facts.samples_per_pixel;
        picture = decode_j2k_codestream(request);
    }
    if (!picture) {
        result->reset();
        return;
    }
    // Read before put_picture moves the pixels out of picture.
    const int width = static_cast<int>(picture->width);
    const int height = static_cast<int>(picture->height);
    if (!put_picture(*result, *picture, facts)) {
        result->reset();
        return;
    }

    // Saved over a fresh temporary file of the application's (the reset
    // deletes the header copy), then read back as the result.
    const std::wstring saved_path = new_temporary_file(*app);
    // On a failed save the reset removes the header copy and the fresh file is deleted by hand.
    if (saved_path.empty() || !result->save(saved_path, L"", 0, 0)) {
        result->reset();
        if (!saved_path.empty())
            delete_file(saved_path);
        return;
    }
    // The reset drops the header copy, and the reload makes the saved file the result's content.
    result->reset();
    if (!result->load(saved_path, 0, 0)) {
        delete_file(saved_path);
        return;
    }
    // From here the saved file is deleted with the result's content.
    result->set_temporary(1);
    if (picture_size) {
        picture_size[0] = width;
        picture_size[1] = height;
    }
    out = std::move(result);
}

} // namespace vemi::graphics
