#include "graphics/omovie_toolbar.h"

#include "graphics/driver.h"
#include "graphics/render_info.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vemi::graphics {

std::shared_ptr<omovie_toolbar> omovie_toolbar::create(const std::wstring& name)
{
    return std::make_shared<omovie_toolbar>(name);
}

omovie_toolbar::omovie_toolbar(const std::wstring& name) : toolbar(item_type_toolbar, name) { visible = 0; }

omovie_toolbar::~omovie_toolbar() = default;

std::shared_ptr<item> omovie_toolbar::clone() { return create(name); }

int omovie_toolbar::accepts_press(const target_ptr&, int, int) { return 1; }

int omovie_toolbar::hit_test(double, double, double width, double height, double px, double py) const
{
    const double left = width / 2 - box_width / 2;
    const double up = height - py - 1;
    return left <= px && px < left + box_width && bottom_margin < up && up < bottom_margin + box_height ? 1 : 0;
}

void omovie_toolbar::render(const std::shared_ptr<driver>& d, render_info& info)
{
    if (!d)
        return;
    double vx = 0, vy = 0, w = 0, h = 0;
    d->get_viewport(vx, vy, w, h);
    info.push_matrices();
    info.model[12] = w / 2;
    info.model[13] = box_height / 2 + bottom_margin;
    d->set_color_bytes(41, 41, 41, 235);
    d->fill_rect(info, box_width, box_height);
    const std::shared_ptr<renderer> r = get_renderer();
    if (!r || r->get_buffering_state(nullptr) != 1) {
        // The position bar: downloaded part over the rest, then the played part.
        const double centre = w / 2;
        info.model[13] = box_height / 2 + bottom_margin + bar_offset;
        const double f = downloaded_fraction();
        const int back = f != 1.0 ? 60 : 80;
        d->set_color_bytes(back, back, back, 255);
        d->fill_rect(info, bar_length, 3);
        auto left_aligned = [&](double length, int grey) {
            info.model[12] = centre + (length - bar_length) / 2;
            d->set_color_bytes(grey, grey, grey, 255);
            d->fill_rect(info, length, 3);
        };
        if (f != 1.0)
            left_aligned(bar_length * std::clamp(f, 0.0, 1.0), 90);
        if (r) {
            const double p = r->get_position();
            const double duration = r->get_duration();
            if (p > 0 && duration > 0)
                left_aligned(bar_length * std::min(p / duration, 1.0), 150);
        }
    }
    info.pop_matrices();
}

std::string omovie_toolbar::format_time(double t)
{
    if (!std::isfinite(t) || std::fabs(t) >= 1e9)
        return {};
    const int h = static_cast<int>(t / 3600);
    const int m = static_cast<int>((t - 3600.0 * h) / 60);
    const int s = static_cast<int>(t - 3600.0 * h - 60.0 * m);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    const std::string out(text);
    return out.size() > 8 ? std::string() : out;
}

double omovie_toolbar::slider_fraction(double lx, double ly, bool strict)
{
    const double half = bar_length / 2;
    if (strict)
        return ly >= -7 && ly <= 7 && lx >= -half && lx <= half ? (lx + half) / bar_length : -1.0;
    if (lx < -half)
        return 0.0;
    if (lx > half)
        return 1.0;
    return (lx + half) / bar_length;
}

double omovie_toolbar::downloaded_fraction() const
{
    const std::shared_ptr<renderer> r = get_renderer();
    std::int64_t received = 0, total = 0;
    if (r && r->get_download_progress(&received, &total) == 1 && total != 0)
        return static_cast<double>(received) / static_cast<double>(total);
    return 1.0;
}

} // namespace vemi::graphics
