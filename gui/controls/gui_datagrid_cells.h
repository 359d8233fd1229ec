#pragma once

// The records of the data grid: a column, a cell and a body row.  Plain
// records with public members that the grid's owner reads and writes.

#include "core/values/date_time.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class bitmap;
class gui_datagrid;
struct gui_datagrid_col_info;

// Which value field of a column's cells is shown and compared.
enum cell_value_kind : std::uint8_t
{
    cell_text = 0,
    cell_int = 1,
    cell_uint = 2,
    cell_float = 3,
    cell_double = 4,
    cell_date = 5,
    cell_time = 6,
    cell_date_time = 7,
    cell_picture = 8,
};

// The editor a column's cells open in place.
enum cell_editor_kind : std::uint8_t
{
    editor_text = 0,
    editor_choice = 1,
    editor_date = 2,
    editor_time = 3,
    editor_custom = 4,
};

// The editor of a column's band value.
enum band_editor_kind : std::uint8_t
{
    band_editor_text = 0,
    band_editor_choice = 1,
};

// A column: made with new by the owner and handed to add_column; the grid
// owns it from then on.
struct gui_datagrid_col_info
{
    static constexpr int picture_count = 30;

    int visible = 1;
    std::wstring title;
    std::uint8_t kind = cell_text;
    int editable = 0;
    std::uint8_t editor = editor_text;
    int filtered = 0;
    int filter_toggle = 0;
    int sortable = 1;
    // printf format of float and double values; empty: "%f" and "%lf".
    std::wstring format;
    int width = 80;
    int min_width = 40;
    std::uint8_t align = 0; // 0 left, 1 centred, 2 right
    int band_enabled = 0;
    std::uint8_t band_editor = band_editor_text;
    std::wstring band_text;
    void (*custom_editor)(gui_datagrid* grid, int row, gui_datagrid_col_info* column) = nullptr;
    std::vector<std::wstring> choices;
    int sort_choices = 0;
    int allow_none = 0;
    // Pictures of a picture column; a cell shows entry int_value (shared).
    std::array<std::shared_ptr<bitmap>, picture_count> images;
    int key = 0; // set by add_column
};

// A cell: one value of one column in one row.
struct datagrid_item_info
{
    explicit datagrid_item_info(gui_datagrid_col_info* c);

    gui_datagrid_col_info* column = nullptr;
    std::wstring text;
    int int_value = 0;
    unsigned uint_value = 0;
    core::date_time date_time; // 1899-12-30 00:00, valid
    int has_time = 0;
    float float_value = 0;
    double double_value = 0;
    int empty = 1;

    // The cell's text by its column's kind: empty without a column; the text
    // itself for kind 0; empty for an empty cell, an invalid date or a
    // picture; numbers in the C locale.
    std::wstring format() const;
};

// A body row: one cell per column in the order the columns were added, and
// two flags the owner writes.  Owns its cells.
struct gui_datagrid_row
{
    gui_datagrid_row() = default;
    gui_datagrid_row(const gui_datagrid_row&) = delete;
    gui_datagrid_row& operator=(const gui_datagrid_row&) = delete;

    std::vector<std::unique_ptr<datagrid_item_info>> cells;
    int flagged = 0;
    int struck_out = 0;

    // The cell of that column, or null.
    datagrid_item_info* find(const gui_datagrid_col_info* column) const;
};

// Comparisons of two cells of one column by its kind, for sorting: below 0
// when a comes first.  Ascending puts missing values (empty or invalid
// dates) last; descending reverses every result, missing values first.
int compare_cells_ascending(const datagrid_item_info& a, const datagrid_item_info& b);
int compare_cells_descending(const datagrid_item_info& a, const datagrid_item_info& b);

} // namespace vemi
