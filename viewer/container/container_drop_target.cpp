/*
 * Acts as a drop target. `drag_enter` only stores the entered data. Each `drag_over` decodes that
 * data again and asks the container's `can_drop_opened_entity`. `drop` decodes the dropped data
 * and hands it to the container's `drop_opened_entity`, answering copy only when the container
 * reports success. `resolve` decodes the opened-entity format alone, and the stored data is
 * cleared on leave and on drop. After `detach`, `drag_over` and `drop` always answer none.
 */
#include "viewer/container/container_drop_target.h"

#include "core/object.h"
#include "gui/dragged_entities.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/ocontainer_wnd_mfc.h"

namespace vemi::viewer {

std::shared_ptr<object> ole_drop_target_for_opened_entity::resolve(const platform::drag_drop::data& d, int& kind)
{
    // The kind is 0 whenever no entity comes back, whatever the format.
    kind = 0;
    if (d.format != opened_entity_drag_format)
        return nullptr;
    std::uint32_t k = 0;
    // The dragged entities travel as objects (see the writers).
    auto entity = std::static_pointer_cast<object>(decode_dragged_entity(d.bytes, &k));
    if (entity)
        kind = int(k);
    return entity;
}

std::uint32_t ole_drop_target_for_opened_entity::drag_enter(const platform::drag_drop::data& d, std::uint32_t,
                                                            platform::point, std::uint32_t)
{
    m_entered = d;
    return platform::drag_drop::effect::copy;
}

std::uint32_t ole_drop_target_for_opened_entity::drag_over(std::uint32_t, platform::point, std::uint32_t allowed)
{
    int kind = 0;
    const auto entity = resolve(m_entered, kind);
    // Over a target, copy is offered only when the source allows it; `drop` does not check the
    // allowed effects again.
    if (!m_dialog || !entity || !(allowed & platform::drag_drop::effect::copy))
        return platform::drag_drop::effect::none;
    return m_dialog->get_container().can_drop_opened_entity(entity, kind) ? platform::drag_drop::effect::copy
                                                                          : platform::drag_drop::effect::none;
}

void ole_drop_target_for_opened_entity::drag_leave()
{
    m_entered = {};
}

std::uint32_t ole_drop_target_for_opened_entity::drop(const platform::drag_drop::data& d, std::uint32_t,
                                                      platform::point, std::uint32_t)
{
    // Cleared before resolving, so nothing from this drag is kept even when the drop fails.
    m_entered = {};
    int kind = 0;
    const auto entity = resolve(d, kind);
    if (!m_dialog || !entity)
        return platform::drag_drop::effect::none;
    return m_dialog->get_container().drop_opened_entity(entity, kind) ? platform::drag_drop::effect::copy
                                                                      : platform::drag_drop::effect::none;
}

} // namespace vemi::viewer
