#pragma once

#include <memory>

namespace vemi {
class application;
}
namespace vemi::core {
class event;
}

namespace vemi::graphics {

// A new event, signalled at once when initial_state is non-zero.
std::shared_ptr<core::event> create_core_event(std::shared_ptr<application> app, int initial_state);

} // namespace vemi::graphics
