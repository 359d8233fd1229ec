#pragma once

namespace vemi::graphics {

// The measured and the text extent of a laid-out text from its bounding
// extent in floats: the text extent is the truncation, the measured extent
// one more when the fraction exceeds 0.05 (57.04 -> 57 / 57, 13.3 -> 14 / 13).
struct text_extent
{
    int measured = 0;
    int truncated = 0;
};
text_extent round_text_extent(float bounding);

} // namespace vemi::graphics
