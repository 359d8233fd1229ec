/*
 * Maps a slider value to a page of the container it belongs to. Values count down from the last
 * page. Moving the slider with notify shows the page for the box the slider stands in, clamped so
 * that box never runs past the last renderer.
 */
#include "viewer/container/ocontainer_page_slider.h"

#include "viewer/container/ocontainer_wnd.h"

#include <cmath>

namespace vemi::viewer {

ocontainer_page_slider::ocontainer_page_slider() : graphics::slider(L"") {}
ocontainer_page_slider::~ocontainer_page_slider() = default;

void ocontainer_page_slider::set_value(double new_value, int notify)
{
    if (!notify) {
        // This path shows nothing. place_page_slider uses it to bring the thumb in line with the
        // current page.
        graphics::slider::set_value(std::trunc(new_value), 0);
        return;
    }
    auto container = std::dynamic_pointer_cast<ocontainer_wnd>(get_container());
    if (!container)
        return;
    int rows = 0;
    int columns = 0;
    container->get_grid(rows, columns);
    if (box_index < 0 || box_index >= rows * columns)
        return;
    const int pages = container->get_page_count();
    double v = new_value < 0 ? 0 : new_value;
    const double top = double(pages - box_index - 1);
    if (v > top)
        v = top;
    if (v < 0)
        v = 0;
    // Example: 10 pages and box_index 2 clamp v to at most 7. v = 3.4 gives p = 5.6, which rounds
    // to 6, so the container is shown from 6 - 2 = 4 and box 2 holds position 6.
    const double p = double(pages - 1) - v;
    int page = 0;
    if (p >= 0) {
        const double whole = std::floor(p);
        page = int(whole) + (p - whole >= 0.5 ? 1 : 0);
    } else {
        page = int(std::floor(p));
    }
    container->show_page(page - box_index, 1);
}

} // namespace vemi::viewer
