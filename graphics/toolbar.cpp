/*
 * Defines the toolbar's destructor out of line; it does nothing itself.
 */
#include "graphics/toolbar.h"

namespace vemi::graphics {

toolbar::~toolbar() = default;

} // namespace vemi::graphics
