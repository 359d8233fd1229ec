#pragma once

#include "core/pages/annotation_display_switch.h"
#include "core/pages/entity_page_opener.h"
#include "core/pages/page.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vemi {

class image_state;
class info_box_page_type;
class monitor;
class monitor_wnd;
class opened_series;
class opened_study;
class series_state;
class toolbar_widget;
class viewer_history_bar_type;
class viewer_page_wnd;
namespace core {
class blob;
}
namespace db {
template <typename Char>
class annotation_set_base;
template <typename Char>
class hanging_protocol_base;
template <typename Char>
class hp_layout_base;
template <typename Char>
class hp_monitor_base;
} // namespace db
namespace graphics {
class annotation_type;
class container_propagate_item;
class container_scout_item;
class container_support_set;
class container_synchro_item;
class container_tool;
class container_wnd;
class view_layout_node_wnd;
class view_wnd;
} // namespace graphics
namespace xml {
class dictionary;
class pdoc;
} // namespace xml

// The viewer page type ("VIEWER"): one object for the whole application,
// made and registered by register_viewer_page_type.  It makes the pages'
// windows (oviewer_page_wnd and the two column windows) and keeps what all
// viewer pages share: the registries of toolbar widgets, history bar types
// and info box page types; one propagation, synchronization and scout item
// per view type (so that series synchronize across monitors); the display
// switches; the viewer's mouse tool (kept in every container support set
// under "VIEWER_PGT"); the menus (the root "ROOT" and one merged copy per
// page and active view type); and the page preferences in the settings
// section "Viewer page".  GUI thread only; no lock.
class oviewer_page_type : public page_type, public entity_page_opener, public annotation_display_switch
{
public:
    using annotation_set = db::annotation_set_base<wchar_t>;
    using hanging_protocol = db::hanging_protocol_base<wchar_t>;
    using hp_layout = db::hp_layout_base<wchar_t>;
    using history_bar_type_list = std::list<std::shared_ptr<viewer_history_bar_type>>;
    using toolbar_widget_list = std::list<std::shared_ptr<toolbar_widget>>;
    using info_box_page_type_list = std::list<std::shared_ptr<info_box_page_type>>;
    // Makes a toolbar widget (application, localised caption, name); empty
    // when it cannot.
    using toolbar_widget_factory = std::shared_ptr<toolbar_widget> (*)(const std::shared_ptr<application>& app,
                                                                       const std::wstring& caption,
                                                                       const std::wstring& name);

    // The key of the viewer's entry in every container support set.
    static constexpr const wchar_t* page_key = L"VIEWER_PGT";
    // The application events the type listens to, in the order it adds them.
    static constexpr int listened_events[6] = {51, 50, 2764, 2611, 2750, 2751};

    // The page-type base with (id, name, the two integers); adds the
    // listener, sets the switches, registers the annotation info box page
    // type and the row-1 toolbar widgets whose factories exist, and gives
    // every "2D" support set (tag 0) the key "VIEWER_PGT".
    oviewer_page_type(std::shared_ptr<application> app, std::wstring id, std::wstring name, int setting_1,
                      int setting_2);
    ~oviewer_page_type() override;

    // The factories of the row-1 toolbar widgets by name ("PREF", "STUDIES",
    // "LAYOUT", "HP", "TOOLS", "2D_ANNOTATIONS", "CINE"); the types read it
    // when constructed.  A name without a factory is left out.
    static std::map<std::wstring, toolbar_widget_factory>& toolbar_widget_factories();

    // ---- page_type ----
    // The root menu (get_page_menu with no page).
    void get_menu(std::shared_ptr<menu>& out) override;
    // No page: the root menu "ROOT", made on first use.  A page: its merged
    // copy for the page's active view type, made once per (page, view type)
    // and cached; the page is the target of the copy's whole tree.
    void get_page_menu(std::shared_ptr<menu>& out, const std::shared_ptr<page>& p) override;
    // The page window (oviewer_page_wnd_mfc); first gives every registered
    // view type its propagation, synchronization and scout item.
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                            const std::shared_ptr<page_host>& host) override;
    // The left and the right column.
    void create_second_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                              const std::shared_ptr<page_window>& area) override;
    void create_third_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                             const std::shared_ptr<page_window>& area) override;

    // ---- registries ----
    // add 1: refused (0) when one of that id (name) is registered, else
    // appended (1).  add 0: that very object unlinked.  History bar types
    // broadcast 2615/2616, info box page types 2802/2803 (with the object).
    // Removing answers 0 for history bar types and widgets, 1 for info box
    // page types.
    virtual int register_history_bar_type(const std::shared_ptr<viewer_history_bar_type>& type, int add);
    virtual std::shared_ptr<viewer_history_bar_type> find_history_bar_type(const std::wstring& id);
    virtual int register_toolbar_widget(const std::shared_ptr<toolbar_widget>& widget, int add);
    virtual std::shared_ptr<toolbar_widget> find_toolbar_widget(const std::wstring& name);
    virtual const toolbar_widget_list& get_toolbar_widgets() const { return m_toolbar_widgets; }
    virtual int register_info_box_page_type(const std::shared_ptr<info_box_page_type>& type, int add);
    virtual std::shared_ptr<info_box_page_type> find_info_box_page_type(const std::wstring& id);
    virtual const info_box_page_type_list& get_info_box_page_types() const { return m_info_box_page_types; }
    const history_bar_type_list& get_history_bar_types() const { return m_history_bar_types; }

    // The per-view-type items of that view type id, empty when none.
    std::shared_ptr<graphics::container_propagate_item> find_propagate_item(const std::wstring& id) const;
    std::shared_ptr<graphics::container_synchro_item> find_synchro_item(const std::wstring& id) const;
    std::shared_ptr<graphics::container_scout_item> find_scout_item(const std::wstring& id) const;

    // ---- the viewer's mouse tool ----
    // With `type` (the extra object): (tool, type) kept under "VIEWER_PGT" in
    // `set` only.  Without: every support set keeps its own tool of the same
    // id (or none) under "VIEWER_PGT".  Then every viewer page re-applies
    // the tools; choosing "IMGTOOL_SELECT_ANNOTATION" while graphic
    // annotations are hidden shows them.
    virtual void set_mouse_tool(const std::shared_ptr<graphics::container_support_set>& set,
                                const std::shared_ptr<graphics::container_tool>& tool,
                                const std::shared_ptr<graphics::annotation_type>& type);
    // The tool `set` keeps under "VIEWER_PGT"; `type` (when given) receives
    // the annotation kind kept with it.
    virtual std::shared_ptr<graphics::container_tool> get_current_tool(
        const std::shared_ptr<graphics::container_support_set>& set, std::shared_ptr<graphics::annotation_type>* type);

    // ---- display switches (for every viewer page) ----
    // The DICOM annotation switch; `set` (when given) receives the set in
    // use, the first "AS" item of the user's (else the site's) preference
    // set when none was chosen.
    virtual int get_dicom_annotations_shown(std::shared_ptr<annotation_set>* set);
    virtual int get_graphics_shown() { return m_graphic_annotations_shown; }
    virtual int get_rulers_shown() { return m_rulers_shown; }
    virtual int get_overlays_shown() { return m_overlays_shown; }
    // Store the switch and hand it (`apply` unchanged) to the view layout of
    // every viewer page.  Hiding graphic annotations drops the selection
    // tool "IMGTOOL_SELECT_ANNOTATION" from every support set.
    virtual void show_dicom_annotations(int show, const std::shared_ptr<annotation_set>& set, int apply);
    virtual void show_graphics(int show, int apply);
    // annotation_display_switch: the containers' show/hide command switches
    // the graphic annotations of every viewer page.
    int get_show_annotations() override { return get_graphics_shown(); }
    void set_show_annotations(int show, int apply) override { show_graphics(show, apply); }
    virtual void show_rulers(int show, int apply);
    virtual void show_overlays(int show, int apply);

    // ---- automatically exported entities ----
    // True when `entity` is listed (expired entries are dropped on the way).
    bool is_auto_exported(const std::shared_ptr<void>& entity);
    // Appends `entity` (no check for duplicates).
    void add_auto_exported(const std::shared_ptr<void>& entity);
    std::size_t auto_exported_count() const { return m_auto_exported.size(); }

    // ---- page preferences (settings section "Viewer page") ----
    // Reads each viewer page's group "Viewer <label index>" and applies it.
    void load_page_preferences();
    // Rebuilds the section from the viewer pages, replacing it whole, and
    // writes the settings file back safely (application::save_system_settings).
    void save_page_preferences();

    // The one listener of the type (data: the type): 50 load, 51 save, 2611
    // drops the menu copies of a removed view type, 2750/2751 add or remove
    // "VIEWER_PGT" in a support set, 2764 re-arms plain selection after a
    // text annotation.  Answers 0.
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);

    // Removes the history bar types, the per-view-type items, the key in the
    // "2D" support sets and the listener (the shut-down, and a refused
    // registration).
    void release_registrations();

    // The number of cached menu copies.
    std::size_t page_menu_count() const { return m_page_menus.size(); }

protected:
    // One viewer page window with the label index of its monitor.
    struct viewer_page_entry
    {
        std::shared_ptr<monitor> owner;
        std::shared_ptr<viewer_page_wnd> window;
    };
    // The viewer page windows of the monitors of the current monitor list,
    // in list order (monitors without window, page or page window skipped).
    std::vector<viewer_page_entry> viewer_pages() const;
    // Calls `fn` with every container of every view (shown or cached) of
    // the viewer pages.
    void for_each_viewer_container(
        const std::function<void(const std::shared_ptr<graphics::container_wnd>&)>& fn) const;

private:
    struct page_menu_record
    {
        std::weak_ptr<page> owner;
        std::shared_ptr<menu> merged;
        std::weak_ptr<void> view_type;
    };

    void drop_menus_of_view_type(const void* type);
    void after_tool_release(std::intptr_t tool, std::intptr_t record);
    void fill_group(xml::pdoc& doc, xml::dictionary& group, const viewer_page_entry& entry,
                    const std::shared_ptr<xml::dictionary>& old_group);

    history_bar_type_list m_history_bar_types;
    toolbar_widget_list m_toolbar_widgets;
    std::list<std::shared_ptr<graphics::container_propagate_item>> m_propagate_items;
    std::list<std::shared_ptr<graphics::container_synchro_item>> m_synchro_items;
    std::list<std::shared_ptr<graphics::container_scout_item>> m_scout_items;
    std::shared_ptr<menu> m_root_menu;
    std::list<page_menu_record> m_page_menus;
    int m_rulers_shown = 1;
    int m_graphic_annotations_shown = 1;
    int m_overlays_shown = 1;
    int m_dicom_annotations_shown = 1;
    std::weak_ptr<annotation_set> m_dicom_annotation_set;
    int m_dicom_annotation_set_chosen = 0;
    info_box_page_type_list m_info_box_page_types;
    std::list<std::weak_ptr<void>> m_auto_exported;
    bool m_listening = false;

    // Series states and hanging protocols
public:
    using hp_monitor = db::hp_monitor_base<wchar_t>;
    using image_state_list = std::list<std::shared_ptr<image_state>>;
    using page_window_list = std::list<std::shared_ptr<viewer_page_wnd>>;

    // ---- saving and restoring series states (oviewer_page_type_states.cpp)
    // Before `series` is released: 1 at once while the application closes
    // or when its source cannot keep series states; otherwise, by the user
    // preference "SAVE" (0 never, 1 always, else ask), saves the states the
    // viewer views changed.  0 keeps the series open (the user cancelled,
    // chose to save by hand, or the save failed).
    int can_close_series(const std::shared_ptr<opened_series>& series) override;
    // Hands each view-state record of `reader` (from its read position) to
    // the registered view type whose key it carries; the first record a
    // view type reads ends the reading.  Damaged buffers stop quietly.
    // Always 1.
    int read_series_properties(const std::shared_ptr<opened_series>& series, core::blob& reader) override;
    // True when the active view of `wnd` shows a series of a source that
    // keeps series states and has changed it since it was last saved.
    virtual bool can_save_view(const std::shared_ptr<viewer_page_wnd>& wnd);
    // Saves every changed series of the active view of `wnd`; the saved
    // states become the reference and reach the other views of that key.
    // True when at least one series was saved.
    virtual bool save_view(const std::shared_ptr<viewer_page_wnd>& wnd);
    // Sends the records of `buffer` (from its read position) to the source
    // of `series` in one "save series" request and shows what went wrong
    // (with a new sign-in on an expired session); true when it was saved.
    virtual bool send_save_series(core::blob& buffer, const std::shared_ptr<opened_series>& series);
    // Appends to `states` the image states, in the form used for saving, of
    // `series` in every other view of the viewer pages whose type is that
    // of `node`, for images not yet in `states`.
    void collect_other_image_states(const std::shared_ptr<graphics::view_wnd>& view,
                                    const std::shared_ptr<opened_series>& series, image_state_list& states,
                                    const std::shared_ptr<graphics::view_layout_node_wnd>& node);
    // "VIEWER_" and the id of every registered view type.
    void collect_state_keys(std::set<std::wstring>& out);
    // Saves the states of `series` in `view` in one record of the view's
    // type; true when the source kept them.
    bool save_view_states(const std::shared_ptr<graphics::view_wnd>& view,
                          const std::shared_ptr<opened_series>& series, const std::shared_ptr<series_state>& state,
                          const image_state_list& states);
    // Gives the saved states to every other view of the viewer pages whose
    // state key is `key`.
    void apply_saved_states(const std::wstring& key, const std::shared_ptr<opened_series>& series,
                            const image_state_list& states, const std::shared_ptr<graphics::view_wnd>& view,
                            const std::shared_ptr<series_state>& state);

    // ---- hanging protocols (oviewer_page_type_hp.cpp) ----
    // Fills the viewer page of `window` from the monitor description: the
    // page's side parts, its grid and each cell's view and viewport, then
    // the layout's propagation and synchronization for the monitor count.
    virtual void apply_hp_monitor(const std::shared_ptr<hp_monitor>& description,
                                  const std::shared_ptr<monitor_wnd>& window, const std::shared_ptr<opened_study>& study,
                                  int flag);
    // Shows `study` under `protocol`: `layout` when it is one of the
    // protocol's layouts, else the protocol's first active layout, spread
    // over the monitor windows that hold a viewer page; then the current
    // container of the current monitor's viewer page is refreshed.
    virtual void apply_hanging_protocol(const std::shared_ptr<hanging_protocol>& protocol,
                                        const std::shared_ptr<hp_layout>& layout,
                                        const std::shared_ptr<opened_study>& study, int flag);
    // The protocol and layout applied last (empty when gone or none; the
    // layout only with a protocol).
    virtual void get_current_hanging_protocol(std::shared_ptr<hanging_protocol>& protocol,
                                              std::shared_ptr<hp_layout>& layout);
    // The number of monitor windows the last protocol was spread over.
    int get_monitor_count() const { return monitor_count; }
    // The application's open: apply_hanging_protocol, then the chosen
    // series in the active view unless the protocol already shows one of
    // them.
    void open_entities(const std::shared_ptr<hanging_protocol>& protocol, const std::shared_ptr<hp_layout>& layout,
                       const std::shared_ptr<opened_study>& study, int flag,
                       const std::list<std::shared_ptr<opened_series>>& chosen) override;
    // For every monitor of the first monitor configuration, in its order,
    // the main window of that monitor window's "VIEWER" page, when there is
    // one.
    void collect_viewer_page_windows(page_window_list& out);
    // The active container of the current monitor's viewer page, when that
    // page is shown.
    std::shared_ptr<graphics::container_wnd> active_viewer_container();

private:
    std::weak_ptr<hanging_protocol> current_protocol;
    std::weak_ptr<hp_layout> current_layout;
    int monitor_count = 0;
};

// Makes the page type "VIEWER" ("Viewer", 0, 1), builds its root menu's
// File, View, Tools and Annotations menus, registers the "DEFAULT" history
// bar type and adds the type to the page-type manager.  A second type is
// refused by the manager and dropped (its registrations released).  Answers
// the registered type, or empty.
std::shared_ptr<oviewer_page_type> register_viewer_page_type(const std::shared_ptr<application>& app);
// Releases the registrations of the "VIEWER" type and removes it from the
// manager; nothing without a manager or such a type.
void unregister_viewer_page_type(const std::shared_ptr<application>& app);
// The page type made in one allocation with its control block.
void create_oviewer_page_type(std::shared_ptr<oviewer_page_type>& out, const std::shared_ptr<application>& app,
                              const std::wstring& id, const std::wstring& name, int setting_1, int setting_2);

} // namespace vemi
