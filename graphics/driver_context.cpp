/*
 * Sets up a drawing target on its driver's application; with no driver, it gets no application.
 */
#include "graphics/driver_context.h"

#include "graphics/driver.h"

namespace vemi::graphics {

driver_context::driver_context(const std::shared_ptr<driver>& owner)
    : base(owner ? owner->get_application() : nullptr), m_driver(owner)
{
}

driver_context::~driver_context() = default;

} // namespace vemi::graphics
