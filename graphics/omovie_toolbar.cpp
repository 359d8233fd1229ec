#include "graphics/omovie_toolbar.h"

#include "graphics/driver.h"
#include "graphics/render_info.h"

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
    info.pop_matrices();
}

} // namespace vemi::graphics
