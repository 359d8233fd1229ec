#pragma once

#include "graphics/view_wnd.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class opened_series;
class view_type_2D;
class view_type_2D_image_state;
class view_type_2D_load_series_dup_info;
class view_type_2D_series_state;

namespace graphics {
class container_controller;
class container_propagate_item;
class container_scout_item;
class container_synchro_item;
class item_clone_map;
class renderer;
class view_layout;
class wnd_client_window;
} // namespace graphics

// The window of one 2D view: one image container ("2D CONTROLLER") filling
// the client area, and the memory of the view.  Each series leaving the
// view leaves a series state and one image state per image in the opened
// series and images, named by the view's state key ("<layout name>_
// VIEWTYPE_2D"); when the series comes back into a view with the same key
// the image states are applied again (camera, presets, window level, key
// mark, calibration, annotations).  A view whose layout has no name keeps
// nothing.  While a series is shown, all applications of its states share
// one clone map, so annotations linking its images stay linked.
//
// The container draws into this window.  Listens to 2705 (an opened series'
// information replaced: its clone map is dropped) from on_init to
// on_destroy.  GUI thread only.
class view_type_2D_wnd : public graphics::view_wnd
{
public:
    using series_ptr = std::shared_ptr<opened_series>;
    using series_list = std::list<series_ptr>;
    using image_state_list = std::list<std::shared_ptr<view_type_2D_image_state>>;
    using renderer_ptr = std::shared_ptr<graphics::renderer>;

    static constexpr int event_series_info_replaced = 2705;

    view_type_2D_wnd(std::shared_ptr<application> app, const std::weak_ptr<view_type_2D>& type);
    ~view_type_2D_wnd() override;

    // ---- the window ----
    // Listens to 2705, makes the container over this window (controller
    // "2D CONTROLLER"), shows its own toolbar, asks this view whether it is
    // active (hook 11) and hooks the controller's series and image events.
    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;
    // Paints the container (nothing without one).
    void paint();
    // The dialog painted its window: unless that came from paint's own
    // drawing, paint runs once the message loop is free again (the
    // container draws outside paint messages).
    void on_paint_message();
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    // ---- view_wnd ----
    // The type that made the view (variant 0).
    void get_view_type(std::shared_ptr<graphics::view_type>& out, int flag) override;
    void get_containers(container_list& out) override;
    // The cell became active: the view's window takes the keyboard focus.
    void activate() override;
    // The 2D view has one variant: nothing.
    void notify_shown(int flag) override;
    void release_content() override;
    // 1 when the controller has renderers.
    int has_content() override;
    // The series the controller holds.
    void get_content(content_list& out) override;
    // show_series with the opened series of the list.
    void set_content(content_list& list) override;
    void clear_content() override;
    // set_visible.
    void set_current(int current) override;

    // ---- the memory of the view ----
    // "<layout name>_VIEWTYPE_2D"; empty without layout, layout name or type.
    std::wstring get_state_key() const override;
    bool shows_series(const series_ptr& s) override;
    std::shared_ptr<graphics::container_wnd> get_active_container() const override { return m_container; }
    // A series state named by the state key and owned by `s` (empty with
    // `flag`, without key, or when the view does not show `s`).
    std::shared_ptr<view_type_2D_series_state> create_series_state(const series_ptr& s, int flag);
    // One image state per renderer of `s`, appended to `out`.  With `flag`
    // only the key mark, the calibration and the annotations (mask 176).
    void collect_image_states(const series_ptr& s, image_state_list& out, int flag);
    // create_series_state, collect_image_states and the two applications
    // below, over the views' common state types.
    std::shared_ptr<series_state> get_saved_series_state(const series_ptr& s, int flag) override;
    void get_saved_image_states(const series_ptr& s, std::list<std::shared_ptr<image_state>>& out,
                                int flag) override;
    void apply_saved_states(const series_ptr& s, const std::shared_ptr<series_state>& series,
                            const std::list<std::shared_ptr<image_state>>& images) override;
    // Nothing to apply for a series in the 2D view: 0.
    int apply_series_state(const series_ptr& s, const std::shared_ptr<view_type_2D_series_state>& state);
    // The first state of `states` owned by each renderer's image is applied
    // (a clone map local to the call); the container shows its position
    // again when any annotations came back.  True when any did.
    bool apply_image_states(const series_ptr& s, const image_state_list& states);
    // Applies one state to a renderer; true when annotations came back.
    bool apply_image_state(const renderer_ptr& r, const view_type_2D_image_state& state,
                           graphics::item_clone_map& clones, int flag);
    void refresh();
    // Stores the series state and the image states of `s` (replacing those
    // of the same name).
    void store_series_state(const series_ptr& s);
    void store_series_states();
    void get_series(series_list& out);
    // Nothing when the view holds exactly these series (any order); else
    // clear and load them in order.
    void show_series(const series_list& list);
    // Unloads every series and leaves a 1 x 1 grid; 0 without a container.
    int clear();
    // Hidden: the container stops playing and pauses its videos.  Either way
    // the container joins or leaves the scout item.
    void set_visible(bool visible);

    // The layout's per-view items for the container (from create_view); the
    // view registers the container with them.
    void set_layout_items(const std::shared_ptr<graphics::container_propagate_item>& propagate,
                          const std::shared_ptr<graphics::container_synchro_item>& synchro,
                          const std::shared_ptr<graphics::container_scout_item>& scout);
    std::shared_ptr<graphics::container_propagate_item> get_propagate_item() const { return m_propagate.lock(); }
    std::shared_ptr<graphics::container_scout_item> get_scout_item() const { return m_scout.lock(); }

    // The clone-map records of the series in the view.
    std::shared_ptr<view_type_2D_load_series_dup_info> find_dup_info(const series_ptr& s) const;
    std::shared_ptr<view_type_2D_load_series_dup_info> add_dup_info(const series_ptr& s);
    void remove_dup_info(const series_ptr& s);
    std::size_t get_dup_info_count() const { return m_dup_infos.size(); }

    // 1 when the layout cell holding this view is its layout's active cell.
    int is_in_active_node() const;

protected:
    // The container over this window, linked to `controller` (may be
    // empty); initialised.  Tests give their own.
    virtual std::shared_ptr<graphics::container_wnd> make_container(
        const std::shared_ptr<graphics::container_controller>& controller);
    // The layout of the cell holding this view (empty when none).
    std::shared_ptr<graphics::view_layout> find_layout() const;

private:
    static int on_event(std::shared_ptr<application>& app, int id, void* data, std::intptr_t a, std::intptr_t b);
    std::shared_ptr<graphics::container_controller> controller() const;
    void hook_controller(const std::shared_ptr<graphics::container_controller>& c);

    std::weak_ptr<view_type_2D> m_view_type;
    std::shared_ptr<graphics::container_wnd> m_container;
    std::shared_ptr<graphics::wnd_client_window> m_client;
    std::list<std::shared_ptr<view_type_2D_load_series_dup_info>> m_dup_infos;
    std::weak_ptr<graphics::container_propagate_item> m_propagate;
    std::weak_ptr<graphics::container_synchro_item> m_synchro;
    std::weak_ptr<graphics::container_scout_item> m_scout;
    bool m_listening = false;
    bool m_painted = false;
    bool m_paint_posted = false;
};

} // namespace vemi
