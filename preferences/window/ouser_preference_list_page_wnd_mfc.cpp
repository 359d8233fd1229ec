// The dialog side of the list pages: two groups, each a box, a grid of the
// items, "+"/"-" buttons and a Modify button.
#include "preferences/window/ouser_preference_list_page_wnd_mfc.h"

#include "core/application.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_button.h"
#include "gui/gui_button_group.h"
#include "gui/gui_group.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/message.h"

#include <algorithm>

namespace vemi {

namespace {

// The controls of one group.
struct group_ids
{
    // The window ids of one group's caption box, item grid, "+"/"-" button group and Modify button
    // in the dialog template.
    int box, grid, buttons, modify;
};
// Site controls use ids 2270 to 2273 and user controls use 2274 to 2277, in the field order of
// group_ids.
constexpr group_ids site_ids{2270, 2271, 2272, 2273};
constexpr group_ids user_ids{2274, 2275, 2276, 2277};

} // namespace

// Forwards the buttons, double clicks, selection changes and row drops of both groups to the
// owning page. It sets up each grid as a virtual list whose row count and cell text come from the
// page through callbacks.
class dial_user_preference_list final : public gui_dialog
{
public:
    // The resource template that create_modeless builds the dialog from.
    static constexpr int template_id = 2093;

    struct group_controls
    {
        gui_group box;
        gui_datagrid grid;
        gui_button_group buttons;
        gui_button modify;
        // The key that add_column got from the grid for each column position. There are at most
        // ten columns per grid, and zero means the slot is empty.
        std::array<int, 10> column_keys{};
    };

    explicit dial_user_preference_list(ouser_preference_list_page_wnd_mfc& owner)
        : gui_dialog(template_id), m_owner(owner)
    {
    }

    group_controls site;
    group_controls user;
    platform::font bold;

    // Any value other than site_group selects the user controls, so an unknown group acts on the
    // user grid.
    group_controls& of(int group) { return group == ouser_preference_list_page_wnd::site_group ? site : user; }
    // Reads the group that on_init_dialog stored in the low 8 bits of user_data. For example, the
    // user grid gives 11 and the site grid gives 4. A null grid, or one that was never set up,
    // gives 0.
    static int group_of(const gui_datagrid* grid)
    {
        return grid ? int(reinterpret_cast<std::intptr_t>(grid->user_data) & 0xFF) : 0;
    }

    // Only command messages are examined. Each one is matched against the ids of the site group
    // and then the user group, and the first match handles it.
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number != platform::wm::command)
            return gui_dialog::on_message(msg);
        const int id = platform::command_id(msg);
        const int code = platform::command_code(msg);
        for (const auto& [ids, group] :
             {std::pair{site_ids, ouser_preference_list_page_wnd::site_group},
              std::pair{user_ids, ouser_preference_list_page_wnd::user_group}}) {
            // Item 0 is "+" and item 1 is "-", in the order on_init_dialog adds them. The
            // selection is cleared before the action runs, so no button stays selected afterwards.
            if (id == ids.buttons) {
                gui_button_group& b = of(group).buttons;
                const int pressed = b.get_selected_item();
                b.select_item(-1);
                if (pressed == 0)
                    m_owner.create_item(group, nullptr);
                else if (pressed == 1)
                    m_owner.delete_selected_items(group);
                return 0;
            }
            if (id == ids.modify) {
                m_owner.modify_selected_item(group);
                return 0;
            }
            // A double click opens the editor like Modify, and a selection change lets the owner
            // update the Modify button. Any other grid notification is consumed without action.
            if (id == ids.grid) {
                if (code == platform::lbn::double_click)
                    m_owner.modify_selected_item(group);
                else if (code == platform::lbn::sel_change)
                    m_owner.update_modify_button(group);
                return 0;
            }
        }
        // Enter and Escape close nothing.
        if (id == platform::id_ok || id == platform::id_cancel)
            return 0;
        return gui_dialog::on_message(msg);
    }

protected:
    // Attaches each wrapper to the control that the template created. A control missing from the
    // template leaves its wrapper unattached, and later calls on it find no window.
    void do_data_exchange() override
    {
        for (auto [ids, c] : {std::pair{site_ids, &site}, std::pair{user_ids, &user}}) {
            if (const auto h = item(ids.box))
                c->box.subclass(h);
            if (const auto h = item(ids.grid))
                c->grid.subclass(h);
            if (const auto h = item(ids.buttons))
                c->buttons.subclass(h);
            if (const auto h = item(ids.modify))
                c->modify.subclass(h);
        }
    }

    // Box captions and grid headers get a bold copy (weight 700) of the dialog font, while the
    // rows keep the regular font.
    bool on_init_dialog() override
    {
        gui_dialog::on_init_dialog();
        bold = dialog_font();
        bold.weight = 700;
        const platform::font regular = dialog_font();
        for (auto [group, c] : {std::pair{ouser_preference_list_page_wnd::site_group, &site},
                                std::pair{ouser_preference_list_page_wnd::user_group, &user}}) {
            platform::send_message(c->box.handle(), platform::wm::set_font, platform::wparam(&bold), 0);
            c->modify.set_border(1);
            c->modify.rebuild_skin();
            c->buttons.layout_mode = 1;
            c->buttons.item_width = 20;
            c->buttons.alignment = 0;
            c->buttons.add_item(L"+", nullptr, 0);
            c->buttons.add_item(L"-", nullptr, 1);
            gui_datagrid& g = c->grid;
            // A grid without header or body gets no group tag and no callbacks, so it stays empty
            // and group_of gives 0 for it.
            if (!g.header || !g.body)
                continue;
            // The callbacks below capture nothing, so each one recovers its group from this tag.
            g.user_data = reinterpret_cast<void*>(std::intptr_t(group));
            g.header->send_message(platform::wm::set_font, platform::wparam(&bold), 1);
            g.body->send_message(platform::wm::set_font, platform::wparam(&regular), 1);
            g.body->send_message(platform::lb::reset_content);
            // The grid holds no rows of its own: the count and every cell are asked for through
            // get_row_count and fill_cell.
            g.virtual_rows = 1;
            g.header_visible = 1;
            g.row_drag_enabled = 1;
            g.set_selection_mode(1);
            // Finds the dialog through the grid's parent window. If the parent is not this dialog
            // class, the grid reports 0 rows.
            g.get_row_count = [](gui_datagrid* grid) {
                auto* d = dynamic_cast<dial_user_preference_list*>(platform::window_from_handle(grid->parent()));
                return d ? d->m_owner.get_row_count(group_of(grid)) : 0;
            };
            g.fill_cell = [](gui_datagrid* grid, int row, datagrid_item_info* cell) {
                auto* d = dynamic_cast<dial_user_preference_list*>(platform::window_from_handle(grid->parent()));
                if (!d || !cell || !cell->column)
                    return;
                // The page is given the column's position, not its key.
                const int column = grid->get_column_index(cell->column->key);
                cell->text = d->m_owner.get_cell_text(group_of(grid), row, column);
                // A cell whose text the page leaves empty is flagged empty.
                cell->empty = cell->text.empty() ? 1 : 0;
            };
            // While the drag is still moving, or when the drop lands outside the body, the result
            // is over_body. A drop on the body moves the group's selected items before `row` and
            // returns 1.
            g.drag_over = [](gui_datagrid* grid, int, int, int dropped, int over_body, int row) {
                if (!dropped || !over_body)
                    return over_body;
                auto* d = dynamic_cast<dial_user_preference_list*>(platform::window_from_handle(grid->parent()));
                if (d)
                    d->m_owner.move_selected_items(group_of(grid), row);
                return 1;
            };
        }
        return true;
    }

private:
    ouser_preference_list_page_wnd_mfc& m_owner;
};

ouser_preference_list_page_wnd_mfc::~ouser_preference_list_page_wnd_mfc() = default;

// Null when the page's dialog is not this class or its window is gone. Every control operation
// checks this and does nothing in that case.
dial_user_preference_list* ouser_preference_list_page_wnd_mfc::dialog() const
{
    auto* d = dynamic_cast<dial_user_preference_list*>(get_dialog());
    return d && d->is_window() ? d : nullptr;
}

gui_datagrid* ouser_preference_list_page_wnd_mfc::grid(int group) const
{
    dial_user_preference_list* d = dialog();
    return d ? &d->of(group).grid : nullptr;
}

// Builds the dialog from its template inside the parent page window. create_in takes ownership of
// the dialog. The result is 1 when the window was made and 0 otherwise.
int ouser_preference_list_page_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int, int show)
{
    auto dialog = std::make_unique<dial_user_preference_list>(*this);
    gui_dialog* made = dialog.get();
    if (!create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::move(dialog), 0, show != 0,
                   resource_module(nullptr), dial_user_preference_list::template_id))
        return 0;
    (void)made;
    return 1;
}

// The theme is applied before the grid sizes are set. The base on_init runs after both, and the
// layout is done last.
void ouser_preference_list_page_wnd_mfc::on_init()
{
    const auto& app = get_application();
    if (dial_user_preference_list* d = dialog(); d && app)
        if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100) {
            d->set_theme(theme->general_100);
            if (gui_theme_datagrid* skin = theme->general_100->get_datagrid()) {
                apply_datagrid_skin(d->site.grid, *skin);
                apply_datagrid_skin(d->user.grid, *skin);
            }
            for (auto* c : {&d->site, &d->user}) {
                c->modify.set_theme(theme->general_100);
                c->modify.rebuild_skin();
                c->buttons.layout_items();
            }
        }
    const double s = get_scale();
    if (dial_user_preference_list* d = dialog())
        for (auto* c : {&d->site, &d->user}) {
            // Header and row heights scale with the display, e.g. 20 × 1.5 gives 30 pixels.
            c->grid.set_header_height(int(20 * s));
            c->grid.set_row_height(int(20 * s));
        }
    ouser_preference_list_page_wnd::on_init();
    layout();
}

void ouser_preference_list_page_wnd_mfc::on_size(int, double, double)
{
    layout();
}

// Splits the client height, less 10 × scale, between the two groups, or gives all of it to the
// user group on a single-group page. For example, a height of 410 at scale 1 gives share 200: the
// site box spans 10..195 and the user box spans 210..395. In single mode the user box spans
// 10..395.
void ouser_preference_list_page_wnd_mfc::layout()
{
    dial_user_preference_list* d = dialog();
    if (!d)
        return;
    const double s = get_scale();
    const platform::rect client = d->client_rect();
    const int w = client.width();
    // Horizontal margins (15, 20, 25, 30) are not scaled, but vertical gaps are.
    const int share = m_single ? client.height() - int(10 * s) : (client.height() - int(10 * s)) / 2;
    const auto place = [&](dial_user_preference_list::group_controls& c, int top) {
        const int box_top = top + int(10 * s);
        const int box_bottom = top + share - int(5 * s);
        // Sizes are kept at least 1 so a very small window never yields zero or negative extents.
        c.box.set_position(15, box_top, std::max(w - 20 - 15, 1), std::max(box_bottom - box_top, 1),
                           platform::swp_no_zorder);
        const platform::rect m = c.modify.window_rect();
        // The Modify button keeps its own size, sits 10 × scale above the box bottom, and is
        // right-aligned 30 pixels from the edge.
        const int modify_top = box_bottom - int(10 * s) - m.height();
        c.modify.set_position(w - 30 - m.width(), modify_top, m.width(), m.height(), platform::swp_no_zorder);
        const int list_top = box_top + int(25 * s);
        const int list_bottom = modify_top - int(5 * s);
        c.grid.set_position(25, list_top, std::max(w - 30 - 25, 1), std::max(list_bottom - list_top, 1),
                            platform::swp_no_zorder);
        c.grid.layout();
        // The "+"/"-" buttons take a strip 45 × scale wide and 20 × scale high, 5 × scale below
        // the grid.
        c.buttons.layout_rect = {25, list_bottom + int(5 * s), 25 + int(45 * s), list_bottom + int(25 * s)};
        c.buttons.layout_items();
    };
    if (m_single) {
        place(d->user, 0);
    } else {
        place(d->site, 0);
        place(d->user, share);
    }
}

// Only the site controls are hidden or shown. sw_show_na shows them without activating them. The
// layout is redone because the share of height changes.
void ouser_preference_list_page_wnd_mfc::set_single_group(int single)
{
    m_single = single != 0;
    if (dial_user_preference_list* d = dialog()) {
        const int show = m_single ? platform::sw_hide : platform::sw_show_na;
        d->site.box.show(show);
        d->site.grid.show(show);
        d->site.buttons.show(show);
        d->site.modify.show(show);
    }
    layout();
}

// Codes other than the two boxes and the two Modify buttons are ignored.
void ouser_preference_list_page_wnd_mfc::set_control_text(int code, const std::wstring& value)
{
    dial_user_preference_list* d = dialog();
    if (!d)
        return;
    switch (code) {
    case site_box: d->site.box.set_caption(value); break;
    case user_box: d->user.box.set_caption(value); break;
    case site_modify: d->site.modify.set_text(value); break;
    case user_modify: d->user.modify.set_text(value); break;
    default: break;
    }
}

void ouser_preference_list_page_wnd_mfc::enable_control(int code, int enable)
{
    dial_user_preference_list* d = dialog();
    if (!d)
        return;
    if (code == site_modify)
        d->site.modify.enable(enable != 0);
    else if (code == user_modify)
        d->user.modify.enable(enable != 0);
}

// Adds the same column to both grids, with width and minimum width (20) scaled. A grid already
// holding ten columns is skipped.
void ouser_preference_list_page_wnd_mfc::add_column(const std::wstring& title, int width)
{
    dial_user_preference_list* d = dialog();
    if (!d)
        return;
    const double s = get_scale();
    for (auto* c : {&d->site, &d->user}) {
        if (!c->grid.is_window() || c->grid.columns.size() >= c->column_keys.size())
            continue;
        auto column = std::make_unique<gui_datagrid_col_info>();
        column->title = title;
        column->width = int(width * s);
        column->min_width = int(20 * s);
        column->sortable = 0;
        const int key = c->grid.add_column(column.get());
        // A zero key means the grid refused the column, and the unique_ptr then deletes it.
        if (key) {
            // The new column is the last one, so its key goes in the slot at size − 1.
            c->column_keys[c->grid.columns.size() - 1] = key;
            column.release(); // the grid owns it now
        }
    }
}

void ouser_preference_list_page_wnd_mfc::remove_columns()
{
    if (dial_user_preference_list* d = dialog())
        for (auto* c : {&d->site, &d->user}) {
            c->grid.remove_all_columns();
            c->column_keys.fill(0);
        }
}

// A group of -1 refreshes both grids. Any other value refreshes the site grid only when it equals
// site_group, and the user grid otherwise, the same as of(). The row count is re-read from the
// page before the redraw.
void ouser_preference_list_page_wnd_mfc::refresh_lists(int group)
{
    for (int g : {site_group, user_group}) {
        if (group != -1 && (group == site_group) != (g == site_group))
            continue;
        if (gui_datagrid* grid = this->grid(g); grid && grid->is_window()) {
            grid->sync_row_count();
            grid->redraw_all();
        }
    }
}

// Rows whose item cannot be found are left out, so `out` may be shorter than the selection.
void ouser_preference_list_page_wnd_mfc::get_selected_items(int group, item_list& out)
{
    out.clear();
    gui_datagrid* g = grid(group);
    if (!g || !g->body)
        return;
    for (int row : g->body->selected_rows())
        if (const auto item = get_row_item(group, row))
            out.push_back(item);
}

// Replaces the selection with the rows of the given items. Items not found in the group's rows are
// skipped.
void ouser_preference_list_page_wnd_mfc::select_items(int group, const item_list& items)
{
    gui_datagrid* g = grid(group);
    if (!g || !g->body)
        return;
    std::vector<int> rows;
    for (const auto& item : items)
        if (const int row = find_item_row(group, item); row >= 0)
            rows.push_back(row);
    g->body->select_rows(rows);
}

// A nonzero `clear` makes the item's row the only selection. Otherwise the row is added to the
// current selection, and nothing changes when the item has no row.
void ouser_preference_list_page_wnd_mfc::select_item(int group, const item_pointer& item, int clear)
{
    gui_datagrid* g = grid(group);
    if (!g || !g->body)
        return;
    std::vector<int> rows = clear ? std::vector<int>() : g->body->selected_rows();
    if (const int row = find_item_row(group, item); row >= 0)
        rows.push_back(row);
    g->body->select_rows(rows);
}

// A kind without a type code yields no page.
std::shared_ptr<user_preference_page_wnd> create_user_preference_list_page(const std::shared_ptr<application>& app,
                                                                           int kind)
{
    if (list_page_type_code(kind).empty())
        return nullptr;
    return std::make_shared<ouser_preference_list_page_wnd_mfc>(app, kind);
}

} // namespace vemi
