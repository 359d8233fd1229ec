#pragma once

#include "core/pages/entity_page_opener.h"
#include "core/pages/page.h"

#include <list>
#include <memory>
#include <set>
#include <string>

namespace vemi {

class image_state;
class monitor_wnd;
class opened_series;
class opened_study;
class series_state;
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
class container_support_set;
class container_tool;
class view_layout_node_wnd;
class view_wnd;
} // namespace graphics

// The viewer page type ("VIEWER"): the defaults its pages share (display
// switches, mouse tool, hanging protocol) and the saving of series states.
// Declared here with the operations its menus call; the defaults answer
// "nothing shown, nothing to save" and change nothing.  GUI thread only.
class oviewer_page_type : public page_type, public entity_page_opener
{
public:
    using annotation_set = db::annotation_set_base<wchar_t>;
    using hanging_protocol = db::hanging_protocol_base<wchar_t>;
    using hp_layout = db::hp_layout_base<wchar_t>;

    using page_type::page_type;

    // The display switches the type applies to the containers of its pages;
    // `apply` set: every container of every viewer page takes the change.
    // `set` (when given) receives the annotation set in use.
    virtual int get_dicom_annotations_shown(std::shared_ptr<annotation_set>* set)
    {
        if (set)
            set->reset();
        return 0;
    }
    virtual int get_graphics_shown() { return 0; }
    virtual int get_rulers_shown() { return 0; }
    virtual void show_dicom_annotations(int /*show*/, const std::shared_ptr<annotation_set>& /*set*/, int /*apply*/) {}
    virtual void show_graphics(int /*show*/, int /*apply*/) {}
    virtual void show_rulers(int /*show*/, int /*apply*/) {}

    // Makes `tool` (may be empty: none) with the annotation kind `type` (may
    // be empty) the mouse tool of the containers that use `set`.
    virtual void set_mouse_tool(const std::shared_ptr<graphics::container_support_set>& /*set*/,
                                const std::shared_ptr<graphics::container_tool>& /*tool*/,
                                const std::shared_ptr<graphics::annotation_type>& /*type*/)
    {
    }


    // Series states and hanging protocols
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
    // The application's open: apply_hanging_protocol.
    void open_entities(const std::shared_ptr<hanging_protocol>& protocol, const std::shared_ptr<hp_layout>& layout,
                       const std::shared_ptr<opened_study>& study, int flag) override;
    // For every monitor of the first monitor configuration, in its order,
    // the main window of that monitor window's "VIEWER" page, when there is
    // one.
    void collect_viewer_page_windows(page_window_list& out);

private:
    std::weak_ptr<hanging_protocol> current_protocol;
    std::weak_ptr<hp_layout> current_layout;
    int monitor_count = 0;
};

} // namespace vemi
