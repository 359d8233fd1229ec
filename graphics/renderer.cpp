#include "graphics/renderer.h"

namespace vemi::graphics {

renderer::renderer(std::shared_ptr<application> app) : base(std::move(app)) {}
renderer::~renderer() = default;

} // namespace vemi::graphics
