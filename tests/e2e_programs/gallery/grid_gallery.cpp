/*
 * Builds a virtual datagrid of 1000 generated patient rows on a dialog's list-box item, colours it
 * from the dialog part's datagrid skin, and prints a line for each sort, column resize and text
 * edit. The constructor fills the rows and sets up the grid, both held in impl. It stores the impl
 * pointer in the grid's user_data, and every callback gets it back through of() to read or change
 * rows. The grid keeps no copy of the data: it asks get_row_count and fill_cell, so changes to
 * rows show once the grid refreshes.
 */
#include "grid_gallery.h"

#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vemi::gallery_program {

namespace {

// One generated row; flagged is 0 or 1 and is copied to the row record when the row is filled.
struct patient
{
    std::wstring name;
    int age;
    std::wstring modality;
    core::date_time study;
    int flagged;
};

// Keeps code units 1 to 127 and turns every other one, zero included, into '?', so "Ward^Ann 3"
// prints unchanged.
std::string narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s.push_back(c > 0 && c < 0x80 ? char(c) : '?');
    return s;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

struct grid_gallery::impl
{
    gui_datagrid grid;
    std::vector<patient> rows;
};

namespace {

// Valid only for grids whose user_data was set as in the constructor.
grid_gallery::impl* of(gui_datagrid* g) { return static_cast<grid_gallery::impl*>(g->user_data); }

} // namespace

grid_gallery::grid_gallery(gui_dialog& dialog, gui_theme_dialog& part) : m(std::make_unique<impl>())
{
    const wchar_t* names[] = {L"Ward^Ann", L"Bell^Bob", L"Cole^Cy", L"Dunn^Dee", L"Eyre^Eve", L"Ford^Fay"};
    const wchar_t* modalities[] = {L"CT", L"MR", L"US", L"CR"};
    // Example for i=7: "Bell^Bob 7", age 20+259%70=69, "CR", study 2024-08-22, and not flagged;
    // only rows where i%17==5 (5, 22, 39…) are flagged.
    for (int i = 0; i < 1000; ++i) {
        patient p;
        p.name = std::wstring(names[i % 6]) + L" " + std::to_wstring(i);
        p.age = 20 + (i * 37) % 70;
        p.modality = modalities[i % 4];
        p.study.set_date(2000 + (i * 7) % 25, 1 + i % 12, 1 + (i * 3) % 28);
        p.flagged = i % 17 == 5;
        m->rows.push_back(p);
    }

    gui_datagrid& g = m->grid;
    g.subclass(dialog.item(grid_control_id));
    g.set_position(grid_left, grid_top, grid_width, grid_height, platform::swp_no_zorder);
    g.user_data = m.get();

    // BLACK theme colours and strips from the dialog part's datagrid part.
    if (gui_theme_datagrid* skin = part.get_datagrid()) {
        const auto& c = skin->colors;
        g.even_row_color = c[0];
        g.odd_row_color = c[1];
        g.flagged_row_back_color = c[3];
        g.text_color = c[4];
        g.selected_text_color = c[5];
        g.header_text_color = c[6];
        g.sorted_header_text_color = c[7];
        g.flagged_row_text_color = c[8];
        g.sort_mark_color = c[9];
        g.grid_line_color = c[11];
        g.insert_mark_color = c[12];
        // w and h are reused by each build call to pass that bitmap's size on.
        int w = 0, h = 0;
        if (auto b = skin->build_header_bitmap(&w, &h))
            g.set_header_bitmap(std::move(b), w, h);
        if (auto b = skin->build_selection_bitmap(&w, &h))
            g.set_selection_bitmap(std::move(b), w, h);
        if (auto b = skin->build_sorted_header_bitmap(&w, &h))
            g.set_sorted_header_bitmap(std::move(b), w, h);
        g.set_header_height(skin->row_height);
        g.band_height = skin->row_height;
        // Rows are 20 pixels high whatever skin->row_height is.
        g.set_row_height(20);
    }
    g.band_back_color = 0x3C3C3C;
    g.band_text_color = 0xDCDCDC;
    g.band_cell_color = 0x2B2B2B;
    g.band_grid_line_color = 0x2B2B2B;
    g.border_color = 0x2B2B2B;
    g.show_band_row();

    const wchar_t* titles[] = {L"Name", L"Age", L"Modality", L"Study date", L"Note"};
    // Indexed in step with titles, one entry per column.
    const std::uint8_t kinds[] = {cell_text, cell_int, cell_text, cell_date, cell_text};
    for (int i = 0; i < 5; ++i) {
        auto* c = new gui_datagrid_col_info;
        c->title = titles[i];
        c->kind = kinds[i];
        c->width = grid_column_widths[i];
        c->band_enabled = 1;
        // Name and Note get text editors, Modality a choice list (also used as its band editor),
        // and Study date a date editor; Age stays read-only.
        if (i == 0 || i == 4) {
            c->editable = 1;
            c->editor = editor_text;
        }
        if (i == 2) {
            c->editable = 1;
            c->editor = editor_choice;
            c->choices = {L"MR", L"ct", L"US", L"CR"};
            c->sort_choices = 1;
            c->band_editor = band_editor_choice;
        }
        if (i == 3) {
            c->editable = 1;
            c->editor = editor_date;
        }
        if (i == 1)
            c->align = 2;
        g.add_column(c);
    }
    g.virtual_rows = 1;
    g.get_row_count = [](gui_datagrid* grid) { return int(of(grid)->rows.size()); };
    g.fill_cell = [](gui_datagrid* grid, int row, datagrid_item_info* cell) {
        const patient& p = of(grid)->rows[std::size_t(row)];
        cell->empty = 0;
        // The column is chosen by the index of the cell's key; index 4 (Note) gets no value, only
        // empty=0.
        switch (grid->get_column_index(cell->column->key)) {
        case 0: cell->text = p.name; break;
        case 1: cell->int_value = p.age; break;
        case 2: cell->text = p.modality; break;
        case 3: cell->date_time = p.study; break;
        default: break;
        }
        if (gui_datagrid_row* record = grid->body->row_record(row))
            record->flagged = p.flagged;
    };
    g.sort_rows = [](gui_datagrid* grid, int key, int direction) {
        auto& rows = of(grid)->rows;
        const int column = grid->get_column_index(key);
        // Age and study date sort by their own values; any other column sorts by name. A nonzero
        // direction sorts ascending. The stable sort keeps the order of equal keys.
        std::stable_sort(rows.begin(), rows.end(), [&](const patient& a, const patient& b) {
            bool less = false;
            if (column == 1)
                less = direction ? a.age < b.age : a.age > b.age;
            else if (column == 3)
                less = direction ? a.study.elapsed(b.study) < 0 : a.study.elapsed(b.study) > 0;
            else
                less = direction ? a.name < b.name : a.name > b.name;
            return less;
        });
        grid->refresh();
        say("sorted " + std::to_string(key) + " " + std::to_string(direction));
    };
    g.column_resized = [](gui_datagrid* grid, int key) {
        say("resized " + std::to_string(key) + " " + std::to_string(grid->find_column(key)->width));
    };
    g.text_edited = [](gui_datagrid* grid, int row, int key, const std::wstring& text) {
        auto& p = of(grid)->rows[std::size_t(row)];
        // Only Name edits change the row; Note edits are printed and accepted but not kept.
        if (grid->get_column_index(key) == 0)
            p.name = text;
        say("edited " + std::to_string(row) + " " + std::to_string(key) + " " + narrow(text));
        return 1;
    };
    g.choice_picked = [](gui_datagrid* grid, int row, int, const std::wstring& text) {
        of(grid)->rows[std::size_t(row)].modality = text;
        grid->refresh();
    };
    g.date_edited = [](gui_datagrid* grid, int row, int, int is_none, core::date_time value) {
        // A none date leaves the stored study date unchanged.
        if (!is_none)
            of(grid)->rows[std::size_t(row)].study = value;
        return 1;
    };
    // Band edits are accepted and change no rows.
    g.band_text_edited = [](gui_datagrid*, int, std::wstring&) { return 1; };
    g.band_choice_picked = [](gui_datagrid*, int, std::wstring&) { return 1; };
    // Called once all the callbacks are in place, since the row count comes from get_row_count.
    g.sync_row_count();
    g.find_column(5)->band_text = L"filter";
    g.set_sort_column(1, 1);
    // Selects body row 2 through the list-box message.
    g.body->send_message(platform::lb::set_cur_sel, 2);
    g.redraw_all();
}

// Defined here, where impl is complete, as std::unique_ptr<impl> needs in order to delete it.
grid_gallery::~grid_gallery() = default;

} // namespace vemi::gallery_program
