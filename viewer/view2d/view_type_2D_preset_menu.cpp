/*
 * Builds, decodes and runs the rows of the preset sub-menus for the four kinds "WL", "CL", "OT"
 * and "CF". read_preset_menu_sets reads the user and site preference sets and the label naming the
 * site's origin. build_preset_menu_entries turns them into an ordered row list whose ids encode
 * the row kind and, for presets, the set prefix and the preset id; fill_preset_menu hands those
 * rows to an adder. When an item is updated or run, classify_preset_menu_id maps its id back to a
 * row and preset. read_preset_menu_state and preset_menu_entry_look then decide its enabled and
 * checked look, and run_preset_menu_row applies a preset, memorizes the current window level or
 * opens an editor. with_kind maps a kind code to the container's matching get and apply members.
 */
#include "viewer/view2d/view_type_2D_preset_menu.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/session.h"
#include "core/menu/menu.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "graphics/container_wnd.h"
#include "gui/gui_menu.h"
#include "viewer/view2d/preference_window_request.h"
#include "viewer/view2d/view_type_2D_menus.h"

#include <list>
#include <type_traits>
#include <utility>

namespace vemi {

namespace {

// Placed after layout.id_prefix on preset rows, so site and user presets with the same id get
// distinct menu ids.
constexpr const wchar_t* site_prefix = L"CPRESET|";
constexpr const wchar_t* user_prefix = L"UPRESET|";

// The node of the application's current session, or empty.
std::shared_ptr<node> current_session_node(application& app)
{
    // The session may itself be a node; otherwise the node manager is asked, and the first node it
    // finds is used.
    const auto s = app.get_current_session();
    if (!s)
        return nullptr;
    if (auto as_node = std::dynamic_pointer_cast<node>(s))
        return as_node;
    const auto manager = app.get_node_manager();
    if (!manager)
        return nullptr;
    std::list<std::shared_ptr<node>> found;
    manager->find_nodes_by_session(nullptr, s, 1, found);
    return found.empty() ? nullptr : found.front();
}

void add_presets(std::vector<preset_menu_entry>& out, const preset_menu_layout& layout, const preset_set_ptr& set,
                 const std::wstring& prefix, preset_menu_row row, const std::wstring& indent)
{
    // Only active presets are listed, in the order their group holds them. Each id is layout
    // prefix, then set prefix, then preset id.
    for (const auto& preset : active_presets(set, layout.kind)) {
        preset_menu_entry e;
        e.id = layout.id_prefix + prefix + preset->id();
        e.text = indent + literal_menu_text(preset->name); // named by the user
        e.row = row;
        e.preset = preset;
        e.key = preset->shortcut_key;
        e.modifiers = preset->shortcut_modifiers;
        out.push_back(std::move(e));
    }
}

// The container's common-preset query and apply operation of a kind,
// handed to `body` (get, apply); empty for another kind.
template <typename Ptr, typename Member>
struct kind_member
{
    using preset_ptr = Ptr;
    // Keeps the preset pointer type next to the member pointer, so the generic lambdas can recover
    // it through decltype.
    Member member;
};

template <typename Ptr>
using get_member = void (graphics::container_wnd::*)(Ptr&, int&);
template <typename Ptr>
using apply_member = void (graphics::container_wnd::*)(const Ptr&, int, int, int);

template <typename Ptr>
auto member_pair(get_member<Ptr> get, apply_member<Ptr> apply)
{
    // first is the get member, second the apply member.
    return std::make_pair(kind_member<Ptr, get_member<Ptr>>{get}, kind_member<Ptr, apply_member<Ptr>>{apply});
}

template <typename Body>
preset_item_ptr with_kind(const std::wstring& kind, Body body)
{
    using c = graphics::container_wnd;
    // Unpacks the pair, so that body receives (get, apply).
    const auto run = [&body](auto pair) { return body(pair.first, pair.second); };
    if (kind == L"WL")
        return run(member_pair<c::window_level_ptr>(&c::get_common_window_level, &c::apply_window_level));
    if (kind == L"CL")
        return run(member_pair<c::color_lut_ptr>(&c::get_common_color_lut, &c::apply_color_lut));
    if (kind == L"OT")
        return run(member_pair<c::opacity_table_ptr>(&c::get_common_opacity_table, &c::apply_opacity_table));
    if (kind == L"CF")
        return run(
            member_pair<c::convolution_filter_ptr>(&c::get_common_convolution_filter, &c::apply_convolution_filter));
    // For an unknown kind, body is never called.
    return nullptr;
}

preset_item_ptr find_preset_in(const preset_set_ptr& set, const std::wstring& kind, const std::wstring& prefix,
                        const std::wstring& id)
{
    // If id is shorter than the prefix, the compare fails too, so the result is empty.
    if (id.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    for (const auto& preset : active_presets(set, kind)) {
        // Both the length and the suffix must match. Example: for the id prefix + "12", a preset
        // with id "1" is rejected by the length test.
        if (id.size() == prefix.size() + preset->id().size() && id.compare(prefix.size(), std::wstring::npos,
                                                                           preset->id()) == 0)
            return preset;
    }
    return nullptr;
}

} // namespace

preset_menu_sets read_preset_menu_sets(application& app, const std::wstring& local_text)
{
    preset_menu_sets sets;
    // The site set is returned through the pointer argument and the user set is the return value.
    sets.user = app.get_preference_set(&sets.site);
    const auto defaults = app.get_default_preference_set();
    // True only when there is a user set and it is the same object as the default set.
    sets.user_is_default = sets.user && sets.user == defaults;
    // The site's presets are named after the session they come from; without
    // one they are this workstation's own.
    const auto n = sets.user_is_default ? nullptr : current_session_node(app);
    sets.origin = n ? literal_menu_text(n->get_name()) : local_text;
    // The parent node's name follows in parentheses: a node "A" under a parent "B" gives "A (B)".
    if (const auto parent = n ? n->get_parent() : nullptr)
        sets.origin += L" (" + literal_menu_text(parent->get_name()) + L")";
    return sets;
}

std::vector<preset_item_ptr> active_presets(const preset_set_ptr& set, const std::wstring& kind)
{
    std::vector<preset_item_ptr> out;
    if (!set)
        return out;
    // A missing set or group gives an empty list; null and inactive presets are skipped below.
    const auto group = set->groups.find(kind);
    if (group == set->groups.end())
        return out;
    for (const auto& preset : group->second) {
        if (preset && preset->active != 0)
            out.push_back(preset);
    }
    return out;
}

std::vector<preset_menu_entry> build_preset_menu_entries(const preset_menu_layout& layout,
                                                         const preset_menu_sets& sets)
{
    std::vector<preset_menu_entry> out;
    const auto add = [&](const std::wstring& name, const std::wstring& text, preset_menu_row row) {
        preset_menu_entry e;
        e.id = layout.id_prefix + name;
        e.text = text;
        e.row = row;
        out.push_back(std::move(e));
    };
    // The reset row and the first separator always come first.
    add(layout.reset_id, layout.reset_text, preset_menu_row::reset);
    add(L"SEPARATOR1", {}, preset_menu_row::separator);
    // Headings appear unless the user set is the default and there is no site set; in that case
    // preset rows are not indented.
    const bool headings = !sets.user_is_default || sets.site != nullptr;
    const std::wstring indent = headings ? L"    " : L"";
    const auto listed_before = out.size();
    if (sets.site) {
        if (headings)
            add(layout.site_heading_id, layout.presets_text + L" - " + sets.origin, preset_menu_row::site_heading);
        add_presets(out, layout, sets.site, site_prefix, preset_menu_row::site_preset, indent);
    }
    if (sets.user) {
        if (headings)
            add(L"FROM_USER", layout.presets_text + L" - " + layout.personal_text, preset_menu_row::user_heading);
        add_presets(out, layout, sets.user, user_prefix, preset_menu_row::user_preset, indent);
    }
    bool listed = false;
    // Only rows after the first separator that carry a preset count, so a heading alone adds no
    // SEPARATOR2.
    for (auto i = listed_before; i < out.size(); ++i)
        listed = listed || out[i].preset != nullptr;
    if (listed)
        add(L"SEPARATOR2", {}, preset_menu_row::separator);
    // One memorize row for each set that exists.
    if (layout.memorize) {
        if (sets.site)
            add(L"CEDITOR", layout.memorize_text + L" - " + sets.origin, preset_menu_row::site_memorize);
        if (sets.user)
            add(L"UEDITOR", layout.memorize_text + L" - " + layout.personal_text, preset_menu_row::user_memorize);
    }
    if (layout.manually) {
        add(L"SEPARATOR3", {}, preset_menu_row::separator);
        add(L"MANUALLY", layout.manually_text, preset_menu_row::manually);
    }
    // The editor row always comes last.
    add(L"EDITOR", layout.editor_text, preset_menu_row::editor);
    return out;
}

void fill_preset_menu(const std::vector<preset_menu_entry>& entries, const preset_menu_adder& add)
{
    for (const auto& e : entries) {
        const auto item = add(e.id, e.text, e.kind());
        // Shortcuts go only on preset rows, and only when the adder made an item.
        if (item && e.preset)
            item->set_shortcut(e.key, e.modifiers);
    }
}

preset_item_ptr find_preset_by_menu_id(const preset_menu_layout& layout, const preset_menu_sets& sets,
                                       const std::wstring& id)
{
    // The site set is searched before the user set; the prefix already tells them apart.
    if (auto found = find_preset_in(sets.site, layout.kind, layout.id_prefix + site_prefix, id))
        return found;
    return find_preset_in(sets.user, layout.kind, layout.id_prefix + user_prefix, id);
}

bool classify_preset_menu_id(const preset_menu_layout& layout, const preset_menu_sets& sets, const std::wstring& id,
                             preset_menu_row& row, preset_item_ptr& preset)
{
    // Cleared first, so a false return never leaves an old preset behind.
    preset.reset();
    const auto& p = layout.id_prefix;
    if (id.compare(0, p.size(), p) != 0)
        return false;
    const std::wstring name = id.substr(p.size());
    // A set-prefixed id always classifies as a preset row, even when its preset is gone or
    // inactive; the row's preset is then empty and it shows disabled.
    if (name.rfind(site_prefix, 0) == 0 || name.rfind(user_prefix, 0) == 0) {
        row = name.rfind(site_prefix, 0) == 0 ? preset_menu_row::site_preset : preset_menu_row::user_preset;
        preset = find_preset_by_menu_id(layout, sets, id);
        return true;
    }
    struct named
    {
        const std::wstring& name;
        preset_menu_row row;
        bool present;
    };
    // named holds references, so these strings must stay alive while rows is used.
    const std::wstring from_user = L"FROM_USER", c_editor = L"CEDITOR", u_editor = L"UEDITOR",
                       manually = L"MANUALLY", editor = L"EDITOR";
    const named rows[] = {
        {layout.reset_id, preset_menu_row::reset, true},
        {layout.site_heading_id, preset_menu_row::site_heading, true},
        {from_user, preset_menu_row::user_heading, true},
        {c_editor, preset_menu_row::site_memorize, layout.memorize},
        {u_editor, preset_menu_row::user_memorize, layout.memorize},
        {manually, preset_menu_row::manually, layout.manually},
        {editor, preset_menu_row::editor, true},
    };
    for (const auto& r : rows) {
        // An empty name in the layout never matches. The memorize and manually rows are recognized
        // only when the layout turns them on.
        if (r.present && !r.name.empty() && name == r.name) {
            row = r.row;
            return true;
        }
    }
    // Any name starting with "SEPARATOR" is a separator.
    if (name.rfind(L"SEPARATOR", 0) == 0) {
        row = preset_menu_row::separator;
        return true;
    }
    return false;
}

preset_menu_state read_preset_menu_state(const std::shared_ptr<graphics::container_wnd>& container,
                                         const std::wstring& kind)
{
    preset_menu_state s;
    // Without a container every flag stays false; for an unsupported kind, the current preset is
    // not read.
    if (!container)
        return s;
    s.container = true;
    s.image_box = container->get_current_image_box() != nullptr;
    s.has_image_box = container->has_current_image_box() != 0;
    s.supported = container->supports_property(1, kind) != 0;
    if (!s.supported)
        return s;
    int mixed = 0;
    // Calls the kind's get member and widens its typed pointer to the generic preset pointer. For
    // an unknown kind, current stays empty.
    s.current = with_kind(kind, [&](auto get, auto) {
        typename decltype(get)::preset_ptr p;
        ((*container).*get.member)(p, mixed);
        return preset_item_ptr(p);
    });
    s.mixed = mixed != 0;
    return s;
}

preset_menu_look preset_menu_entry_look(const preset_menu_layout& layout, preset_menu_row row,
                                        const preset_item_ptr& preset, const preset_menu_state& state)
{
    preset_menu_look look;
    switch (row) {
    case preset_menu_row::editor:
        look.enabled = true;
        break;
    case preset_menu_row::reset:
        look.enabled = state.supported;
        // Example: with the kind supported, no common preset, mixed 0, a layout that allows the
        // check and, if it asks for one, a current image box, reset shows checked.
        look.checked = look.enabled && !layout.reset_never_checked && !state.current && !state.mixed &&
                       (!layout.reset_check_needs_image_box || state.image_box);
        break;
    case preset_menu_row::site_preset:
    case preset_menu_row::user_preset:
        look.enabled = state.supported && preset != nullptr;
        // Checked when this row's preset is the very object the container reports as common.
        look.checked = look.enabled && state.current == preset;
        break;
    case preset_menu_row::site_memorize:
    case preset_menu_row::user_memorize:
        // Memorize needs a current image box; manually needs has_current_image_box to be non-zero.
        look.enabled = state.image_box;
        break;
    case preset_menu_row::manually:
        look.enabled = state.has_image_box;
        break;
    // Separators and headings keep the look's default values.
    case preset_menu_row::separator:
    case preset_menu_row::site_heading:
    case preset_menu_row::user_heading:
        break;
    }
    return look;
}

void apply_preset(const std::shared_ptr<graphics::container_wnd>& container, const std::wstring& kind,
                  const preset_item_ptr& preset)
{
    if (!container)
        return;
    // An empty preset clears; a preset of another class is refused.
    with_kind(kind, [&](auto, auto apply) {
        const auto p = std::dynamic_pointer_cast<typename decltype(apply)::preset_ptr::element_type>(preset);
        if (p || !preset)
            ((*container).*apply.member)(p, 1, 1, 1);
        // The result is empty only because with_kind needs a return value.
        return preset_item_ptr();
    });
}

void run_preset_menu_row(application& app, const std::shared_ptr<graphics::container_wnd>& container,
                         const std::wstring& kind, preset_menu_row row, const preset_item_ptr& preset,
                         const preset_command_rules& rules)
{
    // The editor opens even without a container.
    if (row == preset_menu_row::editor) {
        open_preset_editor(app, kind);
        return;
    }
    if (!container)
        return;
    const auto apply = [&](const preset_item_ptr& p) {
        apply_preset(container, kind, p);
        // After applying, the container's current position is set again with flag 1.
        if (rules.show_position)
            container->set_position(container->get_position(), 1);
    };
    switch (row) {
    case preset_menu_row::reset:
        apply(nullptr);
        break;
    case preset_menu_row::site_memorize:
        // The preference page creates the preset in the site set for 4.
        memorize_window_level(app, container, 4);
        break;
    case preset_menu_row::user_memorize:
        // The user set's memorize passes the rules' value, not 4.
        memorize_window_level(app, container, rules.user_memorize_second);
        break;
    case preset_menu_row::manually:
        container->open_manual_window_level();
        break;
    case preset_menu_row::site_preset:
    case preset_menu_row::user_preset:
        // A preset row whose preset was not found does nothing.
        if (preset)
            apply(preset);
        break;
    default:
        break;
    }
}

std::wstring preset_editor_page(const std::wstring& kind)
{
    if (kind == L"WL")
        return L"WINDOW LEVELS";
    if (kind == L"CL")
        return L"COLOR LUTS";
    if (kind == L"OT")
        return L"OPACITY TABLES";
    if (kind == L"CF")
        return L"CONVOLUTION FILTERS";
    // An unknown kind gives an empty page, and open_preset_editor then opens nothing.
    return {};
}

void open_preset_editor(application& app, const std::wstring& kind)
{
    preference_window_request request;
    request.page_name = preset_editor_page(kind);
    if (!request.page_name.empty())
        open_preference_window(app, request);
}

void memorize_window_level(application& app, const std::shared_ptr<graphics::container_wnd>& container, int second)
{
    if (!container)
        return;
    // The new preset comes from the application; if it is no window_level_base, nothing opens.
    const auto preset = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(app.create_window_level({}, {}));
    if (!preset)
        return;
    double center = 0.0;
    double width = 0.0;
    // When the container gives no window values, the preset is filled with center 50 and width
    // 200.
    if (!container->get_window_values(center, width)) {
        center = 50.0;
        width = 200.0;
    }
    preset->set_width(width);
    preset->set_center(center);
    preference_window_request request;
    request.page_name = L"WINDOW LEVELS";
    request.first = 1;
    request.second = second;
    request.third = 1;
    // The preference page gets the new preset as its first reference.
    request.first_reference = preset;
    open_preference_window(app, request);
}

} // namespace vemi
