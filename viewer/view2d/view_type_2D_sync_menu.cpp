/*
 * Builds, refreshes and runs the 2D view's synchronisation menu. build_sync_menu creates the
 * SYNCHRO menu with a mode submenu, two toggles and an offset submenu. The update entry points
 * read the active container's group into a sync_state, map each item id to enabled and checked
 * flags, and rebuild the offset submenu each time. The execute entry points turn the same ids into
 * calls on that container's synchro group. Offset item ids carry their value after the
 * SYNCHRO|SYNCOFFSET| prefix, and that text is parsed back with wcstod both when the item is
 * checked and when it is run.
 */
#include "viewer/view2d/view_type_2D_sync_menu.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_synchro_item.h"
#include "viewer/view2d/view_type_2D_custom_sync_wnd.h"
#include "viewer/view2d/view_type_2D_menus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <list>

namespace vemi {

namespace {

using synchro_ptr = std::shared_ptr<graphics::container_synchro_item>;
using container_ptr = std::shared_ptr<graphics::container_wnd>;

constexpr const wchar_t* offset_prefix = L"SYNCHRO|SYNCOFFSET|";

// The result is empty when there is no container or it reports no group; callers treat that as
// nothing to synchronise.
synchro_ptr group_of(const container_ptr& c)
{
    synchro_ptr group;
    if (c)
        c->get_synchro_item(group);
    return group;
}

// A disabled item is never shown checked.
void set_state(const std::shared_ptr<menu_item>& item, bool enabled, bool checked)
{
    item->set_enabled(enabled ? 1 : 0);
    item->set_check(enabled && checked ? 1 : 0);
}

void rebuild_offset_menu(application& app, const std::shared_ptr<menu_item>& item, const sync_state& s)
{
    const auto sub = item->get_sub_menu();
    if (!sub)
        return;
    // Items are cleared before the group test, so a container without a group shows an empty
    // submenu.
    sub->remove_all_items();
    if (!s.group)
        return;
    // Each added item carries the submenu's user object, which is the same context the other menu
    // items get.
    const auto context = item->get_user_object();
    const auto add = [&](const std::wstring& id, const std::wstring& text) {
        if (auto added = add_view_menu_item(app, sub, id, text, 0))
            added->set_user_object(context);
    };
    // Fixed offsets are listed in modes 1 to 4, with " mm" in modes 1 and 2 and as plain numbers
    // in 3 and 4. Example: a fixed value of 5 in mode 2 gives id SYNCHRO|SYNCOFFSET|5 with text "5
    // mm".
    if (s.mode >= 1 && s.mode <= 4) {
        for (const int fixed : sync_fixed_offsets) {
            const auto number = std::to_wstring(fixed);
            add(offset_prefix + number, s.mode <= 2 ? number + L" mm" : number);
        }
    }
    // The caption is empty outside modes 2 and 4, so the custom entry appears only there.
    const auto caption = sync_custom_offset_caption(app.get_localisation_table()["VIEWTYPE_2D_MENU_SYNC_SYNC_CUSTOM"],
                                                    s.mode, s.offset);
    if (!caption.empty())
        add(std::wstring(offset_prefix) + L"CUSTOM", caption);
}

} // namespace

// The comparison is exact, so 2.5 matches no integer offset and 5.0 matches a fixed 5.
bool sync_is_fixed_offset(double offset)
{
    return std::any_of(std::begin(sync_fixed_offsets), std::end(sync_fixed_offsets),
                       [offset](int fixed) { return offset == static_cast<double>(fixed); });
}

// When there is no group, every field but group keeps its default.
sync_state read_sync_state(const container_ptr& c)
{
    sync_state s;
    s.group = group_of(c);
    if (!s.group)
        return s;
    s.mode = s.group->get_mode();
    const auto entry = s.group->find_entry(c);
    // member is true when the group holds an entry for c, and resolved then comes from that entry.
    s.member = entry != nullptr;
    s.resolved = entry && entry->resolved;
    s.reference = s.group->is_reference_entry(c) != 0;
    s.offset = s.group->get_offset(c);
    return s;
}

void toggle_sync_membership(const synchro_ptr& group, const container_ptr& c, bool update_after)
{
    std::list<container_ptr> changed;
    const bool member = group->find_entry(c) != nullptr;
    // The second argument is the opposite of current membership. Containers the call reports in
    // changed are redrawn below at their current position.
    group->add_container(c, member ? 0 : 1, 0, 1, &changed, sync_offset_not_set);
    // update runs only when c is an entry after the call.
    if (update_after && group->find_entry(c))
        group->update(c, &changed);
    for (const auto& shown : changed) {
        if (shown)
            shown->set_position(shown->get_position(), 1);
    }
}

void run_custom_sync_offset(application& app, const container_ptr& c)
{
    const auto group = group_of(c);
    if (!group)
        return;
    const int mode = group->get_mode();
    // Modes 3 and 4 open the dialog with flag 1 and the others with 0. The current offset is shown
    // as the start value.
    const auto window = create_view_type_2D_custom_sync_wnd(mode == 3 || mode == 4 ? 1 : 0, app.shared_from_this(),
                                                           group->get_offset(c));
    // The offset is applied only when the dialog answers 1.
    if (!window || window->do_modal(c->get_window()) != 1)
        return;
    sync_set_offset(group, c, window->value, true);
}

void sync_set_offset(const synchro_ptr& group, const container_ptr& c, double offset, bool follow_reference)
{
    // add_container is called with the same flags used for membership, but with the given offset.
    group->add_container(c, 1, 0, 1, nullptr, offset);
    if (!follow_reference)
        return;
    std::shared_ptr<graphics::container_wnd> reference;
    // With follow_reference, the reference found for c is updated, if there is one.
    group->get_entry_reference(c, reference);
    if (reference)
        group->update(reference, nullptr);
}

void sync_make_reference(const synchro_ptr& group, const container_ptr& c)
{
    // A container that is not an entry is ignored. Otherwise it is registered with the third flag
    // set and the unset offset, then updated.
    if (!group->find_entry(c))
        return;
    group->add_container(c, 1, 1, 1, nullptr, sync_offset_not_set);
    group->update(c, nullptr);
}

bool sync_item_state(const std::wstring& id, const sync_state& s, bool& enabled, bool& checked)
{
    const bool has_group = s.group != nullptr;
    // Offset and reference items apply only to members in modes 2 and 4.
    const bool offsets_apply = s.member && (s.mode == 2 || s.mode == 4);
    static const wchar_t* const modes[] = {L"SYNCHRO|SYNCPARAM|POSABS", L"SYNCHRO|SYNCPARAM|POSOFF",
                                           L"SYNCHRO|SYNCPARAM|IDABS", L"SYNCHRO|SYNCPARAM|IDOFF"};
    // Mode ids map to 1 to 4 by array position, so IDABS is mode 3.
    for (int mode = 1; mode <= 4; ++mode) {
        if (id == modes[mode - 1]) {
            enabled = has_group;
            checked = s.mode == mode;
            return true;
        }
    }
    if (id == L"SYNCHRO|SYNCPARAM|LIMIT") {
        enabled = has_group;
        checked = has_group && s.group->get_option() != 0;
    } else if (id == L"SYNCHRO|SYNCHRONIZE") {
        enabled = has_group;
        checked = s.member;
    } else if (id == L"SYNCHRO|SYNCREF") {
        enabled = offsets_apply;
        checked = s.resolved && s.reference;
    } else if (id.rfind(offset_prefix, 0) == 0) {
        // Example: id SYNCHRO|SYNCOFFSET|10 gives rest "10", checked only when the resolved offset
        // equals 10.0. CUSTOM is checked for any offset that is not fixed.
        const auto rest = id.substr(std::wcslen(offset_prefix));
        enabled = offsets_apply && !s.reference;
        if (rest == L"CUSTOM")
            checked = s.resolved && !sync_is_fixed_offset(s.offset);
        else
            checked = s.resolved && s.offset == std::wcstod(rest.c_str(), nullptr);
    } else {
        // For an unknown id, enabled and checked are left untouched and false tells the caller not
        // to set the item.
        return false;
    }
    checked = enabled && checked;
    return true;
}

// The value is clamped before the cast, because converting NaN or an out-of-range double to int is
// undefined. Example: 3.9 gives 3, -3.9 gives -3, and 1e20 gives INT_MAX.
int sync_offset_as_int(double offset)
{
    if (std::isnan(offset))
        return 0;
    if (offset >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (offset <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(offset);
}

std::wstring sync_custom_offset_caption(const std::wstring& custom_text, int mode, double offset)
{
    // Example: mode 2 with 2.5 gives custom_text followed by " (2.500 mm)". Mode 4 with 7.8
    // truncates to 7 and shows " (7)" unless 7 is fixed. Other modes answer empty, which hides the
    // custom item.
    wchar_t number[400] = {};
    if (mode == 2) {
        if (sync_is_fixed_offset(offset))
            return custom_text;
        std::swprintf(number, std::size(number), L" (%0.3lf mm)", offset);
        return custom_text + number;
    }
    if (mode == 4) {
        const int whole = sync_offset_as_int(offset);
        if (sync_is_fixed_offset(whole))
            return custom_text;
        std::swprintf(number, std::size(number), L" (%d)", whole);
        return custom_text + number;
    }
    return {};
}

void build_sync_menu(const std::shared_ptr<menu>& root)
{
    // Nothing is built when root or its application is missing.
    const auto app = root ? root->get_application() : nullptr;
    if (!app)
        return;
    const auto& text = app->get_localisation_table();
    const auto context = root->get_user_object();
    auto m = app->create_menu(L"SYNCHRO", text["VIEWTYPE_2D_MENU_SYNC"]);
    if (!m)
        return;
    m->set_user_object(context);
    if (auto mode = add_view_sub_menu(*app, m, L"SYNCHRO|SYNCHROPARAM", text["VIEWTYPE_2D_MENU_SYNC_MODE"])) {
        add_view_menu_item(*app, mode, L"SYNCHRO|SYNCPARAM|POSABS", text["VIEWTYPE_2D_MENU_SYNC_SLICE_POS_ABS"], 0);
        add_view_menu_item(*app, mode, L"SYNCHRO|SYNCPARAM|POSOFF", text["VIEWTYPE_2D_MENU_SYNC_SLICE_POS_OFF"], 0);
        add_view_menu_item(*app, mode, L"SYNCHRO|SYNCPARAM|SEPARATOR1", std::wstring(), 1);
        add_view_menu_item(*app, mode, L"SYNCHRO|SYNCPARAM|IDABS", text["VIEWTYPE_2D_MENU_SYNC_SYNC_SLICE_ID_ABS"], 0);
        add_view_menu_item(*app, mode, L"SYNCHRO|SYNCPARAM|IDOFF", text["VIEWTYPE_2D_MENU_SYNC_SYNC_SLICE_ID_OFF"], 0);
        add_view_menu_item(*app, mode, L"SYNCHRO|SYNCPARAM|SEPARATOR2", std::wstring(), 1);
        add_view_menu_item(*app, mode, L"SYNCHRO|SYNCPARAM|LIMIT",
                           text["VIEWTYPE_2D_MENU_SYNC_SYNC_LIMIT_SAME_STUDY"], 0);
    }
    add_view_menu_item(*app, m, L"SYNCHRO|SYNCHRONIZE", text["VIEWTYPE_2D_MENU_SYNC_SYNC"], 0);
    add_view_menu_item(*app, m, L"SYNCHRO|SYNCREF", text["VIEWTYPE_2D_MENU_SYNC_SYNC_REF"], 0);
    add_view_sub_menu(*app, m, L"SYNCHRO|SYNCOFFSET", text["VIEWTYPE_2D_MENU_SYNC_SYNC_OFFSET"]);
    // The opener item attaches m to root. If it cannot be made, m is built but never appended.
    auto opener = app->create_menu_item(L"SYNCHRO", text["VIEWTYPE_2D_MENU_SYNC"], 0, 0, m);
    if (!opener)
        return;
    m->set_user_object(context);
    root->append_item(opener);
}

void update_sync_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    // Without an application, nothing is updated. The container comes from the menu context.
    if (const auto app = get_menu_item_application(item))
        update_sync_menu_entry(*app, item, get_menu_active_container(context));
}

void execute_sync_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    if (const auto app = get_menu_item_application(item))
        execute_sync_menu_entry(*app, item, get_menu_active_container(context));
}

void update_sync_menu_entry(application& app, const std::shared_ptr<menu_item>& item, const container_ptr& c)
{
    if (!item)
        return;
    const auto id = item->get_id();
    const auto s = read_sync_state(c);
    // The offset submenu opener is always enabled and unchecked; only its children change.
    if (id == L"SYNCHRO|SYNCOFFSET") {
        rebuild_offset_menu(app, item, s);
        set_state(item, true, false);
        return;
    }
    bool enabled = false, checked = false;
    if (sync_item_state(id, s, enabled, checked))
        set_state(item, enabled, checked);
}

void execute_sync_menu_entry(application& app, const std::shared_ptr<menu_item>& item, const container_ptr& c)
{
    const auto group = group_of(c);
    // Without a group nothing runs, including the membership toggle.
    if (!item || !group)
        return;
    const auto id = item->get_id();
    static const wchar_t* const modes[] = {L"SYNCHRO|SYNCPARAM|POSABS", L"SYNCHRO|SYNCPARAM|POSOFF",
                                           L"SYNCHRO|SYNCPARAM|IDABS", L"SYNCHRO|SYNCPARAM|IDOFF"};
    for (int mode = 1; mode <= 4; ++mode) {
        if (id == modes[mode - 1]) {
            // A mode choice returns at once; other ids fall through to the chain below.
            group->set_mode(mode);
            return;
        }
    }
    if (id == L"SYNCHRO|SYNCPARAM|LIMIT") {
        // The option flips between 0 and 1.
        group->set_option(group->get_option() ? 0 : 1);
    } else if (id == L"SYNCHRO|SYNCHRONIZE") {
        toggle_sync_membership(group, c, true);
    } else if (id == L"SYNCHRO|SYNCREF") {
        sync_make_reference(group, c);
    } else if (id == std::wstring(offset_prefix) + L"CUSTOM") {
        run_custom_sync_offset(app, c);
    } else if (id.rfind(offset_prefix, 0) == 0) {
        const auto rest = id.substr(std::wcslen(offset_prefix));
        // A fixed offset does not update the reference, unlike the dialog path.
        sync_set_offset(group, c, std::wcstod(rest.c_str(), nullptr), false);
    }
}

} // namespace vemi
