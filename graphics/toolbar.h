#pragma once

#include "graphics/responder.h"

namespace vemi::graphics {

// Base of the toolbars drawn inside a container (the container toolbar and
// the movie toolbar); nothing of its own.
class toolbar : public responder
{
public:
    using responder::responder;
    ~toolbar() override;
};

} // namespace vemi::graphics
