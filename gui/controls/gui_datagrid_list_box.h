#pragma once

// The header or the body of a data grid: an owner-drawn list box that keeps
// the horizontal offset shared by both, hit-tests rows and columns, paints
// each row through its own double buffer, turns mouse and keys into the
// grid's behaviour (resizing, column drag, sorting, filter zone, row drag,
// selection, context menus, Delete) and hosts the in-place editors.  Every
// report goes to the owner through the grid's callbacks.  GUI thread.

#include "core/values/date_time.h"
#include "gui/paint_buffer.h"
#include "platform/control.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemi {

namespace platform {
class dc;
class memory_dc;
class image_list;
class menu;
struct draw_item_struct;
} // namespace platform
class gui_datagrid;
class gui_datagrid_edit;
class gui_datagrid_button;
class gui_datagrid_date_control;
struct gui_datagrid_col_info;
struct gui_datagrid_row;
struct datagrid_item_info;

class gui_datagrid_list_box : public platform::control
{
public:
    static constexpr int edit_id = 719;
    static constexpr int body_button_id = 720;
    static constexpr int band_button_id = 721;
    static constexpr int date_control_id = 721;
    static constexpr int first_choice_id = 47000;

    gui_datagrid_list_box(gui_datagrid* owner, int is_header);
    ~gui_datagrid_list_box() override;

    platform::lresult on_message(platform::message& msg) override;

    // Hit tests.
    int row_at(int x, int y);
    gui_datagrid_col_info* column_at(int x, int y, int near_edge);
    datagrid_item_info* find_cell(int row, const gui_datagrid_col_info* column);
    int get_cell_text(int row, int key, std::wstring& text);
    // Left edge of a visible column in unscrolled coordinates (-1 when hidden).
    int column_left(const gui_datagrid_col_info* column) const;

    // Rows.
    int item_count();
    // The row's record; with virtual rows it is made (one empty cell per
    // column) when first asked for.  Null for the header or a bad row.
    gui_datagrid_row* row_record(int row);
    void add_column_cells(gui_datagrid_col_info* column);
    void init_row(int row);
    // A new record with one empty cell per column as the row's data.
    gui_datagrid_row* make_record(int row);
    void clear_selection();
    int is_selected(int row);
    // Exactly `rows` end selected (others cleared, rows out of range
    // skipped), with one repaint for the whole set; in selection mode 0 the
    // first of them, or none.  Editors close as clear_selection() does.
    void select_rows(const std::vector<int>& rows);
    // The selected rows in ascending order.
    std::vector<int> selected_rows();
    void notify_selection_change();
    void on_selection_changed();
    // The selected row in mode 0, the only selected row in modes 1 and 2, else -1.
    int single_selected_row();

    // Horizontal offset and extent.
    void compute_extent();
    void update_scroll_offsets();
    void ensure_column_visible(gui_datagrid_col_info* column);
    void redraw_visible_rows();
    void sort_rows(gui_datagrid_col_info* column);

    // Painting.
    void paint_row(int row, const platform::draw_item_struct* item, platform::dc* target,
                   gui_datagrid_col_info* first_column);
    void paint_below_rows();

    // Editing.
    void begin_edit(int row, gui_datagrid_col_info* column, int open_now);
    void hide_editors();
    void show_band_editor(gui_datagrid_col_info* column, int open_now);
    void hide_column_popup();
    void commit_text(int row, gui_datagrid_col_info* column, const std::wstring& text);
    void commit_choice(int row, gui_datagrid_col_info* column, const std::wstring& text);
    void commit_date(int row, gui_datagrid_col_info* column, int is_none, core::date_time value);
    void commit_time(int row, gui_datagrid_col_info* column, int is_none, core::date_time value);
    void commit_band_text(gui_datagrid_col_info* column, const std::wstring& text);
    void commit_band_choice(gui_datagrid_col_info* column, const std::wstring& text);
    void edit_next_cell();
    // The column of the first cell from index `from`, walking by `step`,
    // that is editable and wide enough; null when none.
    gui_datagrid_col_info* editable_cell_from(const gui_datagrid_row& record, int from, int step);
    // The choice menu of a column: one entry per choice, ids first_choice_id
    // + i in the listed order (sorted case-insensitively with sort_choices);
    // `listed` receives the texts in menu order.  An '&' in a choice shows as it
    // stands.
    static std::unique_ptr<platform::menu> build_choice_menu(const gui_datagrid_col_info& column,
                                                             std::vector<std::wstring>& listed);
    // Hides the body's cell editors and the header's band editors.
    void hide_all_editors();
    // Ends every open edit of the grid as the user's click, wheel, scroll,
    // drag or resize does: the typed text of the body's cell edit and of the
    // header's band edit is offered to the owner first, then the editors
    // are hidden.
    void end_all_edits();
    // Tab in the filter row (header): the band text is committed and the
    // next band cell with an editor opens (the previous one with Shift);
    // past the last one the focus goes on to the dialog's next control,
    // before the first one back to the rows.
    void edit_next_band();
    // Tab on the rows (body): opens the first band cell's editor; false when
    // the grid shows no band cell that can be edited.
    bool edit_first_band();
    // The band cell after (step 1) or before (step -1) `from` in display
    // order that has an editor (null `from`: the first or the last).
    gui_datagrid_col_info* band_cell_from(const gui_datagrid_col_info* from, int step) const;

    int is_header = 0;
    gui_datagrid* owner = nullptr;
    int width = 0;
    int height = 0;
    int scroll_x = 0;
    int extent = 0;
    int columns_resizable = 1;
    // Resize state.
    gui_datagrid_col_info* resize_column = nullptr;
    int resizing = 0;
    int resize_x = 0;
    int resize_y = 0;
    int resize_width = 0;
    // Drag state.
    int drag_armed = 0;
    int drag_x = 0;
    int drag_y = 0;
    gui_datagrid_col_info* pressed_column = nullptr;
    int dragging = 0;
    int pressed_row = -1;
    std::unique_ptr<platform::image_list> drag_image;
    int column_drop_index = -1;
    int row_drop_index = -1;
    int sort_click_armed = 0;
    gui_datagrid_col_info* sort_click_column = nullptr;
    // Editing state.
    int editor_button_width = 15;
    int min_editable_width = 20;
    int edit_row = -1;
    gui_datagrid_col_info* edit_column = nullptr;
    std::unique_ptr<gui_datagrid_edit> cell_edit;
    std::unique_ptr<gui_datagrid_button> cell_button;
    std::unique_ptr<gui_datagrid_date_control> date_control;
    gui_datagrid_col_info* open_band_column = nullptr;
    std::unique_ptr<gui_datagrid_edit> band_edit;
    std::unique_ptr<gui_datagrid_button> band_button;

private:
    void on_left_down(platform::message& msg);
    void on_mouse_move(platform::message& msg);
    void on_left_up(platform::message& msg);
    void on_capture_changed(platform::message& msg);
    void on_double_click(platform::message& msg);
    void on_context_menu(platform::message& msg);
    void on_hscroll(platform::message& msg);
    void on_paint(platform::message& msg);
    void on_command(platform::message& msg);
    void on_notify(platform::message& msg);
    // The body's keys that move the selection (arrows, Page Up/Down,
    // Home/End): true when the key was one of them.
    bool on_navigation_key(platform::message& msg);
    void begin_drag(int x, int y);
    void click_sort_or_filter(int x, int y);
    void set_row_drop_index(int index);
    void paint_title_row(platform::dc& d, int w, int h, int offset);
    void paint_band_row(platform::dc& d, int w, int h, int offset);
    void paint_body_row(platform::dc& d, int row, int w, int h, int offset, bool selected);
    void paint_row_on(platform::dc& target, int row, bool selected_known, bool selected, const platform::rect& item,
                      bool drag_target, gui_datagrid_col_info* first_column);
    platform::rect item_rect(int row);
    int top_index();
    void select_row(int row);
    void open_choice_menu(int id);
    void cell_rect(int row, gui_datagrid_col_info* column, platform::rect& r);
    void place_text_edit(gui_datagrid_edit& edit, const platform::rect& cell);
    // Makes the edit on first use, then fills, places, shows and focuses it
    // with all its text selected.
    gui_datagrid_edit& open_text_edit(std::unique_ptr<gui_datagrid_edit>& edit, int in_body,
                                      const gui_datagrid_col_info& column, const std::wstring& text,
                                      const platform::rect& cell);
    // Makes the choice button on first use and shows it at the cell's right
    // end; with open_now its menu opens at once.
    void open_button(std::unique_ptr<gui_datagrid_button>& button, int in_body, int id, const platform::rect& cell,
                     int open_now);
    // The visible columns with their positions in the grid's list.
    std::vector<std::pair<gui_datagrid_col_info*, int>> visible_columns() const;
    void paint_insert_mark(platform::dc& d, int x, int cw, int h, int position, bool last);
    int scroll_offset_for_painting = 0;
    platform::dc* m_paint_dc = nullptr; // the paint dc during WM_PAINT
    paint_buffer m_row_pixels;          // the rows' and the stripes' double buffer, kept between repaints
    // Fills a selected row of w x h pixels with the grid's selection bitmap
    // stretched to it.  The stretched strip is kept for the next selected
    // rows of that size (copying is far cheaper than stretching) and made
    // again when the size, the stretch mode or the bitmap's pixels change.
    void paint_selection_strip(platform::dc& d, int w, int h);
    std::unique_ptr<platform::memory_dc> m_selection_strip;
    std::vector<std::uint8_t> m_selection_strip_source; // the pixels it was stretched from
    int m_selection_strip_source_size[3] = {0, 0, 0};    // their width, height and format
    int m_selection_strip_mode = 0;                      // the stretch mode it was stretched with
};

} // namespace vemi
