/*
 * Implements JPEG 2000 decoders and encoders for the DICOM toolkit's codec registry. Each call
 * reads the pixel layout from the data set or item that owns the pixel data and creates a fresh
 * engine for that call. Decoding gathers each frame's fragments, checks the first code stream
 * against the layout, decodes every frame into one word array and rewrites the attributes that
 * describe the decoded pixels. Encoding makes each frame colour by pixel with only its stored
 * bits, measures its sample range, encodes it into fragments with an offset table and records the
 * derivation and, for a lossy result, the lossy-compression attributes. j2k_codec_base answers
 * EC_IllegalCall for each direction a subclass does not override.
 */
#include "dicom/codec/j2k_codec.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcswap.h>
#include <dcmtk/dcmdata/dcvrpobw.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>
#include <dcmtk/ofstd/ofstd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vemi {

namespace {

// The image pixel attributes a codec works from.
struct frame_layout
{
    Uint16 samples = 0, rows = 0, columns = 0;
    Uint16 bits_allocated = 0, bits_stored = 0, high_bit = 0;
    Uint16 pixel_representation = 0, planar_configuration = 0;
    // Clamped to at least 1; frames_present records whether Number of Frames was read, so decode
    // writes it back only then or for several frames.
    Sint32 frames = 1;
    bool frames_present = false;
    OFString photometric;

    // Only 8 and 16 bits allocated pass read_layout, so a sample takes 1 or 2 bytes.
    Uint16 bytes_per_sample() const { return bits_allocated > 8 ? 2 : 1; }
    // Example: 512 rows, 512 columns and 1 sample of 16 bits give 524288 bytes.
    std::size_t frame_bytes() const { return std::size_t{rows} * columns * samples * bytes_per_sample(); }
};

OFCondition read_layout(DcmItem& item, frame_layout& layout)
{
    // Samples, rows, columns and bits allocated are required: the first one missing ends the read
    // with its condition.
    OFCondition result = item.findAndGetUint16(DCM_SamplesPerPixel, layout.samples);
    if (result.good())
        result = item.findAndGetUint16(DCM_Rows, layout.rows);
    if (result.good())
        result = item.findAndGetUint16(DCM_Columns, layout.columns);
    if (result.good())
        result = item.findAndGetUint16(DCM_BitsAllocated, layout.bits_allocated);
    if (result.bad())
        return result;
    // Missing bits stored default to bits allocated, and a missing high bit to bits stored minus 1
    // (0 when bits stored is 0).
    if (item.findAndGetUint16(DCM_BitsStored, layout.bits_stored).bad())
        layout.bits_stored = layout.bits_allocated;
    if (item.findAndGetUint16(DCM_HighBit, layout.high_bit).bad())
        layout.high_bit = static_cast<Uint16>(layout.bits_stored ? layout.bits_stored - 1 : 0);
    (void)item.findAndGetUint16(DCM_PixelRepresentation, layout.pixel_representation);
    (void)item.findAndGetUint16(DCM_PlanarConfiguration, layout.planar_configuration);
    (void)item.findAndGetOFString(DCM_PhotometricInterpretation, layout.photometric);
    if (item.findAndGetSint32(DCM_NumberOfFrames, layout.frames).good())
        layout.frames_present = true;
    // A count of 0 or below counts as one frame.
    if (layout.frames < 1)
        layout.frames = 1;
    // Checked after reading so that a present but unusable value, such as 12 bits allocated or 0
    // rows, is rejected too.
    if ((layout.bits_allocated != 8 && layout.bits_allocated != 16) || layout.samples == 0 || layout.rows == 0 ||
        layout.columns == 0)
        return EC_CannotChangeRepresentation;
    return EC_Normal;
}

// The photometric interpretation of decoded samples: the library undoes the
// reversible and irreversible colour transforms itself, so YBR_RCT and
// YBR_ICT frames come out as RGB.
OFString decoded_photometric(const OFString& photometric)
{
    if (photometric == "YBR_RCT" || photometric == "YBR_ICT")
        return "RGB";
    return photometric;
}

// The item that holds the pixel data element on top of `stack`.
DcmItem* pixel_data_owner(const DcmStack& stack)
{
    // Works on a copy because the caller's stack is const: the top is the pixel data element and
    // the entry below it is its owner, accepted only when it is a data set or an item.
    DcmStack local(stack);
    (void)local.pop();
    DcmObject* owner = local.pop();
    if (!owner || (owner->ident() != EVR_dataset && owner->ident() != EVR_item))
        return nullptr;
    return static_cast<DcmItem*>(owner);
}

// True when `bytes` ends a JPEG 2000 code stream (EOC, perhaps followed by
// the pad byte of an odd-length stream).
bool ends_code_stream(const Uint8* bytes, Uint32 length)
{
    // Every trailing zero byte is dropped, not only one; a stream ending FF D9 00 counts as ended,
    // one ending FF D9 01 does not.
    while (length > 0 && bytes[length - 1] == 0x00)
        --length;
    return length >= 2 && bytes[length - 2] == 0xFF && bytes[length - 1] == 0xD9;
}

// Gathers the compressed bytes of the frame that starts at fragment
// `fragment` (1-based past the offset table) and moves `fragment` to the
// next frame's first fragment.  One frame in the file takes every fragment;
// as many fragments as frames take one each; otherwise a frame ends with the
// fragment that ends its code stream.
OFCondition gather_frame(DcmPixelSequence& sequence, Sint32 frames, Uint32& fragment, std::vector<Uint8>& bytes)
{
    bytes.clear();
    const unsigned long count = sequence.card();
    // Item 0 is the offset table, so fragments are numbered from 1 and an index at or past card()
    // leaves none to read.
    if (fragment < 1 || fragment >= count)
        return EC_IllegalCall;
    // Example: 3 frames in 4 items (offset table plus 3) take one fragment each.
    const bool one_each = frames > 1 && static_cast<unsigned long>(frames) == count - 1;
    while (fragment < count) {
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        if (sequence.getItem(item, fragment).bad() || !item || item->getUint8Array(data).bad())
            return EC_CorruptedData;
        const Uint32 length = item->getLength();
        // Advanced before the end test so that, on break, `fragment` already names the next
        // frame's first fragment.
        ++fragment;
        if (data && length)
            bytes.insert(bytes.end(), data, data + length);
        // With a single frame neither test holds and every remaining fragment is taken.
        if (one_each || (frames > 1 && data && ends_code_stream(data, length)))
            break;
    }
    if (bytes.empty())
        return EC_CorruptedData;
    return EC_Normal;
}

// The first fragment of `frame` (0-based) when no caller knows it.
OFCondition find_start_fragment(DcmPixelSequence& sequence, Sint32 frames, Uint32 frame, Uint32& fragment)
{
    // When the toolkit cannot tell the start, the frames before `frame` are gathered and discarded
    // from fragment 1; for frame 2 the walk passes frames 0 and 1 and stops at frame 2's first
    // fragment.
    if (DcmCodec::determineStartFragment(frame, frames, &sequence, fragment).good())
        return EC_Normal;
    fragment = 1;
    std::vector<Uint8> skipped;
    for (Uint32 i = 0; i < frame; ++i) {
        const OFCondition result = gather_frame(sequence, frames, fragment, skipped);
        if (result.bad())
            return result;
    }
    return EC_Normal;
}

OFCondition decode_one(DJDecompressIJG2kBit& engine, DcmPixelSequence& sequence, const frame_layout& layout,
                       Uint32& fragment, Uint8* out, Uint32 out_size)
{
    std::vector<Uint8> bytes;
    OFCondition result = gather_frame(sequence, layout.frames, fragment, bytes);
    if (result.good())
        result = engine.init();
    if (result.good())
        result = engine.decode(bytes.data(), static_cast<Uint32>(bytes.size()), out, out_size,
                               layout.pixel_representation == 1);
    return result;
}

} // namespace

OFString format_compression_ratio(double ratio)
{
    char text[64];
    // Precision 5 and upper-case letters, without a minimum width.
    OFStandard::ftoa(text, sizeof text, ratio, OFStandard::ftoa_uppercase, 0, 5);
    return text;
}

// ---------------------------------------------------------------- unsupported directions

OFCondition j2k_codec_base::decode(const DcmRepresentationParameter*, DcmPixelSequence*, DcmPolymorphOBOW&,
                                   const DcmCodecParameter*, const DcmStack&, OFBool&) const
{
    // Directions a subclass does not override end here: decoders override decode and decodeFrame,
    // encoders the encode from uncompressed pixels.
    return EC_IllegalCall;
}

OFCondition j2k_codec_base::decodeFrame(const DcmRepresentationParameter*, DcmPixelSequence*, const DcmCodecParameter*,
                                        DcmItem*, Uint32, Uint32&, void*, Uint32, OFString&) const
{
    return EC_IllegalCall;
}

OFCondition j2k_codec_base::encode(const Uint16*, const Uint32, const DcmRepresentationParameter*, DcmPixelSequence*&,
                                   const DcmCodecParameter*, DcmStack&, OFBool&) const
{
    return EC_IllegalCall;
}

OFCondition j2k_codec_base::encode(const E_TransferSyntax, const DcmRepresentationParameter*, DcmPixelSequence*,
                                   const DcmRepresentationParameter*, DcmPixelSequence*&, const DcmCodecParameter*,
                                   DcmStack&, OFBool&) const
{
    return EC_IllegalCall;
}

OFCondition j2k_codec_base::determineDecompressedColorModel(const DcmRepresentationParameter*, DcmPixelSequence*,
                                                            const DcmCodecParameter*, DcmItem*, OFString&) const
{
    return EC_IllegalCall;
}

// ---------------------------------------------------------------- decoders

DJDecoder* j2k_codec_decoder::createDecoderInstance(const DcmRepresentationParameter*, const DJCodecParameter* cp,
                                                    Uint8, OFBool is_ybr) const
{
    // The representation parameter and the bit depth are not used; the engine takes its settings
    // from the codec parameter.
    return new DJDecompressIJG2kBit(*cp, is_ybr);
}

OFCondition j2k_codec_decoder::decode(const DcmRepresentationParameter* from_parameter, DcmPixelSequence* sequence,
                                      DcmPolymorphOBOW& uncompressed, const DcmCodecParameter* cp,
                                      const DcmStack& stack, OFBool& remove_old_representation) const
{
    // A parameter of another type, a missing sequence or an owner that is neither data set nor
    // item ends with EC_InvalidTag.
    const auto* parameter = dynamic_cast<const DJCodecParameter*>(cp);
    DcmItem* dataset = pixel_data_owner(stack);
    if (!dataset || !sequence || !parameter)
        return EC_InvalidTag;
    frame_layout layout;
    OFCondition result = read_layout(*dataset, layout);
    if (result.bad())
        return result;
    // The frame count cannot exceed the fragments after the offset table: Number of Frames 10 with
    // 6 items gives 5 frames, and an offset table alone gives 0, which is rejected.
    if (layout.frames >= static_cast<Sint32>(sequence->card()))
        layout.frames = static_cast<Sint32>(sequence->card()) - 1;
    if (layout.frames < 1)
        return EC_CorruptedData;

    std::unique_ptr<DJDecoder> base_engine(createDecoderInstance(from_parameter, parameter,
                                                                 static_cast<Uint8>(layout.bits_allocated), OFFalse));
    auto* engine = dynamic_cast<DJDecompressIJG2kBit*>(base_engine.get());
    if (!engine)
        return EC_MemoryExhausted;
    // The engine checks each code stream against these dimensions, this sample count and this
    // sample width.
    engine->set_expected_frame(layout.columns, layout.rows, layout.samples, layout.bytes_per_sample());

    // The first frame's code stream must describe the frame of the data set
    // before the buffer for all frames is allocated from that description.
    {
        std::vector<Uint8> first;
        Uint32 first_fragment = 1;
        // A local fragment index, so the decode loop below starts again at fragment 1.
        result = gather_frame(*sequence, layout.frames, first_fragment, first);
        if (result.good())
            result = engine->check_header(first.data(), static_cast<Uint32>(first.size()));
        if (result.bad())
            return result;
    }

    const std::size_t frame_bytes = layout.frame_bytes();
    std::size_t total = frame_bytes * static_cast<std::size_t>(layout.frames);
    // The element holds 16-bit words, so an odd byte count gains a pad byte: 3 x 3 pixels of one
    // 8-bit sample take 9 bytes, stored as 5 words. The limit keeps the byte count even and within
    // Uint32.
    if (total & 1)
        ++total;
    if (total > 0xFFFFFFFEu)
        return EC_MemoryExhausted;
    Uint16* words = nullptr;
    result = uncompressed.createUint16Array(static_cast<Uint32>(total / 2), words);
    if (result.bad())
        return result;
    Uint8* out = reinterpret_cast<Uint8*>(words);
    Uint32 fragment = 1;
    // One fragment index runs through all frames; each decode_one leaves it at the next frame's
    // first fragment.
    for (Sint32 frame = 0; frame < layout.frames && result.good(); ++frame)
        result = decode_one(*engine, *sequence, layout, fragment, out + frame * frame_bytes,
                            static_cast<Uint32>(frame_bytes));
    if (result.bad())
        return result;
    // 8-bit samples were written byte by byte; on a big-endian host each word is swapped so the
    // bytes read back in the order they were written, and on a little-endian host nothing changes.
    if (layout.bytes_per_sample() == 1)
        result = swapIfNecessary(gLocalByteOrder, EBO_LittleEndian, words, static_cast<Uint32>(total), sizeof(Uint16));

    // The decoded frames are colour by pixel and in the decoded colour
    // model; say so, and correct what the file may have claimed beyond the
    // decoded precision.
    if (result.good() && decoded_photometric(layout.photometric) != layout.photometric)
        result = dataset->putAndInsertString(DCM_PhotometricInterpretation,
                                             decoded_photometric(layout.photometric).c_str());
    // The decoder writes samples interleaved by pixel, so a colour frame gets planar configuration
    // 0.
    if (result.good() && layout.samples > 1)
        result = dataset->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    // Example: 8 bits allocated with bits stored 12 and high bit 11 become bits stored 8 and high
    // bit 7.
    const Uint16 precision = static_cast<Uint16>(8 * layout.bytes_per_sample());
    if (result.good() && layout.bits_stored > precision)
        result = dataset->putAndInsertUint16(DCM_BitsStored, precision);
    if (result.good() && layout.high_bit >= precision)
        result = dataset->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(precision - 1));
    // Written as the count after clamping to the fragments, and only when the attribute existed or
    // more than one frame was decoded.
    if (result.good() && (layout.frames_present || layout.frames > 1))
        result = dataset->putAndInsertString(DCM_NumberOfFrames, std::to_string(layout.frames).c_str());
    remove_old_representation = OFTrue;
    return result;
}

OFCondition j2k_codec_decoder::decodeFrame(const DcmRepresentationParameter* from_parameter,
                                           DcmPixelSequence* sequence, const DcmCodecParameter* cp,
                                           DcmItem* dataset, Uint32 frame, Uint32& start_fragment, void* buffer,
                                           Uint32 buffer_size, OFString& color_model) const
{
    const auto* parameter = dynamic_cast<const DJCodecParameter*>(cp);
    if (!dataset || !sequence || !parameter || !buffer)
        return EC_IllegalCall;
    frame_layout layout;
    OFCondition result = read_layout(*dataset, layout);
    if (result.bad())
        return result;
    // The frame index is 0-based and checked against Number of Frames.
    if (frame >= static_cast<Uint32>(layout.frames))
        return EC_IllegalCall;
    // A start fragment of 0 means unknown; after decoding, start_fragment names the next frame's
    // first fragment, so a caller reading frames in order can pass it back.
    if (start_fragment == 0) {
        result = find_start_fragment(*sequence, layout.frames, frame, start_fragment);
        if (result.bad())
            return result;
    }
    std::unique_ptr<DJDecoder> base_engine(createDecoderInstance(from_parameter, parameter,
                                                                 static_cast<Uint8>(layout.bits_allocated), OFFalse));
    auto* engine = dynamic_cast<DJDecompressIJG2kBit*>(base_engine.get());
    if (!engine)
        return EC_MemoryExhausted;
    engine->set_expected_frame(layout.columns, layout.rows, layout.samples, layout.bytes_per_sample());
    result = decode_one(*engine, *sequence, layout, start_fragment, static_cast<Uint8*>(buffer), buffer_size);
    if (result.good())
        color_model = decoded_photometric(layout.photometric);
    return result;
}

OFBool j2k_codec_decoder::canChangeCoding(const E_TransferSyntax from_syntax, const E_TransferSyntax to_syntax) const
{
    // From its own compressed syntax to a native syntax only.
    return from_syntax == supportedTransferSyntax() && DcmXfer(to_syntax).isNotEncapsulated();
}

OFCondition j2k_codec_decoder::determineDecompressedColorModel(const DcmRepresentationParameter*,
                                                               DcmPixelSequence*, const DcmCodecParameter*,
                                                               DcmItem* dataset, OFString& color_model) const
{
    if (!dataset)
        return EC_IllegalCall;
    OFString photometric;
    // Answers from the attribute alone, without decoding; a missing photometric interpretation
    // returns the lookup's failure and leaves color_model unchanged.
    const OFCondition result = dataset->findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    if (result.good())
        color_model = decoded_photometric(photometric);
    return result;
}

// ---------------------------------------------------------------- encoders

Uint8 j2k_codec_encoder::quality_of(const DcmRepresentationParameter* parameter)
{
    // Without a parameter the default quality of DJ_RPLossy; for a parameter of another type 0.
    if (!parameter)
        return static_cast<Uint8>(DJ_RPLossy().getQuality());
    if (const auto* lossy = dynamic_cast<const DJ_RPLossy*>(parameter))
        return static_cast<Uint8>(lossy->getQuality());
    return 0;
}

OFBool j2k_codec_encoder::canChangeCoding(const E_TransferSyntax from_syntax, const E_TransferSyntax to_syntax) const
{
    // From a native syntax to this encoder's syntax only.
    return DcmXfer(from_syntax).isNotEncapsulated() && to_syntax == supportedTransferSyntax();
}

namespace {

// One frame of the uncompressed pixel data, colour by pixel, with the bits
// outside Bits Stored cleared (unsigned) or filled with the sign (signed), so
// that the stored values are what gets encoded.
void prepare_frame(const Uint8* source, const frame_layout& layout, std::vector<Uint8>& frame)
{
    const std::size_t pixels = std::size_t{layout.rows} * layout.columns;
    const std::size_t width = layout.bytes_per_sample();
    frame.resize(layout.frame_bytes());
    // Planar data is interleaved: two RGB pixels stored R0 R1 G0 G1 B0 B1 become R0 G0 B0 R1 G1
    // B1.
    if (layout.samples > 1 && layout.planar_configuration == 1) {
        for (std::size_t s = 0; s < layout.samples; ++s)
            for (std::size_t p = 0; p < pixels; ++p)
                std::memcpy(frame.data() + (p * layout.samples + s) * width, source + (s * pixels + p) * width, width);
    } else {
        std::memcpy(frame.data(), source, frame.size());
    }
    const unsigned stored = std::min<unsigned>(layout.bits_stored, 8u * static_cast<unsigned>(width));
    // The shift moves the stored bits down to bit 0: bits stored 12 with high bit 15 shifts by 4.
    const unsigned shift = layout.high_bit + 1u >= stored ? layout.high_bit + 1u - stored : 0u;
    // Nothing to mask when every allocated bit is stored from bit 0, as with 16 bits stored and
    // high bit 15.
    if (stored == 0 || (stored == 8 * width && shift == 0))
        return;
    const std::size_t count = pixels * layout.samples;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t raw = 0;
        std::memcpy(&raw, frame.data() + i * width, width);
        std::uint32_t value = (raw >> shift) & ((1u << stored) - 1u);
        // Signed values copy their top stored bit upward: with 12 stored bits, 0x800 becomes a
        // negative value with every higher bit set.
        if (layout.pixel_representation == 1 && (value & (1u << (stored - 1))))
            value |= ~((1u << stored) - 1u);
        std::memcpy(frame.data() + i * width, &value, width);
    }
}

void append_value(DcmItem& dataset, const DcmTagKey& tag, const OFString& value, std::size_t limit)
{
    OFString text;
    // An existing value gains a further value after a backslash, so 10.5 followed by 3.2 gives
    // 10.5\3.2; the text is cut to `limit` characters.
    if (dataset.findAndGetOFStringArray(tag, text).good() && !text.empty())
        text += "\\";
    text += value;
    if (text.length() > limit)
        text = text.substr(0, limit);
    (void)dataset.putAndInsertOFStringArray(tag, text);
}

} // namespace

OFCondition j2k_codec_encoder::encode(const Uint16* pixels, const Uint32 length,
                                      const DcmRepresentationParameter* to_parameter, DcmPixelSequence*& sequence,
                                      const DcmCodecParameter* cp, DcmStack& stack,
                                      OFBool& remove_old_representation) const
{
    // Cleared first so that any failure leaves the caller without a sequence.
    sequence = nullptr;
    const auto* parameter = dynamic_cast<const DJCodecParameter*>(cp);
    DcmItem* dataset = pixel_data_owner(stack);
    if (!dataset || !parameter || !pixels)
        return EC_InvalidTag;
    frame_layout layout;
    OFCondition result = read_layout(*dataset, layout);
    if (result.bad())
        return result;
    // One component for one sample per pixel (grey or palette indices),
    // three for colour.
    EP_Interpretation interpretation;
    // Three samples in a 4:2:2 or 4:2:0 photometric interpretation, and every other sample count,
    // are refused.
    if (layout.samples == 1)
        interpretation = EPI_Monochrome2;
    else if (layout.samples == 3 && layout.photometric.find("422") == OFString_npos &&
             layout.photometric.find("420") == OFString_npos)
        interpretation = EPI_RGB;
    else
        return EC_CannotChangeRepresentation;
    const std::size_t frame_bytes = layout.frame_bytes();
    // Pixel data shorter than all frames together is refused before anything is encoded.
    if (frame_bytes * static_cast<std::size_t>(layout.frames) > length)
        return EC_CannotChangeRepresentation;

    std::unique_ptr<DJCompressIJG2kBit> engine(
        createEncoderInstance(to_parameter, parameter, static_cast<Uint8>(layout.bits_allocated)));
    if (!engine)
        return EC_MemoryExhausted;

    // Item 0 of the new sequence is the offset table, filled after all frames when the parameter
    // asks for it.
    auto new_sequence = std::make_unique<DcmPixelSequence>(DcmTag(DCM_PixelData, EVR_OB));
    auto* offset_table = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    new_sequence->insert(offset_table);
    DcmOffsetList offsets;
    std::vector<Uint8> frame;
    const auto* source = reinterpret_cast<const Uint8*>(pixels);
    std::size_t compressed_total = 0;
    bool lossy = false;
    for (Sint32 i = 0; i < layout.frames && result.good(); ++i) {
        // Each frame is prepared and measured first; the engine receives its minimum and maximum
        // sample values.
        prepare_frame(source + i * frame_bytes, layout, frame);
        double minimum = 0.0, maximum = 0.0;
        measure_j2k_samples(frame.data(), frame.size() / layout.bytes_per_sample(), layout.bits_allocated,
                            layout.pixel_representation, minimum, maximum);
        Uint8* encoded = nullptr;
        Uint32 encoded_length = 0;
        // Frames with more than 8 bits allocated go to the engine as words, others as bytes.
        if (layout.bits_allocated > 8)
            result = engine->encode(layout.columns, layout.rows, interpretation, layout.samples,
                                    reinterpret_cast<Uint16*>(frame.data()), encoded, encoded_length,
                                    layout.pixel_representation, minimum, maximum);
        else
            result = engine->encode(layout.columns, layout.rows, interpretation, layout.samples, frame.data(),
                                    encoded, encoded_length, layout.pixel_representation, minimum, maximum);
        if (result.good()) {
            // The result counts as lossy once any frame's plan had a rate above 0.
            lossy = lossy || engine->last_plan().rate > 0;
            compressed_total += encoded_length;
            // Split into fragments of the parameter's fragment size, with each frame's offset
            // recorded for the table.
            result = new_sequence->storeCompressedFrame(offsets, encoded, encoded_length,
                                                        parameter->getFragmentSize());
        }
        // The engine hands over the encoded buffer; it is freed on every pass, also after a failed
        // store.
        delete[] encoded;
    }
    if (result.good() && parameter->getCreateOffsetTable())
        result = offset_table->createOffsetTable(offsets);
    if (result.bad())
        return result;
    // Ownership passes to the caller only on success; on an earlier return new_sequence deletes
    // the sequence and its items.
    sequence = new_sequence.release();

    // Bookkeeping on the main data set only: the derivation, and for a lossy
    // result the toolkit's flags, ratio, method and a new instance.
    const double ratio =
        compressed_total ? static_cast<double>(frame_bytes * static_cast<std::size_t>(layout.frames)) /
                               static_cast<double>(compressed_total)
                         : 1.0;
    // Ratio example: 2 frames of 524288 bytes encoded into 262144 bytes give 4.0, and with no
    // encoded bytes it is 1.0. Only a data set gets these attributes, not an item inside a
    // sequence.
    if (dataset->ident() == EVR_dataset) {
        OFString derivation;
        createDerivationDescription(to_parameter, parameter, static_cast<Uint8>(layout.bits_allocated), ratio,
                                    derivation);
        OFString previous;
        // An earlier description is kept in brackets; past 1024 characters the text is cut to 1020
        // and closed with "...]", 1024 in all.
        if (dataset->findAndGetOFString(DCM_DerivationDescription, previous).good() && !previous.empty()) {
            derivation += " [";
            derivation += previous;
            derivation += "]";
            if (derivation.length() > 1024)
                derivation = derivation.substr(0, 1020) + "...]";
        }
        (void)dataset->putAndInsertString(DCM_DerivationDescription, derivation.c_str());
        // Ratio and method are added as further values, so repeated compressions keep an entry for
        // each step.
        if (lossy) {
            (void)dataset->putAndInsertString(DCM_LossyImageCompression, "01");
            append_value(*dataset, DCM_LossyImageCompressionRatio, format_compression_ratio(ratio), 1024);
            append_value(*dataset, DCM_LossyImageCompressionMethod, "ISO_15444_1", 1024);
            (void)DcmCodec::insertCodeSequence(dataset, DCM_DerivationCodeSequence, "DCM", "113040",
                                               "Lossy Compression");
            if (parameter->getConvertToSC())
                (void)DcmCodec::convertToSecondaryCapture(dataset);
            // UID creation set to never keeps the instance; otherwise a lossy result becomes a new
            // instance that refers to its uncompressed predecessor.
            if (parameter->getUIDCreation() != EUC_never) {
                (void)DcmCodec::newInstance(dataset, "DCM", "121320", "Uncompressed predecessor");
                (void)DcmCodec::updateImageType(dataset);
            }
        } else if (parameter->getUIDCreation() == EUC_always) {
            (void)DcmCodec::newInstance(dataset);
        }
    }
    // The uncompressed representation is kept after a lossless encode and dropped after a lossy
    // one.
    remove_old_representation = lossy ? OFTrue : OFFalse;
    return EC_Normal;
}

void DJEncoder2k::createDerivationDescription(const DcmRepresentationParameter* parameter, const DJCodecParameter*,
                                              Uint8, double ratio, OFString& text) const
{
    // The quality comes from quality_of, so a missing parameter shows the default quality and a
    // parameter of another type shows 0.
    text = "Lossy compression with JPEG 2K ";
    text += std::to_string(static_cast<unsigned>(quality_of(parameter))).c_str();
    text += ", compression ratio ";
    text += format_compression_ratio(ratio);
}

DJCompressIJG2kBit* DJEncoder2k::createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                       const DJCodecParameter* cp, Uint8 bits_per_sample) const
{
    return new DJCompressIJG2kBit(*cp, 5, quality_of(parameter), bits_per_sample, EXS_JPEG2000);
}

void DJEncoder2kLossLess::createDerivationDescription(const DcmRepresentationParameter*, const DJCodecParameter*,
                                                      Uint8, double ratio, OFString& text) const
{
    // No quality appears, only the ratio.
    text = "LossLess compression with JPEG 2K";
    text += ", compression ratio ";
    text += format_compression_ratio(ratio);
}

DJCompressIJG2kBit* DJEncoder2kLossLess::createEncoderInstance(const DcmRepresentationParameter*,
                                                               const DJCodecParameter* cp,
                                                               Uint8 bits_per_sample) const
{
    // The lossless-only syntax never takes a rate: quality 0 whatever the
    // parameter says.
    return new DJCompressIJG2kBit(*cp, 6, 0, bits_per_sample, EXS_JPEG2000LosslessOnly);
}

} // namespace vemi
