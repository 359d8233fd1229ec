#pragma once

// The JPEG 2000 engines behind the layer's JPEG 2000 codecs: one frame in,
// one frame out, through OpenJPEG.  Internal to the DICOM layer (the header
// carries toolkit types).  An engine serves one pixel sequence on one thread
// and is then deleted; several engines may run at once.

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdecabs.h>
#include <dcmtk/dcmjpeg/djencabs.h>

#include <cstdint>
#include <memory>
#include <span>

namespace vemi {

struct j2k_open_frame;

// Container of a compressed frame, told from its first 24 bytes.
enum class j2k_stream_format
{
    none,        // fewer than 24 bytes, or no known signature
    jp2,         // JP2 file (signature box, brand "jp2")
    mj2,         // Motion JPEG 2000 file (brand "mjp2"), decoded as JP2
    codestream,  // raw code stream (starts with FF 4F)
};
j2k_stream_format detect_j2k_stream_format(std::span<const std::uint8_t> bytes);

// How one frame is encoded: layer rate (0 lossless, else compression ratio),
// component precision in bits and sign.
struct j2k_encode_plan
{
    int rate = 0;
    int precision = 8;
    bool is_signed = false;
    bool unknown_quality = false; // quality outside 0..3: encoded losslessly
};

// The plan for a frame of `columns` x `rows` samples of `sample_width` (8 or
// 16) bits whose smallest and largest stored value are `minimum` and
// `maximum`.  Quality 0 is lossless, 1 to 3 lossy with rising ratio.
// `lossless_only` forces a reversible stream whatever the quality.
j2k_encode_plan plan_j2k_encoding(int quality, std::uint16_t columns, std::uint16_t rows, int sample_width,
                                  std::uint16_t pixel_representation, double minimum, double maximum,
                                  bool lossless_only);

// Smallest and largest stored sample of a buffer of `count` samples, read
// as signed when `pixel_representation` is 1.
void measure_j2k_samples(const std::uint8_t* samples, std::size_t count, int sample_width,
                         std::uint16_t pixel_representation, double& minimum, double& maximum);

// Decodes one frame into the toolkit's frame buffer.
class DJDecompressIJG2kBit : public DJDecoder
{
public:
    // `cp` is borrowed from the registration; `is_ybr` is kept for the
    // toolkit's interface and not used.
    DJDecompressIJG2kBit(const DJCodecParameter& cp, OFBool is_ybr);
    ~DJDecompressIJG2kBit() override;

    OFCondition init() override;
    // Decodes the compressed frame into `out` (`out_size` bytes).  The frame
    // must match the expected geometry (set_expected_frame) and fit the
    // buffer; otherwise nothing is written past the buffer and the call
    // fails.  `is_signed` is not used: the samples' low bits are stored as
    // they are, which is the two's complement form for signed data.
    OFCondition decode(Uint8* compressed, Uint32 compressed_size, Uint8* out, Uint32 out_size,
                       OFBool is_signed) override;
    Uint16 bytesPerSample() const override;
    // Always EPI_Unknown: the data set keeps its photometric interpretation.
    EP_Interpretation getDecompressedColorModel() const override;

    // The frame the decoded image must have: columns, rows, components and
    // bytes per output sample (1 or 2).  Without it only the buffer size is
    // checked and the sample width follows the component precision.
    void set_expected_frame(std::uint16_t columns, std::uint16_t rows, std::uint16_t samples,
                            std::uint16_t bytes_per_sample);
    // Threads OpenJPEG may use for one frame: 1 the calling thread only; 0
    // (the default) the library's own threads on every core it may use only
    // for frames of at least j2k_library_threads_min_samples samples (1024 x
    // 1024, as measured: below that they gain nothing on lossless frames and
    // slow lossy ones down).
    void set_threads(int threads) { m_threads = threads; }
    static constexpr std::uint64_t j2k_library_threads_min_samples = std::uint64_t{1024} * 1024;
    // The threads the library gets for a frame of `samples` samples.
    int threads_for(std::uint64_t samples) const;
    // Reads only the header of the compressed frame and checks it as decode
    // does (geometry against the expected frame, component precision against
    // the sample width); nothing is decoded.
    OFCondition check_header(const Uint8* compressed, Uint32 compressed_size) const;

private:
    OFCondition open_frame(std::span<const std::uint8_t> input, std::unique_ptr<j2k_open_frame>& out) const;

    const DJCodecParameter& m_parameter;
    OFBool m_is_ybr;
    EP_Interpretation m_color_model = EPI_Unknown;
    std::uint16_t m_columns = 0, m_rows = 0, m_samples = 0, m_bytes_per_sample = 0;
    int m_threads = 0;
};

// Encodes one frame of 8- or 16-bit samples, colour by pixel.
class DJCompressIJG2kBit : public DJEncoder
{
public:
    // `mode` is 5 (JPEG 2000) or 6 (lossless only); with 6 every frame is
    // encoded reversibly.  `cp` is borrowed from the registration.
    DJCompressIJG2kBit(const DJCodecParameter& cp, int mode, Uint8 quality, Uint8 bits_per_sample,
                       E_TransferSyntax syntax);
    ~DJCompressIJG2kBit() override;

    // The toolkit's interface: unsigned samples, range measured.
    OFCondition encode(Uint16 columns, Uint16 rows, EP_Interpretation interpretation, Uint16 samples_per_pixel,
                       Uint16* image_buffer, Uint8*& to, Uint32& length) override;
    OFCondition encode(Uint16 columns, Uint16 rows, EP_Interpretation interpretation, Uint16 samples_per_pixel,
                       Uint8* image_buffer, Uint8*& to, Uint32& length) override;
    // With the Pixel Representation and the stored range of the frame (both
    // 0: measured here).  `to` receives a new[] buffer of `length` bytes that
    // the caller frees with delete[].
    OFCondition encode(Uint16 columns, Uint16 rows, EP_Interpretation interpretation, Uint16 samples_per_pixel,
                       Uint16* image_buffer, Uint8*& to, Uint32& length, Uint16 pixel_representation,
                       double minimum, double maximum);
    OFCondition encode(Uint16 columns, Uint16 rows, EP_Interpretation interpretation, Uint16 samples_per_pixel,
                       Uint8* image_buffer, Uint8*& to, Uint32& length, Uint16 pixel_representation,
                       double minimum, double maximum);
    Uint16 bytesPerSample() const override;
    Uint16 bitsPerSample() const override;

    // The plan of the last frame encoded (for the codec's lossy marking).
    const j2k_encode_plan& last_plan() const { return m_last_plan; }

private:
    OFCondition encode_frame(Uint16 columns, Uint16 rows, EP_Interpretation interpretation,
                             Uint16 samples_per_pixel, const std::uint8_t* buffer, Uint8*& to, Uint32& length,
                             int sample_width, Uint16 pixel_representation, double minimum, double maximum);

    const DJCodecParameter& m_parameter;
    Uint8 m_quality;
    Uint8 m_bits_per_sample;
    int m_mode;
    E_TransferSyntax m_syntax;
    j2k_encode_plan m_last_plan;
};

// The toolkit conditions the engines fail with.
extern const OFConditionConst EC_J2KDecodeError;  // "JPEG-2000 decode error"
extern const OFConditionConst EC_J2KEncodeError;  // "JPEG-2000 error : failed to encode image"

} // namespace vemi
