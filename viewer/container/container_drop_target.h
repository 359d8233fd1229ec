#pragma once

#include "platform/drag_drop.h"

#include <cstdint>
#include <memory>

namespace vemi {
class object;
}

namespace vemi::viewer {

class dial_container;

// The drop target of a container's dialog for opened studies and series
// dragged inside this process (format "OSDragOpenedEntity": a token and a
// kind, resolved through the table of dragged entities).  It only reads the
// data; the container decides whether it accepts an entity and what a drop
// changes.  A token nobody issued, or whose entity has gone, has no effect.
// GUI thread.
class ole_drop_target_for_opened_entity final : public platform::drag_drop::target
{
public:
    explicit ole_drop_target_for_opened_entity(dial_container* dialog) : m_dialog(dialog) {}

    // The dialog is going: every answer from now on is no effect.
    void detach() { m_dialog = nullptr; }

    // Copy, without looking at the data (the first drag over decides).
    std::uint32_t drag_enter(const platform::drag_drop::data& d, std::uint32_t key_state, platform::point screen,
                             std::uint32_t allowed) override;
    // Copy when the container accepts the entity entered with, else none.
    std::uint32_t drag_over(std::uint32_t key_state, platform::point screen, std::uint32_t allowed) override;
    void drag_leave() override;
    // Hands an accepted entity to the container; copy when dropped.
    std::uint32_t drop(const platform::drag_drop::data& d, std::uint32_t key_state, platform::point screen,
                       std::uint32_t allowed) override;

    // The entity and kind the data carries; empty for other data.
    static std::shared_ptr<object> resolve(const platform::drag_drop::data& d, int& kind);

private:
    dial_container* m_dialog;
    platform::drag_drop::data m_entered;
};

} // namespace vemi::viewer
