#pragma once

#include "platform/control.h"
#include "platform/geometry.h"

#include <list>
#include <memory>

namespace vemi {

namespace platform {
class dc;
class image_list;
struct draw_item_struct;
} // namespace platform
class gui_tree_box;
class gui_tree_box_edit;
class gui_tree_item;

// The header or the body of a gui_tree_box: an owner-drawn list box that
// paints its rows through one double buffer each, hit-tests rows and
// expanders, scrolls horizontally by its own offset, and runs the mouse and
// keyboard behaviour of the tree (selection, expanders, context menu,
// renaming, dragging with automatic scrolling).  Coordinates are the list's
// client pixels unless said otherwise.  GUI thread only.
class gui_tree_box_list : public platform::control
{
public:
    explicit gui_tree_box_list(gui_tree_box* owner_box);
    ~gui_tree_box_list() override;

    // Paints one row into the window, or into `target` (then at (0, 0) with
    // the full width and no horizontal offset).  `item` (may be null) is a
    // WM_DRAWITEM record that says whether the row is selected.
    void draw_row(int row, const platform::draw_item_struct* item, platform::dc* target);
    // The row under (x, y), -1 for none (and always on the header).  With
    // `on_expander` the flag tells whether the point is on the row's
    // expander, and a row without an item answers -1.
    int hit_test(int x, int y, int* on_expander = nullptr);
    // Hides the editor and deselects every row.
    void clear_selection();
    // Paints the rows from the top row to the client bottom and the area
    // below them (nothing while hidden).
    void redraw_visible();
    // Horizontal extent from the rows' content, and the offset pulled back
    // so that no empty space is scrolled in.
    void update_horizontal_scroll();
    // Hides the editor and forgets the edited row.
    void hide_editor();
    // Opens the editor on a row, with the item's text selected.
    void start_edit(int row);
    // Offers a changed text to the owner (see gui_tree_box::edit_done).
    void commit_edit(int row, const std::wstring& text);

    // List-box queries in this layer's terms.
    int row_count();
    gui_tree_item* item_of(int row);
    platform::rect row_rect(int row);
    bool is_selected(int row);
    // The selected rows in order (the current selection when single).
    std::list<int> selected_rows();
    // Selects a row: added in the multiple-selection form, else made current.
    void select_row(int row);
    // The horizontal scroll range of the scroll bar: 0 to max_scroll_x(),
    // moved by scroll_page() a page.
    int max_scroll_x() const;
    int scroll_page() const;

    platform::lresult on_message(platform::message& msg) override;

    int is_header = 0;
    gui_tree_box* owner = nullptr;
    int block_arrow_keys = 0;
    int keep_selection = 0; // a collapse that leaves nothing selected selects again
    int indent = 18;        // pixels per level, and the expander column's width
    int width = 0;
    int height = 0;
    int scroll_x = 0;
    int extent = 0;
    int drop_row = -1; // framed target of a drag from another window (owner's)
    int expander_pressed = 0;
    int hot_row = -1;
    int down_x = 0;
    int down_y = 0;
    int drag_armed = 0;
    std::list<gui_tree_item*> dragged;
    int dragging = 0;
    int anchor_row = -1;
    std::unique_ptr<platform::image_list> drag_image;
    std::uint32_t scroll_timer = 0;
    int scroll_up = 0;
    int edited_row = -1;
    std::unique_ptr<gui_tree_box_edit> editor;

    // The automatic scrolling timer of a drag, and its period.
    static constexpr std::uint32_t scroll_timer_id = 2;
    static constexpr std::uint32_t scroll_timer_period_ms = 100;
    // Pixels the pointer must travel with the button down to start a drag.
    static constexpr int drag_threshold = 5;

private:
    bool multiple() const;
    void paint_body_row(int row, bool selected, platform::dc& window_dc, platform::dc* target);
    void paint_header_row(int row, platform::dc& window_dc, platform::dc* target);
    void paint_empty_area(platform::dc& window_dc);
    void paint_all(platform::dc& d);
    void announce_selection();
    void repaint_row(int row);
    void on_left_down(platform::message& msg);
    // Up, Down, Page Up/Down, Home and End on the rows: the selectable row
    // they reach becomes the only selected one, as a click on it makes it
    // (the owner hears the same selection change) and is scrolled into
    // view.  False for any other key.
    bool on_navigation_key(int virtual_key);
    void on_left_up(platform::message& msg);
    void on_double_click(platform::message& msg);
    void on_mouse_move(platform::message& msg);
    void on_capture_changed();
    void on_context_menu(platform::message& msg);
    void on_hscroll(int code, int position);
    void on_timer(platform::message& msg);
    void begin_drag();
    void track_drag(int x, int y, int drop, std::list<gui_tree_item*>& list);
    void adjust_auto_scroll(int x, int y);
    void stop_scroll_timer();
    void end_drag_state();
    bool pointer_over_body(platform::point screen);
};

} // namespace vemi
