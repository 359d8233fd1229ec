/*
 * Implements the 2D annotations toolbar widget and the platform-independent logic of its window.
 * The widget only makes the platform window. That window keeps a toolbar_button_list of a select
 * button plus one button per annotation type, added or removed per support set through
 * add_set_buttons. update_state shows the current set's buttons and then pushes the button that
 * matches the page type's current tool. A click goes through choose_annotation_type, which sets
 * the page type's mouse tool and pushes again. The Actions menu is built for each popup, and its
 * items' static callbacks reach the window again through the user object they carry.
 */
#include "viewer/page/oviewer_widget_annotations_2d.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/values/shortcut_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/shortcut_entries.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/oviewer_widget_annotations_2d_mfc.h"

#include <list>

namespace vemi {

namespace {

using annotations_2d_window = oviewer_page_type_toolbar_widget_2d_annotations_wnd;

// The action of `item` in the window's current support set, the current
// container and the image box of its one selected image (-1 unless exactly
// one image is selected).
std::shared_ptr<graphics::annotation_action> find_item_action(const std::shared_ptr<menu_item>& item,
                                                              const std::shared_ptr<void>& window,
                                                              std::shared_ptr<graphics::container_wnd>& container,
                                                              int& box)
{
    // box starts at -1 so that every early return means "no single image", which the callers' box
    // >= 0 checks reject.
    box = -1;
    // The user object is cast without a type check; build_actions_menu stores this window type as
    // that object.
    const auto w = std::static_pointer_cast<annotations_2d_window>(window);
    const auto set = w ? w->get_current_support_set() : nullptr;
    const auto action = set && item ? set->find_annotation_action(item->get_id()) : nullptr;
    // The container is looked up only once an action is found, so a null container covers both a
    // missing action and no active container.
    container = action ? w->get_active_container() : nullptr;
    if (!container)
        return nullptr;
    std::list<std::shared_ptr<graphics::image>> selected;
    container->get_selected_images(selected);
    // With zero selected images, or two or more, box stays -1; for example, three selected images
    // leave the item disabled.
    if (selected.size() == 1)
        box = container->get_image_box_index(selected.front());
    return action;
}

} // namespace

oviewer_page_type_toolbar_widget_2d_annotations::oviewer_page_type_toolbar_widget_2d_annotations(
    std::shared_ptr<application> app, std::wstring caption)
    : toolbar_widget(std::move(app), L"2D_ANNOTATIONS", std::move(caption))
{
}

oviewer_page_type_toolbar_widget_2d_annotations::~oviewer_page_type_toolbar_widget_2d_annotations() = default;

std::shared_ptr<toolbar_widget_wnd> oviewer_page_type_toolbar_widget_2d_annotations::create_window()
{
    // shared_from_this requires this widget to be owned by a shared_ptr already, as the factory at
    // the end of the file ensures.
    return std::make_shared<oviewer_page_type_toolbar_widget_2d_annotations_wnd_mfc>(shared_from_this());
}

oviewer_page_type_toolbar_widget_2d_annotations_wnd::~oviewer_page_type_toolbar_widget_2d_annotations_wnd() = default;

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::update_state()
{
    sync_and_relayout();
    show_current_tool();
}

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::show_current_tool()
{
    const auto set = get_current_support_set();
    const auto page_type = find_page_type();
    // Without a support set or a page type nothing can be armed, so every button is released.
    if (!set || !page_type) {
        set_pushed(0, nullptr);
        return;
    }
    type_ptr type;
    // get_current_tool also reports, through `type`, the annotation type armed with the tool.
    const auto tool = page_type->get_current_tool(set, &type);
    // There are three outcomes. Another tool, or none, pushes nothing. The annotation tool with a
    // type pushes that type's button. The annotation tool without a type pushes the select button
    // (flag 1).
    if (!tool || tool->get_id() != annotation_tool_id)
        set_pushed(0, nullptr);
    else if (type)
        set_pushed(0, type);
    else
        set_pushed(1, nullptr);
}

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::set_pushed(int flag, const type_ptr& type)
{
    // Only the raw pointer is passed; the list matches it against each record's locked subject.
    m_buttons.set_pushed(flag, type.get());
}

toolbar_button_list::record oviewer_page_type_toolbar_widget_2d_annotations_wnd::add_button(const set_ptr& set,
                                                                                           const type_ptr& type)
{
    // A type whose type flag is 0, or a (set, type) pair already listed, gets null, so the
    // platform override makes no button. A set with a null type falls through, and append rejects
    // it.
    if (type && (type->get_type_flag() == 0 || m_buttons.contains(set, type)))
        return nullptr;
    return m_buttons.append(set, type);
}

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::remove_button(const set_ptr& set, const type_ptr& type)
{
    m_buttons.remove(set, type);
}

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::add_set_buttons(const set_ptr& set, int add)
{
    // A nonzero `add` adds each non-null type of the set and zero removes them; add_button filters
    // out duplicates and flag-0 types.
    for (const auto& type : set->get_annotation_types()) {
        if (!type)
            continue;
        if (add)
            add_button(set, type);
        else
            remove_button(set, type);
    }
}

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::choose_annotation_type(const type_ptr& chosen)
{
    const auto set = get_current_support_set();
    const auto page_type = find_page_type();
    const auto& app = get_application();
    // The tool is looked up only when the page type, the application, its graphic manager and the
    // set all exist; otherwise only the host callback runs.
    const auto tool = page_type && app && app->get_graphic_manager() && set ? set->find_tool(annotation_tool_id)
                                                                             : nullptr;
    if (tool) {
        type_ptr current_type;
        const auto current = page_type->get_current_tool(set, &current_type);
        // Choosing what is already armed toggles it. Clicking the armed type again keeps the
        // annotation tool with no type (select). Clicking select while select is armed clears the
        // mouse tool. Any other choice arms the tool with the chosen type.
        if (current == tool && current_type == chosen)
            page_type->set_mouse_tool(set, chosen ? tool : nullptr, nullptr);
        else
            page_type->set_mouse_tool(set, tool, chosen);
        show_current_tool();
    }
    // The host callback runs even when no annotation tool was found.
    call_host_callback();
}

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::on_button_clicked(int id)
{
    // Unknown control ids, including 0, find no record and are ignored.
    const auto r = m_buttons.find_by_control(id);
    if (!r)
        return;
    if (r->special) {
        choose_annotation_type(nullptr);
        return;
    }
    // The subject is held weakly; once the annotation type is gone, its button's click does
    // nothing.
    if (const auto type = std::static_pointer_cast<graphics::annotation_type>(r->subject.lock()))
        choose_annotation_type(type);
}

std::shared_ptr<menu> oviewer_page_type_toolbar_widget_2d_annotations_wnd::build_actions_menu()
{
    const auto& app = get_application();
    if (!app)
        return nullptr;
    auto m = app->create_menu(L"ACTIONS", L"Actions");
    if (!m)
        return nullptr;
    // The window is stored as a type-erased pointer on the menu and on every item, for the static
    // callbacks to cast back.
    const std::shared_ptr<void> self = std::static_pointer_cast<annotations_2d_window>(shared_from_this());
    m->set_user_object(self);
    const auto set = get_current_support_set();
    if (!set)
        return m;
    const auto user = app->get_preference_set();
    const auto shortcuts = user ? user->find_property_set(L"PS_SHORTCUTS") : nullptr;
    const auto group = shortcuts ? shortcuts->find_group(L"ANNOTACTION") : nullptr;
    for (const auto& action : set->get_annotation_actions()) {
        // Actions whose in_menu is 0 stay out of the menu.
        if (!action || action->in_menu == 0)
            continue;
        auto item = app->create_menu_item(action->get_id(), action->get_title(), 0, 0, nullptr);
        if (!item)
            continue;
        if (group) {
            shortcut_base<wchar_t> found;
            int status = 0;
            int not_found = 0;
            db::find_shortcut_in_property_set(*group, action->get_id(), found, status, not_found);
            // A shortcut is set only when the lookup reports status 0 and no not-found flag;
            // otherwise the item has none.
            if (status == 0 && not_found == 0)
                item->set_shortcut(found.key, found.modifiers);
        }
        item->set_update_callback(&on_action_item_update);
        item->set_execute_callback(&on_action_item_command);
        item->set_user_object(self);
        m->append_item(item);
    }
    // Command ids are assigned once, after all items are appended.
    m->assign_command_ids();
    return m;
}

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::on_action_item_update(const std::shared_ptr<menu_item>& item,
                                                                                const std::shared_ptr<void>& window)
{
    if (!item)
        return;
    // The item is disabled first, so any failed lookup leaves it disabled.
    item->set_enabled(0);
    std::shared_ptr<graphics::container_wnd> container;
    int box = -1;
    const auto action = find_item_action(item, window, container, box);
    if (action && box >= 0 && action->is_available(container, box))
        item->set_enabled(1);
}

void oviewer_page_type_toolbar_widget_2d_annotations_wnd::on_action_item_command(
    const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& window)
{
    std::shared_ptr<graphics::container_wnd> container;
    int box = -1;
    const auto action = find_item_action(item, window, container, box);
    // Availability is checked again here rather than relying on the item's enabled state.
    if (action && box >= 0 && action->is_available(container, box))
        action->execute(container, box);
}

std::shared_ptr<toolbar_widget> create_2d_annotations_toolbar_widget(const std::shared_ptr<application>& app,
                                                                     const std::wstring& caption, const std::wstring&)
{
    // make_shared gives the widget the shared ownership that create_window's shared_from_this
    // needs.
    return std::make_shared<oviewer_page_type_toolbar_widget_2d_annotations>(app, caption);
}

} // namespace vemi
