/*
 * Turns decoded frames into 24-bit BGR bitmaps of the frame's own size through one swscale
 * context, which is kept between calls and rebuilt when the frame's size or format changes. The
 * caller's bitmap is filled in place or replaced. reset and the destructor free the scaler.
 */
#include "graphics/video/picture_converter.h"

#include "platform/bitmap.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace vemi::graphics::video {

picture_converter::~picture_converter()
{
    reset();
}

void picture_converter::reset()
{
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
}

bool picture_converter::convert(const AVFrame* frame, std::shared_ptr<platform::bitmap>* into)
{
    if (frame->width <= 0 || frame->height <= 0)
        return false;
    std::shared_ptr<platform::bitmap>& picture = *into;
    if (!picture || picture->width() != frame->width || picture->height() != frame->height)
        picture = std::make_shared<platform::bitmap>(frame->width, frame->height, platform::pixel_format::bgr24);
    // Source and target sizes are equal, so the scaler only changes the pixel format.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr);
    if (!m_scaler || !picture->lock())
        return false;
    std::uint8_t* planes[4] = {picture->bits(), nullptr, nullptr, nullptr};
    int strides[4] = {picture->stride(), 0, 0, 0};
    // sws_scale returns the number of output rows written, so zero counts as failure. The bitmap
    // is unlocked whether or not the scale succeeded.
    const bool written = sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
    picture->unlock();
    return written;
}

} // namespace vemi::graphics::video
