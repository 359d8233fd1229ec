/*
 * Wraps core::make_event and signals the new event at once when initial_state is non-zero.
 */
#include "graphics/core_event.h"

#include "core/runtime/event.h"

namespace vemi::graphics {

std::shared_ptr<core::event> create_core_event(std::shared_ptr<application> app, int initial_state)
{
    auto e = core::make_event(std::move(app));
    if (initial_state)
        e->set();
    return e;
}

} // namespace vemi::graphics
