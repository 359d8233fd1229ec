#pragma once

#include <memory>

namespace vemi {
class opened_image;
class opened_series;
class opened_study;
}

namespace vemi::graphics {

class container_wnd;
class image;
class renderer;

// Reading the position and orientation the per-view items work with.

// The opened image's geometry matrix (column-major: row direction, column
// direction, slice normal, position).  False without one, or when its slice
// normal is shorter than 1e-4 (such an image counts as without geometry).
bool read_geometry(const std::shared_ptr<opened_image>& image, double out[16]);
// The opened image of the renderer's current image, or empty.
std::shared_ptr<opened_image> current_opened_image(const std::shared_ptr<renderer>& r);
// The geometry of the current image shown in image box 0 of the container.
bool read_box_geometry(const std::shared_ptr<container_wnd>& container, double out[16]);
// The series and the study of an image item: through its opened image, or
// its pending series for an image not loaded yet.
std::shared_ptr<opened_series> series_of(const std::shared_ptr<image>& item);
std::shared_ptr<opened_study> study_of(const std::shared_ptr<image>& item);

} // namespace vemi::graphics
