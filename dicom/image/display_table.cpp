/*
 * Maps each 8-bit value i to trunc((i / 255 x d + e + b) x 255), limited to 0 ... 255. This is a
 * ramp whose slope d is the contrast, and whose offset e keeps mid-grey fixed before brightness b
 * shifts it. The table can then be reversed.
 */
#include "dicom/image/display_table.h"

#include <algorithm>
#include <cmath>

namespace vemi {

void build_display_table(std::uint8_t* table, bool has_window, double centre, double width, bool inverted)
{
    if (has_window && !(centre == 128.0 && width == 255.0)) {
        const double b = std::clamp((128.0 - centre) / 128.0, -1.0, 1.0);
        const double d = std::clamp((510.0 - width) / 255.0, 0.0, 3.0);
        const double e = (1.0 - d) / 2.0;
        for (int i = 0; i < 256; ++i) {
            const double v = std::trunc(((i / 255.0) * d + e + b) * 255.0);
            table[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    }
    else {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<std::uint8_t>(i);
    }
    if (inverted) {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<std::uint8_t>(255 - table[i]);
    }
}

} // namespace vemi
