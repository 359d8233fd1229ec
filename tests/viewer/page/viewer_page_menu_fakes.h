/*
 * Lets a menu test run the viewer page's menus against objects whose answers it sets field by
 * field and whose effects it reads back from vectors. make_app gives the application a page-type
 * manager; built_root has build_viewer_page_menus fill a fresh root menu; set_tree_context then
 * gives every menu and item the object their handlers act on, and update_all runs each item's
 * update handler with that object, which is why the context must be set first. The application,
 * page type, page window, container, controller, actions and annotation actions answer queries
 * from public fields and append each request to a list, such as calls, runs, deletions, questions
 * or closed_series, for the test to compare.
 */
#pragma once

// Fakes for the viewer page's menus: an application with preference sets,
// a page-type manager and opened patients; the viewer page type, page and
// page window; a container with its controller, support set, tools,
// actions, annotation actions and kinds.  Every fake records what it is
// asked to do.

#include "core/application.h"
#include "core/managers/base_manager.h"
#include "core/managers/report_manager.h"
#include "core/menu/menu.h"
#include "core/pages/page.h"
#include "core/text/localisation_table.h"
#include "core/values/shortcut_base.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/image.h"
#include "platform/dc.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/viewer_page_menus.h"
#include "viewer/page/viewer_page_wnd.h"
#include "viewer/view2d/preference_window_request.h"

#include "viewer/menu_test_support.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vemi::page_menu_testing {

using menu_testing::dump;
using menu_testing::sub_menu_of;

using page_type_manager = simple_manager<page_type>;

// Every override answers from a public field or forwards to a free function; fields the test
// leaves unset come back as null pointers.
class menu_app : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<preference_set> get_default_preference_set() const override { return default_set; }
    // Hands back the user set, and writes the site set through `site` only when a pointer is
    // given, so a caller passing nullptr learns nothing about the site set.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            *site = site_set;
        return user_set;
    }
    // Uses shared_from_this, so the application must already be owned by a shared_ptr, as make_app
    // arranges, before any menu is built.
    std::shared_ptr<menu> create_menu(const std::wstring& id, const std::wstring& text) override
    {
        return vemi::create_menu(shared_from_this(), id, text);
    }
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command_id,
                                                int separator, const std::shared_ptr<menu>& sub_menu) override
    {
        return vemi::create_menu_item(id, text, command_id, separator, sub_menu);
    }
    std::shared_ptr<wnd> get_user_preference_wnd() override { return preference_window; }
    std::shared_ptr<simple_manager<page_type>> get_page_type_manager() const override { return page_types; }
    // Appends to `out` without clearing it, so a caller that passes a non-empty list gets the
    // earlier entries followed by the patients.
    void get_opened_patients(std::list<std::shared_ptr<opened_patient>>& out) const override
    {
        out.insert(out.end(), patients.begin(), patients.end());
    }
    // Records the series and both flags and always reports success, so the menu code's success
    // path runs and the test checks what it asked for.
    int close_series(const std::list<std::shared_ptr<opened_series>>& series, int close_parent,
                     int show_database) override
    {
        closed_series.push_back(series);
        closed_flags.push_back({close_parent, show_database});
        return 1;
    }
    // A null list is recorded as an empty one. The -1 fills the close_parent slot, which this call
    // lacks, so closed_flags keeps one pair per close call of either kind in call order, while
    // closed_series and closed_patients each hold only their own calls.
    int close_patients(const std::list<std::shared_ptr<opened_patient>>* list, int show_database) override
    {
        closed_patients.push_back(list ? *list : std::list<std::shared_ptr<opened_patient>>{});
        closed_flags.push_back({-1, show_database});
        return 1;
    }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return graphics; }
    std::shared_ptr<report_manager> get_report_manager() const override { return reports; }

    // Maps each text id the menus ask for to English text, so a dumped menu compares against
    // readable captions.
    localisation_table table{localisation_table::map_type{
        {"PG_VIEWER_MENU_FILE", L"File"},
        {"PG_VIEWER_MENU_FILE_NEXT_STUDY", L"Next Study"},
        {"PG_VIEWER_MENU_FILE_PREV_STUDY", L"Previous Study"},
        {"PG_VIEWER_MENU_FILE_CUSTOM_EXPORT", L"Export..."},
        {"PG_VIEWER_MENU_FILE_TEMPLATE_EXPORT", L"Export using template"},
        {"PG_VIEWER_MENU_FILE_PRINT", L"Print"},
        {"PG_VIEWER_MENU_FILE_REPORT_VIEW", L"View Reports"},
        {"PG_VIEWER_MENU_FILE_REPORT_CREATE", L"Create a Report"},
        {"PG_VIEWER_MENU_FILE_REPORT_SENDIMG", L"Send Images to the Report"},
        {"PG_VIEWER_MENU_FILE_SAVE", L"Save"},
        {"PG_VIEWER_MENU_FILE_CLOSE", L"Close"},
        {"PG_VIEWER_MENU_FILE_CLOSE_ALL", L"Close All"},
        {"PG_VIEWER_MENU_VIEW", L"View"},
        {"PG_VIEWER_MENU_VIEW_SPLITH", L"Split Horizontally"},
        {"PG_VIEWER_MENU_VIEW_SPLITV", L"Split Vertically"},
        {"PG_VIEWER_MENU_VIEW_DELETE", L"Destroy Current View"},
        {"PG_VIEWER_MENU_VIEW_TILING", L"View Tiling"},
        {"PG_VIEWER_MENU_VIEW_ZOOM", L"Zoom View"},
        {"PG_VIEWER_MENU_VIEW_TYPE", L"View Type"},
        {"PG_VIEWER_MENU_VIEW_DICOMSET", L"DICOM Annotation Set"},
        {"PG_VIEWER_MENU_VIEW_DICOM_ANNOT", L"Display DICOM Annotations"},
        {"PG_VIEWER_MENU_VIEW_GRAPHICS", L"Display Graphic Annotations"},
        {"PG_VIEWER_MENU_VIEW_RULER", L"Display Rulers"},
        {"PG_VIEWER_MENU_VIEW_HP", L"Hanging Protocols"},
        {"PG_VIEWER_MENU_VIEW_TOOLBAR", L"Show Toolbar"},
        {"PG_VIEWER_MENU_VIEW_INFOBOX", L"Show Inspector"},
        {"PG_VIEWER_MENU_VIEW_HISTORY", L"Show History Bar"},
        {"PG_VIEWER_MENU_VIEW_FONTS", L"Fonts and Colors..."},
        {"PG_VIEWER_MENU_VIEW_BIGGER_FONT", L"Bigger DICOM Font"},
        {"PG_VIEWER_MENU_VIEW_SMALLER_FONT", L"Smaller DICOM Font"},
        {"PG_VIEWER_MENU_VIEW_DICOMSET_SITE", L"Presets - "},
        {"PG_VIEWER_MENU_VIEW_DICOMSET_USER", L"Presets - Personal"},
        {"PG_VIEWER_MENU_VIEW_DICOMSET_LOCAL", L"Local"},
        {"PG_VIEWER_MENU_VIEW_HP_USER", L"Protocols - Personal"},
        {"PG_VIEWER_MENU_VIEW_HP_SITE", L"Protocols - "},
        {"PG_VIEWER_MENU_VIEW_HP_LOCAL", L"Local"},
        {"PG_VIEWER_MENU_VIEW_LAYOUT", L"Layouts"},
        {"PG_VIEWER_MENU_TOOL", L"Tools"},
        {"PG_VIEWER_MENU_TOOL_MOUSE", L"Mouse"},
        {"PG_VIEWER_MENU_TOOL_PLAY", L"Play"},
        {"PG_VIEWER_MENU_TOOL_PLAY_MODE", L"Play Mode"},
        {"PG_VIEWER_MENU_TOOL_PLAY_SPEED", L"Play Speed"},
        {"PG_VIEWER_MENU_TOOL_PLAY_NORMAL", L"Normal"},
        {"PG_VIEWER_MENU_TOOL_PLAY_REV", L"Reverse"},
        {"PG_VIEWER_MENU_TOOL_PLAY_SWING", L"Swing"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_1", L"1 image per second"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_2", L"2 images per second"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_5", L"5 images per second"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_10", L"10 images per second"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_15", L"15 images per second"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_20", L"20 images per second"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_30", L"30 images per second"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_60", L"60 images per second"},
        {"VIEWTYPE_2D_MENU_ANNOT", L"Annotations"},
        {"VIEWTYPE_2D_MENU_ANNOT_ACTIONS", L"Actions"},
        {"VIEWTYPE_2D_MENU_ANNOT_PROPAG", L"Propagate..."},
        {"VIEWTYPE_2D_MENU_ANNOT_COPY", L"Copy"},
        {"VIEWTYPE_2D_MENU_ANNOT_PASTE", L"Paste"},
        {"VIEWTYPE_2D_MENU_ANNOT_BIG_FONT", L"Bigger Font"},
        {"VIEWTYPE_2D_MENU_ANNOT_SMALL_FONT", L"Smaller Font"},
        {"VIEWTYPE_2D_MENU_ANNOT_DEL_SEL", L"Delete Selected"},
        {"VIEWTYPE_2D_MENU_ANNOT_DEL_ALL_IN_SEL_IMG", L"Delete All in selected images"},
        {"VIEWTYPE_2D_MENU_ANNOT_DEL_ALL", L"Delete All"},
        {"VIEWTYPE_2D_MENU_ANNOT_DEL_FROM_SEL_IMG", L"Delete from the selected images?"},
        {"VIEWTYPE_2D_MENU_ANNOT_DEL_ALL_CONFIRM", L"Delete in the series?"},
        {"GEN_DELETE", L"Delete"},
        {"GEN_CANCEL", L"Cancel"},
    }};
    // The three preference sets read by get_preference_set and get_default_preference_set; the
    // test fills them before building menus.
    std::shared_ptr<preference_set> user_set;
    std::shared_ptr<preference_set> site_set;
    std::shared_ptr<preference_set> default_set;
    // Returned as it stands by get_user_preference_wnd.
    std::shared_ptr<wnd> preference_window;
    // Filled by make_app; the page types the menus look through.
    std::shared_ptr<page_type_manager> page_types;
    std::shared_ptr<graphic_manager> graphics;
    std::shared_ptr<report_manager> reports;
    std::list<std::shared_ptr<opened_patient>> patients;
    // One entry per close_series call, in call order.
    std::vector<std::list<std::shared_ptr<opened_series>>> closed_series;
    std::vector<std::list<std::shared_ptr<opened_patient>>> closed_patients;
    // One (close_parent, show_database) pair per close call; -1 first means close_patients.
    std::vector<std::pair<int, int>> closed_flags;
};

// The viewer page type with the id "VIEWER"; the show_* and set_mouse_tool requests are only
// written to `calls` as text and change no field, so the getters keep returning what the test set.
class fake_page_type final : public oviewer_page_type
{
public:
    explicit fake_page_type(std::shared_ptr<application> app) : oviewer_page_type(std::move(app), L"VIEWER", L"Viewer", 0, 1) {}
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        out.reset();
    }
    // Saving is offered whenever the test sets to_save to anything but zero; save_view then keeps
    // the window and reports success.
    bool can_save_view(const std::shared_ptr<viewer_page_wnd>&) override { return to_save != 0; }
    bool save_view(const std::shared_ptr<viewer_page_wnd>& w) override
    {
        saved.push_back(w);
        return true;
    }
    // Gives dicom_set through `set` only when a pointer is passed, and returns the `dicom` flag
    // either way.
    int get_dicom_annotations_shown(std::shared_ptr<annotation_set>* set) override
    {
        if (set)
            *set = dicom_set;
        return dicom;
    }
    int get_graphics_shown() override { return graphics; }
    int get_rulers_shown() override { return rulers; }
    void show_dicom_annotations(int show, const std::shared_ptr<annotation_set>& set, int apply) override
    {
        // For example show 1, no set and apply 0 are recorded as "dicom 1 - 0"; "-" stands for a
        // null set.
        calls.push_back(L"dicom " + std::to_wstring(show) + L" " + (set ? set->id() : L"-") + L" " +
                        std::to_wstring(apply));
    }
    void show_graphics(int show, int apply) override
    {
        calls.push_back(L"graphics " + std::to_wstring(show) + L" " + std::to_wstring(apply));
    }
    void show_rulers(int show, int apply) override
    {
        calls.push_back(L"rulers " + std::to_wstring(show) + L" " + std::to_wstring(apply));
    }
    void set_mouse_tool(const std::shared_ptr<graphics::container_support_set>& set,
                        const std::shared_ptr<graphics::container_tool>& tool,
                        const std::shared_ptr<graphics::annotation_type>& type) override
    {
        // A call with a set, the pan tool and no annotation type is recorded as "tool set
        // IMGTOOL_PAN -"; only the presence of the set is written, not which set it is.
        calls.push_back(L"tool " + (set ? std::wstring(L"set") : L"-") + L" " + (tool ? tool->get_id() : L"-") +
                        L" " + (type ? type->get_id() : L"-"));
    }
    // Reports the protocol and layout fields as the current ones; both stay null until the test
    // sets them.
    void get_current_hanging_protocol(std::shared_ptr<hanging_protocol>& p, std::shared_ptr<hp_layout>& l) override
    {
        p = protocol;
        l = layout;
    }
    // Keeps every request whole in `opened`, one open_call per call, so a test can check protocol,
    // layout, study and the apply flag.
    void apply_hanging_protocol(const std::shared_ptr<hanging_protocol>& p, const std::shared_ptr<hp_layout>& l,
                                const std::shared_ptr<opened_study>& study, int apply) override
    {
        opened.push_back({p, l, study, apply});
    }

    struct open_call
    {
        std::shared_ptr<hanging_protocol> protocol;
        std::shared_ptr<hp_layout> layout;
        std::shared_ptr<opened_study> study;
        int apply;
    };
    std::vector<open_call> opened;
    // Flags returned unchanged by can_save_view and the get_*_shown methods.
    int to_save = 0, dicom = 0, graphics = 0, rulers = 0;
    std::shared_ptr<annotation_set> dicom_set;
    std::shared_ptr<hanging_protocol> protocol;
    std::shared_ptr<hp_layout> layout;
    std::vector<std::shared_ptr<viewer_page_wnd>> saved;
    std::vector<std::wstring> calls;
};

// A page window that makes no real window: create_modeless reports success, and each show_* stores
// its first argument, ignoring the second, so a later is_*_visible reads back what the menu set.
class fake_page_wnd final : public viewer_page_wnd
{
public:
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    void get_view_layout(std::shared_ptr<graphics::view_layout>& out) override { out = layout; }
    int is_toolbar_visible() override { return toolbar; }
    int is_info_box_visible() override { return info_box; }
    int is_history_bar_visible() override { return history; }
    void show_toolbar(int show, int) override { toolbar = show; }
    void show_info_box(int show, int) override { info_box = show; }
    void show_history_bar(int show, int) override { history = show; }

    std::shared_ptr<graphics::view_layout> layout;
    // Starts with toolbar and history bar shown and the inspector hidden.
    int toolbar = 1, info_box = 0, history = 1;
};

// A page whose type and main window the test sets.
class fake_page final : public page
{
public:
    // Passes the type to the base constructor and also keeps it, so get_type answers from the
    // field even if the test replaces it later.
    fake_page(std::shared_ptr<application> app, std::shared_ptr<page_type> t, std::shared_ptr<page_window> w)
        : page(std::move(app), t, {}), type(std::move(t)), window(std::move(w))
    {
    }
    std::shared_ptr<page_type> get_type() override { return type; }
    std::shared_ptr<page_window> get_main_window() override { return window; }
    std::shared_ptr<page_type> type;
    std::shared_ptr<page_window> window;
};

// Enabled or not by the `enabled` field for every container; execute records the value it was run
// with and always returns 1.
class fake_action final : public graphics::container_action
{
public:
    explicit fake_action(std::wstring id, int enabled = 1) : id(std::move(id)), enabled(enabled) {}
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return id; }
    int is_enabled(const std::shared_ptr<graphics::container_wnd>&) override { return enabled; }
    int execute(const std::shared_ptr<graphics::container_wnd>&, int value) override
    {
        runs.push_back(value);
        return 1;
    }
    std::wstring id;
    int enabled;
    std::vector<int> runs;
};

// A tool with no default key (-1), no default modifiers and a fixed mouse-button value; in_menu
// decides whether is_in_menu reports it, 1 by default.
class fake_tool final : public graphics::container_tool
{
public:
    fake_tool(std::wstring id, std::wstring title, int in_menu = 1)
        : id(std::move(id)), title(std::move(title)), in_menu(in_menu)
    {
    }
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return title; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return -1; }
    std::uint8_t get_default_mouse_buttons() const override { return 1; }
    int is_in_menu() const override { return in_menu; }
    std::wstring id, title;
    int in_menu;
};

// An annotation action available in the boxes listed in `available`.
class fake_annotation_action final : public graphics::annotation_action
{
public:
    // Id and title go to the base class, which answers get_id for find_annotation_action; the
    // owner passed to it is null.
    fake_annotation_action(std::wstring id, std::wstring title, int menu_flag = 1)
        : annotation_action(nullptr, menu_flag, std::move(id), std::move(title), 0)
    {
    }
    // A linear scan of `available`: with available {0, 2}, cell 2 gives 1 and cell 1 gives 0; an
    // empty list makes the action unavailable in every box.
    int is_available(const container_ptr&, int cell) override
    {
        for (int a : available)
            if (a == cell)
                return 1;
        return 0;
    }
    // Records the box index and reports success, so the test sees which boxes the menu ran the
    // action on and in what order.
    int execute(const container_ptr&, int cell) override
    {
        runs.push_back(cell);
        return 1;
    }
    std::vector<int> available;
    std::vector<int> runs;
};

// Tools, annotation actions and annotation types are both listed and found by id, while
// get_actions lists nothing, so actions added with add_action are reachable only through
// find_action.
class fake_support_set final : public graphics::container_support_set
{
public:
    std::list<std::shared_ptr<graphics::container_tool>> get_tools() const override { return tools; }
    std::list<std::shared_ptr<graphics::container_action>> get_actions() const override { return {}; }
    std::list<std::shared_ptr<graphics::annotation_action>> get_annotation_actions() const override
    {
        return annotation_actions;
    }
    // Returns the first tool with a matching id, so with duplicate ids the earlier one in `tools`
    // wins; no match gives null.
    std::shared_ptr<graphics::container_tool> find_tool(const std::wstring& id) const override
    {
        for (const auto& t : tools)
            if (t->get_id() == id)
                return t;
        return nullptr;
    }
    // Looks the id up in the map; an id never added gives null.
    std::shared_ptr<graphics::container_action> find_action(const std::wstring& id) const override
    {
        const auto it = actions.find(id);
        return it == actions.end() ? nullptr : it->second;
    }
    std::shared_ptr<graphics::annotation_action> find_annotation_action(const std::wstring& id) const override
    {
        for (const auto& a : annotation_actions)
            if (a->get_id() == id)
                return a;
        return nullptr;
    }
    std::shared_ptr<graphics::annotation_type> find_annotation_type(const std::wstring& id) const override
    {
        for (const auto& t : types)
            if (t->get_id() == id)
                return t;
        return nullptr;
    }
    std::list<std::shared_ptr<graphics::annotation_type>> get_annotation_types() const override { return types; }
    // Stores the action under its id, replacing any action added earlier with the same id, and
    // returns it so the test can set `enabled` or read `runs`.
    std::shared_ptr<fake_action> add_action(const std::wstring& id, int enabled = 1)
    {
        auto a = std::make_shared<fake_action>(id, enabled);
        actions[id] = a;
        return a;
    }

    std::list<std::shared_ptr<graphics::container_tool>> tools;
    std::map<std::wstring, std::shared_ptr<fake_action>> actions;
    std::list<std::shared_ptr<graphics::annotation_action>> annotation_actions;
    std::list<std::shared_ptr<graphics::annotation_type>> types;
};

// A controller holding a list of series and reporting annotations from
// flags; everything else answers nothing.
class fake_controller final : public graphics::container_controller
{
public:
    void get_type(std::shared_ptr<graphics::container_controller_type>& out) override { out.reset(); }
    void set_container(const std::shared_ptr<graphics::container_wnd>&) override {}
    void get_container(std::shared_ptr<graphics::container_wnd>& out) override { out.reset(); }
    int get_user_value() override { return 0; }
    void* get_user_pointer() override { return nullptr; }
    void set_user_value(int) override {}
    void set_user_pointer(void*) override {}
    void create_renderer(std::shared_ptr<graphics::renderer>& out) override { out.reset(); }
    renderer_list* get_renderers() override { return nullptr; }
    int supports_series(const series_list&) override { return 1; }
    void add_series(const series_ptr&, int, const void*, int) override {}
    void remove_series(const series_ptr&, int, container_list*) override {}
    void clear(int, int, container_list*) override {}
    int contains_series(const series_ptr&) override { return 0; }
    void get_series_list(series_list& out) override { out.insert(out.end(), series.begin(), series.end()); }
    int has_series_in_state() override { return 0; }
    double get_load_progress() override { return -1.0; }
    void on_image_loaded(const std::shared_ptr<graphics::renderer>&) override {}
    int on_renderer_ready(const std::shared_ptr<graphics::renderer>&, const void*) override { return 0; }
    int preload_next() override { return 0; }
    void set_series_removed_callback(series_callback, const std::weak_ptr<object>&) override {}
    void set_series_added_callback(series_callback, const std::weak_ptr<object>&) override {}
    void set_image_added_callback(image_callback, const std::weak_ptr<object>&) override {}
    void set_image_order_callback(order_callback, const std::weak_ptr<object>&) override {}
    int contains_study(const std::shared_ptr<opened_study>&) override { return 0; }
    int contains_patient(const std::shared_ptr<opened_patient>&) override { return 0; }
    int has_several_images() override { return 0; }
    void get_sort_orders(std::list<std::wstring>&, std::list<std::wstring>&) override {}
    void apply_order(const void*) override {}
    int reorder_with_dialog(const void*) override { return 0; }
    // Answers from on_selected when asked about selected annotations only, otherwise from on_any,
    // so the two menu cases can be set apart.
    int has_annotations(int selected_only) override { return selected_only ? on_selected : on_any; }
    int delete_selected_annotations(int, int) override { return 0; }
    // Records (selected_only, notify, value) in call order and always reports success.
    int delete_annotations(int selected_only, int notify, int value) override
    {
        deletions.push_back({selected_only, notify, value});
        return 1;
    }
    int supports_calibration() override { return 0; }
    int calibrate(const std::shared_ptr<graphics::container_wnd>&) override { return 0; }
    // Returns a reference through load_context, so a test must point it at a context before
    // anything calls this.
    graphics::controller_load_context& get_load_context() override { return *load_context; }
    int refresh_load_state() override { return 0; }

    series_list series;
    int on_selected = 0, on_any = 0;
    std::vector<std::vector<int>> deletions;
    graphics::controller_load_context* load_context = nullptr;
};

// A container with a fixed 10 by 10 client area at the origin and no drawing context; every getter
// copies a public field, and play, stop and the message box record what they are asked.
class fake_container : public graphics::container_wnd
{
public:
    explicit fake_container(std::shared_ptr<application> app) : container_wnd(std::move(app)) {}
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = 0, w = h = 10;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 1; }
    void get_support_set(std::shared_ptr<graphics::container_support_set>& out) override { out = support; }
    void get_controller(std::shared_ptr<graphics::container_controller>& out) override { out = controller; }
    void get_current_tool(std::shared_ptr<graphics::container_tool>& out) override { out = tool; }
    void get_current_annotation_type(std::shared_ptr<graphics::annotation_type>& out) override { out = kind; }
    // Writes dicom_set only when a pointer is passed and returns `dicom` either way, matching the
    // page type's method of the same name.
    int get_dicom_annotations_shown(std::shared_ptr<db::annotation_set_base<wchar_t>>* set) override
    {
        if (set)
            *set = dicom_set;
        return dicom;
    }
    int get_graphics_shown() override { return graphics; }
    int get_rulers_shown() override { return rulers; }
    void get_current_image(std::shared_ptr<graphics::image>& out) override { out = current_image; }
    // Both selection getters append to `out` rather than replacing it.
    void get_selected_images(std::list<std::shared_ptr<graphics::image>>& out) override
    {
        out.insert(out.end(), selected.begin(), selected.end());
    }
    void collect_selected_renderers(std::list<std::shared_ptr<graphics::renderer>>& out) override
    {
        out.insert(out.end(), selected_renderers.begin(), selected_renderers.end());
    }
    // Position of the first box holding the same image pointer: with boxes {a, b}, image b gives
    // 1; an image not in boxes gives -1.
    int get_image_box_index(const std::shared_ptr<graphics::image>& img) override
    {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i] == img)
                return static_cast<int>(i);
        return -1;
    }
    int has_cine() override { return cine; }
    int can_play() override { return playable; }
    int is_playing() const override { return playing; }
    // Play and stop set `playing`, so is_playing follows them, and record "play N" or "stop N"
    // with the notify flag, e.g. "stop 0".
    void play(int notify) override { playing = 1, calls.push_back(L"play " + std::to_wstring(notify)); }
    void stop(int notify) override { playing = 0, calls.push_back(L"stop " + std::to_wstring(notify)); }
    int get_play_mode() override { return mode; }
    // Both setters store the value and ignore the second argument, so the getters read back the
    // last value set.
    void set_play_mode(int m, int) override { mode = m; }
    int get_play_speed() override { return speed; }
    void set_play_speed(int s, int) override { speed = s; }
    // Records the question as "text|default|first|second|third"; for example "Delete in the
    // series?", 0, "Delete", "Cancel" and an empty third give "Delete in the
    // series?|0|Delete|Cancel|". The test picks the reply through `answer`.
    int show_message_box(const std::wstring& text, int default_button, const std::wstring& first,
                         const std::wstring& second, const std::wstring& third) override
    {
        questions.push_back(text + L"|" + std::to_wstring(default_button) + L"|" + first + L"|" + second + L"|" +
                            third);
        return answer;
    }

    std::shared_ptr<fake_support_set> support;
    std::shared_ptr<fake_controller> controller;
    std::shared_ptr<graphics::container_tool> tool;
    std::shared_ptr<graphics::annotation_type> kind;
    std::shared_ptr<db::annotation_set_base<wchar_t>> dicom_set;
    int dicom = 0, graphics = 0, rulers = 0;
    std::shared_ptr<graphics::image> current_image;
    std::vector<std::shared_ptr<graphics::image>> selected;
    std::vector<std::shared_ptr<graphics::renderer>> selected_renderers;
    std::vector<std::shared_ptr<graphics::image>> boxes;
    // Cine off by default, with speed starting at 10 so a menu check of the current speed has a
    // value to match.
    int cine = 0, playable = 0, playing = 0, mode = 0, speed = 10;
    // Reply given by every show_message_box call; 1 unless the test changes it.
    int answer = 1;
    std::vector<std::wstring> questions;
    std::vector<std::wstring> calls;
};

// ---- helpers ----

inline std::shared_ptr<menu_app> make_app()
{
    // Only the page-type manager is made here; preference sets, managers, windows and patients
    // stay null or empty until the test fills them.
    auto app = std::make_shared<menu_app>();
    app->page_types = std::make_shared<page_type_manager>(app, L"PAGE TYPES", 0, 0);
    return app;
}

inline std::shared_ptr<menu> built_root(const std::shared_ptr<menu_app>& app)
{
    // Builds the viewer menus under a new root; contexts are still unset, so set_tree_context must
    // run before update_all if the handlers need their object.
    auto root = app->create_menu(L"ROOT", L"root");
    build_viewer_page_menus(root);
    return root;
}

// Runs the update handler of every item of `m` with the item's own context,
// each item before its sub-menu (as a menu bar does before it shows a menu).
inline void update_all(const std::shared_ptr<menu>& m)
{
    // A null menu makes the loop run zero times, so a missing sub-menu ends that branch without
    // error.
    for (int i = 0; m && i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        // Items without an update handler are skipped; the handler gets the item itself and the
        // item's own context.
        if (const auto update = item->get_update_callback())
            update(item, item->get_user_object());
        // The sub-menu is updated after its parent item, so the parent's handler can change what
        // the sub-menu holds before its items are updated.
        if (item->has_sub_menu())
            update_all(item->get_sub_menu());
    }
}

// Gives every menu and item below `m` the context `owner`.
inline void set_tree_context(const std::shared_ptr<menu>& m, const std::shared_ptr<object>& owner)
{
    // A null menu is ignored, which also ends the recursion for items whose sub-menu is missing.
    if (!m)
        return;
    // The menu gets the context as well as each item, so handlers that read either one find the
    // same owner.
    m->set_user_object(owner);
    for (int i = 0; i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        item->set_user_object(owner);
        if (item->has_sub_menu())
            set_tree_context(item->get_sub_menu(), owner);
    }
}

inline void bind_shortcut(const std::shared_ptr<menu_app>& app, const std::wstring& category, const std::wstring& name,
                          int key, std::uint8_t modifiers)
{
    // Binds the shortcut in the application's user preference set, the same set get_preference_set
    // returns, so the menus that read shortcuts from there can see it.
    menu_testing::bind_shortcut(app->user_set, category, name, key, modifiers);
}

} // namespace vemi::page_menu_testing
