/*
 * Fills the View Type sub-menu with one item per variant of each graphic-manager view type, and
 * applies a chosen variant to the active node's window. Items are identified by variant name
 * alone. If names repeat, execution acts on the first type and variant, in manager order, that
 * carries the name. Both the check mark and the no-change test compare only against variant 0, the
 * variant get_view_type is asked for.
 */
#include "viewer/page/viewer_page_view_types.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "graphics/graphic_manager.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "viewer/page/viewer_page_menus.h"

namespace vemi {

namespace {

int variant_count(graphics::view_type& type)
{
    return type.get_flag();
}

std::wstring variant_name(graphics::view_type& type, int variant)
{
    std::wstring name;
    type.get_name(name, variant);
    return name;
}

// A view window shows its type's first variant.
constexpr int shown_variant = 0;

} // namespace

void refill_viewer_view_types(application& app, const std::shared_ptr<menu_item>& item,
                              const viewer_menu_context& c)
{
    const auto sub = item ? item->get_sub_menu() : nullptr;
    if (!sub)
        return;
    sub->remove_all_items();
    const auto manager = app.get_graphic_manager();
    if (!manager)
        return;
    std::shared_ptr<graphics::view_type> shown;
    // The check mark follows the view window's type, while execute_viewer_view_type reads and sets
    // the node window's.
    if (c.view_window)
        c.view_window->get_view_type(shown, 0);
    const auto context = item->get_user_object();
    for (const auto& type : manager->get_view_types()) {
        if (!type)
            continue;
        for (int k = 0; k < variant_count(*type); ++k) {
            const auto name = variant_name(*type, k);
            // The name is both the id suffix and the caption, so equal names give equal ids.
            const auto added = add_viewer_menu_item(app, sub, L"VIEW|TYPE|" + name, name, 0);
            if (!added)
                continue;
            added->set_user_object(context);
            added->set_enabled(1);
            added->set_check(type == shown && k == shown_variant ? 1 : 0);
        }
    }
}

void execute_viewer_view_type(application& app, const std::wstring& name, const viewer_menu_context& c)
{
    const auto manager = app.get_graphic_manager();
    if (!manager || !c.node_window)
        return;
    for (const auto& type : manager->get_view_types()) {
        if (!type)
            continue;
        for (int k = 0; k < variant_count(*type); ++k) {
            if (variant_name(*type, k) != name)
                continue;
            std::shared_ptr<graphics::view_type> shown;
            c.node_window->get_view_type(shown, 0);
            // Sets the type only when it differs from what the window already shows.
            if (shown != type || k != shown_variant)
                c.node_window->set_view_type(type, k);
            return;
        }
    }
}

} // namespace vemi
