/*
 * Defines the constructor, which hands the application to base, and the destructor.
 */
#include "graphics/container_wnd.h"

namespace vemi::graphics {

container_wnd::container_wnd(std::shared_ptr<application> app) : base(std::move(app)) {}
container_wnd::~container_wnd() = default;

} // namespace vemi::graphics
