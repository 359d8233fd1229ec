/*
 * Puts a placeholder item on top of each menu that would otherwise show only sub-menus or nothing,
 * working through the whole tree.
 */
#include "core/menu/placeholder_items.h"

#include "core/application.h"
#include "core/menu/menu.h"

namespace vemi {

void add_placeholder_menu_items(application& app, const std::shared_ptr<menu>& m)
{
    if (!m)
        return;
    bool has_plain_item = false;
    const int count = m->get_item_count();
    for (int i = 0; i < count; ++i) {
        const auto item = m->get_item(i);
        if (!item)
            continue;
        // Sub-menus are handled first, each judged by its own items; null entries count as no
        // item.
        if (item->has_sub_menu())
            add_placeholder_menu_items(app, item->get_sub_menu());
        else
            has_plain_item = true;
    }
    if (has_plain_item)
        return;
    // insert_item also makes the menu the placeholder's parent; when the application makes no
    // item, the menu is left unchanged.
    if (const auto placeholder = app.create_menu_item(L"", L"BUGMENU", 0, 0, nullptr))
        m->insert_item(placeholder, 0);
}

} // namespace vemi
