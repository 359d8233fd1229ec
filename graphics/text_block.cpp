#include "graphics/text_block.h"

#include "graphics/driver.h"
#include "graphics/driver_text.h"
#include "graphics/render_info.h"

#include <algorithm>

namespace vemi::graphics {

namespace {

// Calls f(line, w, h) for every line whose object still exists, in order.
template <class F>
void for_each_line(const std::vector<std::weak_ptr<driver_text>>& lines, const std::shared_ptr<driver>& d, F&& f)
{
    for (const auto& weak : lines) {
        const auto line = weak.lock();
        if (!line)
            continue;
        double w = 0, h = 0;
        line->get_size(d, w, h); // its answer is ignored: a line without size adds nothing
        f(*line, w, h);
    }
}

} // namespace

void text_block::measure(const std::shared_ptr<driver>& d)
{
    width = 0;
    height = 0;
    for_each_line(lines, d, [&](driver_text&, double w, double h) {
        width = std::max(width, w);
        height += h;
    });
    width += 2.0 * margin;
    height += 2.0 * margin;
}

// Only the translation of `model` moves between lines; the drivers place
// primitives with `model`, so the other matrices are left as they are.
void text_block::draw(const std::shared_ptr<driver>& d, render_info& info)
{
    info.push_matrices();
    const double x0 = info.model[12];
    d->set_color_packed(background.data());
    d->fill_rect(info, width, height);
    info.model[13] -= height * 0.5;
    info.model[13] += margin;
    const bool enabled_blending = d->is_blending_enabled() == 0;
    if (enabled_blending)
        d->enable_blending();
    for_each_line(lines, d, [&](driver_text& line, double w, double h) {
        if (alignment == 1)
            info.model[12] = x0 - width * 0.5 + margin + w * 0.5;
        else if (alignment == 2)
            info.model[12] = x0 + width * 0.5 - margin - w * 0.5;
        info.model[13] += h * 0.5;
        line.set_color_bytes(text_color[0], text_color[1], text_color[2]);
        line.draw(d, info);
        info.model[13] += h * 0.5;
    });
    if (enabled_blending)
        d->disable_blending();
    info.pop_matrices();
}

} // namespace vemi::graphics
