#pragma once

#include <cstdint>
#include <memory>

namespace vemi {

class application;

// A listener of the application's event bus.  `a` and `b` are machine words:
// the events pass integers or pointers in them, so they are as wide as a
// pointer.  The answer 1 means handled, 2 handled and stop; any other answer
// means nothing.
using event_listener = int (*)(std::shared_ptr<application>& app, int event_id, void* data,
                               std::intptr_t a, std::intptr_t b);

} // namespace vemi
