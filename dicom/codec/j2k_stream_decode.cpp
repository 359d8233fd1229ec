/*
 * Decodes a raw JPEG 2000 code stream held in a chunked_memory_stream into a decoded_picture of 8-
 * or 16-bit grey or 24-bit colour samples. decode_j2k_codestream checks the SOC marker and the SIZ
 * geometry from the raw bytes, then hands the stream to OpenJPEG through read, skip and seek
 * callbacks, reads the header, checks the image with acceptable before and after decoding, applies
 * a clamped resolution reduction and converts the components. The memory stream is sought back to
 * 0 after each pre-check because the library reads it from its position. Any failure returns null.
 */
#include "dicom/codec/j2k_stream_decode.h"

#include "dicom/codec/chunked_memory_stream.h"
#include "dicom/codec/j2k_siz.h"
#include "dicom/codec/opj_handles.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace vemi {

namespace {

OPJ_SIZE_T read_chunks(void* buffer, OPJ_SIZE_T count, void* user)
{
    const std::int64_t read = static_cast<chunked_memory_stream*>(user)->read(static_cast<std::uint8_t*>(buffer), count);
    // OpenJPEG takes (size_t)-1 as the end of the stream; 0 would make it
    // ask again.
    return read <= 0 ? static_cast<OPJ_SIZE_T>(-1) : static_cast<OPJ_SIZE_T>(read);
}

OPJ_OFF_T skip_chunks(OPJ_OFF_T delta, void* user)
{
    return static_cast<chunked_memory_stream*>(user)->skip(delta);
}

OPJ_BOOL seek_chunks(OPJ_OFF_T offset, void* user)
{
    // A negative offset is refused before it is turned unsigned.
    return offset >= 0 && static_cast<chunked_memory_stream*>(user)->seek(static_cast<std::uint64_t>(offset));
}

// An OpenJPEG input stream over `memory` (borrowed; it must outlive the
// stream), with OpenJPEG's default 1 MiB buffer.
opj_stream_ptr create_j2k_memory_stream(chunked_memory_stream& memory)
{
    opj_stream_ptr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        return stream;
    // No free function is given: the memory stays owned by the caller.
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    opj_stream_set_user_data_length(stream.get(), memory.size());
    opj_stream_set_read_function(stream.get(), read_chunks);
    opj_stream_set_skip_function(stream.get(), skip_chunks);
    opj_stream_set_seek_function(stream.get(), seek_chunks);
    return stream;
}

// Discards the library's messages.
void quiet(const char*, void*) {}

// The fewest resolution levels of any component (0 when unknown).
int resolution_levels(opj_codec_t* codec, std::uint32_t components)
{
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info)
        return 0;
    // Starts from the largest int so any component lowers it; when no component is read the result
    // is 0, which the caller treats as failure.
    int levels = std::numeric_limits<int>::max();
    const opj_tccp_info_t* tccp = info->m_default_tile_info.tccp_info;
    for (std::uint32_t c = 0; tccp && c < components && c < info->nbcomps; ++c)
        levels = std::min(levels, static_cast<int>(tccp[c].numresolutions));
    opj_destroy_cstr_info(&info);
    return levels == std::numeric_limits<int>::max() ? 0 : levels;
}

// The decoded image checked against the request; see the header.
bool acceptable(const opj_image_t& image, const j2k_decode_request& request, bool decoded)
{
    if (image.numcomps == 0 || !image.comps)
        return false;
    if (request.components > 0 && image.numcomps != static_cast<std::uint32_t>(request.components))
        return false;
    if (image.numcomps != 1 && image.numcomps != 3)
        return false;
    const opj_image_comp_t& first = image.comps[0];
    // 65535 is the most a 16-bit row or column count can hold.
    if (first.w == 0 || first.h == 0 || first.w > 65535 || first.h > 65535)
        return false;
    for (std::uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        // Before decoding there is no data yet, so `decoded` false skips that test; every
        // component must share the first one's size and subsampling because convert reads each
        // with the first one's sample count.
        if ((decoded && !comp.data) || comp.w != first.w || comp.h != first.h || comp.dx != first.dx || comp.dy != first.dy)
            return false;
        // Grey may have up to 16 bits, colour only 8 per component.
        if (comp.prec > (image.numcomps == 1 ? 16u : 8u))
            return false;
    }
    // The output must fit 32 bits: 65535 x 65535 x 3 is about 12.9 billion bytes and is refused.
    const std::uint64_t bytes = std::uint64_t{first.w} * first.h * (image.numcomps == 3 ? 3u : first.prec > 8 ? 2u : 1u);
    return bytes <= std::numeric_limits<std::uint32_t>::max();
}

std::unique_ptr<decoded_picture> convert(const opj_image_t& image, int interleave)
{
    auto picture = std::make_unique<decoded_picture>();
    const opj_image_comp_t& first = image.comps[0];
    picture->width = first.w;
    picture->height = first.h;
    const std::uint64_t samples = std::uint64_t{first.w} * first.h;
    if (image.numcomps == 1) {
        const bool wide = first.prec > 8;
        picture->bits = wide ? 16 : 8;
        picture->is_signed = first.sgnd != 0;
        picture->size = samples * (wide ? 2 : 1);
        // Nothrow: an allocation failure returns null instead of throwing.
        picture->pixels.reset(new (std::nothrow) std::uint8_t[picture->size]);
        if (!picture->pixels)
            return nullptr;
        if (wide) {
            for (std::uint64_t i = 0; i < samples; ++i) {
                // The cast keeps the low 16 bits, so signed samples keep their two's complement
                // form; memcpy stores them in native byte order.
                const auto word = static_cast<std::uint16_t>(first.data[i]);
                std::memcpy(picture->pixels.get() + 2 * i, &word, 2);
            }
        } else {
            for (std::uint64_t i = 0; i < samples; ++i)
                picture->pixels[i] = static_cast<std::uint8_t>(first.data[i]);
        }
        return picture;
    }
    picture->bits = 24;
    picture->size = samples * 3;
    picture->pixels.reset(new (std::nothrow) std::uint8_t[picture->size]);
    if (!picture->pixels)
        return nullptr;
    for (std::uint32_t c = 0; c < 3; ++c) {
        const OPJ_INT32* data = image.comps[c].data;
        // Interleaved output steps by 3 from offset c (R G B R G B); planar output puts each
        // component in its own plane of `samples` bytes, e.g. component 1 of a 2 x 2 image starts
        // at byte 4.
        std::uint8_t* out = picture->pixels.get() + (interleave ? c : c * samples);
        const std::uint64_t step = interleave ? 3 : 1;
        for (std::uint64_t i = 0; i < samples; ++i)
            out[i * step] = static_cast<std::uint8_t>(std::clamp<OPJ_INT32>(data[i], 0, 255));
    }
    return picture;
}

} // namespace

std::unique_ptr<decoded_picture> decode_j2k_codestream(const j2k_decode_request& request)
{
    chunked_memory_stream* memory = request.stream;
    if (!memory || memory->rewind() < 2)
        return nullptr;
    std::uint8_t marker[2] = {};
    // The marker read moves the position, so the stream is sought back to 0 for the next stage.
    if (memory->read(marker, 2) != 2 || !memory->seek(0) || marker[0] != 0xFF || marker[1] != 0x4F)
        return nullptr;
    {
        // The declared size before the library, which builds every declared
        // tile while it reads the header.
        std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(memory->size(), 6 + 65535)));
        j2k_declared_size declared;
        // With samples 0 only the tile ceiling applies here; the width and height must also fit 16
        // bits.
        if (memory->read(head.data(), head.size()) != static_cast<std::int64_t>(head.size()) || !memory->seek(0) ||
            !read_j2k_size(head, j2k_stream_format::codestream, declared) || declared.width > 65535 ||
            declared.height > 65535 || !j2k_size_acceptable(declared, 0, 0, 0))
            return nullptr;
    }

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // The reduce factor is set once the header tells the number of levels.
    parameters.cp_reduce = 0;
    // A negative layer count becomes 0, which OpenJPEG takes as all layers.
    parameters.cp_layer = static_cast<OPJ_UINT32>(std::max(request.max_layers, 0));
    opj_codec_ptr codec(opj_create_decompress(OPJ_CODEC_J2K));
    if (!codec)
        return nullptr;
    opj_set_info_handler(codec.get(), quiet, nullptr);
    opj_set_warning_handler(codec.get(), quiet, nullptr);
    opj_set_error_handler(codec.get(), quiet, nullptr);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return nullptr;
    // A code stream cut short is decoded as far as it goes.
    opj_decoder_set_strict_mode(codec.get(), OPJ_FALSE);

    opj_stream_ptr stream = create_j2k_memory_stream(*memory);
    if (!stream)
        return nullptr;
    opj_image_t* raw_image = nullptr;
    // The header reader allocates the image; handing it to image at once frees it on every later
    // return.
    const bool header = opj_read_header(stream.get(), codec.get(), &raw_image);
    opj_image_ptr image(raw_image);
    // The declared geometry is checked before anything is allocated for it.
    if (!header || !image || !acceptable(*image, request, false))
        return nullptr;
    const int levels = resolution_levels(codec.get(), image->numcomps);
    if (levels <= 0)
        return nullptr;
    // With 6 levels a request of 9 becomes 5 and -1 becomes 0; a factor of 0 needs no call.
    const int reduce = std::clamp(request.reduce, 0, levels - 1);
    if (reduce > 0 && !opj_set_decoded_resolution_factor(codec.get(), static_cast<OPJ_UINT32>(reduce)))
        return nullptr;
    // The decode counts only when ending the decompression also succeeds.
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return nullptr;
    // Checked again now that sample data exists and the reduction has set the final size.
    if (!acceptable(*image, request, true))
        return nullptr;
    return convert(*image, request.interleave);
}

} // namespace vemi
