/*
 * Fakes for testing how the 2D view builds and updates its menus. menu_application answers
 * preference sets, a session, a node manager and a preference window from public fields, and it
 * builds menus through a weak self-reference that make_app sets. make_preset builds presets of
 * four kinds. fake_action and fake_support_set expose container actions that record their runs.
 * menu_container answers the EDIT, IMAGE and preset queries from fields and appends a text line to
 * `calls` for each operation. update_all drives every menu entry's update handler, and built_root
 * builds the full menu tree that tests inspect.
 */
#pragma once

// Fakes for the 2D view's menu tests: an application making menus with
// preference sets, a session node and a preference window; a support set of
// recording actions; a container answering the EDIT, IMAGE and preset
// queries from fields and recording what it is asked; menu dumps.

#include "core/application.h"
#include "core/managers/node_base.h"
#include "core/managers/node_manager.h"
#include "core/managers/session.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "core/values/shortcut_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/window_level_base.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/renderer.h"
#include "gui/wnd.h"
#include "platform/dc.h"
#include "viewer/view2d/preference_window_request.h"
#include "viewer/view2d/view_type_2D_edit_menu.h"
#include "viewer/view2d/view_type_2D_image_menu.h"
#include "viewer/view2d/view_type_2D_menus.h"
#include "viewer/view2d/view_type_2D_sync_menu.h"

#include "viewer/menu_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vemi::view_menu_testing {

using menu_testing::dump;
using menu_testing::sub_menu_of;

// Application fake for the menu tests. Each query returns the matching public field unchanged.
class menu_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    // Fills the caller's site slot with site_set when a slot is passed, and returns user_set.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            *site = site_set;
        return user_set;
    }
    std::shared_ptr<preference_set> get_default_preference_set() const override { return default_set; }
    std::shared_ptr<session> get_current_session() const override { return current_session; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    std::shared_ptr<preference_item> create_window_level(const std::wstring& id, const std::wstring& name) override
    {
        // Setting makes_window_levels to false makes creation fail, so tests can exercise that
        // path. Otherwise the result is a "WL" preset with the given id and name.
        if (!makes_window_levels)
            return nullptr;
        return db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", id, name);
    }
    std::shared_ptr<menu> create_menu(const std::wstring& id, const std::wstring& text) override
    {
        // Menus get the application from `self`. `self` is empty unless the application came from
        // make_app, and then menus get a null application.
        return vemi::create_menu(self.lock(), id, text);
    }
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command_id,
                                                int separator, const std::shared_ptr<menu>& sub_menu) override
    {
        return vemi::create_menu_item(id, text, command_id, separator, sub_menu);
    }
    std::shared_ptr<wnd> get_user_preference_wnd() override { return preference_window; }

    // Set by make_app.
    std::weak_ptr<menu_application> self;
    // Texts for the EDIT and Synchro menu keys.
    localisation_table table{localisation_table::map_type{
        {"VIEWTYPE_2D_MENU_EDIT", L"Edit"},
        {"VIEWTYPE_2D_MENU_EDIT_SELECT_ALL", L"Select All"},
        {"VIEWTYPE_2D_MENU_EDIT_UNSELECT_ALL", L"Unselect All"},
        {"VIEWTYPE_2D_MENU_EDIT_INVERSE_SEL", L"Inverse the Selection"},
        {"VIEWTYPE_2D_MENU_EDIT_HIDE_SEL", L"Hide Selected Images"},
        {"VIEWTYPE_2D_MENU_EDIT_SHOW_SEL", L"Show Selected Images"},
        {"VIEWTYPE_2D_MENU_EDIT_SHOW_HIDDEN", L"Show Hidden Images"},
        {"VIEWTYPE_2D_MENU_EDIT_SHOW_KEY", L"Show Only the Key Images"},
        {"VIEWTYPE_2D_MENU_SYNC", L"Synchro"},
        {"VIEWTYPE_2D_MENU_SYNC_MODE", L"Synchronize Mode"},
        {"VIEWTYPE_2D_MENU_SYNC_SLICE_POS_ABS", L"Slice Position - Absolute"},
        {"VIEWTYPE_2D_MENU_SYNC_SLICE_POS_OFF", L"Slice Position - Offset"},
        {"VIEWTYPE_2D_MENU_SYNC_SYNC_SLICE_ID_ABS", L"Slice ID - Absolute"},
        {"VIEWTYPE_2D_MENU_SYNC_SYNC_SLICE_ID_OFF", L"Slice ID - Offset"},
        {"VIEWTYPE_2D_MENU_SYNC_SYNC_LIMIT_SAME_STUDY", L"Limit to the Same Study"},
        {"VIEWTYPE_2D_MENU_SYNC_SYNC", L"Synchronize"},
        {"VIEWTYPE_2D_MENU_SYNC_SYNC_REF", L"Reference"},
        {"VIEWTYPE_2D_MENU_SYNC_SYNC_OFFSET", L"Offset"},
        {"VIEWTYPE_2D_MENU_SYNC_SYNC_CUSTOM", L"Custom"},
    }};
    std::shared_ptr<preference_set> user_set;
    std::shared_ptr<preference_set> site_set;
    std::shared_ptr<preference_set> default_set;
    std::shared_ptr<session> current_session;
    std::shared_ptr<node_manager> nodes;
    bool makes_window_levels = true;
    std::shared_ptr<wnd> preference_window;
};

// A session and the node that holds it (under `parent` in the manager).
class test_session final : public session
{
public:
    // A fixed identifier, "S1".
    std::wstring get_identifier() const override { return L"S1"; }
};

class session_node final : public node_base
{
public:
    // A node with the given name and an optional session. It returns that session as given, so it
    // may be null.
    session_node(std::shared_ptr<application> app, std::wstring name, std::shared_ptr<session> s = nullptr)
        : node_base(std::move(app), {}, L"", std::move(name), L"", {}), own_session(std::move(s))
    {
    }
    std::shared_ptr<session> get_session() override { return own_session; }
    std::shared_ptr<session> own_session;
};

inline std::shared_ptr<menu_application> make_app()
{
    auto app = std::make_shared<menu_application>();
    // Sets the weak self-reference that create_menu needs.
    app->self = app;
    return app;
}

// A preset of a kind ("WL", "CL", "OT", "CF") with that id and name.
inline std::shared_ptr<db::preference_item_base<wchar_t>> make_preset(const std::wstring& kind, const std::wstring& id,
                                                                      const std::wstring& name, int active = 1)
{
    std::shared_ptr<db::preference_item_base<wchar_t>> p;
    // Any kind other than "WL", "CL" or "OT" gives a convolution filter, so for example "XX" also
    // makes a "CF"-style preset stored under kind "XX". `active` defaults to 1.
    if (kind == L"WL")
        p = db::owindow_level_base_1_0_0_0<wchar_t>::create(kind, L"1.0.0.0", id, name);
    else if (kind == L"CL")
        p = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(kind, L"1.0.0.0", id, name);
    else if (kind == L"OT")
        p = db::oopacity_table_base_1_0_0_0<wchar_t>::create(kind, L"1.0.0.0", id, name);
    else
        p = db::oconvolution_filter_base_1_0_0_0<wchar_t>::create(kind, L"1.0.0.0", id, name);
    p->active = active;
    return p;
}

// A preference window that keeps the requests it was opened with.
class recording_preference_wnd final : public wnd, public preference_window_target
{
public:
    using wnd::wnd;
    // Opens nothing. Each request is stored, so tests can check where the view asked to open the
    // preferences.
    void open_at(const preference_window_request& request) override { requests.push_back(request); }
    std::vector<preference_window_request> requests;
};

// An action whose title is its id and whose enabled state comes from a field. Each execute records
// the value it got and reports 1.
class fake_action final : public graphics::container_action
{
public:
    explicit fake_action(std::wstring id = L"SELECT_ALL") : id(std::move(id)) {}
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return id; }
    int is_enabled(const std::shared_ptr<graphics::container_wnd>&) override { return enabled; }
    int execute(const std::shared_ptr<graphics::container_wnd>&, int value) override
    {
        runs.push_back(value);
        return 1;
    }
    std::wstring id;
    int enabled = 1;
    std::vector<int> runs;
};

class fake_support_set final : public graphics::container_support_set
{
public:
    std::list<std::shared_ptr<graphics::container_tool>> get_tools() const override { return {}; }
    std::list<std::shared_ptr<graphics::container_action>> get_actions() const override { return {}; }
    std::list<std::shared_ptr<graphics::annotation_action>> get_annotation_actions() const override { return {}; }
    std::shared_ptr<graphics::container_tool> find_tool(const std::wstring&) const override { return {}; }
    // The single `action` is checked first, then `actions` in order. The first id match wins, and
    // null means none matched.
    std::shared_ptr<graphics::container_action> find_action(const std::wstring& id) const override
    {
        if (action && id == action->get_id())
            return action;
        for (const auto& a : actions)
            if (a->get_id() == id)
                return a;
        return nullptr;
    }
    std::shared_ptr<graphics::annotation_action> find_annotation_action(const std::wstring&) const override
    {
        return {};
    }
    std::shared_ptr<fake_action> action;
    std::vector<std::shared_ptr<fake_action>> actions;
};

// A container answering the EDIT queries from flags and recording the
// operations asked of it.
class menu_container final : public graphics::container_wnd
{
public:
    // Container fake. EDIT queries come from the visibility flags. Each EDIT operation only
    // appends a text line to `calls`.
    explicit menu_container(std::shared_ptr<application> app) : container_wnd(std::move(app)) {}
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        // A fixed 10 x 10 client area at the origin. The result is always 1.
        x = y = 0, w = h = 10;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 1; }
    void get_support_set(std::shared_ptr<graphics::container_support_set>& out) override { out = support; }
    void get_synchro_item(std::shared_ptr<graphics::container_synchro_item>& out) override { out = group; }
    using container_wnd::set_position;
    // Always 3. set_position only records the pair and never changes this answer.
    int get_position() override { return 3; }
    void set_position(int position, int redraw) override { shown.push_back({position, redraw}); }
    int has_visible_selected_images() override { return visible_selected; }
    int has_hidden_images() override { return hidden; }
    int has_visible_images() override { return visible; }
    int has_key_images() override { return key; }
    void unselect_images(const std::shared_ptr<graphics::renderer>& keep) override
    {
        // Records "unselect (keep)" when a renderer to keep is given, and "unselect" otherwise.
        calls.push_back(keep ? L"unselect (keep)" : L"unselect");
    }
    void invert_selection() override { calls.push_back(L"invert"); }
    void hide_selected_images() override { calls.push_back(L"hide selected"); }
    void show_only_selected_images() override { calls.push_back(L"show only selected"); }
    void show_hidden_images() override { calls.push_back(L"show hidden"); }
    void show_only_key_images() override { calls.push_back(L"show only key"); }

    // IMAGE menu and preset answers.
    void get_matrix(int& r, int& c) override
    {
        r = rows;
        c = columns;
    }
    // Stores and records. For example set_matrix(2, 3, 1) records "matrix 2x3 notify 1", and
    // get_matrix then returns 2 and 3.
    void set_matrix(int r, int c, int notify) override
    {
        rows = r;
        columns = c;
        calls.push_back(L"matrix " + std::to_wstring(r) + L"x" + std::to_wstring(c) + L" notify " +
                        std::to_wstring(notify));
    }
    std::shared_ptr<graphics::renderer> get_current_image_box() override { return image_box; }
    int has_current_image_box() override { return has_image_box; }
    void collect_selected_renderers(std::list<std::shared_ptr<graphics::renderer>>& out) override
    {
        out = selected;
    }
    int get_filter_mode() override { return filter_mode; }
    int get_overlays_shown() override { return overlays; }
    void set_overlays_shown(int shown, int redraw, int notify) override
    {
        overlays = shown;
        // The three numbers are written without separators: set_overlays_shown(1, 0, 1) records
        // "overlays 101".
        calls.push_back(L"overlays " + std::to_wstring(shown) + std::to_wstring(redraw) + std::to_wstring(notify));
    }
    int can_calibrate() override { return calibrates; }
    void calibrate() override { calls.push_back(L"calibrate"); }
    void open_manual_window_level() override { calls.push_back(L"manual window level"); }
    void get_scout_item(std::shared_ptr<graphics::container_scout_item>& out) override { out = scout; }
    int supports_property(int scope, const std::wstring& kind) override
    {
        // Answers only for scope 1, and tests `kind` as a substring of `supported`. With "WL CL",
        // both "WL" and "CL" are answered, and so is any other substring such as "L".
        return scope == 1 && supported.find(kind) != std::wstring::npos ? 1 : 0;
    }
    void get_common_window_level(window_level_ptr& out, int& m) override
    {
        // Each getter casts the one `common` preset to its own kind, so a "CL" preset yields null
        // here while `mixed` is still reported.
        out = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(common);
        m = mixed;
    }
    void get_common_color_lut(color_lut_ptr& out, int& m) override
    {
        out = std::dynamic_pointer_cast<db::color_lut_base<wchar_t>>(common);
        m = mixed;
    }
    void get_common_opacity_table(opacity_table_ptr& out, int& m) override
    {
        out = std::dynamic_pointer_cast<db::opacity_table_base<wchar_t>>(common);
        m = mixed;
    }
    void get_common_convolution_filter(convolution_filter_ptr& out, int& m) override
    {
        out = std::dynamic_pointer_cast<db::convolution_filter_base<wchar_t>>(common);
        m = mixed;
    }
    void apply_window_level(const window_level_ptr& p, int n, int r, int g) override { applied(L"WL", p, n, r, g); }
    void apply_color_lut(const color_lut_ptr& p, int n, int r, int g) override { applied(L"CL", p, n, r, g); }
    void apply_opacity_table(const opacity_table_ptr& p, int n, int r, int g) override { applied(L"OT", p, n, r, g); }
    void apply_convolution_filter(const convolution_filter_ptr& p, int n, int r, int g) override
    {
        applied(L"CF", p, n, r, g);
    }
    int get_window_values(double& c, double& w) override
    {
        // Fills in the stored centre and width, and returns same_window as the result.
        c = center;
        w = width;
        return same_window;
    }
    void applied(const wchar_t* kind, const std::shared_ptr<db::preference_item_base<wchar_t>>& p, int n, int r,
                 int g)
    {
        // For example, applying a preset named "Lung" with arguments 1, 0, 1 records "apply WL
        // Lung 101". A null preset is recorded as "none".
        calls.push_back(std::wstring(L"apply ") + kind + L" " + (p ? p->name : L"none") + L" " + std::to_wstring(n) +
                        std::to_wstring(r) + std::to_wstring(g));
    }

    // Preset and matrix state. The matrix starts at 1 x 1, every flag starts at 0, and scout,
    // image_box and common start null.
    int rows = 1, columns = 1;
    std::shared_ptr<graphics::renderer> image_box;
    std::list<std::shared_ptr<graphics::renderer>> selected;
    int has_image_box = 0;
    int filter_mode = 0, overlays = 0, calibrates = 0;
    std::shared_ptr<graphics::container_scout_item> scout;
    // Checked by supports_property as a substring.
    std::wstring supported; // the kinds answered, such as "WL CL"
    std::shared_ptr<db::preference_item_base<wchar_t>> common;
    int mixed = 0;
    double center = 0.0, width = 0.0;
    int same_window = 0;
    int visible_selected = 0, hidden = 0, visible = 0, key = 0;
    std::shared_ptr<fake_support_set> support;
    std::shared_ptr<graphics::container_synchro_item> group;
    // Text lines of the operations asked of the container, in order. `shown` holds (position,
    // redraw) for each set_position call.
    std::vector<std::wstring> calls;
    std::vector<std::pair<int, int>> shown;
};

// Runs every item's update handler with `container` (and `propagate` for
// the IMAGE menu), depth first, each opening item before its sub-menu.
inline void update_all(application& app, const std::shared_ptr<menu>& m,
                       const std::shared_ptr<graphics::container_wnd>& container,
                       const std::shared_ptr<graphics::container_propagate_item>& propagate = nullptr)
{
    for (int i = 0; m && i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        if (item->get_id().rfind(L"EDIT|", 0) == 0)
            update_edit_menu_entry(app, item, container);
        else if (item->get_id().rfind(L"IMAGE|", 0) == 0)
            update_image_menu_entry(app, item, container, propagate);
        else if (item->get_id().rfind(L"SYNCHRO|", 0) == 0)
            update_sync_menu_entry(app, item, container);
        if (item->has_sub_menu())
            update_all(app, item->get_sub_menu(), container, propagate);
    }
}

inline std::shared_ptr<menu> built_root(const std::shared_ptr<menu_application>& app)
{
    // A "ROOT" menu filled with the view's menus by build_view_menus.
    auto root = app->create_menu(L"ROOT", L"root");
    build_view_menus(root);
    return root;
}

inline void bind_shortcut(const std::shared_ptr<menu_application>& app, const std::wstring& category, const std::wstring& name,
                          int key, std::uint8_t modifiers)
{
    // Binds the shortcut in the application's user preference set.
    menu_testing::bind_shortcut(app->user_set, category, name, key, modifiers);
}

} // namespace vemi::view_menu_testing
