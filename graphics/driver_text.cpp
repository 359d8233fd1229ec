/*
 * Defines the text interface's virtual destructor, so implementations can be deleted through it.
 */
#include "graphics/driver_text.h"

namespace vemi::graphics {

driver_text::~driver_text() = default;

} // namespace vemi::graphics
