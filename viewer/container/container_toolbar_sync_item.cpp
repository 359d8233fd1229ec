/*
 * Sync button of a container toolbar. Each preparation picks one of six icons from the container's
 * entry in its synchronization group and caches the index in m_shown_icon, which render then
 * draws. A cached -1 means nothing is prepared or drawn. The six resource ids run on consecutively
 * from first_icon_id.
 */
#include "viewer/container/container_toolbar_sync_item.h"

#include "graphics/container_toolbar.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_synchro_item.h"

#include <limits>

namespace vemi::viewer {

container_toolbar_sync_item::container_toolbar_sync_item()
    : graphics::container_toolbar_item(L"SYNC", L"Sync"),
      m_icons({first_icon_id, first_icon_id + 1, first_icon_id + 2, first_icon_id + 3, first_icon_id + 4,
               first_icon_id + 5})
{
    // Alignment 2 puts the button in the right group.
    alignment = 2;
    scale = {20, 20, 1};
    update_matrix();
}

void container_toolbar_sync_item::prepare(const graphics::render_request& request, int /*recursive*/)
{
    // The index is cached so render draws the icon that was prepared, without walking the toolbar,
    // container and group again.
    m_shown_icon = get_icon_index();
    if (m_shown_icon < 0)
        return;
    if (m_icons.prepare(m_shown_icon, request)) {
        scale = {20, 20, 1};
        update_matrix();
    }
}

void container_toolbar_sync_item::render(const std::shared_ptr<graphics::driver>& d, graphics::render_info& info)
{
    if (m_shown_icon >= 0)
        m_icons.draw(m_shown_icon, *this, d, info);
}

container_toolbar_sync_item::~container_toolbar_sync_item() = default;

// Modes 1 and 3 ignore the waiting flag. For example, mode 2 with a waiting entry gives icon 4,
// and mode 4 with a measured offset gives icon 3.
int container_toolbar_sync_item::icon_for(int mode, int waiting)
{
    switch (mode) {
    case 1:
        return 0;
    case 2:
        return waiting ? 4 : 1;
    case 3:
        return 2;
    case 4:
        return waiting ? 5 : 3;
    default:
        return -1;
    }
}

int container_toolbar_sync_item::get_icon_index()
{
    const auto toolbar = get_toolbar();
    if (!toolbar)
        return -1;
    const auto container = std::dynamic_pointer_cast<graphics::container_wnd>(toolbar->get_owner());
    if (!container)
        return -1;
    std::shared_ptr<graphics::container_synchro_item> group;
    container->get_synchro_item(group);
    if (!group)
        return -1;
    const auto entry = group->find_entry(container);
    if (!entry)
        return -1;
    // An offset equal to the largest double marks an entry that still waits for its offset.
    const int waiting = entry->offset == std::numeric_limits<double>::max() ? 1 : 0;
    return icon_for(group->get_mode(), waiting);
}

std::shared_ptr<container_toolbar_sync_item> make_container_toolbar_sync_item()
{
    return std::make_shared<container_toolbar_sync_item>();
}

} // namespace vemi::viewer
