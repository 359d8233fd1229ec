#include "dicom/image/image_creation.h"

#include "core/runtime/status_codes.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "dicom/image/lookup_table.h"
#include "dicom/image/odicom_image.h"

#include "platform/bitmap.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcelem.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcxfer.h"
#include "dcmtk/dcmimgle/dcmimage.h"
#include "dicom/toolkit_guard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace vemi {
namespace {

constexpr std::uint32_t tag_transfer_syntax = 0x00020010;
constexpr std::uint32_t tag_photometric = 0x00280004;
constexpr std::uint32_t tag_rows = 0x00280010;
constexpr std::uint32_t tag_columns = 0x00280011;
constexpr std::uint32_t tag_bits_stored = 0x00280101;
constexpr std::uint32_t tag_pixel_representation = 0x00280103;
constexpr std::uint32_t tag_window_center = 0x00281050;
constexpr std::uint32_t tag_window_width = 0x00281051;
constexpr std::uint32_t tag_rescale_intercept = 0x00281052;
constexpr std::uint32_t tag_rescale_slope = 0x00281053;
constexpr std::uint32_t tag_voi_lut_function = 0x00281056;
constexpr std::uint32_t tag_palette_descriptor = 0x00281101; // + 0, 1, 2: red, green, blue
constexpr std::uint32_t tag_palette_data = 0x00281201;
constexpr std::uint32_t tag_frame_voi_lut = 0x00289132;
constexpr std::uint32_t tag_shared_functional_groups = 0x52009229;

// Holds the file's recursive lock for a scope.
class file_lock
{
public:
    explicit file_lock(dicom_file& file) : m_file(file) { m_file.lock(); }
    ~file_lock() { m_file.unlock(); }
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;

private:
    dicom_file& m_file;
};

// Lets the file's lock go for a scope within a file_lock's, and takes it
// back (also when the scope ends by an exception).
class file_unlock
{
public:
    explicit file_unlock(dicom_file& file) : m_file(file) { m_file.unlock(); }
    ~file_unlock() { m_file.lock(); }
    file_unlock(const file_unlock&) = delete;
    file_unlock& operator=(const file_unlock&) = delete;

private:
    dicom_file& m_file;
};

bool is_video_syntax(std::string_view uid)
{
    return uid == "1.2.840.10008.1.2.4.100" || uid == "1.2.840.10008.1.2.4.101" ||
           uid == "1.2.840.10008.1.2.4.102" || uid == "1.2.840.10008.1.2.4.103";
}

bool is_colour(std::string_view photometric)
{
    return photometric == "RGB" || photometric == "YBR_FULL_422" || photometric == "YBR_FULL" ||
           photometric == "YBR_RCT" || photometric == "YBR_ICT";
}

std::string read(dicom_elements& elements, std::uint32_t tag, std::string_view vr)
{
    std::string text;
    if (!elements.get_raw_string(text, tag, vr))
        text.clear();
    return text;
}

std::string_view first_value(std::string_view text)
{
    return text.substr(0, text.find('\\'));
}

// Loads palette k (0 red, 1 green, 2 blue) into the image's table; false
// when the descriptor or the data are invalid.  The descriptor's three values
// are read from the toolkit data set: the element getters give only the
// first value of a binary element.  Every entry the descriptor declares is
// kept (1 to 65,536, of 8 or 16 bits), so that each sample looks its own
// entry up.
bool load_palette(dicom_file& file, DcmDataset& dataset, odicom_image& image, int k)
{
    palette_table& table = *image.get_palette(k);
    const DcmTagKey descriptor(0x0028, static_cast<Uint16>(0x1101 + k));
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(descriptor, element).good() && element != nullptr && element->getVM() > 1) {
        // The descriptor is US or SS (the standard allows either); its
        // values are read as the unsigned 16-bit words they are.
        const auto value = [element](unsigned long pos, Uint16& out) {
            Sint16 signed_value = 0;
            if (element->getUint16(out, pos).good())
                return true;
            if (element->getSint16(signed_value, pos).good()) {
                out = static_cast<Uint16>(signed_value);
                return true;
            }
            return false;
        };
        Uint16 entries = 0;
        Uint16 first = 0;
        Uint16 bits = 0;
        if (!value(0, entries) || !value(1, first))
            return false;
        if (element->getVM() < 3 || !value(2, bits) || (bits != 8 && bits != 16))
            return false;
        Uint16 pixel_representation = 0;
        dataset.findAndGetUint16(DCM_PixelRepresentation, pixel_representation);
        table.entries = entries == 0 ? 65536 : entries;
        table.bits = bits;
        table.first_mapped = pixel_representation == 1 ? static_cast<Sint16>(first) : first;
    }

    std::int32_t length = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    if (!file.get_element_bytes(tag_palette_data + static_cast<std::uint32_t>(k), "OW", length, bytes,
                                "1.2.840.10008.1.2.1") ||
        !bytes || length <= 0)
        return false;

    const std::size_t declared = table.entries == 0 ? 65536 : static_cast<std::size_t>(table.entries);
    const std::size_t words = static_cast<std::size_t>(length) / 2;
    if (table.bits == 8 && words >= declared) {
        // 8-bit entries one to a word: the low bytes, unless the words hold
        // larger values, which make it a table of 16-bit entries.
        std::vector<std::uint8_t> data(declared);
        bool wide = false;
        for (std::size_t i = 0; i < declared && !wide; ++i) {
            wide = bytes[2 * i + 1] != 0;
            data[i] = bytes[2 * i];
        }
        if (!wide) {
            table.entries = static_cast<std::int32_t>(declared);
            table.data = std::move(data);
            return true;
        }
        table.bits = 16;
    }
    // Entries packed one after the other; a table shorter than declared
    // keeps the entries it holds.
    const std::size_t stored = table.bits == 16 ? words : static_cast<std::size_t>(length);
    const std::size_t kept = std::min(declared, stored);
    if (kept == 0)
        return false;
    table.entries = static_cast<std::int32_t>(kept);
    table.data.assign(bytes.get(), bytes.get() + kept * (table.bits == 16 ? 2 : 1));
    return true;
}

// The overlay planes held in the data set (groups 6000 to 601E, each with
// its rows, columns and Overlay Data), frame 0 of each, one byte a pixel:
// 255 where the plane's bit is set, 0 elsewhere.  Read here rather than
// through the toolkit's image, whose overlay data cannot be freed safely.
void take_overlays(DcmDataset& dataset, odicom_image& image)
{
    unsigned plane = 0;
    for (Uint16 group = 0x6000; group <= 0x601E && plane < 16; group += 2) {
        Uint16 rows = 0, columns = 0, bits_allocated = 1, bit_position = 0;
        if (dataset.findAndGetUint16(DcmTagKey(group, 0x0010), rows).bad() ||
            dataset.findAndGetUint16(DcmTagKey(group, 0x0011), columns).bad() || rows == 0 || columns == 0)
            continue;
        dataset.findAndGetUint16(DcmTagKey(group, 0x0100), bits_allocated);
        dataset.findAndGetUint16(DcmTagKey(group, 0x0102), bit_position);
        DcmElement* element = nullptr;
        if (bits_allocated != 1 || bit_position != 0 ||
            dataset.findAndGetElement(DcmTagKey(group, 0x3000), element).bad() || !element)
            continue;
        // OB bytes, or OW words in the host's order (little-endian bit order
        // either way on this platform).
        const Uint8* bits = nullptr;
        Uint8* bytes = nullptr;
        Uint16* words = nullptr;
        if (element->getVR() == EVR_OW) {
            if (element->getUint16Array(words).good())
                bits = reinterpret_cast<const Uint8*>(words);
        }
        else if (element->getUint8Array(bytes).good()) {
            bits = bytes;
        }
        const std::size_t size = static_cast<std::size_t>(rows) * columns;
        if (!bits || static_cast<std::size_t>(element->getLength()) * 8 < size)
            continue;
        dicom_overlay& overlay = *image.get_overlay(plane++);
        overlay.data = std::make_unique<std::uint8_t[]>(size);
        for (std::size_t i = 0; i < size; ++i)
            overlay.data[i] = (bits[i / 8] >> (i % 8)) & 1 ? 255 : 0;
        overlay.width = columns;
        overlay.height = rows;
        overlay.active.store(0);
    }
}

// The image pixel attributes a frame check needs, read from the data set.
struct frame_geometry
{
    std::uint64_t rows = 0, columns = 0, samples = 1, bits_allocated = 0;
    std::uint64_t frames = 1;

    // Bytes of one decoded frame (1-bit samples decode to bytes).
    std::uint64_t decoded_bytes() const { return rows * columns * samples * std::max<std::uint64_t>(1, (bits_allocated + 7) / 8); }
    // Bits of one stored frame in native pixel data.
    std::uint64_t stored_bits() const { return rows * columns * samples * bits_allocated; }
};

frame_geometry read_geometry(DcmDataset& dataset)
{
    frame_geometry geometry;
    Uint16 value = 0;
    if (dataset.findAndGetUint16(DCM_Rows, value).good())
        geometry.rows = value;
    if (dataset.findAndGetUint16(DCM_Columns, value).good())
        geometry.columns = value;
    if (dataset.findAndGetUint16(DCM_SamplesPerPixel, value).good() && value > 0)
        geometry.samples = value;
    if (dataset.findAndGetUint16(DCM_BitsAllocated, value).good())
        geometry.bits_allocated = value;
    long frames = 0;
    if (dataset.findAndGetLongInt(DCM_NumberOfFrames, frames).good() && frames > 1)
        geometry.frames = static_cast<std::uint64_t>(frames);
    return geometry;
}

std::uint32_t read_le32(const Uint8* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The fragments' offsets from the end of the offset table (item header
// included), as a basic offset table counts them; the last entry is the end
// of the last fragment.
std::vector<std::uint64_t> fragment_offsets(DcmPixelSequence& sequence)
{
    std::vector<std::uint64_t> offsets{0};
    for (unsigned long i = 1; i < sequence.card(); ++i) {
        DcmPixelItem* item = nullptr;
        const std::uint64_t size = sequence.getItem(item, i).good() && item ? item->getLength() : 0;
        offsets.push_back(offsets.back() + 8 + size); // item header and value
    }
    return offsets;
}

// The first fragment (1-based) of each frame as the basic offset table
// places them; empty when there is no table or it cannot be trusted: not
// one entry a frame, not strictly increasing, or an entry that is not the
// start of a fragment.
std::vector<unsigned long> frames_by_offset_table(DcmPixelSequence& sequence, const frame_geometry& geometry)
{
    DcmPixelItem* item = nullptr;
    Uint8* table = nullptr;
    if (sequence.getItem(item, 0).bad() || !item || item->getLength() != 4 * geometry.frames ||
        item->getUint8Array(table).bad() || !table)
        return {};
    const std::vector<std::uint64_t> offsets = fragment_offsets(sequence);
    std::vector<unsigned long> starts;
    for (std::uint64_t f = 0; f < geometry.frames; ++f) {
        const std::uint64_t entry = read_le32(table + 4 * f);
        if (f > 0 && entry <= read_le32(table + 4 * (f - 1)))
            return {};
        // The last offset is the end of the fragments: no frame starts there.
        const auto at = std::find(offsets.begin(), offsets.end() - 1, entry);
        if (at == offsets.end() - 1)
            return {};
        starts.push_back(static_cast<unsigned long>(at - offsets.begin()) + 1);
    }
    return starts;
}

// Whether a fragment beginning with `bytes` begins a code stream of
// `syntax`: the JPEG 2000 start of code stream and size markers, or the
// JPEG start of image followed by a marker.  Entropy-coded data never holds
// these at the start of a fragment that continues a frame.
bool starts_code_stream(E_TransferSyntax syntax, const Uint8* bytes, std::uint64_t length)
{
    switch (syntax) {
    case EXS_JPEG2000LosslessOnly:
    case EXS_JPEG2000:
    case EXS_JPEG2000MulticomponentLosslessOnly:
    case EXS_JPEG2000Multicomponent:
        return length >= 4 && bytes[0] == 0xFF && bytes[1] == 0x4F && bytes[2] == 0xFF && bytes[3] == 0x51;
    case EXS_JPEGLSLossless:
    case EXS_JPEGLSLossy:
        break;
    default:
        if (syntax < EXS_JPEGProcess1 || syntax > EXS_JPEGProcess14SV1)
            return false;
    }
    return length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The first fragment (1-based) of each frame found by the code streams'
// start markers; empty unless the first fragment starts a code stream and
// as many start one as there are frames.
std::vector<unsigned long> frames_by_start_markers(DcmPixelSequence& sequence, const frame_geometry& geometry,
                                                   E_TransferSyntax syntax)
{
    std::vector<unsigned long> starts;
    for (unsigned long i = 1; i < sequence.card(); ++i) {
        DcmPixelItem* item = nullptr;
        std::array<Uint8, 4> head{};
        const std::uint64_t length = sequence.getItem(item, i).good() && item ? item->getLength() : 0;
        if (length >= head.size() && item->getPartialValue(head.data(), 0, head.size()).bad())
            return {};
        if (starts_code_stream(syntax, head.data(), length))
            starts.push_back(i);
        else if (i == 1)
            return {};
    }
    if (starts.size() != geometry.frames)
        return {};
    return starts;
}

// The first fragment of frame `frame_index`, the bytes of that frame (the
// fragments up to the next frame) and, when asked, its last fragment.
// Several fragments a frame are placed by the basic offset table when it
// can be trusted, else by the code streams' start markers.  False when the
// frames cannot be told apart.
bool locate_frame(DcmPixelSequence& sequence, const frame_geometry& geometry, E_TransferSyntax syntax,
                  std::uint32_t frame_index, unsigned long& first, std::uint64_t& length,
                  unsigned long* last = nullptr)
{
    const unsigned long fragments = sequence.card() > 0 ? sequence.card() - 1 : 0;
    DcmPixelItem* item = nullptr;
    const auto fragment_length = [&](unsigned long index) -> std::uint64_t {
        return sequence.getItem(item, index).good() && item ? item->getLength() : 0;
    };
    unsigned long last_fragment = 0;
    if (fragments == geometry.frames) {
        first = last_fragment = frame_index + 1;
        length = fragment_length(first);
    }
    else if (geometry.frames == 1 && fragments >= 1) {
        first = 1;
        last_fragment = fragments;
        length = 0;
        for (unsigned long i = 1; i <= fragments; ++i)
            length += fragment_length(i);
    }
    else {
        if (frame_index >= geometry.frames)
            return false;
        std::vector<unsigned long> starts = frames_by_offset_table(sequence, geometry);
        if (starts.empty())
            starts = frames_by_start_markers(sequence, geometry, syntax);
        if (starts.empty())
            return false;
        first = starts[frame_index];
        last_fragment = frame_index + 1 < starts.size() ? starts[frame_index + 1] - 1 : fragments;
        length = 0;
        for (unsigned long i = first; i <= last_fragment; ++i)
            length += fragment_length(i);
    }
    if (last)
        *last = last_fragment;
    return true;
}

// What decoding one frame reads, copied from the file under its lock so
// that the decoding itself (the long part) runs without it and never
// touches the file object: every element of the data set; of a multi-frame
// image, only the frame's own data as the one frame of the copy (its
// fragments when they can be told apart, or its native samples).  Copying
// every frame for each frame made buffering an image of n frames copy it n
// times, and each worker of the buffering hold a copy of the whole file.
struct frame_copy
{
    std::unique_ptr<DcmFileFormat> file;
    E_TransferSyntax syntax = EXS_Unknown;
    std::uint32_t frame_index = 0; // the frame within the copy
    long frames = 0;               // the file's Number of Frames
};

// The bits of one stored frame of native pixel data: 4:2:2 frames hold two
// samples per pixel, one luminance each, the two colour differences shared
// by two pixels.
std::uint64_t native_frame_bits(DcmDataset& dataset, const frame_geometry& geometry)
{
    OFString photometric;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    std::uint64_t frame_bits = geometry.stored_bits();
    if (geometry.samples == 3 && (photometric == "YBR_FULL_422" || photometric == "YBR_PARTIAL_422"))
        frame_bits = frame_bits / 3 * 2;
    return frame_bits;
}

// A copy of every element of `dataset` but the pixel data and its offset
// tables, with `pixels` as the pixel data of its one frame; empty when it
// cannot be made.
std::unique_ptr<DcmFileFormat> copy_with_one_frame(DcmDataset& dataset, std::unique_ptr<DcmPixelData> pixels)
{
    auto copy = std::make_unique<DcmFileFormat>();
    DcmDataset& target = *copy->getDataset();
    for (unsigned long i = 0; i < dataset.card(); ++i) {
        DcmElement* source = dataset.getElement(i);
        const DcmTagKey key = source ? source->getTag().getXTag() : DcmTagKey();
        // The offset tables of the pixel data describe the file's frames.
        if (!source || key == DCM_PixelData || key == DCM_ExtendedOffsetTable ||
            key == DCM_ExtendedOffsetTableLengths)
            continue;
        if (target.insert(static_cast<DcmElement*>(source->clone())).bad())
            return nullptr;
    }
    if (target.insert(pixels.release()).bad() || target.putAndInsertString(DCM_NumberOfFrames, "1").bad())
        return nullptr;
    target.updateOriginalXfer();
    return copy;
}

// The copy of an encapsulated multi-frame image holding frame `frame_index`
// alone; empty when its fragments cannot be told apart.
std::unique_ptr<DcmFileFormat> copy_one_frame(DcmFileFormat& format, const frame_geometry& geometry,
                                              std::uint32_t frame_index)
{
    DcmDataset& dataset = *format.getDataset();
    const E_TransferSyntax syntax = dataset.getOriginalXfer();
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    const DcmRepresentationParameter* parameter = nullptr;
    auto* pixel_data = dataset.findAndGetElement(DCM_PixelData, element).good()
                           ? dynamic_cast<DcmPixelData*>(element)
                           : nullptr;
    if (!pixel_data || pixel_data->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() || !sequence)
        return nullptr;
    unsigned long first = 0, last = 0;
    std::uint64_t length = 0;
    if (!locate_frame(*sequence, geometry, syntax, frame_index, first, length, &last))
        return nullptr;
    auto fragments = std::make_unique<DcmPixelSequence>(DcmTag(DCM_PixelData, EVR_OB));
    fragments->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB))); // an empty offset table
    for (unsigned long i = first; i <= last; ++i) {
        DcmPixelItem* item = nullptr;
        if (sequence->getItem(item, i).bad() || !item)
            return nullptr;
        fragments->insert(static_cast<DcmPixelItem*>(item->clone()));
    }
    auto pixels = std::make_unique<DcmPixelData>(DcmTag(DCM_PixelData, EVR_OB));
    pixels->putOriginalRepresentation(syntax, nullptr, fragments.release());
    return copy_with_one_frame(dataset, std::move(pixels));
}

// The copy of a native multi-frame image holding the samples of frame
// `frame_index` alone, read in the machine's order: bytes of 8-bit samples
// (OB) or words of 16-bit ones (OW), frames of a whole number of words.
// Empty for any other layout (left to a copy of the whole file), or when
// the frame is not wholly in the file.
std::unique_ptr<DcmFileFormat> copy_one_native_frame(DcmFileFormat& format, const frame_geometry& geometry,
                                                     std::uint32_t frame_index)
{
    DcmDataset& dataset = *format.getDataset();
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || !dynamic_cast<DcmPixelData*>(element))
        return nullptr;
    const DcmEVR vr = element->getVR();
    const bool bytes = geometry.bits_allocated == 8 && vr == EVR_OB;
    const bool words = geometry.bits_allocated == 16 && vr == EVR_OW;
    const std::uint64_t frame_bits = native_frame_bits(dataset, geometry);
    if ((!bytes && !words) || frame_bits == 0 || frame_bits % 16 != 0 ||
        frame_bits / 8 * (std::uint64_t{frame_index} + 1) > element->getLength())
        return nullptr;
    const std::uint64_t frame_bytes = frame_bits / 8;
    auto pixels = std::make_unique<DcmPixelData>(DcmTag(DCM_PixelData, vr));
    if (words) {
        std::vector<Uint16> samples(frame_bytes / 2);
        if (element->getPartialValue(samples.data(), static_cast<Uint32>(frame_bytes * frame_index),
                                     static_cast<Uint32>(frame_bytes)).bad() ||
            pixels->putUint16Array(samples.data(), static_cast<unsigned long>(samples.size())).bad())
            return nullptr;
    }
    else {
        std::vector<Uint8> samples(frame_bytes);
        if (element->getPartialValue(samples.data(), static_cast<Uint32>(frame_bytes * frame_index),
                                     static_cast<Uint32>(frame_bytes)).bad() ||
            pixels->putUint8Array(samples.data(), static_cast<unsigned long>(samples.size())).bad())
            return nullptr;
    }
    return copy_with_one_frame(dataset, std::move(pixels));
}

// Under the file's lock.
frame_copy copy_frame(DcmFileFormat& format, std::uint32_t frame_index)
{
    frame_copy out;
    DcmDataset& dataset = *format.getDataset();
    out.syntax = dataset.getOriginalXfer();
    if (dataset.findAndGetLongInt(DCM_NumberOfFrames, out.frames).bad())
        out.frames = 0;
    const frame_geometry geometry = read_geometry(dataset);
    if (out.frames > 1 && frame_index < geometry.frames && out.syntax != EXS_Unknown)
        out.file = DcmXfer(out.syntax).isEncapsulated() ? copy_one_frame(format, geometry, frame_index)
                                                        : copy_one_native_frame(format, geometry, frame_index);
    if (out.file) {
        out.frame_index = 0;
        return out;
    }
    out.file.reset(dynamic_cast<DcmFileFormat*>(format.clone()));
    out.frame_index = frame_index;
    return out;
}

// The toolkit image of one frame, decoded from its private copy (any
// thread, without the file's lock).  The copy is released by the caller:
// the kept toolkit image holds its own pixels and is only ever asked for
// those and its overlays (taken here).
std::unique_ptr<DicomImage> decode_frame(frame_copy& copy, bool colour, odicom_image& image)
{
    if (!copy.file)
        return nullptr;
    const auto make = [&](unsigned long flags) {
        return colour ? std::make_unique<DicomImage>(copy.file.get(), copy.syntax, flags, copy.frame_index, 1)
                      : std::make_unique<DicomImage>(copy.file.get(), copy.syntax, 1.0, 0.0, flags,
                                                     copy.frame_index, 1);
    };
    // The toolkit does not refuse a first frame past the last one.
    if (copy.frame_index >= static_cast<std::uint32_t>(std::max(copy.frames, 1L)))
        return nullptr;
    if (copy.frames > 1) {
        auto whole = make(CIF_UsePartialAccessToPixelData);
        std::unique_ptr<DicomImage> one(whole->createDicomImage(0, 1));
        if (!one)
            return whole->getStatus() == EIS_Normal ? nullptr : std::move(whole);
        return one;
    }
    auto single = make(CIF_MayDetachPixelData);
    if (!colour && single->getStatus() == EIS_Normal && copy.file->getDataset())
        take_overlays(*copy.file->getDataset(), image);
    return single;
}

// Checks the RLE header of a frame before the toolkit's decoder reads it:
// 1 to 15 segments, one per sample and byte of a sample, the first at byte
// 64, each after the one before and inside the frame's bytes.
bool rle_frame_is_sound(DcmPixelSequence& sequence, const frame_geometry& geometry, std::uint32_t frame_index)
{
    unsigned long first = 0;
    std::uint64_t length = 0;
    if (!locate_frame(sequence, geometry, EXS_RLELossless, frame_index, first, length))
        return false;
    DcmPixelItem* item = nullptr;
    if (sequence.getItem(item, first).bad() || !item || item->getLength() < 64)
        return false;
    std::array<Uint8, 64> header{};
    if (item->getPartialValue(header.data(), 0, 64).bad())
        return false;
    const std::uint32_t segments = read_le32(header.data());
    const std::uint64_t expected = geometry.samples * std::max<std::uint64_t>(1, (geometry.bits_allocated + 7) / 8);
    if (segments < 1 || segments > 15 || segments != expected)
        return false;
    std::uint64_t previous = 0;
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::uint64_t offset = read_le32(header.data() + 4 + 4 * k);
        if ((k == 0 && offset != 64) || (k > 0 && offset <= previous) || offset >= length)
            return false;
        previous = offset;
    }
    return true;
}

// Refuses, before the toolkit allocates anything for it, a frame that is
// too large to decode or not wholly in the file.  Returns an empty text when
// the frame may be decoded, else the reason.
std::wstring check_frame(DcmDataset& dataset, std::uint32_t frame_index)
{
    const frame_geometry geometry = read_geometry(dataset);
    // One sample (grey, palette), three (colour) or, in retired files, four:
    // any other count describes no picture, however large it makes a frame.
    if (geometry.samples != 1 && geometry.samples != 3 && geometry.samples != 4)
        return L"The frame's Samples per Pixel (" + std::to_wstring(geometry.samples) + L") describes no picture.";
    if (geometry.decoded_bytes() > max_decoded_frame_bytes)
        return L"The frame is larger than the largest frame that can be decoded (1 GiB).";
    if (frame_index >= geometry.frames)
        return {};
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || !element)
        return {};
    auto* pixel_data = dynamic_cast<DcmPixelData*>(element);
    if (!pixel_data)
        return {};
    const DcmXfer syntax(dataset.getOriginalXfer());
    if (!syntax.isEncapsulated()) {
        // Native pixel data cut short: only the frames wholly present show.
        const std::uint64_t needed_bits = native_frame_bits(dataset, geometry) * (std::uint64_t{frame_index} + 1);
        if (std::uint64_t{element->getLength()} * 8 < needed_bits)
            return L"The frame is not wholly present in the file: its pixel data is cut short.";
        return {};
    }
    if (syntax.getXfer() == EXS_RLELossless) {
        DcmPixelSequence* sequence = nullptr;
        const DcmRepresentationParameter* parameter = nullptr;
        if (pixel_data->getEncapsulatedRepresentation(EXS_RLELossless, parameter, sequence).bad() || !sequence ||
            !rle_frame_is_sound(*sequence, geometry, frame_index))
            return L"The frame's RLE header is invalid.";
    }
    return {};
}

bool has_signed_pixels(DcmDataset& dataset)
{
    Uint16 pixel_representation = 0;
    return dataset.findAndGetUint16(DCM_PixelRepresentation, pixel_representation).good() &&
           pixel_representation == 1;
}

// A file without rescale may give its modality transform as a table: the
// first item of its Modality LUT Sequence.
void take_modality_lut(DcmDataset& dataset, odicom_image& image)
{
    lookup_table table;
    if (read_lookup_table(dataset, 0x3000, has_signed_pixels(dataset), table))
        image.set_modality_lut(std::move(table));
}

// The first display of a grey frame whose file gives no window.
// - With a VOI LUT Sequence its first table is the display, and the window
//   kept for the image's users spans the table's inputs.
// - Otherwise the window spans the frame's values after the modality
//   transform, so that the smallest shows black and the largest white (a
//   1-bit frame included).  It ends a 2^20th of its width below the
//   largest value, which keeps that value at or past the window's top
//   whatever the rounding of the conversion to stored units.
// - Without a known range, the whole range of the sample type.
void default_window(odicom_image& image, DcmDataset& dataset, double& centre, double& width)
{
    double min = 0.0;
    double max = 0.0;
    const bool has_range = image.get_min_max(min, max, false);
    lookup_table voi;
    const bool signed_input = has_signed_pixels(dataset) || (has_range && std::min(min, max) < 0.0);
    if (read_lookup_table(dataset, 0x3010, signed_input, voi)) {
        const double first = voi.first_mapped;
        const double last = first + static_cast<double>(voi.entries.size() - 1);
        width = std::max(1.0, last - first);
        centre = (first + last) / 2.0;
        image.set_voi_lut(std::move(voi));
        return;
    }
    if (has_range) {
        // A negative slope turns the converted extremes round.
        if (min > max)
            std::swap(min, max);
        if (max > min) {
            width = max - min;
            centre = (min + max) / 2.0 - width / 1048576.0;
        }
        else {
            width = 1.0;
            centre = min + 0.5;
        }
        return;
    }
    std::int32_t is_signed = 0;
    const std::int32_t bits = image.get_pixel_format(is_signed);
    width = bits == 16 || bits == 32 ? 65536.0 : 256.0;
    centre = is_signed != 0 ? 0.0 : width / 2.0;
}

std::shared_ptr<odicom_image> make_image(std::shared_ptr<application> app)
{
    try {
        return std::make_shared<odicom_image>(std::move(app));
    }
    catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

bool read_native_grey_frame(dicom_file& file, native_grey_frame& out)
{
    out = native_grey_frame();
    try {
        file_lock lock(file);
        auto* format = dynamic_cast<DcmFileFormat*>(file.get_toolkit_dataset());
        DcmDataset* dataset = format ? format->getDataset() : nullptr;
        if (!dataset)
            return false;
        // Held natively (a file made in memory has no original syntax and
        // is left to the decoder).
        const E_TransferSyntax held = dataset->getOriginalXfer();
        if (held == EXS_Unknown || DcmXfer(held).isEncapsulated())
            return false;
        const std::string photometric = read(file, tag_photometric, "CS");
        if (photometric != "MONOCHROME1" && photometric != "MONOCHROME2")
            return false;
        Uint16 rows = 0, columns = 0, samples = 0, allocated = 0, stored = 0, high = 0, representation = 0;
        if (dataset->findAndGetUint16(DCM_Rows, rows).bad() || dataset->findAndGetUint16(DCM_Columns, columns).bad() ||
            dataset->findAndGetUint16(DCM_SamplesPerPixel, samples).bad() ||
            dataset->findAndGetUint16(DCM_BitsAllocated, allocated).bad() ||
            dataset->findAndGetUint16(DCM_BitsStored, stored).bad() ||
            dataset->findAndGetUint16(DCM_HighBit, high).bad() ||
            dataset->findAndGetUint16(DCM_PixelRepresentation, representation).bad())
            return false;
        // Samples that fill their words decode to the very values stored.
        if (rows == 0 || columns == 0 || samples != 1 || stored != allocated || high + 1 != stored ||
            representation > 1 || (allocated != 8 && allocated != 16))
            return false;
        long frames = 1;
        if (dataset->tagExists(DCM_NumberOfFrames) &&
            (dataset->findAndGetLongInt(DCM_NumberOfFrames, frames).bad() || frames > 1))
            return false;
        DcmElement* element = nullptr;
        if (dataset->findAndGetElement(DCM_PixelData, element).bad() || !element)
            return false;
        const std::size_t bytes = std::size_t(rows) * columns * (allocated / 8);
        if (bytes > max_decoded_frame_bytes || element->getLength() < bytes)
            return false;
        // A value still in the file is read through a copy of the element,
        // so that the file object keeps it there.
        std::unique_ptr<DcmElement> loaded;
        if (!element->valueLoaded()) {
            loaded.reset(dynamic_cast<DcmElement*>(element->clone()));
            if (!loaded)
                return false;
            element = loaded.get();
        }
        const void* data = nullptr;
        if (allocated == 16 && element->getVR() == EVR_OW) {
            Uint16* words = nullptr;
            if (element->getUint16Array(words).bad())
                return false;
            data = words;
        }
        else if (allocated == 8 && element->getVR() == EVR_OB) {
            Uint8* octets = nullptr;
            if (element->getUint8Array(octets).bad())
                return false;
            data = octets;
        }
        if (!data)
            return false;
        std::unique_ptr<std::uint8_t[]> taken;
        if (loaded) {
            // The copy's value, read in the machine's order, is taken over.
            if (loaded->detachValueField(OFFalse).bad())
                return false;
            taken.reset(static_cast<std::uint8_t*>(const_cast<void*>(data)));
        }
        else {
            taken.reset(new (std::nothrow) std::uint8_t[bytes]);
            if (!taken)
                return false;
            std::memcpy(taken.get(), data, bytes);
        }
        out.samples = std::move(taken);
        out.length = static_cast<std::uint32_t>(bytes);
        out.columns = columns;
        out.rows = rows;
        return true;
    }
    catch (...) {
        log_toolkit_exception("Reading stored samples", std::current_exception());
        out = native_grey_frame();
        return false;
    }
}

namespace {

// The range of modality values a grey image's stored samples give and the
// transform that gives them (read_modality_range), under the file's lock.
// False for an image that is not grey or whose Bits Stored is missing or
// out of range.
struct modality_values
{
    double low = 0, high = 0;
    std::uint16_t bits = 0;
    bool table = false;
};

bool read_modality_values(dicom_file& file, modality_values& out)
{
    const std::string photometric = read(file, tag_photometric, "CS");
    if (photometric != "MONOCHROME1" && photometric != "MONOCHROME2")
        return false;
    std::uint16_t representation = 0;
    if (!file.get_uint16(tag_bits_stored, out.bits) || out.bits < 1 || out.bits > 32)
        return false;
    file.get_uint16(tag_pixel_representation, representation);
    const double span = std::ldexp(1.0, out.bits);
    out.low = representation == 1 ? -span / 2 : 0.0;
    out.high = representation == 1 ? span / 2 - 1 : span - 1;
    const std::string intercept = read(file, tag_rescale_intercept, "DS");
    const std::string slope = read(file, tag_rescale_slope, "DS");
    if (!intercept.empty() && !slope.empty()) {
        const double s = string_to_double(first_value(slope));
        const double i = string_to_double(first_value(intercept));
        out.low = out.low * s + i;
        out.high = out.high * s + i;
        if (out.low > out.high)
            std::swap(out.low, out.high);
        return true;
    }
    auto* format = dynamic_cast<DcmFileFormat*>(file.get_toolkit_dataset());
    lookup_table table;
    if (format != nullptr && format->getDataset() != nullptr &&
        read_lookup_table(*format->getDataset(), 0x3000, representation == 1, table)) {
        table.output_range(out.low, out.high, out.low, out.high);
        out.table = true;
    }
    return true;
}

} // namespace

bool read_modality_range(dicom_file& file, double& low, double& high)
{
    file_lock lock(file);
    modality_values values;
    if (!read_modality_values(file, values))
        return false;
    low = values.low;
    high = values.high;
    return true;
}

modality_output read_modality_output(dicom_file& file)
{
    file_lock lock(file);
    const std::string photometric = read(file, tag_photometric, "CS");
    if ((photometric != "MONOCHROME1" && photometric != "MONOCHROME2") ||
        !read(file, tag_palette_descriptor, "US").empty())
        return modality_output::colour;
    modality_values values;
    if (!read_modality_values(file, values))
        return modality_output::grey;
    if (values.bits == 1)
        return modality_output::one_bit;
    if (values.table)
        return modality_output::table;
    return values.low < 0 ? modality_output::signed_values : modality_output::non_negative;
}

bool read_window_center_width(dicom_file& file, double& centre, double& width)
{
    std::string width_text = read(file, tag_window_width, "DS");
    std::string centre_text = read(file, tag_window_center, "DS");
    if (width_text.empty() || centre_text.empty()) {
        if (auto item = file.get_sequence_item(tag_frame_voi_lut, 0)) {
            width_text = read(*item, tag_window_width, "DS");
            centre_text = read(*item, tag_window_center, "DS");
        }
    }
    if (width_text.empty() || centre_text.empty()) {
        if (auto shared = file.get_sequence_item(tag_shared_functional_groups, 0)) {
            if (auto item = shared->get_sequence_item(tag_frame_voi_lut, 0)) {
                width_text = read(*item, tag_window_width, "DS");
                centre_text = read(*item, tag_window_center, "DS");
            }
        }
    }
    bool found = false;
    centre = 0.0;
    width = 0.0;
    if (!centre_text.empty()) {
        centre = string_to_double(first_value(centre_text));
        found = true;
    }
    if (!width_text.empty())
        width = string_to_double(first_value(width_text));
    else
        found = false;
    if (found && centre == 0.0 && width == 0.0)
        found = false;
    return found;
}

namespace {

std::shared_ptr<dicom_image> create_unguarded(const std::shared_ptr<dicom_file>& file, std::uint32_t frame_index,
                                              operation_result* result)
{
    int status = status_success;
    std::wstring reason;
    const auto fail = [&status](int code) {
        if (status == status_success)
            status = code;
    };
    std::shared_ptr<odicom_image> image;

    if (file) {
        file_lock lock(*file);
        auto* format = dynamic_cast<DcmFileFormat*>(file->get_toolkit_dataset());
        if (format == nullptr || format->getDataset() == nullptr || format->getDataset()->card() == 0) {
            fail(525);
        }
        else if (image = make_image(file->get_application()); !image) {
            fail(GEN_ERR_MEMORY);
        }
        else {
            const std::string syntax = read(*file, tag_transfer_syntax, "UI");
            if (is_video_syntax(syntax)) {
                const unsigned long rows = std::strtoul(read(*file, tag_rows, "US").c_str(), nullptr, 10) & 0xFFFF;
                const unsigned long columns =
                    std::strtoul(read(*file, tag_columns, "US").c_str(), nullptr, 10) & 0xFFFF;
                if (rows > 8192 || columns > 8192) {
                    fail(GEN_ERR_INVALID_IMAGE);
                    image.reset();
                }
                else {
                    // The first picture is decoded by the video player and
                    // cached on the file; without one the image shows a blank
                    // picture of the frame's size.
                    std::shared_ptr<platform::bitmap> picture;
                    if (auto cached = file->peek_video_picture(); cached && !cached->is_null())
                        picture = std::make_shared<platform::bitmap>(cached->clone());
                    else
                        picture = std::make_shared<platform::bitmap>(static_cast<int>(columns),
                                                                     static_cast<int>(rows),
                                                                     platform::pixel_format::bgr24);
                    image->make_video(std::move(picture));
                    image->set_window(128, 255);
                    image->set_file(file);
                }
            }
            else {
                const std::string voi_function = read(*file, tag_voi_lut_function, "CS");
                const std::string photometric = read(*file, tag_photometric, "CS");
                const bool colour = is_colour(photometric);
                const bool fix_jpeg_rgb = syntax == "1.2.840.10008.1.2.4.50" && photometric == "RGB";
                if (fix_jpeg_rgb) // the toolkit then converts the decoded YCbCr to RGB
                    file->set_raw_string(tag_photometric, "CS", "YBR_FULL_422", 1);

                image->set_frame_index(static_cast<std::int32_t>(frame_index));
                const std::string intercept = read(*file, tag_rescale_intercept, "DS");
                const std::string slope = read(*file, tag_rescale_slope, "DS");
                if (!intercept.empty() && !slope.empty())
                    image->set_rescale(string_to_double(first_value(slope)),
                                       string_to_double(first_value(intercept)));
                else if (!colour && photometric != "PALETTE COLOR")
                    take_modality_lut(*format->getDataset(), *image);

                const std::wstring refused = guard_toolkit_call(
                    "Checking a frame", std::wstring(L"The frame could not be read."),
                    [&] { return check_frame(*format->getDataset(), frame_index); });
                if (!refused.empty()) {
                    fail(GEN_ERR_FAILED_TO_EXTRACT_IMAGE);
                    reason = refused;
                    image.reset();
                }
                bool photometric_restored = !fix_jpeg_rgb;
                const auto restore_photometric = [&] {
                    if (!photometric_restored)
                        file->set_raw_string(tag_photometric, "CS", "RGB", 1);
                    photometric_restored = true;
                };
                if (refused.empty()) {
                    try {
                        frame_copy copy = copy_frame(*format, frame_index);
                        restore_photometric(); // the copy has what the decoder needs
                        // Frames of one file decode side by side: the lock
                        // is not held while the copy is decoded and freed.
                        file_unlock unlock(*file);
                        image->set_toolkit_image(decode_frame(copy, colour, *image));
                        copy.file.reset();
                    }
                    catch (...) {
                        log_toolkit_exception("Decoding a frame", std::current_exception());
                        fail(GEN_ERR_MEMORY);
                        image.reset();
                    }
                }
                restore_photometric();

                if (image && image->get_toolkit_image() == nullptr) {
                    fail(GEN_ERR_FAILED_TO_EXTRACT_IMAGE);
                    image.reset();
                }
                if (image && photometric == "PALETTE COLOR") {
                    try {
                        for (int k = 0; k < 3 && image; ++k) {
                            if (!load_palette(*file, *format->getDataset(), *image, k)) {
                                fail(GEN_ERR_INVALID_PALETTE);
                                image.reset();
                            }
                        }
                    }
                    catch (...) {
                        fail(GEN_ERR_MEMORY);
                        image.reset();
                    }
                }
                if (image && image->get_toolkit_image()->getStatus() != EIS_Normal) {
                    fail(GEN_ERR_INVALID_IMAGE);
                    image.reset();
                }

                if (image) {
                    if (voi_function == "SIGMOID")
                        image->set_voi_lut_function(1);
                    if (photometric == "MONOCHROME1")
                        image->set_invert(true);
                    if (image->is_monochrome()) {
                        if (image->is_palette_color()) {
                            image->set_window(128, 255);
                        }
                        else {
                            double min = 0.0;
                            double max = 0.0;
                            image->get_toolkit_image()->getMinMaxValues(min, max, 0);
                            image->set_min_max(min, max, true);
                            double centre = 0.0;
                            double width = 0.0;
                            if (!read_window_center_width(*file, centre, width))
                                default_window(*image, *format->getDataset(), centre, width);
                            image->set_window(centre, width);
                            image->set_color_window(centre, width);
                        }
                    }
                    else {
                        image->set_window(128, 256);
                        image->set_color_window(128, 256);
                    }
                    image->set_file(file);
                }
            }
        }
    }
    else {
        fail(525);
    }

    if (result != nullptr) {
        result->state = status == status_success ? 0 : 1;
        result->status = status;
        result->message = status == status_success ? std::wstring() : reason;
    }
    return image;
}

} // namespace

std::shared_ptr<dicom_image> create_dicom_image(const std::shared_ptr<dicom_file>& file, std::uint32_t frame_index,
                                                operation_result* result)
{
    const auto failed = [result]() -> std::shared_ptr<dicom_image> {
        if (result != nullptr) {
            result->state = 1;
            result->status = GEN_ERR_MEMORY;
            result->message.clear();
        }
        return nullptr;
    };
    try {
        return create_unguarded(file, frame_index, result);
    }
    catch (...) {
        log_toolkit_exception("Creating an image", std::current_exception());
        return failed();
    }
}

} // namespace vemi
