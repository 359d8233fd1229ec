#pragma once

#include <memory>

namespace vemi {

namespace platform {
class bitmap;
}

// What a window that shows a theme strip keeps of it: the flag that it uses
// one, the strip (owned) and its size.  GUI thread.
class strip_target
{
public:
    strip_target();
    virtual ~strip_target();

    // Sets the flag, drops the strip held and zeroes the size; then keeps a
    // strip whose size can be read, and drops one whose size cannot.
    void set_strip_bitmap(std::unique_ptr<platform::bitmap> strip);

    int strip_flag = 0;
    std::unique_ptr<platform::bitmap> strip_bitmap;
    int strip_width = 0;
    int strip_height = 0;
};

} // namespace vemi
