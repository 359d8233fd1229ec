/*
 * Encodes and decodes single JPEG 2000 frames for the toolkit's codecs by driving OpenJPEG over
 * in-memory streams. Decoding detects the stream format, reads the declared size, opens a codec
 * and reads the header in open_frame, checks the geometry against what set_expected_frame
 * recorded, then decodes and interleaves components into the toolkit's buffer. Encoding measures
 * the sample range when the caller gives none, lets plan_j2k_encoding choose rate and precision,
 * fills one OpenJPEG image plane per component, and copies the resulting raw codestream into a new
 * buffer. Each engine object handles one caller; the only state shared between calls is the
 * expected frame on the decoder and the last plan on the encoder.
 */
#include "dicom/codec/j2k_engine.h"
#include "dicom/codec/j2k_siz.h"

#include "core/runtime/logger.h"
#include "core/runtime/thread.h"
#include "dicom/codec/codec_log.h"
#include "dicom/codec/j2k_memory_stream.h"
#include "dicom/codec/opj_handles.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace vemi {

// Module 5 is the toolkit's JPEG module.
makeOFConditionConst(EC_J2KDecodeError, 5, 0, OF_error, "JPEG-2000 decode error");
makeOFConditionConst(EC_J2KEncodeError, 5, 0, OF_error, "JPEG-2000 error : failed to encode image");

namespace {

constexpr std::uint8_t jp2_signature[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};

using codec_ptr = opj_codec_ptr;
using stream_ptr = opj_stream_ptr;
using image_ptr = opj_image_ptr;

// Adapts j2k_memory_stream::read to OpenJPEG's read callback; a negative result becomes
// (OPJ_SIZE_T)-1, which OpenJPEG reads as end of stream or failure.
OPJ_SIZE_T stream_read(void* buffer, OPJ_SIZE_T count, void* user)
{
    const std::int64_t read = static_cast<j2k_memory_stream*>(user)->read(static_cast<std::uint8_t*>(buffer), count);
    return read < 0 ? static_cast<OPJ_SIZE_T>(-1) : static_cast<OPJ_SIZE_T>(read);
}

OPJ_SIZE_T stream_write(void* buffer, OPJ_SIZE_T count, void* user)
{
    return static_cast<j2k_memory_stream*>(user)->write(static_cast<const std::uint8_t*>(buffer), count);
}

OPJ_OFF_T stream_skip(OPJ_OFF_T delta, void* user)
{
    return static_cast<j2k_memory_stream*>(user)->skip(delta);
}

// OpenJPEG passes a signed offset, but the memory stream seeks only to absolute non-negative
// positions, so a negative offset fails here instead of wrapping to a huge unsigned value.
OPJ_BOOL stream_seek(OPJ_OFF_T offset, void* user)
{
    if (offset < 0)
        return OPJ_FALSE;
    return static_cast<j2k_memory_stream*>(user)->seek(static_cast<std::uint64_t>(offset)) ? OPJ_TRUE : OPJ_FALSE;
}

// An OpenJPEG stream over `memory` (borrowed; it must outlive the stream).
stream_ptr make_stream(j2k_memory_stream& memory, bool input)
{
    // One stream type serves both directions; `input` selects read or write mode, and the user
    // data length tells OpenJPEG where the input ends. All four callbacks are installed either
    // way, so the same memory object can back a decoder or an encoder.
    stream_ptr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        return stream;
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    opj_stream_set_user_data_length(stream.get(), memory.size());
    opj_stream_set_read_function(stream.get(), stream_read);
    opj_stream_set_write_function(stream.get(), stream_write);
    opj_stream_set_skip_function(stream.get(), stream_skip);
    opj_stream_set_seek_function(stream.get(), stream_seek);
    return stream;
}

void log_decode_info(const char* message, void*) { codec_log(log_level_info, std::string("JPEG2000 info  : ") + message); }
void log_decode_warning(const char* message, void*)
{
    codec_log(log_level_warning, std::string("JPEG2000 warning  : ") + message);
}
void log_decode_error(const char* message, void*) { codec_log(log_level_error, std::string("JPEG2000 error  : ") + message); }
void log_encode_info(const char* message, void*) { codec_log(log_level_info, std::string("JPEG2000  info : ") + message); }
void log_encode_warning(const char* message, void*)
{
    codec_log(log_level_warning, std::string("JPEG2000  warning : ") + message);
}
void log_encode_error(const char* message, void*) { codec_log(log_level_error, std::string("JPEG2000  error : ") + message); }

// Number of bits of the non-negative value `value` (0 for 0).
int bit_length(double value)
{
    // Counts doublings of limit that value reaches: 255 passes limits 1 through 128 and gives 8,
    // 256 gives 9, and 0 gives 0. The cap of 64 bounds the loop for huge or infinite input.
    int bits = 0;
    for (double limit = 1.0; value >= limit && bits < 64; limit *= 2.0)
        ++bits;
    return bits;
}

} // namespace

j2k_stream_format detect_j2k_stream_format(std::span<const std::uint8_t> bytes)
{
    // Checking all 24 bytes first lets the box-type bytes at offsets 20 to 23 be read without a
    // bounds check.
    if (bytes.size() < 24)
        return j2k_stream_format::none;
    // A JP2-family file must start with the eight signature bytes; the brand bytes at offset 20
    // then pick jp2 or mj2. A signature with any other brand falls through, and since its first
    // byte is not 0xFF it ends as none.
    if (std::memcmp(bytes.data(), jp2_signature, sizeof jp2_signature) == 0) {
        if (bytes[20] == 0x6A && bytes[21] == 0x70 && bytes[22] == 0x32)
            return j2k_stream_format::jp2;
        if (bytes[20] == 0x6D && bytes[21] == 0x6A && bytes[22] == 0x70 && bytes[23] == 0x32)
            return j2k_stream_format::mj2;
    }
    // Without the file signature, only the two bytes that open a raw codestream are accepted.
    if (bytes[0] == 0xFF && bytes[1] == 0x4F)
        return j2k_stream_format::codestream;
    return j2k_stream_format::none;
}

j2k_encode_plan plan_j2k_encoding(int quality, std::uint16_t columns, std::uint16_t rows, int sample_width,
                                  std::uint16_t pixel_representation, double minimum, double maximum,
                                  bool lossless_only)
{
    j2k_encode_plan plan;
    plan.is_signed = pixel_representation == 1;
    // Quality maps to a rate where 0 means lossless. For quality 2 a 700x700 image gets 8 and a
    // 700x500 image gets 6, because both sides must exceed 600. An unknown quality is encoded
    // losslessly and flagged for a warning, except on the lossless-only syntax where that is
    // expected anyway.
    switch (quality) {
    case 0: plan.rate = 0; break;
    case 1: plan.rate = 4; break;
    case 2: plan.rate = (columns > 600 && rows > 600) ? 8 : 6; break;
    case 3: plan.rate = 16; break;
    default:
        plan.rate = 0;
        plan.unknown_quality = !lossless_only;
        break;
    }
    if (lossless_only)
        plan.rate = 0;
    // Samples of 8 bits or fewer are always coded at precision 8, whatever the measured range.
    if (sample_width <= 8) {
        plan.precision = 8;
        return plan;
    }
    // The precision must hold every stored value: the bit length of the
    // largest magnitude, plus a sign bit for signed data.
    int precision;
    if (plan.is_signed) {
        // For signed data the negative side needs one bit less than its magnitude: min -1024, max
        // 1023 gives bit_length(1023) = 10 on both sides, plus a sign bit, so precision 11.
        // Unsigned max 4095 gives 12.
        const int positive = maximum > 0 ? bit_length(std::floor(maximum)) : 0;
        const int negative = minimum < 0 ? bit_length(-std::ceil(minimum) - 1.0) : 0;
        precision = std::max(positive, negative) + 1;
    } else {
        precision = std::max(1, bit_length(std::floor(std::max(maximum, 0.0))));
    }
    // Precision never drops below 9 for wide samples, even when the range would fit in 8 bits.
    precision = std::max(precision, 9);
    // A range near the full 16-bit span, or one needing more than 16 bits, forces lossless coding
    // and caps precision at 16. Signed -32768..32767 gives 16 and, since it spans past both
    // ±32000, rate 0; unsigned 65535 gives 16 and rate 0.
    if ((maximum >= 32000 && minimum <= -32000) || maximum >= 65000 || precision > 16) {
        plan.rate = 0;
        precision = std::min(precision, 16);
    }
    plan.precision = precision;
    return plan;
}

void measure_j2k_samples(const std::uint8_t* samples, std::size_t count, int sample_width,
                         std::uint16_t pixel_representation, double& minimum, double& maximum)
{
    const bool is_signed = pixel_representation == 1;
    // Starting low at the largest and high at the smallest int32 means the first sample sets both.
    // With count 0 both results are reported as 0.
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t value;
        if (sample_width <= 8) {
            // Samples are read as bytes, or as two-byte words in host byte order, and
            // sign-extended only when pixel representation is 1.
            value = is_signed ? static_cast<std::int8_t>(samples[i]) : samples[i];
        } else {
            std::uint16_t word;
            std::memcpy(&word, samples + 2 * i, 2);
            value = is_signed ? static_cast<std::int16_t>(word) : word;
        }
        low = std::min(low, value);
        high = std::max(high, value);
    }
    minimum = count ? low : 0;
    maximum = count ? high : 0;
}

// ---------------------------------------------------------------- decoder

DJDecompressIJG2kBit::DJDecompressIJG2kBit(const DJCodecParameter& cp, OFBool is_ybr)
    : m_parameter(cp), m_is_ybr(is_ybr)
{
}

DJDecompressIJG2kBit::~DJDecompressIJG2kBit() = default;

OFCondition DJDecompressIJG2kBit::init()
{
    return EC_Normal;
}

// A zero samples value leaves the frame unchecked: open_frame and decode compare geometry only
// when m_samples is non-zero.
void DJDecompressIJG2kBit::set_expected_frame(std::uint16_t columns, std::uint16_t rows, std::uint16_t samples,
                                              std::uint16_t bytes_per_sample)
{
    m_columns = columns;
    m_rows = rows;
    m_samples = samples;
    m_bytes_per_sample = bytes_per_sample;
}

Uint16 DJDecompressIJG2kBit::bytesPerSample() const
{
    // Before set_expected_frame supplies a width, two bytes per sample is reported.
    return m_bytes_per_sample ? m_bytes_per_sample : 2;
}

EP_Interpretation DJDecompressIJG2kBit::getDecompressedColorModel() const
{
    return m_color_model;
}

// The decoder and stream of one compressed frame, with its header read.
struct j2k_open_frame
{
    j2k_memory_stream memory;
    codec_ptr codec;
    stream_ptr stream;
    image_ptr image;

    explicit j2k_open_frame(std::span<const std::uint8_t> input) : memory(input) {}
};

// Opens the frame and reads its header; then checks the geometry it declares
// against the data set before the library allocates or decodes anything:
// components, width and height must be the expected ones, and no component
// may be wider than the samples it goes into.
int DJDecompressIJG2kBit::threads_for(std::uint64_t samples) const
{
    // A non-zero m_threads overrides the choice; otherwise small frames decode on one thread, and
    // larger ones on every usable core, at least one.
    if (m_threads != 0)
        return m_threads;
    if (samples < j2k_library_threads_min_samples)
        return 1;
    return std::max(1, core::usable_cores());
}

OFCondition DJDecompressIJG2kBit::open_frame(std::span<const std::uint8_t> input,
                                            std::unique_ptr<j2k_open_frame>& out) const
{
    // Format and declared size are checked on the raw bytes before OpenJPEG sees them, so an
    // oversized or mismatched header is refused before the library allocates its tiles.
    const j2k_stream_format format = detect_j2k_stream_format(input);
    if (format == j2k_stream_format::none)
        return EC_J2KDecodeError;
    // The declared size first: the library allocates every declared tile
    // while it reads the header.
    j2k_declared_size declared;
    if (!read_j2k_size(input, format, declared) || !j2k_size_acceptable(declared, m_columns, m_rows, m_samples))
        return EC_J2KDecodeError;

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    parameters.decod_format = static_cast<int>(format);
    parameters.cod_format = 2;
    // The frame is heap-allocated because the stream keeps a pointer to frame->memory; moving the
    // unique_ptr into out keeps that address valid. Members are destroyed in reverse order, so
    // image, stream and codec go before the memory they read.
    auto frame = std::make_unique<j2k_open_frame>(input);
    // A raw codestream needs the J2K decoder; both jp2 and mj2 files go to the JP2 decoder.
    frame->codec.reset(opj_create_decompress(format == j2k_stream_format::codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!frame->codec)
        return EC_J2KDecodeError;
    opj_set_info_handler(frame->codec.get(), log_decode_info, nullptr);
    opj_set_warning_handler(frame->codec.get(), log_decode_warning, nullptr);
    opj_set_error_handler(frame->codec.get(), log_decode_error, nullptr);
    if (!opj_setup_decoder(frame->codec.get(), &parameters))
        return EC_J2KDecodeError;
    // Threads are set only when more than one is wanted, using the declared width, height and
    // components as the sample count.
    if (const int threads = threads_for(std::uint64_t{declared.width} * declared.height * declared.components);
        threads > 1)
        opj_codec_set_threads(frame->codec.get(), threads);

    frame->stream = make_stream(frame->memory, true);
    if (!frame->stream)
        return EC_J2KDecodeError;
    opj_image_t* raw_image = nullptr;
    const bool header = opj_read_header(frame->stream.get(), frame->codec.get(), &raw_image);
    frame->image.reset(raw_image);
    if (!header || !frame->image)
        return EC_J2KDecodeError;

    const opj_image_t& image = *frame->image;
    // An image with no components or an empty area is refused. Width and height come from the
    // image bounds, and with an expected frame they must match exactly.
    if (image.numcomps == 0 || !image.comps || image.x1 <= image.x0 || image.y1 <= image.y0)
        return EC_J2KDecodeError;
    const std::uint32_t width = image.x1 - image.x0;
    const std::uint32_t height = image.y1 - image.y0;
    if (m_samples && (image.numcomps != m_samples || width != m_columns || height != m_rows))
        return EC_J2KDecodeError;
    // Each component must fit the expected bytes per sample, or 32 bits when nothing is expected.
    // Subsampled components are refused because decode writes one full-size plane per component.
    const std::uint32_t widest_allowed = m_samples ? 8u * m_bytes_per_sample : 32u;
    for (std::uint32_t c = 0; c < image.numcomps; ++c)
        if (image.comps[c].prec == 0 || image.comps[c].prec > widest_allowed || image.comps[c].dx != 1 ||
            image.comps[c].dy != 1)
            return EC_J2KDecodeError;
    out = std::move(frame);
    return EC_Normal;
}

OFCondition DJDecompressIJG2kBit::check_header(const Uint8* compressed, Uint32 compressed_size) const
{
    std::unique_ptr<j2k_open_frame> frame;
    // Opens the frame only to validate it; the opened frame is discarded on return. A null pointer
    // becomes an empty span, which format detection rejects.
    return open_frame(std::span<const std::uint8_t>(compressed, compressed ? compressed_size : 0), frame);
}

OFCondition DJDecompressIJG2kBit::decode(Uint8* compressed, Uint32 compressed_size, Uint8* out, Uint32 out_size,
                                         OFBool /*is_signed*/)
{
    std::unique_ptr<j2k_open_frame> frame;
    OFCondition opened = open_frame(std::span<const std::uint8_t>(compressed, compressed ? compressed_size : 0), frame);
    if (opened.bad())
        return opened;
    image_ptr& image = frame->image;
    {
        // Nothing is decoded that would not fit the toolkit's buffer.
        std::uint64_t needed = std::uint64_t{image->x1 - image->x0} * (image->y1 - image->y0) * image->numcomps;
        // This early check counts one byte per sample; the exact size with the real sample width
        // is checked again after decoding.
        if (!out || needed > out_size)
            return EC_J2KDecodeError;
    }
    if (!opj_decode(frame->codec.get(), frame->stream.get(), image.get()) ||
        !opj_end_decompress(frame->codec.get(), frame->stream.get()))
        return EC_J2KDecodeError;

    // The decoded image must be the frame the data set describes and fit the
    // toolkit's buffer; anything else is refused before a byte is written.
    const std::uint32_t components = image->numcomps;
    if (components == 0 || !image->comps)
        return EC_J2KDecodeError;
    // Every component must have data and the same size as the first, since the output interleaves
    // them pixel by pixel.
    std::uint32_t width = image->comps[0].w, height = image->comps[0].h;
    std::uint32_t widest = 0;
    for (std::uint32_t c = 0; c < components; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (!comp.data || comp.w != width || comp.h != height)
            return EC_J2KDecodeError;
        // Components wider than 16 bits are left out of the width choice; they are skipped below
        // and stay zero.
        if (comp.prec <= 16)
            widest = std::max(widest, comp.prec);
    }
    // Without an expected frame the width comes from the widest component; with one, the data
    // set's bytes per sample wins, provided every component fits it.
    std::uint32_t bytes_per_sample = widest > 8 ? 2 : 1;
    if (m_samples) {
        if (components != m_samples || width != m_columns || height != m_rows)
            return EC_J2KDecodeError;
        if (widest > 8 * static_cast<std::uint32_t>(m_bytes_per_sample))
            return EC_J2KDecodeError;
        bytes_per_sample = m_bytes_per_sample;
    }
    const std::uint64_t samples = std::uint64_t{width} * height;
    if (!out || samples * components * bytes_per_sample > out_size)
        return EC_J2KDecodeError;

    // Zeroing first keeps skipped 32-bit components as zeros instead of stale buffer contents.
    std::memset(out, 0, static_cast<std::size_t>(samples * components * bytes_per_sample));
    for (std::uint32_t c = 0; c < components; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (comp.prec > 16) {
            codec_log(log_level_warning, "32-bit JPEG 2000 components are not supported; component left empty");
            continue;
        }
        const OPJ_INT32* data = comp.data;
        // Components are interleaved: for 3 components, pixel 2 of component 1 goes to sample
        // index 2*3+1 = 7, which is byte 7 for 8-bit output and byte 14 for 16-bit. Casting the
        // int32 down keeps the low bits, so signed values come out in two's complement and the
        // is_signed argument is not needed.
        if (bytes_per_sample == 1) {
            for (std::uint64_t j = 0; j < samples; ++j)
                out[j * components + c] = static_cast<std::uint8_t>(data[j]);
        } else {
            for (std::uint64_t j = 0; j < samples; ++j) {
                const auto word = static_cast<std::uint16_t>(data[j]);
                std::memcpy(out + 2 * (j * components + c), &word, 2);
            }
        }
    }
    return EC_Normal;
}

// ---------------------------------------------------------------- encoder

DJCompressIJG2kBit::DJCompressIJG2kBit(const DJCodecParameter& cp, int mode, Uint8 quality, Uint8 bits_per_sample,
                                       E_TransferSyntax syntax)
    : m_parameter(cp), m_quality(quality), m_bits_per_sample(bits_per_sample), m_mode(mode), m_syntax(syntax)
{
}

DJCompressIJG2kBit::~DJCompressIJG2kBit() = default;

Uint16 DJCompressIJG2kBit::bytesPerSample() const
{
    // Up to 8 bits per sample use one byte, 9 and more use two.
    return m_bits_per_sample < 9 ? 1 : 2;
}

Uint16 DJCompressIJG2kBit::bitsPerSample() const
{
    return m_bits_per_sample;
}

OFCondition DJCompressIJG2kBit::encode(Uint16 columns, Uint16 rows, EP_Interpretation interpretation,
                                       Uint16 samples_per_pixel, Uint16* image_buffer, Uint8*& to, Uint32& length)
{
    // Passing a range of 0 to 0 asks encode_frame to measure the samples itself when they are
    // wider than 8 bits.
    return encode(columns, rows, interpretation, samples_per_pixel, image_buffer, to, length, 0, 0.0, 0.0);
}

OFCondition DJCompressIJG2kBit::encode(Uint16 columns, Uint16 rows, EP_Interpretation interpretation,
                                       Uint16 samples_per_pixel, Uint8* image_buffer, Uint8*& to, Uint32& length)
{
    return encode(columns, rows, interpretation, samples_per_pixel, image_buffer, to, length, 0, 0.0, 0.0);
}

OFCondition DJCompressIJG2kBit::encode(Uint16 columns, Uint16 rows, EP_Interpretation interpretation,
                                       Uint16 samples_per_pixel, Uint16* image_buffer, Uint8*& to, Uint32& length,
                                       Uint16 pixel_representation, double minimum, double maximum)
{
    // The Uint16 overload treats the buffer as 16-bit samples and the Uint8 overload as 8-bit
    // ones; both end in encode_frame.
    return encode_frame(columns, rows, interpretation, samples_per_pixel,
                        reinterpret_cast<const std::uint8_t*>(image_buffer), to, length, 16, pixel_representation,
                        minimum, maximum);
}

OFCondition DJCompressIJG2kBit::encode(Uint16 columns, Uint16 rows, EP_Interpretation interpretation,
                                       Uint16 samples_per_pixel, Uint8* image_buffer, Uint8*& to, Uint32& length,
                                       Uint16 pixel_representation, double minimum, double maximum)
{
    return encode_frame(columns, rows, interpretation, samples_per_pixel, image_buffer, to, length, 8,
                        pixel_representation, minimum, maximum);
}

OFCondition DJCompressIJG2kBit::encode_frame(Uint16 columns, Uint16 rows, EP_Interpretation interpretation,
                                             Uint16 samples_per_pixel, const std::uint8_t* buffer, Uint8*& to,
                                             Uint32& length, int sample_width, Uint16 pixel_representation,
                                             double minimum, double maximum)
{
    const bool monochrome = interpretation == EPI_Monochrome1 || interpretation == EPI_Monochrome2;
    // Monochrome needs exactly one sample per pixel and every other interpretation exactly three,
    // which is also the size of component_parameters below.
    std::uint32_t components = monochrome ? 1 : 3;
    if (samples_per_pixel != components) {
        // Only one grey or three colour samples per pixel are supported.
        codec_log(log_level_error, "JPEG 2000 encoder: " + std::to_string(samples_per_pixel) +
                                       " samples per pixel do not match the photometric interpretation");
        return EC_J2KEncodeError;
    }
    if (!buffer || columns == 0 || rows == 0)
        return EC_J2KEncodeError;
    const std::size_t samples = std::size_t{columns} * rows * components;
    // A caller-supplied range of exactly 0 to 0 counts as unknown and is replaced by the measured
    // minimum and maximum.
    if (sample_width > 8 && minimum == 0.0 && maximum == 0.0)
        measure_j2k_samples(buffer, samples, sample_width, pixel_representation, minimum, maximum);

    // With m_mode 6 the plan is lossless-only. The plan is kept on the engine after each call.
    const j2k_encode_plan plan = plan_j2k_encoding(m_quality, columns, rows, sample_width, pixel_representation,
                                                   minimum, maximum, m_mode == 6);
    if (plan.unknown_quality)
        codec_log(log_level_warning,
                  "JPEG 2000 encoder: unknown compression rate " + std::to_string(m_quality) + ", encoded losslessly");
    m_last_plan = plan;

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // One quality layer at the planned rate with the reversible wavelet: a rate of 0 keeps every
    // coded bit, so the result is lossless.
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_rates[0] = static_cast<float>(plan.rate);
    parameters.irreversible = 0;
    // Components are coded as they are: the photometric interpretation of the
    // data set stays true of the decoded samples.
    parameters.tcp_mct = 0;
    // The library refuses more resolution levels than the smaller side allows.
    const std::uint32_t smaller = std::min(columns, rows);
    // Levels grow while the smaller side still halves to at least 1, up to the library default: a
    // smaller side of 16 gives 5 when the default allows that, and a side of 1 gives 1.
    int levels = 1;
    while (levels < parameters.numresolution && (smaller >> levels) > 0)
        ++levels;
    parameters.numresolution = levels;

    opj_image_cmptparm_t component_parameters[3];
    std::memset(component_parameters, 0, sizeof component_parameters);
    for (std::uint32_t c = 0; c < components; ++c) {
        opj_image_cmptparm_t& p = component_parameters[c];
        p.dx = static_cast<OPJ_UINT32>(parameters.subsampling_dx);
        p.dy = static_cast<OPJ_UINT32>(parameters.subsampling_dy);
        p.w = columns;
        p.h = rows;
        p.x0 = 0;
        p.y0 = 0;
        p.prec = static_cast<OPJ_UINT32>(plan.precision);
        p.sgnd = plan.is_signed ? 1 : 0;
    }
    // Each component uses the planned precision and signedness, and the colour space is grey for
    // one component and sRGB for three, matching the check above.
    image_ptr image(opj_image_create(components, component_parameters, components == 1 ? OPJ_CLRSPC_GRAY
                                                                                       : OPJ_CLRSPC_SRGB));
    if (!image)
        return EC_J2KEncodeError;
    image->x0 = static_cast<OPJ_UINT32>(parameters.image_offset_x0);
    image->y0 = static_cast<OPJ_UINT32>(parameters.image_offset_y0);
    // With the default subsampling of 1 this is x0 + columns, so the image area is exactly columns
    // by rows.
    image->x1 = image->x0 + (columns - 1u) * static_cast<OPJ_UINT32>(parameters.subsampling_dx) + 1u;
    image->y1 = image->y0 + (rows - 1u) * static_cast<OPJ_UINT32>(parameters.subsampling_dy) + 1u;

    const bool is_signed = plan.is_signed;
    const std::size_t pixels = std::size_t{columns} * rows;
    // De-interleaves the buffer into one plane per component: pixel i of component c is read from
    // sample index i * components + c, sign-extended when the plan is signed.
    for (std::uint32_t c = 0; c < components; ++c) {
        OPJ_INT32* data = image->comps[c].data;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::size_t at = i * components + c;
            if (sample_width <= 8) {
                data[i] = is_signed ? static_cast<std::int8_t>(buffer[at]) : buffer[at];
            } else {
                std::uint16_t word;
                std::memcpy(&word, buffer + 2 * at, 2);
                data[i] = is_signed ? static_cast<std::int16_t>(word) : word;
            }
        }
    }

    // The output is a raw J2K codestream, not a JP2 file.
    codec_ptr codec(opj_create_compress(OPJ_CODEC_J2K));
    if (!codec)
        return EC_J2KEncodeError;
    opj_set_info_handler(codec.get(), log_encode_info, nullptr);
    opj_set_warning_handler(codec.get(), log_encode_warning, nullptr);
    opj_set_error_handler(codec.get(), log_encode_error, nullptr);
    j2k_memory_stream memory;
    stream_ptr stream;
    bool ok = opj_setup_encoder(codec.get(), &parameters, image.get());
    if (ok) {
        stream = make_stream(memory, false);
        ok = stream && opj_start_compress(codec.get(), image.get(), stream.get()) &&
             opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    }
    if (!ok) {
        codec_log(log_level_error, "failed to encode image");
        return EC_J2KEncodeError;
    }
    // The stream borrows memory, so it is released before the encoded bytes are taken and copied.
    stream.reset();
    const auto encoded = memory.bytes();
    // The length goes out as a Uint32, so a larger result fails instead of being truncated.
    if (encoded.size() > std::numeric_limits<Uint32>::max())
        return EC_J2KEncodeError;
    // The caller takes ownership of `to`, allocated with new[]; on every failure path above, `to`
    // and `length` are left untouched.
    to = new Uint8[encoded.size()];
    std::memcpy(to, encoded.data(), encoded.size());
    length = static_cast<Uint32>(encoded.size());
    return EC_Normal;
}

} // namespace vemi
