/*
 * Builds, updates and runs the viewer's annotation menu. build_viewer_annot_menu lays out the
 * fixed items. update_viewer_annot_menu_entry, called for each item, enables it from the menu
 * context, refills the "2D" submenu with the support set's annotation actions and kinds, and
 * attaches shortcuts. execute_viewer_annot_menu_entry dispatches on the item id: named container
 * actions, deletions after a confirmation, actions on the single selected image, and annotation
 * kinds through the annotation selection tool. Ids carry all the meaning, so ids made in the build
 * and refill steps must match the prefixes tested later.
 */
#include "viewer/page/viewer_page_menu_handlers.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "core/values/shortcut_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/shortcut_entries.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/image.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/viewer_page_menus.h"
#include "viewer/view2d/view_type_2D_menus.h"

#include <list>
#include <string>

namespace vemi {

namespace {

// actions_prefix begins with kinds_prefix, so action ids also match the kinds test. The actions
// branch must therefore be tested before the kinds branch, or action items would be looked up as
// kinds.
constexpr const wchar_t* actions_prefix = L"ANNOT|2D|ACTIONS|";
constexpr const wchar_t* kinds_prefix = L"ANNOT|2D|";

// The container action an item runs (the part after "ANNOT|"), empty for
// the other items.
std::wstring annot_action_name(const std::wstring& id)
{
    // Only these six ids map to a container action; any other id yields an empty name.
    return menu_action_of(id, {L"ANNOT|ANNOT_PROPAGATE", L"ANNOT|ANNOT_COPY", L"ANNOT|ANNOT_PASTE",
                               L"ANNOT|ANNOT_FONT_BIGGER", L"ANNOT|ANNOT_FONT_SMALLER", L"ANNOT|ANNOT_DELETE"});
}

// The image box of the one selected image of `container`; -1 without a
// container or unless exactly one image is selected.
int single_selected_box(const std::shared_ptr<graphics::container_wnd>& container)
{
    if (!container)
        return -1;
    std::list<std::shared_ptr<graphics::image>> selected;
    container->get_selected_images(selected);
    // No selection, or several selected images, gives -1, so single-image actions are refused.
    if (selected.size() != 1)
        return -1;
    return container->get_image_box_index(selected.front());
}

void refill_2d_menu(application& app, const std::shared_ptr<menu_item>& item, const viewer_menu_context& c)
{
    // The caller has checked that the item has a submenu.
    const auto sub = item->get_sub_menu();
    const auto user = app.get_preference_set();
    const auto shortcuts = user ? user->find_property_set(L"PS_SHORTCUTS") : nullptr;
    const auto group = shortcuts ? shortcuts->find_group(L"ANNOTACTION") : nullptr;
    // Each new item gets the opener's user object, so running it sees the same context.
    const auto context = item->get_user_object();
    // The submenu is rebuilt on every update so that it follows the current support set.
    sub->remove_all_items();
    const auto actions =
        add_viewer_sub_menu(app, sub, L"ANNOT|2D|ACTIONS", app.get_localisation_table()["VIEWTYPE_2D_MENU_ANNOT_ACTIONS"]);
    if (const auto opener = sub->find_item(L"ANNOT|2D|ACTIONS"))
        opener->set_user_object(context);
    // Without a support set only the empty actions submenu remains.
    if (!c.support_set)
        return;
    for (const auto& action : c.support_set->get_annotation_actions()) {
        // Only actions with in_menu 1 and a non-zero enabled flag are listed.
        if (!action || action->in_menu != 1 || action->enabled == 0)
            continue;
        const auto added = add_viewer_menu_item(app, actions, actions_prefix + action->get_id(), action->get_title(), 0);
        if (!added)
            continue;
        added->set_user_object(context);
        if (!group)
            continue;
        shortcut_base<wchar_t> found;
        int status = 0;
        int not_found = 0;
        // The shortcut is set only when the lookup reports both status 0 and not_found 0.
        db::find_shortcut_in_property_set(*group, action->get_id(), found, status, not_found);
        if (status == 0 && not_found == 0)
            added->set_shortcut(found.key, found.modifiers);
    }
    std::shared_ptr<graphics::annotation_type> current;
    // Without a container, current stays empty and no kind is checked.
    if (c.container)
        c.container->get_current_annotation_type(current);
    for (const auto& type : c.support_set->get_annotation_types()) {
        // Only types of category 1 with a non-zero type flag are listed.
        if (!type || type->get_category() != 1 || type->get_type_flag() == 0)
            continue;
        const auto added = add_viewer_menu_item(app, sub, kinds_prefix + type->get_id(), type->get_title(), 0);
        if (!added)
            continue;
        added->set_user_object(context);
        added->set_enabled(1);
        added->set_check(type == current ? 1 : 0);
    }
}

void delete_after_asking(application& app, const viewer_menu_context& c, const char* question, int selected_only)
{
    // Without a controller, a container or any annotation, no question is asked.
    // has_annotations(0) is tested even for the selected-only deletion.
    if (!c.controller || !c.container || !c.controller->has_annotations(0))
        return;
    const auto& text = app.get_localisation_table();
    const int answer =
        c.container->show_message_box(text[question], 1, text["GEN_DELETE"], text["GEN_CANCEL"], std::wstring());
    // Deletion happens only when the box answers 1.
    if (answer == 1)
        c.controller->delete_annotations(selected_only, 1, 1);
}

} // namespace

void build_viewer_annot_menu(const std::shared_ptr<menu>& root)
{
    const auto app = root ? root->get_application() : nullptr;
    // Without a root or an application, nothing is built.
    if (!app)
        return;
    const auto& text = app->get_localisation_table();
    auto m = app->create_menu(L"ANNOT", text["VIEWTYPE_2D_MENU_ANNOT"]);
    if (!m)
        return;
    // The 2D submenu stays empty until an update refills it.
    add_viewer_sub_menu(*app, m, L"ANNOT|2D", L"2D");
    // The separators carry the numbers 1 to 4 within "ANNOT".
    add_viewer_menu_separator(*app, m, L"ANNOT", 1);
    add_viewer_menu_item(*app, m, L"ANNOT|ANNOT_PROPAGATE", text["VIEWTYPE_2D_MENU_ANNOT_PROPAG"], 0);
    add_viewer_menu_separator(*app, m, L"ANNOT", 2);
    add_viewer_menu_item(*app, m, L"ANNOT|ANNOT_COPY", text["VIEWTYPE_2D_MENU_ANNOT_COPY"], 0);
    add_viewer_menu_item(*app, m, L"ANNOT|ANNOT_PASTE", text["VIEWTYPE_2D_MENU_ANNOT_PASTE"], 0);
    add_viewer_menu_separator(*app, m, L"ANNOT", 3);
    add_viewer_menu_item(*app, m, L"ANNOT|ANNOT_FONT_BIGGER", text["VIEWTYPE_2D_MENU_ANNOT_BIG_FONT"], 0);
    add_viewer_menu_item(*app, m, L"ANNOT|ANNOT_FONT_SMALLER", text["VIEWTYPE_2D_MENU_ANNOT_SMALL_FONT"], 0);
    add_viewer_menu_separator(*app, m, L"ANNOT", 4);
    add_viewer_menu_item(*app, m, L"ANNOT|ANNOT_DELETE", text["VIEWTYPE_2D_MENU_ANNOT_DEL_SEL"], 0);
    add_viewer_menu_item(*app, m, L"ANNOT|DELETE_FROM_SELECTED_IMAGES",
                         text["VIEWTYPE_2D_MENU_ANNOT_DEL_ALL_IN_SEL_IMG"], 0);
    add_viewer_menu_item(*app, m, L"ANNOT|DELETE_ALL", text["VIEWTYPE_2D_MENU_ANNOT_DEL_ALL"], 0);
    append_viewer_menu(*app, root, m, L"ANNOT", text["VIEWTYPE_2D_MENU_ANNOT"]);
}

void update_viewer_annot_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                    const viewer_menu_context& c)
{
    if (!item)
        return;
    const auto id = item->get_id();
    std::wstring command = annot_action_name(id);
    std::wstring category = L"IMGACTION";
    // The 2D entry is refilled and enabled on every update, provided it has a submenu.
    if (id == L"ANNOT|2D") {
        if (!item->has_sub_menu())
            return;
        refill_2d_menu(app, item, c);
        item->set_enabled(1);
        return;
    }
    if (id == L"ANNOT|ANNOT_FONT_BIGGER" || id == L"ANNOT|ANNOT_FONT_SMALLER") {
        item->set_enabled(1);
    } else if (!command.empty()) {
        // Copy, paste, delete and propagate cannot run without their action
        // and a container: disabled then (set below when both exist).
        item->set_enabled(0);
    } else if (id == L"ANNOT|DELETE_FROM_SELECTED_IMAGES") {
        // Enabled only with a controller that answers has_annotations(1); DELETE_ALL below asks
        // has_annotations(0).
        item->set_enabled(c.controller && c.controller->has_annotations(1) ? 1 : 0);
    } else if (id == L"ANNOT|DELETE_ALL") {
        item->set_enabled(c.controller && c.controller->has_annotations(0) ? 1 : 0);
    } else if (menu_id_starts_with(id, actions_prefix)) {
        // The action name is the id with the prefix removed, looked up in the current support set.
        const auto action =
            c.support_set ? c.support_set->find_annotation_action(id.substr(std::wstring(actions_prefix).size()))
                          : nullptr;
        if (action) {
            command = action->get_id();
            // Shortcuts of annotation actions come from the ANNOTACTION group instead of
            // IMGACTION.
            category = L"ANNOTACTION";
        }
        // Runs only on the one selected image: disabled otherwise.
        const int box = action ? single_selected_box(c.container) : -1;
        // box is non-negative only when action exists, so action is never dereferenced while null.
        item->set_enabled(box >= 0 && action->is_available(c.container, box) ? 1 : 0);
    }
    // Items that run no container action, such as the two deletions, keep the state set above and
    // get no shortcut.
    if (command.empty())
        return;
    const auto action = find_menu_action(c, command);
    // Without a container the state set above stays: the four fixed actions disabled, the font
    // items enabled.
    if (action && c.container)
        item->set_enabled(action->is_enabled(c.container) ? 1 : 0);
    set_menu_item_shortcut(app, item, category);
}

void execute_viewer_annot_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                     const viewer_menu_context& c)
{
    if (!item)
        return;
    const auto id = item->get_id();
    const auto command = annot_action_name(id);
    if (!command.empty()) {
        run_menu_action(c, command);
    } else if (id == L"ANNOT|DELETE_FROM_SELECTED_IMAGES") {
        delete_after_asking(app, c, "VIEWTYPE_2D_MENU_ANNOT_DEL_FROM_SEL_IMG", 1);
    } else if (id == L"ANNOT|DELETE_ALL") {
        delete_after_asking(app, c, "VIEWTYPE_2D_MENU_ANNOT_DEL_ALL_CONFIRM", 0);
    } else if (menu_id_starts_with(id, actions_prefix)) {
        const auto action =
            c.support_set ? c.support_set->find_annotation_action(id.substr(std::wstring(actions_prefix).size()))
                          : nullptr;
        const int box = action ? single_selected_box(c.container) : -1;
        // Availability is checked again at run time, since the selection may have changed after
        // the update.
        if (box >= 0 && action->is_available(c.container, box))
            action->execute(c.container, box);
    } else if (menu_id_starts_with(id, kinds_prefix)) {
        if (!c.support_set)
            return;
        const auto type = c.support_set->find_annotation_type(id.substr(std::wstring(kinds_prefix).size()));
        const auto tool = c.support_set->find_tool(L"IMGTOOL_SELECT_ANNOTATION");
        // A kind is applied by making annotation selection the mouse tool with that type; if the
        // type, the tool or the page type is missing, nothing happens.
        if (type && tool && c.page_type)
            c.page_type->set_mouse_tool(c.support_set, tool, type);
    }
}

} // namespace vemi
