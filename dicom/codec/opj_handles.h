#pragma once

// RAII owners of OpenJPEG objects, for the layer's JPEG 2000 code only.

#include <openjpeg.h>

#include <memory>

namespace vemi {

struct opj_codec_deleter
{
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct opj_stream_deleter
{
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct opj_image_deleter
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using opj_codec_ptr = std::unique_ptr<opj_codec_t, opj_codec_deleter>;
using opj_stream_ptr = std::unique_ptr<opj_stream_t, opj_stream_deleter>;
using opj_image_ptr = std::unique_ptr<opj_image_t, opj_image_deleter>;

} // namespace vemi
