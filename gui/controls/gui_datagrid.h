#pragma once

// The toolkit's owner-drawn table.  A dialog places a plain list box on its
// template and subclasses it with a gui_datagrid; the grid then makes two
// owner-drawn list boxes of its own: the header (title row and optional
// band row, id 1234) and the body (one item per table row, id 1235).  The
// owner serves the content through plain callbacks (virtual rows) or lets
// the grid keep it in the cells, and hears every user action through the
// same callbacks.  Body LBN_SELCHANGE and LBN_DBLCLK reach the dialog under
// the grid's own id.  GUI thread only.

#include "gui/controls/gui_datagrid_cells.h"
#include "platform/control.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace platform {
class bitmap;
}
class gui_datagrid_list_box;
class gui_theme_datagrid;

class gui_datagrid : public platform::control
{
public:
    static constexpr int header_id = 1234;
    static constexpr int body_id = 1235;

    gui_datagrid();
    ~gui_datagrid() override;

    // Makes the header and the body once the dialog has subclassed the
    // control (the desktop's pre-subclass hook, run with the window in hand).
    void post_subclass_window() override;
    platform::lresult on_message(platform::message& msg) override;

    // Places header and body inside the border.
    void layout();
    // Appends a column and gives it its key (0 when it is already there).
    int add_column(gui_datagrid_col_info* column);
    void remove_all_columns();
    gui_datagrid_col_info* find_column(int key) const;
    gui_datagrid_col_info* get_column(int position) const;
    int get_column_index(int key) const;
    void move_column(int key, int position, int redraw);
    int show_column(int key, int visible, int redraw);
    int is_column_visible(int key) const;
    void set_column_width(int key, int width, int redraw);
    void set_column_filtered(int key, int filtered, int redraw);
    void relayout();
    void set_header_height(int h);
    void set_row_height(int h);
    // The grid owns the bitmaps; the one already held changes nothing.
    void set_header_bitmap(std::unique_ptr<platform::bitmap> bitmap, int width, int height);
    void set_selection_bitmap(std::unique_ptr<platform::bitmap> bitmap, int width, int height);
    void set_sorted_header_bitmap(std::unique_ptr<platform::bitmap> bitmap, int width, int height);
    // Adds the band row to the header (height band_height) and lays out.
    void show_band_row();
    // Repaints the body's visible rows and the area below them.
    void refresh();
    int set_sort_column(int key, int direction);
    void set_selection_mode(int mode);
    void show_column_popup(int key);
    // Brings the body's rows to the owner's row count and repaints them as
    // refresh() does (virtual rows only; otherwise nothing).
    void sync_row_count();
    virtual void enable(int enable);
    // Repaints the visible rows of header and body and the area below.
    void redraw_all();

    // Colours (0x00BBGGRR).
    int updating = 0;
    platform::colorref border_color = 0x555555;
    platform::colorref header_back_color = 0xCECECE;
    platform::colorref header_text_color = 0x000000;
    platform::colorref grid_line_color = 0xD9D9D9;
    platform::colorref sorted_header_back_color = 0xC5AF9C;
    platform::colorref sorted_header_text_color = 0x000000;
    platform::colorref sort_mark_color = 0x3B342E;
    platform::colorref header_line_color = 0x555555;
    platform::colorref insert_mark_color = 0x000000;
    platform::colorref band_back_color = 0xFFFFFF;
    platform::colorref band_text_color = 0x000000;
    platform::colorref band_cell_color = 0x0000FF;
    platform::colorref band_muted_text_color = 0x808080;
    platform::colorref band_grid_line_color = 0xD9D9D9;
    platform::colorref band_line_color = 0x555555;
    platform::colorref even_row_color = 0xFFFFFF;
    platform::colorref odd_row_color = 0xFAF5F1;
    platform::colorref selected_disabled_back_color = 0x949494;
    platform::colorref selected_back_color = 0xDF803D;
    platform::colorref text_color = 0x000000;
    platform::colorref selected_text_color = 0xFFFFFF;
    platform::colorref disabled_text_color = 0x787878;
    platform::colorref selected_disabled_text_color = 0xC8C8C8;
    platform::colorref current_cell_frame_color = 0x000000;
    platform::colorref special_row_back_color = 0x7F7F7F;
    platform::colorref special_row_text_color = 0xF0F0F0;
    platform::colorref flagged_row_back_color = 0x0000FF;
    platform::colorref flagged_row_text_color = 0xFFFFFF;

    // Callbacks, in record order; null selects the built-in behaviour.
    void (*drag_started)(gui_datagrid* grid) = nullptr;
    void (*drag_ended)(gui_datagrid* grid) = nullptr;
    int (*drag_over)(gui_datagrid* grid, int screen_x, int screen_y, int dropped, int over_body, int row) = nullptr;
    void (*column_resized)(gui_datagrid* grid, int key) = nullptr;
    void (*column_moved)(gui_datagrid* grid, int key) = nullptr;
    int (*text_edited)(gui_datagrid* grid, int row, int key, const std::wstring& text) = nullptr;
    void (*choice_picked)(gui_datagrid* grid, int row, int key, const std::wstring& text) = nullptr;
    int (*date_edited)(gui_datagrid* grid, int row, int key, int is_none, core::date_time value) = nullptr;
    int (*time_edited)(gui_datagrid* grid, int row, int key, int is_none, core::date_time value) = nullptr;
    void (*delete_pressed)(gui_datagrid* grid) = nullptr;
    int (*band_text_edited)(gui_datagrid* grid, int key, std::wstring& text) = nullptr;
    int (*band_choice_picked)(gui_datagrid* grid, int key, std::wstring& text) = nullptr;
    void (*band_changed)(gui_datagrid* grid, int key) = nullptr;
    void (*button_pressed)(gui_datagrid* grid, int row, int key) = nullptr;
    void (*body_context_menu)(gui_datagrid* grid, int screen_x, int screen_y, int no_row) = nullptr;
    void (*header_context_menu)(gui_datagrid* grid, int screen_x, int screen_y) = nullptr;
    void (*filter_mark_toggled)(gui_datagrid* grid, int key) = nullptr;
    int (*get_row_count)(gui_datagrid* grid) = nullptr;
    void (*fill_cell)(gui_datagrid* grid, int row, datagrid_item_info* cell) = nullptr;
    int (*is_special_row)(gui_datagrid* grid, int row) = nullptr;
    std::wstring& (*get_special_row_text)(std::wstring& result, gui_datagrid* grid, int row) = nullptr;
    void (*sort_rows)(gui_datagrid* grid, int key, int direction) = nullptr;
    // A key pressed on the rows (a virtual key code): non-zero when the
    // owner took it, which the rows then leave alone.
    int (*key_pressed)(gui_datagrid* grid, int virtual_key) = nullptr;

    // Settings.
    int virtual_rows = 0;
    int row_drag_enabled = 0;
    int column_reorder_enabled = 0;
    int has_border = 1;
    std::vector<gui_datagrid_col_info*> columns; // display order; owned
    int header_visible = 0;
    int header_height = 20;
    int row_height = 20;
    gui_datagrid_list_box* header = nullptr; // owned
    gui_datagrid_list_box* body = nullptr;   // owned
    int sort_key = 0;
    int sort_direction = 1;
    int width = 0;
    int height = 0;
    int selection_mode = 0;
    int header_line = 1;
    std::unique_ptr<platform::bitmap> header_bitmap;
    int header_bitmap_width = 0, header_bitmap_height = 0;
    std::unique_ptr<platform::bitmap> selection_bitmap;
    int selection_bitmap_width = 0, selection_bitmap_height = 0;
    std::unique_ptr<platform::bitmap> sorted_header_bitmap;
    int sorted_header_bitmap_width = 0, sorted_header_bitmap_height = 0;
    int band_visible = 0;
    int band_height = 20;

    // Owner data; the grid does not look at it.
    void* user_data = nullptr;

private:
    std::unique_ptr<gui_datagrid_list_box> make_body(int mode);
    void paint_border(platform::dc& d);
};

// The nearest dialog above `w` that is a gui_dialog with a logic window, and
// its display scale (1.0 without one).
double datagrid_dialog_scale(platform::window_handle w);

// Gives the grid a theme skin's colours (counted from 1: 1 even rows, 2 odd
// rows, 4 flagged rows, 5 text, 6 selected text, 7 header text, 8 sorted
// header text, 9 flagged text, 10 sort mark, 12 column lines, 13 insert mark,
// 14 filter band, 15 filter band cells without a filter) and its selection,
// header and sorted-header strips.
void apply_datagrid_skin(gui_datagrid& grid, gui_theme_datagrid& skin);

} // namespace vemi
