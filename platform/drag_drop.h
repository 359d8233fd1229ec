#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Drag and drop between the windows of this process: the program's own
// loop, driven by the mouse capture, not the desktop's drag protocol.  GUI
// thread.
namespace vemi::platform::drag_drop {

namespace effect {
constexpr std::uint32_t none = 0;
constexpr std::uint32_t copy = 1;
constexpr std::uint32_t move = 2;
constexpr std::uint32_t link = 4;
} // namespace effect

// What is dragged: bytes under a format name (for example "OSDragOpenedEntity").
struct data
{
    std::string format;
    std::vector<std::uint8_t> bytes;
};

// A window that accepts drops.  Each answer is the effect the drop would
// have (within `allowed`; effect::none refuses).  key_state: the mk_* flags.
class target
{
public:
    virtual ~target();
    virtual std::uint32_t drag_enter(const data& d, std::uint32_t key_state, point screen, std::uint32_t allowed) = 0;
    virtual std::uint32_t drag_over(std::uint32_t key_state, point screen, std::uint32_t allowed) = 0;
    virtual void drag_leave() = 0;
    virtual std::uint32_t drop(const data& d, std::uint32_t key_state, point screen, std::uint32_t allowed) = 0;
};

// The window (and its children without targets of their own) accepts drops
// through `t` until revoked or destroyed.
void register_target(window_handle w, std::shared_ptr<target> t);
void revoke_target(window_handle w);

// Runs a drag from now until the left button goes up (drop) or Escape is
// pressed (cancel).  Targets get drag_enter when the pointer enters them,
// drag_over on each move, drag_leave when it leaves or on cancel, drop on
// release over a target whose last answer was not effect::none.  Answers
// the drop's effect, effect::none when nothing was dropped.  False (none)
// when a drag already runs.
std::uint32_t do_drag(const data& d, std::uint32_t allowed);

} // namespace vemi::platform::drag_drop
