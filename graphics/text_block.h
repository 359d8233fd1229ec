#pragma once

#include <array>
#include <memory>
#include <vector>

namespace vemi::graphics {

class driver;
class driver_text;
class render_info;

// A box of text lines drawn by renderers and annotation surfaces: a filled
// background centred on the model origin with the lines stacked upward from
// its bottom edge, first line lowest.  Sizes are overlay pixels.
struct text_block
{
    std::array<unsigned char, 4> background{0, 0, 0, 128}; // r, g, b, a
    std::array<unsigned char, 4> text_color{255, 255, 255, 0};
    int block_flag = 1;
    int margin = 0;    // pixels on every side
    int alignment = 1; // 1 left, 2 right, other centred
    double x = 0;
    double y = 0;
    double width = 0;  // set by measure
    double height = 0; // set by measure
    // Bottom line first; a line whose object is gone is skipped.
    std::vector<std::weak_ptr<driver_text>> lines;

    // width = widest line, height = sum of the lines, both plus 2 margins.
    void measure(const std::shared_ptr<driver>& d);
    void draw(const std::shared_ptr<driver>& d, render_info& info);
};

} // namespace vemi::graphics
