/*
 * Defines the picture interface's virtual destructor, so implementations can be deleted through
 * it.
 */
#include "graphics/driver_image.h"

namespace vemi::graphics {

driver_image::~driver_image() = default;

} // namespace vemi::graphics
