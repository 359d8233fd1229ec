#pragma once

#include "core/object.h"

#include <memory>

namespace vemi::graphics {

// The renderer of one cell of an image box: owns the cell's scene and draws
// it through a driver.  Declared here with only what the scene graph needs
// of it (items take it as selection owner, as the owner of a render pass and
// as the caller of release_resources); the renderers fill it in.  Held by
// shared_ptr.
class renderer : public base, public std::enable_shared_from_this<renderer>
{
public:
    explicit renderer(std::shared_ptr<application> app);
    ~renderer() override;
};

} // namespace vemi::graphics
