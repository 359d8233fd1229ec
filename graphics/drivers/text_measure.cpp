/*
 * Splits a float extent into its truncation and a measured extent one larger beyond 0.05.
 */
#include "graphics/drivers/text_measure.h"

namespace vemi::graphics {

text_extent round_text_extent(float bounding)
{
    text_extent e;
    e.truncated = int(bounding);
    e.measured = e.truncated + (bounding - float(e.truncated) > 0.05f ? 1 : 0);
    return e;
}

} // namespace vemi::graphics
