/*
 * Implements the slider item. Range and value are plain fields. get_thumb_rect turns them into a
 * thumb rectangle in track-centred coordinates, and render draws the thumb, the two track segments
 * and the marks from that rectangle under the item's local matrix.
 */
#include "graphics/containers/slider.h"

#include "graphics/driver.h"
#include "graphics/render_info.h"

#include <algorithm>

namespace vemi::graphics {

std::shared_ptr<slider> slider::create(const std::wstring& name) { return std::make_shared<slider>(name); }

// Type id 3 goes to responder; the press fields start cleared.
slider::slider(const std::wstring& name_) : responder(3, name_)
{
    pressed = 0;
    press_data = 0;
}

slider::~slider() = default;

std::shared_ptr<item> slider::clone()
{
    auto copy = create(name);
    copy->copy_from(shared_from_this());
    return copy;
}

int slider::equals(const std::shared_ptr<item>& other)
{
    // The cast rejects non-slider items before the base comparison is run. The marks vectors
    // compare element by element, in order.
    const auto o = std::dynamic_pointer_cast<slider>(other);
    if (!o || !item::equals(other))
        return 0;
    return minimum == o->minimum && maximum == o->maximum && value == o->value && orientation == o->orientation &&
                   marks == o->marks
               ? 1
               : 0;
}

void slider::set_range(double minimum_, double maximum_)
{
    minimum = minimum_;
    maximum = maximum_;
}

void slider::set_value(double value_, int) { value = value_; }

void slider::get_thumb_rect(double out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0.0;
    if (!visible || minimum >= maximum || orientation != 1)
        return;
    // The track length is shared among the value count and floored at minimum_thumb. With the
    // defaults (range 1..362, length 200), 200/362 ≈ 0.55, so the thumb is 10.
    const double thumb = std::max(minimum_thumb, length / (maximum - minimum + 1.0));
    out[0] = 0.0;
    out[2] = thickness;
    out[3] = thumb;
    // This maps minimum to -length/2 + thumb/2 and maximum to length/2 - thumb/2. With the
    // defaults: (300-1)·190/361 - 100 + 5 ≈ 62.4.
    out[1] = (value - minimum) * (length - thumb) / (maximum - minimum) - length / 2.0 + thumb / 2.0;
}

void slider::set_container(const std::weak_ptr<container_wnd>& container) { m_container = container; }

void slider::render(const std::shared_ptr<driver>& d, render_info& info)
{
    if (!d || minimum >= maximum)
        return;
    d->set_line_width(1.0);
    // Pushing the matrices keeps the local matrix from leaking into items drawn afterwards.
    info.push_matrices();
    info.multiply_model_matrix(get_local_matrix());
    if (orientation == 1) {
        double r[4];
        get_thumb_rect(r);
        const double cx = r[0], cy = r[1], w = r[2], h = r[3];
        d->draw_rect(info, cx - w / 2.0, cy - h / 2.0, cx + w / 2.0, cy + h / 2.0);
        // At either end the thumb touches the end of the track, so that segment is skipped.
        if (value != minimum)
            d->draw_line(info, 0.0, -length / 2.0, 0.0, cy - h / 2.0);
        if (value != maximum)
            d->draw_line(info, 0.0, cy + h / 2.0, 0.0, length / 2.0);
        d->set_point_size(5.0);
        for (const double m : marks)
            d->draw_point(info, 0.0,
                          -((m - minimum) * (length - h) / (maximum - minimum) - length / 2.0 + h / 2.0));
    }
    info.pop_matrices();
}

} // namespace vemi::graphics
