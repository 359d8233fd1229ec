/*
 * Geometry is accepted only when all sixteen values are finite and the slice normal has usable
 * length. The other helpers walk from a renderer or image item to its opened image, series and
 * study, answering empty at any missing link.
 */
#include "graphics/containers/geometry_reading.h"

#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <cmath>

namespace vemi::graphics {

bool read_geometry(const std::shared_ptr<opened_image>& image, double out[16])
{
    if (!image || !image->get_geometry_matrix(out, 0))
        return false;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(out[i]))
            return false;
    // Elements 8 to 10 are the slice normal; for example, a normal (0, 0, 5e-5) has length 5e-5,
    // below 1e-4, so the answer is false.
    const double n2 = out[8] * out[8] + out[9] * out[9] + out[10] * out[10];
    return std::sqrt(n2) >= 1e-4;
}

std::shared_ptr<opened_image> current_opened_image(const std::shared_ptr<renderer>& r)
{
    const auto item = r ? r->get_current_image() : nullptr;
    return item ? item->get_opened_image() : nullptr;
}

bool read_box_geometry(const std::shared_ptr<container_wnd>& container, double out[16])
{
    if (!container)
        return false;
    std::shared_ptr<renderer> r;
    // Only box 0 is read; the container's other boxes are not consulted.
    container->get_view_renderer(r, 0);
    return read_geometry(current_opened_image(r), out);
}

std::shared_ptr<opened_series> series_of(const std::shared_ptr<image>& item)
{
    if (!item)
        return nullptr;
    if (const auto opened = item->get_opened_image())
        return opened->get_series();
    return item->get_pending_series();
}

std::shared_ptr<opened_study> study_of(const std::shared_ptr<image>& item)
{
    const auto series = series_of(item);
    return series ? series->get_study() : nullptr;
}

} // namespace vemi::graphics
