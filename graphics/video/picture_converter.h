#pragma once

#include <memory>

struct AVFrame;
struct SwsContext;

namespace vemi::platform {
class bitmap;
}

namespace vemi::graphics::video {

// Converts decoded pictures to 24-bit BGR bitmaps at their own size
// (bilinear, with a cached scaler), reusing the caller's bitmap while the
// size stays the same.  One thread.
class picture_converter
{
public:
    picture_converter() = default;
    ~picture_converter();
    picture_converter(const picture_converter&) = delete;
    picture_converter& operator=(const picture_converter&) = delete;

    // Writes `frame` into `*into`, made anew when it is missing or of another
    // size; false (nothing written) when the frame has no size, the scaler
    // cannot be made or the bitmap's pixels cannot be locked.
    bool convert(const AVFrame* frame, std::shared_ptr<platform::bitmap>* into);
    void reset();

private:
    SwsContext* m_scaler = nullptr;
};

} // namespace vemi::graphics::video
