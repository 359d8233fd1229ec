// The dialog side of the database options: the window (template 2095 as a
// page, 2077 as a window of its own) with its tab bar over the area that
// holds the pages (2078), the general page (2079) and the modality
// selection (1382).
#include "core/application.h"
#include "db/preferences/property_set_base.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_button.h"
#include "gui/gui_button_group.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/message.h"
#include "preferences/editors/editor_dialog.h"
#include "preferences/editors/preset_editor_mfc.h"
#include "preferences/property_sets/database_options_wnd.h"
#include "preferences/property_sets/property_set_factories.h"

#include <algorithm>
#include <vector>

namespace vemi {

namespace {

// The same dialog class serves both templates: standalone 0 for the page form, 1 for the modal
// window.
constexpr int database_page_template = 2095;
constexpr int database_modal_template = 2077;
constexpr int scroll_template = 2078;
constexpr int general_template = 2079;
constexpr int select_template = 1382;
constexpr int tab_bar_id = 2001;
constexpr int filter_list_id = 2448;
constexpr int filter_buttons_id = 2449;
constexpr int select_list_id = 2451;

// Check box control id of each modality index less one, parallel to modality_codes.
// general_page_controls maps logical id i to entry i - 1, so reordering either table attaches
// codes to the wrong box.
constexpr int modality_control_ids[modality_count] = {
    2200, 2201, 2209, 2202, 2203, 2204, 2205, 2206, 2207, 2216, 2217, 2218, 2219, 2220, 2221, 2245, 2222, 2223, 2224, 2225,
    2226, 2227, 2228, 2229, 2230, 2231, 2232, 2233, 2234, 2235, 2236, 2237, 2238, 2239, 2240, 2241, 2242, 2243, 2244};

// Maps the logical ids of database_options_general_wnd::control to template control ids and kinds.
// editor_dialog receives this table, and the page's operations pass logical ids only.
std::vector<editor_control> general_page_controls()
{
    using k = editor_control_kind;
    using w = database_options_general_wnd;
    std::vector<editor_control> table = {
        {w::modalities_group, 2208, k::group}, {w::filters_label, 2450, k::label}, {w::others_group, 2192, k::group},
        {w::refresh_label, 2279, k::label},    {w::refresh, 2050, k::chooser},     {w::limit_label, 2280, k::label},
        {w::limit, 2380, k::edit},
    };
    // The check boxes take logical ids 1 to 39, the same numbers as the modality indexes.
    for (int i = 1; i <= modality_count; ++i)
        table.push_back({i, modality_control_ids[i - 1], k::check});
    return table;
}

// A one-column list drawn from two callbacks of its owner.
void prepare_list(gui_datagrid& grid, const platform::font& font, const std::wstring& title, double scale,
                  int (*count)(gui_datagrid*), std::wstring (*text)(gui_datagrid*, int))
{
    // A list missing its header or body gets no column, so add_column on the selection dialog then
    // answers -1.
    if (!grid.header || !grid.body)
        return;
    grid.body->send_message(platform::wm::set_font, platform::wparam(&font), 1);
    grid.header->send_message(platform::wm::set_font, platform::wparam(&font), 1);
    grid.body->send_message(platform::lb::reset_content);
    // Rows are not stored in the list: their count comes from get_row_count and their text from
    // fill_cell.
    grid.virtual_rows = 1;
    // The header shows only with a title; the filter list passes an empty title and has none.
    grid.header_visible = title.empty() ? 0 : 1;
    grid.set_row_height(20);
    grid.set_selection_mode(1);
    // The text callback is kept in user_data because the fill_cell lambda captures nothing and
    // reads it back from there.
    grid.user_data = reinterpret_cast<void*>(text);
    grid.get_row_count = count;
    grid.fill_cell = [](gui_datagrid* g, int row, datagrid_item_info* cell) {
        if (!cell)
            return;
        const auto of_row = reinterpret_cast<std::wstring (*)(gui_datagrid*, int)>(g->user_data);
        cell->text = of_row ? of_row(g, row) : std::wstring();
        // A row whose text is empty, such as one past the end, is flagged as empty.
        cell->empty = cell->text.empty() ? 1 : 0;
    };
    const platform::rect r = grid.client_rect();
    auto column = std::make_unique<gui_datagrid_col_info>();
    column->title = title;
    // The width is the client width less 2 scaled pixels, less 16 more when headed, and never
    // below 20. For example a 300-pixel grid at scale 1.5 with a title gives 300 - 3 - 24 = 273.
    column->width = std::max(20, r.right - r.left - int(2 * scale) - (title.empty() ? 0 : int(16 * scale)));
    column->sortable = 0;
    // If add_column fails, the unique_ptr still owns the column and deletes it.
    if (grid.add_column(column.get()))
        column.release(); // the grid owns it now
}

void skin_list(const std::shared_ptr<application>& app, gui_datagrid& grid)
{
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    // The skin applies only when the current theme has general_100 with a datagrid skin; otherwise
    // the list keeps its defaults.
    if (theme && theme->general_100)
        if (gui_theme_datagrid* skin = theme->general_100->get_datagrid())
            apply_datagrid_skin(grid, *skin);
}

template <typename Dialog>
Dialog* dialog_of(gui_datagrid* grid)
{
    // Maps the grid's parent window back to its dialog object; a parent of another dialog type
    // gives null, and the callbacks then answer 0 or empty.
    return grid ? dynamic_cast<Dialog*>(platform::window_from_handle(grid->parent())) : nullptr;
}

std::vector<int> selected_rows_of(gui_datagrid& grid)
{
    // Sorted so callers see ascending rows whatever order the body reports.
    std::vector<int> rows = grid.body ? grid.body->selected_rows() : std::vector<int>();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---- modality selection ----

class select_modalities_wnd_mfc;

class dial_database_options_general_select_modalities final : public gui_dialog
{
public:
    explicit dial_database_options_general_select_modalities(select_modalities_wnd_mfc& owner)
        : gui_dialog(select_template), m_owner(owner)
    {
    }
    gui_datagrid list;
    gui_button ok;
    gui_button cancel;
    select_modalities_wnd_mfc& owner() { return m_owner; }
    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override
    {
        // Each control is subclassed only when the template has it.
        if (const auto h = item(select_list_id))
            list.subclass(h);
        if (const auto h = item(platform::id_ok))
            ok.subclass(h);
        if (const auto h = item(platform::id_cancel))
            cancel.subclass(h);
    }
    bool on_init_dialog() override;

private:
    select_modalities_wnd_mfc& m_owner;
};

class select_modalities_wnd_mfc final : public database_options_general_select_modalities_wnd
{
public:
    using database_options_general_select_modalities_wnd::database_options_general_select_modalities_wnd;

    int do_modal(const std::shared_ptr<base_wnd>& parent) override
    {
        // The dialog exists only for the modal run; it is reset afterwards so dialog() returns
        // null and later operations do nothing. `result` outlives it.
        m_dialog = std::make_unique<dial_database_options_general_select_modalities>(*this);
        const int result = run_modal_in(parent, *m_dialog, resource_module(nullptr), select_template);
        m_dialog.reset();
        // Any end other than 1 counts as cancelled.
        return result == 1 ? 1 : 0;
    }

    void on_init() override
    {
        // The base fills the codes and the column while the modal dialog has its window; dressing
        // follows.
        database_options_general_select_modalities_wnd::on_init();
        if (auto* d = dialog()) {
            dress(*d);
            skin_list(get_application(), d->list);
        }
    }

    int add_column(const std::wstring& title) override
    {
        auto* d = dialog();
        if (!d)
            return -1;
        prepare_list(d->list, d->dialog_font(), title, get_scale(), &row_count, &row_text);
        // Answers the key of the column just added, or -1 when none could be added.
        return d->list.columns.empty() ? -1 : d->list.columns.back()->key;
    }
    void refresh_list() override
    {
        if (auto* d = dialog()) {
            // The row count is synced before the redraw so rows added to m_codes appear.
            d->list.sync_row_count();
            d->list.redraw_all();
        }
    }
    void get_list_selection(std::vector<int>& rows) override
    {
        if (auto* d = dialog()) {
            const auto selected = selected_rows_of(d->list);
            // Appends to `rows` without clearing it.
            rows.insert(rows.end(), selected.begin(), selected.end());
        }
    }
    void set_list_selection(const std::vector<int>& rows) override
    {
        if (auto* d = dialog(); d && d->list.body)
            d->list.body->select_rows(rows);
    }
    void set_control_text(int id, const std::wstring& text) override
    {
        if (auto* d = dialog())
            (id == 2 ? d->ok : d->cancel).set_text(text);
    }

private:
    dial_database_options_general_select_modalities* dialog() const
    {
        // Null before do_modal, after it, and while the dialog has no window.
        return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
    }
    void dress(dial_database_options_general_select_modalities& d)
    {
        const auto& app = get_application();
        gui_theme* theme = app ? app->get_current_theme() : nullptr;
        if (theme && theme->general_100)
            d.set_theme(theme->general_100);
        // The icon is sent only when the application loads a non-zero one.
        if (const int icon = app ? app->load_application_icon() : 0)
            platform::send_message(d.handle(), platform::wm::set_icon, 1, icon);
        for (gui_button* b : {&d.ok, &d.cancel}) {
            b->set_border(1);
            b->rebuild_skin();
        }
    }
    // Static because prepare_list takes plain function pointers; the owner is reached through the
    // grid's parent dialog.
    static int row_count(gui_datagrid* grid)
    {
        auto* d = dialog_of<dial_database_options_general_select_modalities>(grid);
        return d ? d->owner().code_count() : 0;
    }
    static std::wstring row_text(gui_datagrid* grid, int row)
    {
        auto* d = dialog_of<dial_database_options_general_select_modalities>(grid);
        return d ? d->owner().code_text(row) : std::wstring();
    }
    std::unique_ptr<dial_database_options_general_select_modalities> m_dialog;
};

bool dial_database_options_general_select_modalities::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    return true;
}

platform::lresult dial_database_options_general_select_modalities::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command) {
        const int id = platform::command_id(msg);
        if (id == platform::id_ok) {
            // accept collects the selected codes and ends the run with 1.
            m_owner.accept();
            return 0;
        }
        if (id == platform::id_cancel) {
            // On cancel `result` keeps whatever it held; a new selection window is made for each
            // pick, so it is empty.
            m_owner.end_modal(0);
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

// ---- general page ----

class general_page_mfc;

class dial_database_options_general final : public editor_dialog
{
public:
    dial_database_options_general(editor_dialog_client& client, general_page_mfc& owner)
        : editor_dialog(general_template, general_page_controls(), client), m_owner(owner)
    {
    }
    gui_datagrid filters;
    gui_button_group buttons;
    general_page_mfc& owner() { return m_owner; }
    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override
    {
        editor_dialog::do_data_exchange();
        if (const auto h = item(filter_list_id))
            filters.subclass(h);
        if (const auto h = item(filter_buttons_id))
            buttons.subclass(h);
    }

private:
    general_page_mfc& m_owner;
};

class general_page_mfc final : public database_options_general_wnd, public editor_dialog_client
{
public:
    using database_options_general_wnd::database_options_general_wnd;

    int create_modeless(const std::shared_ptr<page_window>& parent, int, int show) override
    {
        // m_page is handed over by reference, and dialog() reads it afterwards.
        return create_page_form(*this, parent, std::make_unique<dial_database_options_general>(*this, *this),
                                general_template, show, m_page);
    }

    void on_init() override
    {
        // The buttons and the list are prepared before the base on_init, because the base's
        // load_values calls refresh_list(filters), which needs the prepared list.
        if (auto* d = dialog()) {
            const double s = get_scale();
            // The buttons keep the template's place and width, 20 pixels high.
            const platform::rect r = d->buttons.window_rect();
            // The template rectangle comes in screen coordinates and is turned into the dialog's
            // client coordinates.
            const platform::point at = d->screen_to_client({r.left, r.top});
            d->buttons.layout_rect = {at.x, at.y, at.x + (r.right - r.left), at.y + int(20 * s)};
            d->buttons.layout_mode = 1;
            d->buttons.item_width = int(20 * s);
            d->buttons.alignment = 0;
            // on_message clears the selection right after each press, so no item stays selected
            // between presses.
            d->buttons.selection_mode = 1;
            // Item 0 is "+" and item 1 is "-", matching on_filter_button.
            d->buttons.add_item(L"+", nullptr, 0);
            d->buttons.add_item(L"-", nullptr, 1);
            prepare_list(d->filters, d->dialog_font(), L"", s, &row_count, &row_text);
        }
        database_options_general_wnd::on_init();
        if (auto* d = dialog()) {
            dress_editor_dialog(get_application(), d);
            skin_list(get_application(), d->filters);
        }
    }

    // Later operations find no dialog and do nothing.
    void on_destroy() override { m_page = nullptr; }

    // ---- control operations ----
    void set_control_text(int id, const std::wstring& text) override
    {
        // Texts go only to these ids; the refresh chooser's text is set through set_control_value
        // instead.
        if (id == modalities_group || id == filters_label || id == others_group || id == refresh_label ||
            id == limit_label || id == limit)
            set_editor_control_text(dialog(), id, text);
    }
    std::wstring get_control_text(int id) override
    {
        return id == limit ? editor_control_text(dialog(), id) : std::wstring();
    }
    void set_control_value(int id, int value) override
    {
        if (id == refresh) {
            m_refresh = value;
            // The chooser's state lives in m_refresh, and the control only shows the choice's
            // text. For example 2 shows the text of "PREF_DATABASE_REFRESH_300", while a value
            // outside 0 to 5 shows an empty text.
            set_editor_control_text(dialog(), id, refresh_text(value));
        } else if (id >= 1 && id <= modality_count) {
            set_editor_check_state(dialog(), id, value == 1 ? 1 : 0);
        }
    }
    int get_control_value(int id) override
    {
        if (id == refresh)
            return m_refresh;
        if (id >= 1 && id <= modality_count)
            return editor_check_state(dialog(), id) == 1 ? 1 : 0;
        // build_modalities_text treats anything but 1, including this -1, as unchecked.
        return -1;
    }
    void add_control_choice(int id, const std::wstring& text) override
    {
        // on_init adds the six texts in order, so an index into m_choices is a refresh choice.
        if (id == refresh)
            m_choices.push_back(text);
    }
    void refresh_list(int id) override
    {
        if (auto* d = dialog(); d && id == filters) {
            d->filters.sync_row_count();
            d->filters.redraw_all();
        }
    }
    void get_list_selection(int id, std::vector<int>& rows) override
    {
        if (auto* d = dialog(); d && id == filters) {
            const auto selected = selected_rows_of(d->filters);
            rows.insert(rows.end(), selected.begin(), selected.end());
        }
    }
    std::vector<std::wstring> select_modalities() override
    {
        // A fresh selection window each time, so `result` starts empty.
        const auto window = std::make_shared<select_modalities_wnd_mfc>(get_application());
        if (window->do_modal(std::dynamic_pointer_cast<base_wnd>(shared_from_this())) != 1)
            return {};
        return window->result;
    }

    // ---- editor_dialog_client ----
    void on_control_command(int code, int notification) override
    {
        if (code == refresh) {
            // A click pops the choices; the index track_choices returns goes to on_refresh_choice,
            // which ignores values outside 0 to 5.
            if (notification == platform::bn::clicked && dialog())
                on_refresh_choice(dialog()->track_choices(code, m_choices));
            return;
        }
        if (code == limit) {
            // Leaving the edit commits the limit.
            if (notification == platform::en::kill_focus)
                commit_limit();
            return;
        }
        // Any other click is passed on as a check box click; on_modality_check keeps only ids 1 to
        // 39.
        if (notification == platform::bn::clicked)
            on_modality_check(code);
    }
    void on_enter() override
    {
        // Enter commits only while the limit edit has the focus, and then gives the focus back to
        // the edit.
        if (dialog() && dialog()->focused_code() == limit) {
            commit_limit();
            focus_editor_control(dialog(), limit);
        }
    }
    // Escape does nothing on the page.
    void on_escape() override {}

    void on_filter_button(int pressed)
    {
        // A press with no selected item (-1) is ignored.
        if (pressed == 0)
            add_modality_filter();
        else if (pressed == 1)
            remove_modality_filters();
    }

private:
    // Null before creation, after on_destroy, or while the dialog has no window.
    dial_database_options_general* dialog() const { return m_page && m_page->handle() ? m_page : nullptr; }
    static int row_count(gui_datagrid* grid)
    {
        auto* d = dialog_of<dial_database_options_general>(grid);
        return d ? d->owner().filter_count() : 0;
    }
    static std::wstring row_text(gui_datagrid* grid, int row)
    {
        auto* d = dialog_of<dial_database_options_general>(grid);
        return d ? d->owner().filter_text(row) : std::wstring();
    }

    dial_database_options_general* m_page = nullptr;
    std::vector<std::wstring> m_choices;
    // -1 until a refresh choice is shown.
    int m_refresh = -1;
};

platform::lresult dial_database_options_general::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_id(msg) == filter_buttons_id) {
        const int pressed = buttons.get_selected_item();
        // The selection is cleared before the owner acts, so the group keeps no selected item.
        buttons.select_item(-1);
        m_owner.on_filter_button(pressed);
        return 0;
    }
    return editor_dialog::on_message(msg);
}

// ---- the window ----

} // namespace

database_option_scroll_state::database_option_scroll_state() = default;

void database_option_scroll_state::set_content(int width, int height)
{
    // Negative sizes become 0, which leaves no scroll range.
    content_width = std::max(0, width);
    content_height = std::max(0, height);
    horizontal_position = 0;
    vertical_position = 0;
}

void database_option_scroll_state::set_client(int width, int height, int bar)
{
    // A vertical bar is needed when the content is taller than the client. The horizontal check
    // subtracts that bar's width. When only a horizontal bar appears, the vertical check is redone
    // against the height it leaves. For example content 410 x 290 in a 400 x 300 client with a
    // 16-pixel bar: vertical is false at first, horizontal is true (410 > 400), and then vertical
    // becomes true (290 > 284); the visible area is 384 x 284.
    bool vertical = content_height > height;
    const bool horizontal = content_width > width - (vertical ? bar : 0);
    if (horizontal && !vertical)
        vertical = content_height > height - bar;
    visible_width = std::max(0, width - (vertical ? bar : 0));
    visible_height = std::max(0, height - (horizontal ? bar : 0));
    // Both positions reset because the visible size, and with it the largest position, may have
    // changed.
    horizontal_position = 0;
    vertical_position = 0;
}

bool database_option_scroll_state::scroll(bool vertical, int code, int value)
{
    int& position = vertical ? vertical_position : horizontal_position;
    const int page = vertical ? visible_height : visible_width;
    int target = position;
    switch (code) {
    // Each case moves a copy of the position; the clamp below keeps it between 0 and the largest
    // position.
    case platform::sb::line_up: target -= line_step; break;
    case platform::sb::line_down: target += line_step; break;
    case platform::sb::page_up: target -= page; break;
    case platform::sb::page_down: target += page; break;
    case platform::sb::thumb_track:
    case platform::sb::thumb_position: target = value; break;
    case platform::sb::top: target = 0; break;
    case platform::sb::bottom: target = largest(vertical); break;
    // 998 moves back, and 999 moves on, by `value` lines of 8 pixels.
    case 998: target -= line_step * value; break;
    case 999: target += line_step * value; break;
    default: return false;
    }
    // For example content 1500, visible 284 gives largest 1216; a page down from 1100 aims at 1384
    // and is clamped to 1216.
    target = std::clamp(target, 0, largest(vertical));
    // Nothing moved: false, so callers skip shifting and repainting.
    if (target == position)
        return false;
    position = target;
    return true;
}

bool database_option_scroll_state::wheel(int delta)
{
    // Integer division drops part notches. For example 240 gives 2, -100 gives 0 and moves
    // nothing.
    const int notches = delta / platform::wheel_delta;
    if (notches == 0)
        return false;
    // Forward (positive) notches go back towards the top. For example 2 notches move 16 pixels up.
    return notches > 0 ? scroll(true, 998, notches) : scroll(true, 999, -notches);
}

int database_option_scroll_state::largest(bool vertical) const
{
    // 0 when the content fits the visible size, which hides that axis's bar.
    return vertical ? std::max(0, content_height - visible_height) : std::max(0, content_width - visible_width);
}

namespace {

// The area that holds the pages' dialogs and scrolls them (template 2078):
// a bar on the right and one at the bottom appear while the shown page is
// larger than the area; the wheel scrolls vertically.  The windows listed
// in `contents` move with the scroll.  GUI thread.
class dial_database_option_scroll final : public gui_dialog
{
public:
    dial_database_option_scroll() : gui_dialog(scroll_template) {}

    database_option_scroll_state state;
    std::vector<platform::window*> contents;

    // Makes the two bars above the pages made so far (the later child lies on top).
    void make_bars()
    {
        // A bar already created is kept, so repeated calls create nothing new.
        for (auto [bar, kind] : {std::pair{&m_vertical, platform::sbs::vert}, std::pair{&m_horizontal, platform::sbs::horz}})
            if (!bar->is_window())
                bar->create_control(L"ScrollBar", L"", platform::ws::child | kind, {0, 0, 1, 1}, handle(), 0);
        update_bars();
    }
    // The shown page's size: both positions return to 0.
    void set_content(int width, int height)
    {
        // The contents go back to the origin before the positions reset, so no page is left
        // shifted.
        shift_contents(0, 0);
        state.set_content(width, height);
        recompute();
    }
    bool bar_visible(bool vertical) const
    {
        const platform::control& bar = vertical ? m_vertical : m_horizontal;
        return bar.is_window() && bar.is_visible();
    }
    platform::lresult on_message(platform::message& msg) override
    {
        namespace wm = platform::wm;
        switch (msg.number) {
        case wm::size: {
            // The base handles the size first; then the contents return to the origin, because
            // set_client resets both positions.
            const platform::lresult r = gui_dialog::on_message(msg);
            shift_contents(0, 0);
            recompute();
            return r;
        }
        case wm::vscroll:
        case wm::hscroll:
            // The high word is read as a signed 16-bit value for the thumb position.
            scroll(msg.number == wm::vscroll, platform::loword(msg.w), std::int16_t(platform::hiword(msg.w)));
            return 0;
        case wm::mouse_wheel:
            // The wheel scrolls only the vertical axis.
            if (state.wheel(msg.wheel))
                apply();
            return 0;
        default: return gui_dialog::on_message(msg);
        }
    }
    // Request codes 998 and 999 carry a count of 8-pixel lines.
    void scroll(bool vertical, int code, int value)
    {
        if (state.scroll(vertical, code, value))
            apply();
    }

private:
    // 16 pixels scaled, never thinner than 16.
    int bar_thickness() const { return int(16 * std::max(1.0, scale())); }
    void recompute()
    {
        const platform::rect c = client_rect();
        state.set_client(c.right - c.left, c.bottom - c.top, bar_thickness());
        update_bars();
    }
    void update_bars()
    {
        const platform::rect c = client_rect();
        const int t = bar_thickness();
        // A bar shows only when its axis has a range. The vertical bar spans the visible height
        // and the horizontal bar the visible width, so the corner stays empty when both show.
        const bool vertical = state.largest(true) > 0;
        const bool horizontal = state.largest(false) > 0;
        place_bar(m_vertical, vertical, {c.right - t, 0, c.right, state.visible_height}, state.largest(true),
                  state.visible_height, state.vertical_position);
        place_bar(m_horizontal, horizontal, {0, c.bottom - t, state.visible_width, c.bottom}, state.largest(false),
                  state.visible_width, state.horizontal_position);
    }
    static void place_bar(platform::control& bar, bool wanted, const platform::rect& r, int largest, int page,
                          int position)
    {
        if (!bar.is_window())
            return;
        if (!wanted) {
            bar.show(platform::sw_hide);
            return;
        }
        bar.set_position(r.left, r.top, r.right - r.left, r.bottom - r.top, platform::swp_no_zorder);
        // The range runs from 0 to the largest position, with the visible size as the page.
        bar.send_message(platform::sbm::set_range, 0, platform::lparam(largest));
        bar.send_message(platform::sbm::set_page, platform::wparam(page));
        bar.send_message(platform::sbm::set_pos, platform::wparam(position), 1);
        // Shown without activation, and only when it is hidden.
        if (!bar.is_visible())
            bar.show(platform::sw_show_na);
    }
    void apply()
    {
        // Contents move to the negated positions. For example vertical position 100 puts each page
        // at y = -100.
        shift_contents(-state.horizontal_position, -state.vertical_position);
        for (auto [bar, position] : {std::pair{&m_vertical, state.vertical_position},
                                     std::pair{&m_horizontal, state.horizontal_position}})
            if (bar->is_window())
                bar->send_message(platform::sbm::set_pos, platform::wparam(position), 1);
        invalidate(true);
    }
    void shift_contents(int x, int y)
    {
        for (platform::window* w : contents)
            if (w && w->is_window())
                w->move_to(x, y);
    }

    platform::control m_vertical;
    platform::control m_horizontal;
};

class scroll_area_wnd final : public wnd
{
public:
    using wnd::wnd;
    int create_modeless(const std::shared_ptr<page_window>& parent, int, int show) override
    {
        auto dialog = std::make_unique<dial_database_option_scroll>();
        // `area` is a pointer that does not own the dialog, which is moved into create_in; it is
        // nulled again when creation fails and on destroy.
        area = dialog.get();
        if (create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::move(dialog), 0, show != 0,
                      resource_module(nullptr), scroll_template))
            return 1;
        area = nullptr;
        return 0;
    }
    void on_destroy() override { area = nullptr; }
    dial_database_option_scroll* area = nullptr;
};

class database_options_wnd_mfc;

class dial_database_options final : public gui_dialog
{
public:
    // standalone is 1 only for the modal template; it decides whether OK and Cancel show and
    // close.
    dial_database_options(database_options_wnd_mfc& owner, int template_id, int standalone)
        : gui_dialog(template_id), standalone(standalone), m_owner(owner)
    {
    }
    gui_button_group tabs;
    gui_button ok;
    gui_button cancel;
    const int standalone;
    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override
    {
        if (const auto h = item(tab_bar_id))
            tabs.subclass(h);
        if (const auto h = item(platform::id_ok))
            ok.subclass(h);
        if (const auto h = item(platform::id_cancel))
            cancel.subclass(h);
    }

private:
    database_options_wnd_mfc& m_owner;
};

class database_options_wnd_mfc final : public database_options_wnd
{
public:
    using database_options_wnd::database_options_wnd;

    int create_modeless(const std::shared_ptr<page_window>& parent, int, int show) override
    {
        auto dialog = std::make_unique<dial_database_options>(*this, database_page_template, 0);
        // The page form never shows OK and Cancel, and they close nothing there.
        return create_page_form(*this, parent, std::move(dialog), database_page_template, show, m_page);
    }

    int do_modal(const std::shared_ptr<base_wnd>& parent) override
    {
        auto dialog = std::make_unique<dial_database_options>(*this, database_modal_template, 1);
        const int result = run_modal_form(*this, parent, std::move(dialog), database_modal_template, m_modal);
        // After the modal run the pages and the area are destroyed and the modal dialog released;
        // the run's result is returned as it is.
        destroy_pages();
        m_modal.reset();
        return result;
    }

    void on_init() override
    {
        // The area is made before the base on_init so add_page can host the page dialogs in it; if
        // it cannot be made, add_page hosts them in this window.
        m_area = std::make_shared<scroll_area_wnd>(get_application());
        if (!m_area->create_modeless(std::dynamic_pointer_cast<page_window>(shared_from_this()), 0, 1))
            m_area.reset();
        database_options_wnd::on_init();
        // The bars are made after the pages so they lie above them.
        if (m_area && m_area->area)
            m_area->area->make_bars();
        dial_database_options* d = dialog();
        if (!d)
            return;
        const auto& app = get_application();
        if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->general_100) {
            d->set_theme(theme->general_100);
            // Beside a page smaller than the area, the dialog's own background.
            if (m_area && m_area->area)
                m_area->area->set_theme(theme->general_100);
        }
        // Only the modal window gets the application icon.
        if (d->standalone)
            if (const int icon = app ? app->load_application_icon() : 0)
                platform::send_message(d->handle(), platform::wm::set_icon, 1, icon);
        for (gui_button* b : {&d->ok, &d->cancel}) {
            b->set_border(1);
            b->rebuild_skin();
            b->show(d->standalone ? platform::sw_show_na : platform::sw_hide);
        }
        d->tabs.selection_mode = 1;
        d->tabs.layout_mode = 0;
        // The first tab is selected so show_selected_page shows the general page.
        d->tabs.select_item(0);
        layout();
        show_selected_page();
    }

    void on_destroy() override
    {
        database_options_wnd::on_destroy();
        destroy_pages();
        m_page = nullptr;
    }

    void on_size(int, double, double) override { layout(); }

    void add_page(const std::wstring& title, const std::shared_ptr<wnd>& window) override
    {
        dial_database_options* d = dialog();
        if (!d || !window)
            return;
        // Each tab's index is the number of tabs so far, which keeps a tab index equal to its
        // page's index in pages().
        d->tabs.add_item(title, nullptr, int(d->tabs.items.size()));
        const std::shared_ptr<base_wnd> host = m_area ? std::static_pointer_cast<base_wnd>(m_area)
                                                      : std::dynamic_pointer_cast<base_wnd>(shared_from_this());
        // Pages are created hidden; show_selected_page shows one.
        window->create_modeless(std::dynamic_pointer_cast<page_window>(host), 0, 0);
        if (m_area && m_area->area && window->get_dialog())
            m_area->area->contents.push_back(window->get_dialog());
    }

    std::shared_ptr<database_options_general_wnd> create_general_page() override
    {
        // The general page shares this window's property set and notify flag.
        return std::make_shared<general_page_mfc>(get_application(), get_property_set(), notify);
    }

    void show_selected_page()
    {
        dial_database_options* d = dialog();
        const int index = d ? d->tabs.get_selected_item() : -1;
        for (std::size_t i = 0; i < pages().size(); ++i)
            if (pages()[i].window && int(i) != index)
                pages()[i].window->show(false, false);
        if (index >= 0 && index < int(pages().size()) && pages()[std::size_t(index)].window) {
            const auto& page = pages()[std::size_t(index)].window;
            wnd_rect r;
            if (m_area && m_area->area && page->get_client_rect(r))
                m_area->area->set_content(int(r.width), int(r.height));
            page->show(true, false);
        }
        // Without a selected tab (-1) every page stays hidden.
        if (d)
            d->invalidate(true);
    }

    // The area that scrolls the pages (null before it is made).
    dial_database_option_scroll* scroll_area() const { return m_area ? m_area->area : nullptr; }

    void layout()
    {
        dial_database_options* d = dialog();
        if (!d)
            return;
        const platform::rect client = d->client_rect();
        const int w = client.right - client.left;
        const int h = client.bottom - client.top;
        const double s = get_scale();
        const auto px = [s](double v) { return int(v * s); };
        // At scale 1 in a 600 x 400 modal window with 75 x 23 buttons: the tabs sit at (10, 10)
        // with size 580 x 25; Cancel goes to x 510, y 362; OK goes to x 425 (the 10-pixel gap is
        // not scaled); the area gets (15, 40) with size 570 x 307. In the page form the area is
        // 570 x 345.
        d->tabs.layout_rect = {px(10), px(10), w - px(10), px(35)};
        d->tabs.set_position(px(10), px(10), w - px(20), px(25), platform::swp_no_zorder);
        d->tabs.layout_items();
        int bottom = h - px(15);
        if (d->standalone) {
            const platform::rect b = d->cancel.window_rect();
            const int bw = b.right - b.left;
            const int bh = b.bottom - b.top;
            const int cancel_x = w - px(15) - bw;
            d->cancel.move_to(cancel_x, h - px(15) - bh);
            d->ok.move_to(cancel_x - 10 - bw, h - px(15) - bh);
            // In the modal window the area ends 15 pixels above the buttons.
            bottom = h - px(15) - bh - px(15);
        }
        if (m_area)
            m_area->set_position(15 * s, 40 * s, std::max(0, w - px(30)), std::max(0, bottom - px(40)));
    }

private:
    dial_database_options* dialog() const
    {
        // The modal dialog wins while a modal run holds it; otherwise the page dialog is used.
        // Either is ignored while it has no window.
        dial_database_options* d = m_modal ? m_modal.get() : m_page;
        return d && d->handle() ? d : nullptr;
    }
    void destroy_pages()
    {
        // Called after a modal run and on destroy. The pages are destroyed before the area that
        // hosts them.
        for (const auto& p : pages())
            if (p.window)
                p.window->destroy_window();
        if (m_area)
            m_area->destroy_window();
        m_area.reset();
    }

    dial_database_options* m_page = nullptr;
    std::unique_ptr<dial_database_options> m_modal;
    std::shared_ptr<scroll_area_wnd> m_area;

    friend class dial_database_options;
};

platform::lresult dial_database_options::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command) {
        const int id = platform::command_id(msg);
        if (id == tab_bar_id) {
            // A tab click shows the newly selected page.
            m_owner.show_selected_page();
            return 0;
        }
        // In the page form Enter and Escape close nothing.
        if (id == platform::id_ok || id == platform::id_cancel) {
            if (standalone)
                m_owner.end_modal(id == platform::id_ok ? 1 : 0);
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

} // namespace

std::shared_ptr<wnd> create_database_options_wnd(const std::shared_ptr<application>& app,
                                                 const editor_property_set& set, int notify)
{
    // Only a set with id "PS_DB_VIEWTYPES" is accepted, or a null set; any other set gives no
    // window.
    if (set && set->id() != L"PS_DB_VIEWTYPES")
        return nullptr;
    return std::make_shared<database_options_wnd_mfc>(app, set, notify);
}

} // namespace vemi
