/*
 * Defines the abstract driver's constructor, which passes the application to base, and its
 * destructor.
 */
#include "graphics/driver.h"

namespace vemi::graphics {

driver::driver(std::shared_ptr<application> app) : base(std::move(app)) {}
driver::~driver() = default;

} // namespace vemi::graphics
