#pragma once

#include <memory>

namespace vemi {

namespace platform {
class bitmap;
} // namespace platform

// Off-screen pixels kept between repaints of one window, so that painting a
// row or a strip does not allocate a new image each time: lend() answers a
// bitmap of exactly the width asked for and at least the height, the one of
// the previous call while the width is the same and the height fits.  One
// user at a time: while a bitmap is lent, lend() answers null and the caller
// falls back to its own short-lived pixels.  The pixels keep what the last
// user drew.  GUI thread.
class paint_buffer
{
public:
    paint_buffer();
    ~paint_buffer();
    paint_buffer(const paint_buffer&) = delete;
    paint_buffer& operator=(const paint_buffer&) = delete;

    // Null for a side below 1 or while the bitmap is lent; give it back
    // with give_back() once drawing and copying are over.
    platform::bitmap* lend(int width, int height);
    void give_back();
    // Lets the pixels go (for a window going away or resized for good).
    void release();

private:
    std::unique_ptr<platform::bitmap> m_pixels;
    bool m_lent = false;
};

} // namespace vemi
