// The dialog side of the shortcuts editor: the page form (template 2096, a
// child without OK and Cancel that lays itself out on every resize) and the
// modal form (2075).  The grid serves its rows from the logic window and
// edits the Modifier, Key and Mouse cells through lists of choices.
#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/preferences/property_set_base.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_check_box.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/message.h"
#include "preferences/editors/editor_dialog.h"
#include "preferences/property_sets/property_set_factories.h"
#include "preferences/property_sets/shortcut_wnd.h"

#include <algorithm>
#include <array>

namespace vemi {

namespace {

constexpr int shortcut_page_template = 2096;
constexpr int shortcut_modal_template = 2075;
// Resource id of the grid control, subclassed in do_data_exchange for both forms.
constexpr int grid_id = 2505;
// Codes of the OK and Cancel buttons, which only the modal control table contains.
constexpr int ok_code = 1;
constexpr int cancel_code = 2;

// One grid column: localisation key of its title (null for none), width before scaling, and
// whether its cells are edited through a choice list.
struct grid_column
{
    const char* title_key;
    int width;
    bool edited;
};
// The order must follow shortcut_wnd::column, since the grid's column index goes straight to
// get_cell_text and choose; the first, conflict column has no title.
constexpr std::array<grid_column, 6> grid_columns = {{
    {nullptr, 30, false},
    {"PREF_SHORTCUTS_COL_NAME", 150, false},
    {"PREF_SHORTCUTS_COL_CAT", 150, false},
    {"PREF_SHORTCUTS_COL_MODIF", 100, true},
    {"PREF_SHORTCUTS_COL_KEY", 100, true},
    {"PREF_SHORTCUTS_COL_MOUSE", 150, true},
}};

std::vector<editor_control> shortcut_controls(bool modal)
{
    using k = editor_control_kind;
    std::vector<editor_control> table = {
        {shortcut_wnd::map_check, 2180, k::check},
        {shortcut_wnd::info_text, 2015, k::label},
    };
    if (modal) {
        table.push_back({ok_code, 1, k::button, "GEN_OK"});
        table.push_back({cancel_code, 2, k::button, "GEN_CANCEL"});
    }
    return table;
}

class shortcut_wnd_mfc;

// The editor's dialog: the controls of the table plus the grid.
class dial_shortcuts final : public editor_dialog
{
public:
    // owner is the editor whose rows the grid shows and client receives control commands;
    // shortcut_wnd_mfc passes itself as both.
    dial_shortcuts(int template_id, bool modal, editor_dialog_client& client, shortcut_wnd_mfc& owner)
        : editor_dialog(template_id, shortcut_controls(modal), client), m_owner(owner)
    {
    }

    gui_datagrid grid;
    platform::font bold;
    // Grid columns indexed like shortcut_wnd::column; they stay null until add_columns succeeds
    // for them.
    std::array<gui_datagrid_col_info*, 6> columns{};

protected:
    void do_data_exchange() override
    {
        editor_dialog::do_data_exchange();
        // The grid wrapper takes over the template's control only when the template has it.
        if (const auto h = item(grid_id))
            grid.subclass(h);
    }
    bool on_init_dialog() override;

private:
    shortcut_wnd_mfc& m_owner;
};

// Implements the dialog side for shortcut_wnd; m_page points at a page owned by the window, and
// m_modal owns the modal dialog only during do_modal.
class shortcut_wnd_mfc final : public shortcut_wnd, public editor_dialog_client
{
public:
    using shortcut_wnd::shortcut_wnd;
    ~shortcut_wnd_mfc() override = default;

    int create_modeless(const std::shared_ptr<page_window>& parent, int, int show) override
    {
        auto dialog = std::make_unique<dial_shortcuts>(shortcut_page_template, false, *this, *this);
        return create_page_form(*this, parent, std::move(dialog), shortcut_page_template, show, m_page);
    }

    int do_modal(const std::shared_ptr<base_wnd>& parent) override
    {
        auto dialog = std::make_unique<dial_shortcuts>(shortcut_modal_template, true, *this, *this);
        const int result = run_modal_form(*this, parent, std::move(dialog), shortcut_modal_template, m_modal);
        // Dropping the modal dialog lets dialog() fall back to the page, or to null.
        m_modal.reset();
        return result;
    }

    dial_shortcuts* dialog() const
    {
        dial_shortcuts* d = m_modal ? m_modal.get() : m_page;
        // Null before the dialog has a handle, so every operation here copes with no dialog.
        return d && d->handle() ? d : nullptr;
    }

    void on_init() override
    {
        // The grid is dressed and its columns made before shortcut_wnd::on_init adds choices,
        // which add_choice drops while columns are null; layout runs last, once the controls carry
        // their texts.
        dress();
        add_columns();
        shortcut_wnd::on_init();
        if (m_modal)
            if (const auto& app = get_application(); app && dialog())
                if (const int icon = app->load_application_icon())
                    platform::send_message(dialog()->handle(), platform::wm::set_icon, 1, icon);
        layout();
    }

    void on_destroy() override
    {
        shortcut_wnd::on_destroy();
        // The page dialog is owned elsewhere, so the pointer is dropped to keep dialog() from
        // reaching it.
        m_page = nullptr;
    }

    // Only the page form re-lays out on resize; layout returns at once for the modal form.
    void on_size(int, double, double) override { layout(); }

    // ---- control operations ----
    void refresh_list() override
    {
        // sync_row_count asks get_row_count again, then every row is redrawn through fill_cell.
        if (dial_shortcuts* d = dialog(); d && d->grid.is_window()) {
            d->grid.sync_row_count();
            d->grid.redraw_all();
        }
    }
    void get_selected_row(entry_pointer& entry, category_pointer& category) override
    {
        entry.reset();
        category.reset();
        dial_shortcuts* d = dialog();
        // get_row answers empty for a row out of range, so an empty selection leaves both pointers
        // empty.
        if (d && d->grid.body)
            entry = get_row(d->grid.body->single_selected_row(), category);
    }
    void add_modifier_choice(const std::wstring& text) override { add_choice(modifier_column, text); }
    void add_key_choice(const std::wstring& text) override { add_choice(key_column, text); }
    void add_mouse_choice(const std::wstring& text) override { add_choice(mouse_column, text); }
    void set_control_value(int item, int value) override
    {
        // set_check redraws the box.
        if (gui_check_box* c = item == map_check && dialog() ? dialog()->check(item) : nullptr)
            c->set_check(value == 1 ? 1 : 0);
    }
    void set_control_text(int item, const std::wstring& value) override
    {
        if (item != map_check && item != info_text)
            return;
        if (platform::window* c = dialog() ? dialog()->control(item) : nullptr)
            c->set_text(value);
    }
    int get_control_value(int item) override
    {
        gui_check_box* c = item == map_check && dialog() ? dialog()->check(item) : nullptr;
        // -1 without the box, which store_map_flag stores as 0.
        return c ? c->get_check() : -1;
    }

    // The grid's user chose `text` in an edited cell: true when it is one
    // of the column's choices.
    bool choose(int column, const std::wstring& text)
    {
        // Example: the Key list starts with an empty text, then key names; picking its second item
        // gives index 1 for set_row_key. A text not in the list returns false and changes nothing.
        dial_shortcuts* d = dialog();
        gui_datagrid_col_info* info = d ? d->columns[std::size_t(column)] : nullptr;
        if (!info)
            return false;
        const auto found = std::find(info->choices.begin(), info->choices.end(), text);
        if (found == info->choices.end())
            return false;
        // The first matching position wins, so choosing the empty text always gives 0.
        const int index = int(found - info->choices.begin());
        if (column == modifier_column)
            set_row_modifiers(index);
        else if (column == key_column)
            set_row_key(index);
        else if (column == mouse_column)
            set_row_mouse(index);
        return true;
    }

    // ---- editor_dialog_client ----
    void on_control_command(int code, int notification) override
    {
        // Only clicks matter: the check box writes MAP, and OK or Cancel end the modal run and do
        // nothing on the page.
        if (notification != platform::bn::clicked)
            return;
        if (code == map_check)
            store_map_flag();
        else if (code == ok_code && m_modal)
            end_modal(1);
        else if (code == cancel_code && m_modal)
            end_modal(0);
    }
    // The page swallows OK and Cancel; the modal form ends with them.
    void on_enter() override
    {
        if (m_modal)
            end_modal(1);
    }
    void on_escape() override
    {
        if (m_modal)
            end_modal(0);
    }

private:
    void dress()
    {
        dial_shortcuts* d = dialog();
        const auto& app = get_application();
        if (!d || !app)
            return;
        // The theme is optional; without it the grid keeps its own look but still gets scaled
        // heights.
        if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100) {
            d->set_theme(theme->general_100);
            if (gui_theme_datagrid* skin = theme->general_100->get_datagrid())
                apply_datagrid_skin(d->grid, *skin);
        }
        // Example: at scale 1.5 header and rows become 30 high; int() truncates any fraction.
        const double s = get_scale();
        d->grid.set_header_height(int(20 * s));
        d->grid.set_row_height(int(20 * s));
    }

    void add_columns()
    {
        dial_shortcuts* d = dialog();
        const auto& app = get_application();
        // Columns are made once: a set first slot means they already exist.
        if (!d || !app || !d->grid.is_window() || d->columns[0])
            return;
        const double s = get_scale();
        for (std::size_t i = 0; i < grid_columns.size(); ++i) {
            auto column = std::make_unique<gui_datagrid_col_info>();
            if (grid_columns[i].title_key)
                column->title = app->get_localisation_table()[grid_columns[i].title_key];
            // Example: width 150 at scale 1.25 becomes 187.
            column->width = int(grid_columns[i].width * s);
            column->min_width = int(20 * s);
            column->sortable = 0;
            column->editable = grid_columns[i].edited ? 1 : 0;
            column->editor = grid_columns[i].edited ? editor_choice : editor_text;
            // A column the grid refuses is freed with its unique_ptr and its slot stays null, so
            // add_choice and choose skip it.
            if (d->grid.add_column(column.get()))
                d->columns[i] = column.release(); // the grid owns it now
        }
    }

    void add_choice(int column, const std::wstring& text)
    {
        // Choices reach a column only after add_columns made it.
        if (dial_shortcuts* d = dialog(); d && d->columns[std::size_t(column)])
            d->columns[std::size_t(column)]->choices.push_back(text);
    }

    // The information text at the top, the check box at the bottom and the
    // grid between them (the page form only; the modal form keeps its
    // template's layout).
    void layout()
    {
        dial_shortcuts* d = dialog();
        if (!d || m_modal)
            return;
        platform::window* info = d->control(info_text);
        platform::window* check = d->control(map_check);
        if (!info || !check)
            return;
        const platform::rect client = d->client_rect();
        // Margins of 10 on each side, with a width of at least 1.
        const int w = std::max(client.width() - 20, 1);
        const int info_height = info->window_rect().height();
        const int check_height = check->window_rect().height();
        info->set_position(10, 10, w, info_height, platform::swp_no_zorder);
        const int check_top = client.height() - 10 - check_height;
        check->set_position(10, check_top, w, check_height, platform::swp_no_zorder);
        // The grid starts 5 below the info text and ends 10 above the check box. Example: client
        // height 400, info 40, check 20 give check_top 370, grid_top 55 and grid height 305.
        const int grid_top = info_height + 15;
        d->grid.set_position(10, grid_top, w, std::max(check_top - 10 - grid_top, 1), platform::swp_no_zorder);
        d->grid.layout();
    }

    dial_shortcuts* m_page = nullptr;
    std::unique_ptr<dial_shortcuts> m_modal;
};

shortcut_wnd_mfc* owner_of(gui_datagrid* grid)
{
    // user_data is set to the owner in on_init_dialog; a null grid or unset data gives null, and
    // the callbacks then do nothing.
    return grid ? static_cast<shortcut_wnd_mfc*>(grid->user_data) : nullptr;
}

bool dial_shortcuts::on_init_dialog()
{
    editor_dialog::on_init_dialog();
    // Without header or body the grid gets no fonts or callbacks and shows no rows.
    if (!grid.header || !grid.body)
        return true;
    // Header text is shown in weight 700, the body in the regular dialog font.
    bold = dialog_font();
    bold.weight = 700;
    const platform::font regular = dialog_font();
    grid.user_data = &m_owner;
    grid.header->send_message(platform::wm::set_font, platform::wparam(&bold), 1);
    grid.body->send_message(platform::wm::set_font, platform::wparam(&regular), 1);
    grid.body->send_message(platform::lb::reset_content);
    // Rows come from the callbacks below rather than from stored list items, which is why the list
    // box is emptied first.
    grid.virtual_rows = 1;
    grid.header_visible = 1;
    grid.set_selection_mode(0);
    // The callbacks capture nothing; each finds the editor through user_data.
    grid.get_row_count = [](gui_datagrid* g) {
        const shortcut_wnd_mfc* o = owner_of(g);
        return o ? o->row_count() : 0;
    };
    grid.fill_cell = [](gui_datagrid* g, int row, datagrid_item_info* cell) {
        const shortcut_wnd_mfc* o = owner_of(g);
        if (!o || !cell || !cell->column)
            return;
        // The column key is turned into an index that matches shortcut_wnd::column; an empty text
        // marks the cell empty.
        cell->text = o->get_cell_text(row, g->get_column_index(cell->column->key));
        cell->empty = cell->text.empty() ? 1 : 0;
    };
    // Routes a picked choice to choose, which ignores texts that are not in the column's list.
    grid.choice_picked = [](gui_datagrid* g, int, int key, const std::wstring& text) {
        if (shortcut_wnd_mfc* o = owner_of(g))
            o->choose(g->get_column_index(key), text);
    };
    return true;
}

} // namespace

std::shared_ptr<wnd> create_shortcut_wnd(const std::shared_ptr<application>& app, const editor_property_set& set,
                                         int notify)
{
    // An empty set still gets an editor with no set; a set of another id gets none.
    if (set && set->id() != L"PS_SHORTCUTS")
        return nullptr;
    return std::make_shared<shortcut_wnd_mfc>(app, set, notify);
}

} // namespace vemi
