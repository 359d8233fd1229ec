// Element access on a file: the container rule (meta header for group
// 0x0002), the buffer streams, the image geometry, set_pixel_data and the
// re-encoding of the data set in another transfer syntax.

#include "dicom/data/odicom_file.h"
#include "dicom/toolkit_guard.h"

#include "core/text/text_utils.h"
#include "dicom/data/dicom_element_ops.h"
#include "dicom/data/odicom_dataset.h"
#include "dicom/data/transfer_syntax.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vemi {

namespace {

// Tags are packed with the group in the upper 16 bits and the element in the lower 16, as key_of
// expects: 0x00280010 is group 0x0028, element 0x0010.
constexpr std::uint32_t tag_transfer_syntax = 0x00020010;
constexpr std::uint32_t tag_photometric = 0x00280004;
constexpr std::uint32_t tag_samples_per_pixel = 0x00280002;
constexpr std::uint32_t tag_planar_configuration = 0x00280006;
constexpr std::uint32_t tag_rows = 0x00280010;
constexpr std::uint32_t tag_columns = 0x00280011;
constexpr std::uint32_t tag_bits_allocated = 0x00280100;
constexpr std::uint32_t tag_bits_stored = 0x00280101;
constexpr std::uint32_t tag_high_bit = 0x00280102;
constexpr std::uint32_t tag_pixel_representation = 0x00280103;
constexpr std::uint32_t tag_pixel_padding_value = 0x00280120;
constexpr std::uint32_t tag_rescale_intercept = 0x00281052;
constexpr std::uint32_t tag_rescale_slope = 0x00281053;
constexpr std::uint32_t tag_rescale_type = 0x00281054;

// Window, rescale, VOI, modality LUT, smallest/largest value and palette
// attributes that no longer describe a picture turned into RGB.
constexpr std::uint32_t grey_only_tags[] = {
    0x00281050, 0x00281051, 0x00281052, 0x00281053, 0x00281054, 0x00281055, 0x00281056,
    0x00283002, 0x00283003, 0x00283004, 0x00283006, 0x00283010, 0x00283110, 0x00280106,
    0x00280107, 0x00280108, 0x00280109, 0x00281199, 0x00281101, 0x00281102, 0x00281103,
    0x00281201, 0x00281202, 0x00281203, 0x00281221, 0x00281222, 0x00281223,
};

// Splits a packed tag back into the toolkit's key: 0x00280011 becomes group 0x0028, element
// 0x0011.
DcmTagKey key_of(std::uint32_t tag)
{
    return DcmTagKey(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
}

// The data set encoded in `syntax`, or false.  A deflated syntax compresses
// the stream, whose last bytes come out only when it is flushed.
bool encode_dataset(DcmDataset& dataset, E_TransferSyntax syntax, std::vector<std::uint8_t>& out)
{
    // The stream writes into this 2048-byte buffer. Whenever the buffer fills, write returns
    // EC_StreamNotifyClient, take drains the buffer into out, and write is called again to
    // continue where it stopped. A 5000-byte encoding therefore needs at least three rounds.
    std::array<std::uint8_t, 2048> buffer;
    DcmOutputBufferStream stream(buffer.data(), static_cast<offile_off_t>(buffer.size()));
    auto take = [&] {
        void* data = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(data, length);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + length);
    };
    // transferInit resets the data set's write state so the encoding starts at its first element.
    // transferEnd closes that state after the loop, before any remaining stream data is flushed.
    dataset.transferInit();
    OFCondition status = EC_Normal;
    do {
        status = dataset.write(stream, syntax, EET_UndefinedLength, nullptr);
        take();
    } while (status == EC_StreamNotifyClient);
    dataset.transferEnd();
    // Bytes still held inside the stream, such as a deflater's tail, are flushed and drained until
    // the stream reports itself empty. The counter only bounds the number of rounds.
    for (int guard = 0; status == EC_Normal && !stream.isFlushed() && guard < 1000000; ++guard) {
        stream.flush();
        take();
    }
    // Returns true only when writing ended normally and nothing is left in the stream.
    return status == EC_Normal && stream.isFlushed();
}

bool decode_dataset(const std::vector<std::uint8_t>& bytes, E_TransferSyntax syntax, DcmDataset& dataset)
{
    DcmInputBufferStream stream;
    // The whole encoded vector is the input. setEos tells the stream that no more bytes follow, so
    // reading ends at the vector's end.
    stream.setBuffer(bytes.data(), static_cast<offile_off_t>(bytes.size()));
    stream.setEos();
    // The target's existing content is discarded before reading, so on success it holds only what
    // was decoded.
    dataset.clear();
    dataset.transferInit();
    const OFCondition status = dataset.read(stream, syntax, EGL_noChange, 4096);
    dataset.transferEnd();
    // The stream gives up its pointer into bytes before the function returns.
    stream.releaseBuffer();
    return status.good();
}

// Three 16-bit numbers from "entries\first\bits"; false without two "\".
bool parse_palette_descriptor(const std::wstring& text, std::array<std::uint16_t, 3>& out)
{
    // Splits at the first two backslashes: "256\0\16" gives "256", "0" and "16", and each part is
    // converted and cast to 16 bits. Any text after a third backslash stays in the last part.
    const std::size_t first = text.find(L'\\');
    if (first == std::wstring::npos)
        return false;
    const std::size_t second = text.find(L'\\', first + 1);
    if (second == std::wstring::npos)
        return false;
    out[0] = static_cast<std::uint16_t>(wstring_to_uint(std::wstring_view(text).substr(0, first)));
    out[1] = static_cast<std::uint16_t>(wstring_to_uint(std::wstring_view(text).substr(first + 1, second - first - 1)));
    out[2] = static_cast<std::uint16_t>(wstring_to_uint(std::wstring_view(text).substr(second + 1)));
    return true;
}

} // namespace

// When acquire_for finds no container for the tag, the result is false and the helper is never
// called. The getters below follow the same pattern.
bool odicom_file::get_raw_string(std::string& out, std::uint32_t tag, std::string_view vr)
{
    element_target target = acquire_for(tag);
    return target.item && dicom_element_ops::get_raw_string(*target.item, out, tag, vr);
}

bool odicom_file::get_uint16(std::uint32_t tag, std::uint16_t& out)
{
    element_target target = acquire_for(tag);
    return target.item && dicom_element_ops::get_uint16(*target.item, tag, out);
}

bool odicom_file::get_date(std::uint32_t tag, core::date_time& out)
{
    element_target target = acquire_for(tag);
    return target.item && dicom_element_ops::get_date(*target.item, tag, out);
}

bool odicom_file::get_time(std::uint32_t tag, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
                           std::int32_t* microseconds)
{
    element_target target = acquire_for(tag);
    return target.item && dicom_element_ops::get_time(*target.item, tag, hours, minutes, seconds, microseconds);
}

// A non-empty transfer_syntax UID is mapped and takes precedence over the syntax the file itself
// carries.
bool odicom_file::get_element_bytes(std::uint32_t tag, std::string_view vr, std::int32_t& count,
                                    std::unique_ptr<std::uint8_t[]>& bytes, std::string_view transfer_syntax)
{
    element_target target = acquire_for(tag);
    if (!target.item)
        return false;
    std::int32_t syntax = EXS_Unknown;
    if (!transfer_syntax.empty()) {
        syntax = transfer_syntax_from_uid(transfer_syntax);
    } else {
        // The syntax the meta header was read in; a file made in memory
        // has none, and then the data set's default applies.
        syntax = m_file_format->getMetaInfo()->getOriginalXfer();
        if (syntax == EXS_Unknown)
            syntax = default_transfer_syntax(*m_file_format->getDataset());
    }
    return dicom_element_ops::get_element_bytes(*target.item, tag, vr, count, bytes, syntax);
}

bool odicom_file::set_raw_string(std::uint32_t tag, std::string_view vr, std::string_view value, int create)
{
    element_target target = acquire_for(tag);
    if (!target.item)
        return false;
    // Without create, the value replaces an element that exists: in the
    // meta header, or anywhere in the data set.
    if (create == 0 && !target.item->tagExists(key_of(tag), (tag >> 16) != 0x0002))
        return false;
    // Reaching this point means creation was allowed or the element already exists, so the helper
    // is always asked to create it if needed.
    return dicom_element_ops::set_raw_string(*target.item, tag, vr, value, 1);
}

// The transfer syntax argument is ignored, and create is passed on to the helper unchanged.
bool odicom_file::set_value(std::uint32_t tag, std::string_view vr, std::int32_t count, const std::uint8_t* bytes,
                            std::string_view /*unused*/, int create)
{
    element_target target = acquire_for(tag);
    return target.item && dicom_element_ops::set_value(*target.item, tag, vr, count, bytes, create);
}

// Returns true whenever a container was found, whether or not the tag was present.
bool odicom_file::delete_element(std::uint32_t tag)
{
    element_target target = acquire_for(tag);
    if (!target.item)
        return false;
    dicom_element_ops::delete_element(*target.item, tag);
    return true;
}

// Returns true whenever a container was found, whether or not pixel data was present.
bool odicom_file::remove_pixel_data()
{
    element_target target = acquire();
    if (!target.item)
        return false;
    dicom_element_ops::remove_pixel_data(*target.item);
    return true;
}

// Resets the transfer state of the loaded file's meta header and data set under the mutex, so a
// following chunked read or write starts afresh. Nothing happens when no file is loaded.
void odicom_file::begin_transfer()
{
    std::lock_guard guard(m_mutex);
    if (m_file_format)
        m_file_format->transferInit();
}

void odicom_file::end_transfer()
{
    std::lock_guard guard(m_mutex);
    if (m_file_format)
        m_file_format->transferEnd();
}

// The UID is mapped through m_read_syntax. A null data set is handed on when no file is loaded,
// and the helper's result and consumed count are passed straight back.
std::int32_t odicom_file::read_from_buffer(const std::uint8_t* bytes, std::int32_t count,
                                           std::string_view transfer_syntax, std::int32_t& consumed,
                                           std::int32_t group_length_encoding, std::int32_t max_read_length)
{
    std::lock_guard guard(m_mutex);
    DcmDataset* dataset = m_file_format ? m_file_format->getDataset() : nullptr;
    return read_dataset_from_buffer(dataset, bytes, count, m_read_syntax.lookup(transfer_syntax), consumed,
                                    group_length_encoding, max_read_length);
}

// Mirrors read_from_buffer but uses m_write_syntax. The encoding, group length and padding options
// go to the helper unchanged.
std::int32_t odicom_file::write_to_buffer(std::uint8_t* buffer, std::int32_t capacity,
                                          std::string_view transfer_syntax, std::int32_t& written,
                                          std::int32_t encoding_type, std::int32_t group_length_encoding,
                                          std::int32_t padding_encoding)
{
    std::lock_guard guard(m_mutex);
    DcmDataset* dataset = m_file_format ? m_file_format->getDataset() : nullptr;
    return write_dataset_to_buffer(dataset, buffer, capacity, m_write_syntax.lookup(transfer_syntax), written,
                                   encoding_type, group_length_encoding, padding_encoding);
}

// Without a data set, regions is left as it was. Otherwise the helper receives the data set, the
// region list and the given size.
void odicom_file::get_image_geometry(std::list<std::shared_ptr<image_region>>& regions, std::int32_t columns,
                                     std::int32_t rows)
{
    std::lock_guard guard(m_mutex);
    if (m_file_format && m_file_format->getDataset())
        dicom_element_ops::get_image_geometry(*m_file_format->getDataset(), regions, true, columns, rows);
}

// Re-encodes the data set in syntax by writing it out and reading it back. The current syntax is
// taken from the meta header's Transfer Syntax UID.
bool odicom_file::reread_in_transfer_syntax(std::int32_t syntax)
{
    std::lock_guard guard(m_mutex);
    DcmDataset* dataset = m_file_format ? m_file_format->getDataset() : nullptr;
    if (!dataset)
        return false;
    std::string current;
    get_raw_string(current, tag_transfer_syntax, "UI");
    // A header without that UID counts as implicit VR little endian, the standard's default
    // syntax.
    if (current.empty())
        current = "1.2.840.10008.1.2";
    const std::int32_t current_syntax = transfer_syntax_from_uid(current);
    // A UID that maps to no known syntax refuses the change. Asking for the current syntax
    // succeeds at once without touching the data.
    if (current_syntax < 0)
        return false;
    if (current_syntax == syntax)
        return true;

    // Encoded and decoded in the target syntax, checked on a scratch data set
    // before the content is replaced, so that a failure changes nothing.
    const auto target = static_cast<E_TransferSyntax>(syntax);
    std::vector<std::uint8_t> encoded;
    if (!encode_dataset(*dataset, target, encoded))
        return false;
    // Decoding into scratch first proves the bytes read back correctly before the live data set is
    // cleared and refilled from them.
    DcmDataset scratch;
    if (!decode_dataset(encoded, target, scratch))
        return false;
    if (!decode_dataset(encoded, target, *dataset))
        return false;
    // The meta header names the syntax the data set is now held in.
    const DcmXfer xfer(target);
    // Only an existing Transfer Syntax UID is overwritten; a header without one is not given one.
    if (m_file_format->getMetaInfo()->tagExists(DCM_TransferSyntaxUID))
        m_file_format->getMetaInfo()->putAndInsertString(DCM_TransferSyntaxUID, xfer.getXferID());
    return true;
}

bool odicom_file::set_pixel_data(const dicom_pixel_data_info& info)
{
    std::lock_guard guard(m_mutex);
    // The whole replacement runs under the mutex and inside guard_toolkit_call, and
    // set_pixel_data_unguarded does the work.
    return guard_toolkit_call("Storing pixel data", false, [&] { return set_pixel_data_unguarded(info); });
}

bool odicom_file::set_pixel_data_unguarded(const dicom_pixel_data_info& info)
{
    DcmDataset* dataset = m_file_format ? m_file_format->getDataset() : nullptr;
    if (!dataset)
        return false;
    // EXS_Unknown means no syntax was given, so the data set keeps its current encoding. An
    // unmappable UID is refused before anything changes.
    std::int32_t syntax = EXS_Unknown;
    if (!info.transfer_syntax.empty()) {
        syntax = transfer_syntax_from_wide_uid(info.transfer_syntax);
        if (syntax < 0)
            return false;
    }
    // A positive length without a buffer is refused up front. A zero length is accepted without a
    // buffer.
    if (info.pixel_data_length > 0 && !info.pixel_data)
        return false;

    // The old pixel data is kept aside and the rest of the data set copied,
    // so that a failing step puts the file back as it was.
    std::unique_ptr<DcmElement> old_pixels(dataset->remove(DCM_PixelData));
    const DcmDataset saved_dataset(*dataset);
    const DcmMetaInfo saved_meta(*m_file_format->getMetaInfo());
    // restore assigns the saved copies back to the data set and meta header and reinserts the old
    // pixel element, replacing any new one. It yields false for the caller to return.
    auto restore = [&] {
        *dataset = saved_dataset;
        *m_file_format->getMetaInfo() = saved_meta;
        if (old_pixels)
            dataset->insert(old_pixels.release(), OFTrue);
        return false;
    };

    // The re-encoding runs first, so the attributes and pixels written next are stored in the
    // target syntax.
    if (syntax != EXS_Unknown && !reread_in_transfer_syntax(syntax))
        return restore();
    if (!write_pixel_data(info))
        return restore();
    return true;
}

// Steps after the re-encoding: the image pixel attributes, then the pixels.
bool odicom_file::write_pixel_data(const dicom_pixel_data_info& info)
{
    // Called with the data set already in its final syntax. Each attribute group is written only
    // when its flag is set in info.flags.
    DcmDataset* dataset = m_file_format->getDataset();
    using flags = dicom_pixel_data_info;
    if (info.flags & flags::flag_photometric)
        set_string_w(tag_photometric, L"CS", info.photometric_interpretation, L"DEFAULT", 0);
    std::wstring photometric;
    // The photometric value is read back, so the branch below follows either the new value or the
    // one already in the file.
    get_string_w(photometric, tag_photometric, L"CS", L"", nullptr);
    if (info.flags & flags::flag_dimensions) {
        set_uint16(tag_columns, info.columns, 1);
        set_uint16(tag_rows, info.rows, 1);
    }

    // Any value other than MONOCHROME1, MONOCHROME2 and PALETTE COLOR, including an empty one,
    // takes the RGB branch.
    if (photometric != L"MONOCHROME1" && photometric != L"MONOCHROME2" && photometric != L"PALETTE COLOR") {
        // Any other picture is stored as 8-bit RGB.
        set_string_w(tag_photometric, L"CS", L"RGB", L"DEFAULT", 0);
        set_uint16(tag_bits_allocated, 8, 1);
        set_uint16(tag_bits_stored, 8, 1);
        set_uint16(tag_pixel_representation, 0, 1);
        set_uint16(tag_samples_per_pixel, 3, 1);
        set_uint16(tag_high_bit, 7, 1);
        // Planar configuration 0 is the default and is replaced by info's value only when its flag
        // is set.
        set_uint16(tag_planar_configuration, 0, 1);
        if (info.flags & flags::flag_planar_configuration)
            set_uint16(tag_planar_configuration, static_cast<std::uint16_t>(wstring_to_uint(info.planar_configuration)),
                       1);
        // remove hands back the detached element, or null when it is absent, and delete frees it.
        for (std::uint32_t tag : grey_only_tags)
            delete dataset->remove(key_of(tag));
    } else {
        // Grey and palette pictures take info's bit depths, sign and sample count only when
        // flagged. Otherwise the file's existing values stay.
        if (info.flags & flags::flag_bit_depths) {
            set_uint16(tag_bits_allocated, info.bits_allocated, 1);
            set_uint16(tag_bits_stored, info.bits_stored, 1);
            set_uint16(tag_pixel_representation, info.pixel_representation, 1);
            set_uint16(tag_samples_per_pixel, info.samples_per_pixel, 1);
            set_uint16(tag_high_bit, info.high_bit, 1);
        }
        if (info.flags & flags::flag_rescale) {
            const struct
            {
                std::uint32_t tag;
                const wchar_t* vr;
                const std::wstring& text;
                const char* empty_value;
            } rescale[] = {{tag_rescale_intercept, L"DS", info.rescale_intercept, "0"},
                           {tag_rescale_slope, L"DS", info.rescale_slope, "1"},
                           {tag_rescale_type, L"LO", info.rescale_type, ""}};
            // An empty rescale text writes a neutral default instead: intercept 0, slope 1 and an
            // empty type, which leave stored values unchanged when applied.
            for (const auto& r : rescale) {
                if (!r.text.empty())
                    set_string_w(r.tag, r.vr, r.text, L"DEFAULT", 0);
                else
                    set_raw_string(r.tag, to_utf8(r.vr), r.empty_value, 1);
            }
        }
        // Padding is written only when flagged and non-empty, and its text is cast to 16 bits.
        if ((info.flags & flags::flag_pixel_padding) && !info.pixel_padding_value.empty())
            set_uint16(tag_pixel_padding_value, static_cast<std::uint16_t>(wstring_to_uint(info.pixel_padding_value)),
                       1);
        // A colour's descriptor and table are written only when it has data and a descriptor with
        // two backslashes. A skipped colour does not stop the others.
        if (photometric == L"PALETTE COLOR") {
            const struct
            {
                const std::wstring& descriptor;
                std::int32_t length;
                const std::uint8_t* data;
                std::uint32_t descriptor_tag;
                std::uint32_t data_tag;
            } palettes[] = {
                {info.red_palette_descriptor, info.red_palette_length, info.red_palette_data.get(), 0x00281101,
                 0x00281201},
                {info.green_palette_descriptor, info.green_palette_length, info.green_palette_data.get(), 0x00281102,
                 0x00281202},
                {info.blue_palette_descriptor, info.blue_palette_length, info.blue_palette_data.get(), 0x00281103,
                 0x00281203},
            };
            for (const auto& palette : palettes) {
                std::array<std::uint16_t, 3> descriptor{};
                if (!palette.data || !parse_palette_descriptor(palette.descriptor, descriptor))
                    continue;
                std::uint8_t bytes[6];
                // The three numbers are copied in machine byte order as the six bytes of a US
                // value, so "256\0\16" is stored as 256, 0, 16.
                std::memcpy(bytes, descriptor.data(), sizeof bytes);
                set_value(palette.descriptor_tag, "US", 6, bytes, "", 1);
                // The table is stored as OW with the byte length given in info.
                set_value(palette.data_tag, "OW", palette.length, palette.data, "", 1);
            }
        }
    }

    // The pixels must hold the picture the attributes now describe, when
    // they are stored natively (compressed lengths cannot be checked here).
    const E_TransferSyntax held = dataset->getOriginalXfer() != EXS_Unknown ? dataset->getOriginalXfer()
                                                                           : dataset->getCurrentXfer();
    // The syntax checked is the one the data set was read in, or its current one when it was built
    // in memory. Only native pixel data has its size checked.
    if (!DcmXfer(held).isEncapsulated()) {
        std::uint16_t rows = 0, columns = 0, samples = 0, bits = 0;
        if (dicom_element_ops::get_uint16(*dataset, tag_rows, rows) &&
            dicom_element_ops::get_uint16(*dataset, tag_columns, columns) &&
            dicom_element_ops::get_uint16(*dataset, tag_samples_per_pixel, samples) &&
            dicom_element_ops::get_uint16(*dataset, tag_bits_allocated, bits)) {
            // A frame count of zero or less counts as one frame for this check.
            const std::uint64_t frames = info.number_of_frames > 0 ? static_cast<std::uint64_t>(info.number_of_frames) : 1;
            // The product is computed in 64 bits: 512 rows × 512 columns × 1 sample × 16 bits × 1
            // frame is 4,194,304 bits, so at least 524,288 bytes are required. If any of the four
            // attributes is missing, the check is skipped.
            const std::uint64_t needed_bits = std::uint64_t{rows} * columns * samples * bits * frames;
            if (std::uint64_t{info.pixel_data_length} * 8 < needed_bits)
                return false;
        }
    }

    // Samples above 8 bits are words in the machine's order (OW), so that
    // the toolkit swaps them for a big-endian syntax; bytes are OB.
    std::uint16_t bits_allocated = 0;
    // If Bits Allocated cannot be read it stays 0, and the pixels are stored as OB.
    dicom_element_ops::get_uint16(*dataset, tag_bits_allocated, bits_allocated);
    OFCondition stored = EC_Normal;
    // An odd byte count is stored as OB bytes even when samples are wider than 8 bits.
    if (bits_allocated > 8 && info.pixel_data_length % 2 == 0) {
        // The toolkit copies the words into the element itself: they are
        // handed over in place when the buffer is word aligned, and only
        // otherwise through an aligned copy.
        const std::uint8_t* bytes = info.pixel_data.get();
        const unsigned long count = info.pixel_data_length / 2;
        std::unique_ptr<Uint16[]> aligned;
        // For example, a 1000-byte buffer at an odd address is first copied into 500 aligned
        // words.
        if (count > 0 && reinterpret_cast<std::uintptr_t>(bytes) % alignof(Uint16) != 0) {
            aligned.reset(new Uint16[count]);
            std::memcpy(aligned.get(), bytes, info.pixel_data_length);
        }
        const Uint16* words = aligned ? aligned.get() : reinterpret_cast<const Uint16*>(bytes);
        // Zero words are stored as an empty element with a null pointer. OFTrue replaces any pixel
        // data already present.
        stored = dataset->putAndInsertUint16Array(DCM_PixelData, count > 0 ? words : nullptr, count, OFTrue);
    } else {
        stored = dataset->putAndInsertUint8Array(DCM_PixelData, info.pixel_data.get(), info.pixel_data_length,
                                                 OFTrue);
    }
    if (stored.bad())
        return false;
    // Number of Frames is written as the decimal text of info's count, even when that count is
    // zero. Representative Frame Number is set to 1. Neither result is checked.
    dataset->putAndInsertString(DCM_NumberOfFrames, std::to_string(info.number_of_frames).c_str(), OFTrue);
    dataset->putAndInsertUint16(DCM_RepresentativeFrameNumber, 1, 0, OFTrue);
    return true;
}

} // namespace vemi
