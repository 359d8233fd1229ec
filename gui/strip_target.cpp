#include "gui/strip_target.h"

#include "platform/bitmap.h"

namespace vemi {

strip_target::strip_target() = default;
strip_target::~strip_target() = default;

void strip_target::set_strip_bitmap(std::unique_ptr<platform::bitmap> strip)
{
    strip_flag = 1;
    strip_bitmap.reset();
    strip_width = 0;
    strip_height = 0;
    if (!strip || strip->is_null() || strip->width() <= 0 || strip->height() <= 0)
        return; // a strip whose size cannot be read is dropped
    strip_width = strip->width();
    strip_height = strip->height();
    strip_bitmap = std::move(strip);
}

} // namespace vemi
