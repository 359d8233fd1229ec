/*
 * Builds the hp editor's dialog: a row of tab buttons over five child dialogs, each from its own
 * template. Each tab owns one control object per bound id, attaches them to its template's items
 * in do_data_exchange, sets them up in on_init_dialog, and routes their commands to its on_command
 * together with the logic window the main dialog holds. The main dialog keeps the choice lists by
 * list id and the position last picked in each, which the tabs fill through pop-ups; the grids
 * pull rows and cells from the logic window through callbacks.
 */
#include "viewer/view2d/hp_editor/dial_view_type_2D_hp.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "gui/choice_popup.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_button_group.h"
#include "gui/gui_check_box.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_static.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "gui/wnd.h"
#include "graphics/toolbar_widget_dialog.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd.h"

#include <algorithm>
#include <string>

namespace vemi {

namespace {

using K = hp_control_kind;

// on_init_dialog gives the grids this height unscaled; apply_theme sets it again times the
// window's logic scale.
constexpr int grid_line_height = 20;

// One control object per bound kind; a value outside the enum's cases gives null, which control()
// and the init loop skip.
std::unique_ptr<platform::window> make_control(K kind)
{
    switch (kind) {
    case K::label: return std::make_unique<gui_static>();
    case K::check: return std::make_unique<gui_check_box>();
    case K::radio: return std::make_unique<gui_radio_button>();
    case K::choice: return std::make_unique<gui_combo_box>();
    case K::buttons: return std::make_unique<gui_button_group>();
    case K::grid: return std::make_unique<gui_datagrid>();
    }
    return nullptr;
}

// The main dialog is the tab's parent window; null when the parent is of another type.
dial_view_type_2D_hp* main_of(const gui_dialog& tab)
{
    return dynamic_cast<dial_view_type_2D_hp*>(platform::window_from_handle(tab.parent()));
}

// on_init_dialog stores the tab in the grid's user_data, so the capture-free grid callbacks find
// their tab.
dial_view_type_2D_hp_tab* tab_of(gui_datagrid* grid)
{
    return grid ? static_cast<dial_view_type_2D_hp_tab*>(grid->user_data) : nullptr;
}

// The grid's column of `key`: 0 the first, 1 any other.
int column_of(gui_datagrid* grid, int key)
{
    // Maps column keys onto the two columns the logic window knows: index 0 stays 0, any other
    // index (or no grid) gives 1.
    return grid && grid->get_column_index(key) == 0 ? 0 : 1;
}

// ---- the tabs ----

// General (template 2068): primary study, synchronization, propagation.
class dial_view_type_2D_hp_general final : public dial_view_type_2D_hp_tab
{
public:
    // Ids are looked up only in the tab's own bindings, so the same id can stand for other
    // controls on other tabs (2154 is a choice here, a label on Images).
    dial_view_type_2D_hp_general()
        : dial_view_type_2D_hp_tab(2068, {{2176, K::check},
                                          {2405, K::label},
                                          {2402, K::label},
                                          {2153, K::choice},
                                          {2400, K::check},
                                          {2154, K::choice}})
    {
    }

protected:
    void on_command(int id, view_type_2D_hp_wnd& e, dial_view_type_2D_hp& m) override
    {
        switch (id) {
        case 2176: e.on_primary_study_changed(); break;
        case 2153: {
            // Every entry as a plain item, the empty one included; the combo
            // shows the type the logic window stores.
            auto* combo = control(2153);
            const auto* entries = m.choices(hp_control::sync_type);
            if (!combo || !entries)
                return;
            // The entries come from the main dialog's sync_type list; unlike choose, the combo's
            // text is not set here, only the position remembered before the logic window is told.
            const int p = track_choice_popup(&m, combo->window_rect(), *entries);
            // A negative position: the pop-up closed with nothing picked, so nothing changes.
            if (p < 0)
                return;
            m.remember(hp_control::sync_type, p);
            e.on_sync_settings_changed();
            break;
        }
        case 2400: e.on_sync_settings_changed(); break;
        case 2154: show_propagation_menu(e, m); break;
        default: break;
        }
    }

private:
    void show_propagation_menu(view_type_2D_hp_wnd& e, dial_view_type_2D_hp& m)
    {
        std::shared_ptr<menu> model;
        // The logic window fills the model; without a model, the button or an application no menu
        // is shown.
        e.build_propagation_menu(model);
        auto* button = control(2154);
        const auto& app = e.get_application();
        if (!model || !button || !app)
            return;
        // An invisible first line: the owner-drawn menu gives "BUGMENU" no
        // height.
        if (auto placeholder = app->create_menu_item(L"FDS", L"BUGMENU", 0, 0, nullptr))
            model->insert_item(placeholder, 0);
        const platform::rect r = button->window_rect();
        // The menu's right edge lines up with the button's bottom-right corner.
        track_toolbar_widget_menu(*model, &m, platform::tpm::right_align, r.right, r.bottom);
    }
};

// Appearance (template 2064): presets, flips, rotation, zoom, annotation
// set, display flags.
class dial_view_type_2D_hp_appearance final : public dial_view_type_2D_hp_tab
{
public:
    // The bindings come from table(): nine label and choice pairs, then four checks.
    dial_view_type_2D_hp_appearance() : dial_view_type_2D_hp_tab(2064, table()) {}

protected:
    bool on_init_dialog() override
    {
        const bool result = dial_view_type_2D_hp_tab::on_init_dialog();
        // 2170 is bound and attached like the other checks but kept hidden on this tab.
        if (auto* hidden = control(2170))
            hidden->show(platform::sw_hide);
        return result;
    }

    void on_command(int id, view_type_2D_hp_wnd& editor, dial_view_type_2D_hp&) override
    {
        view_type_2D_hp_wnd* e = &editor;
        // Ids 2050 to 2058 map one to one onto the lists from window_level on; e.g. 2054 pops up
        // list window_level + 4 and remembers the pick before on_flip_changed is told which flip.
        if (id >= 2050 && id <= 2058) {
            choose(id, hp_control::window_level + (id - 2050));
            switch (id) {
            case 2050: e->on_window_level_changed(); break;
            case 2051: e->on_color_lut_changed(); break;
            case 2052: e->on_opacity_table_changed(); break;
            case 2053: e->on_convolution_filter_changed(); break;
            case 2054: e->on_flip_changed(hp_control::flip_horizontal); break;
            case 2055: e->on_flip_changed(hp_control::flip_vertical); break;
            case 2056: e->on_rotation_changed(); break;
            case 2057: e->on_zoom_changed(); break;
            case 2058: e->on_annotation_set_changed(); break;
            default: break;
            }
        } else if (id >= 2158 && id <= 2160) {
            e->on_display_flag_changed(hp_control::show_overlays + (id - 2158));
        }
    }

private:
    static std::vector<binding> table()
    {
        std::vector<binding> t;
        // Labels 2161 to 2169 go with choices 2050 to 2058, in the same order.
        for (int i = 0; i < 9; ++i) {
            t.push_back({2161 + i, K::label});
            t.push_back({2050 + i, K::choice});
        }
        for (const int id : {2158, 2159, 2160, 2170})
            t.push_back({id, K::check});
        return t;
    }
};

// Images (template 2065): tiling, image mode, page, offset and tags.
class dial_view_type_2D_hp_images final : public dial_view_type_2D_hp_tab
{
public:
    dial_view_type_2D_hp_images()
        : dial_view_type_2D_hp_tab(2065, {{2173, K::label},
                                          {2154, K::label},
                                          {2155, K::label},
                                          {2174, K::choice},
                                          {2146, K::choice},
                                          {2147, K::choice},
                                          {2175, K::radio},
                                          {2170, K::radio},
                                          {2171, K::radio},
                                          {2142, K::choice},
                                          {2143, K::choice},
                                          {2172, K::grid},
                                          {2050, K::buttons}})
    {
    }

protected:
    void on_command(int id, view_type_2D_hp_wnd& editor, dial_view_type_2D_hp& m) override
    {
        view_type_2D_hp_wnd* e = &editor;
        switch (id) {
        case 2174:
            choose(2174, hp_control::tiling);
            e->on_tiling_mode_changed();
            break;
        case 2146:
        case 2147: choose_number(id, editor, m); break;
        case 2142:
            choose(2142, hp_control::page);
            e->on_page_changed();
            break;
        case 2175:
        case 2170:
        case 2171:
            // The three image-mode radios are kept exclusive here: the clicked one is checked and
            // the others cleared before the logic window reads the mode.
            for (const int radio : {2175, 2170, 2171})
                if (auto* r = dynamic_cast<gui_radio_button*>(control(radio)))
                    r->set_check(radio == id ? 1 : 0);
            e->on_image_mode_changed();
            break;
        case 2143:
            // fill_sync_offsets runs before the pop-up that reads the sync_offset list.
            e->fill_sync_offsets();
            choose(2143, hp_control::sync_offset);
            e->on_sync_offset_changed();
            break;
        case 2050:
            if (gui_button_group* b = buttons()) {
                // pressed_item counts the group's items as on_init_dialog adds them: 0 is "+", 1
                // is "-"; any other value does nothing.
                const int clicked = b->pressed_item;
                if (clicked == 1)
                    e->remove_image_tags();
                else if (clicked == 0)
                    e->add_image_tag();
            }
            break;
        default: break;
        }
    }

private:
    // The numbers 1 to 10; the chosen one becomes the combo's text.
    void choose_number(int id, view_type_2D_hp_wnd& e, dial_view_type_2D_hp& m)
    {
        auto* combo = dynamic_cast<gui_combo_box*>(control(id));
        if (!combo)
            return;
        // This list is local and nothing is remembered; e.g. position 2 sets the text "3".
        std::vector<std::wstring> numbers;
        for (int n = 1; n <= 10; ++n)
            numbers.push_back(std::to_wstring(n));
        const int p = track_choice_popup(&m, combo->window_rect(), numbers);
        if (p < 0)
            return;
        combo->set_text(numbers[std::size_t(p)]);
        e.on_grid_size_changed();
    }
};

// Study (2066) and Series (2067): the choice rule, criteria and buttons.
class dial_view_type_2D_hp_criteria final : public dial_view_type_2D_hp_tab
{
public:
    // One class serves both tabs: the flag picks the template, the criteria the grid and buttons
    // work on, and the menu's second sub-menu.
    explicit dial_view_type_2D_hp_criteria(bool series)
        : dial_view_type_2D_hp_tab(series ? 2067 : 2066, {{2175, K::choice}, {2129, K::grid}, {2050, K::buttons}}),
          m_series(series)
    {
    }

    bool is_series() const { return m_series; }

protected:
    void on_command(int id, view_type_2D_hp_wnd& editor, dial_view_type_2D_hp&) override
    {
        view_type_2D_hp_wnd* e = &editor;
        if (id == 2175) {
            show_choice_menu(editor);
        } else if (id == 2050) {
            gui_button_group* b = buttons();
            // Without a button group the value is -1, so neither branch runs.
            const int clicked = b ? b->pressed_item : -1;
            if (clicked == 1)
                m_series ? e->remove_series_criteria() : e->remove_study_criteria();
            else if (clicked == 0)
                m_series ? e->add_series_criteria() : e->add_study_criteria();
        }
    }

private:
    void show_choice_menu(view_type_2D_hp_wnd& e)
    {
        const auto& app = e.get_application();
        dial_view_type_2D_hp* m = main_of(*this);
        auto* combo = dynamic_cast<gui_combo_box*>(control(2175));
        if (!app || !m || !combo)
            return;
        const auto& t = app->get_localisation_table();
        auto root = app->create_menu(L"", L"");
        if (!root)
            return;
        // Adds one enabled item to `into`: a separator has no text, any other item the localised
        // text of `key`.
        const auto item = [&](const std::shared_ptr<menu>& into, const std::string& key, int command, int separator) {
            if (auto i = app->create_menu_item(L"", separator ? std::wstring() : t[key], command, separator, nullptr)) {
                i->set_enabled(1);
                into->append_item(i);
            }
        };
        // A sub-menu of 18 items numbered up from `command`: ranks 1 to 9 with the `first` suffix,
        // then ranks 1 to 9 with `second`; e.g. from 46002 the date items take 46002 to 46010 and
        // the older ones 46011 to 46019.
        const auto sub = [&](const char* key, const char* first, const char* second, int command) {
            auto s = app->create_menu(L"", L"");
            if (!s)
                return;
            for (int rank = 1; rank <= 9; ++rank)
                item(s, "DIAL_VIEWTYPE_2D_HP_COMBO_" + std::to_string(rank) + first, command++, 0);
            for (int rank = 1; rank <= 9; ++rank)
                item(s, "DIAL_VIEWTYPE_2D_HP_COMBO_" + std::to_string(rank) + second, command++, 0);
            if (auto holder = app->create_menu_item(L"", t[key], 0, 0, s))
                root->append_item(holder);
        };
        item(root, "DIAL_VIEWTYPE_2D_HP_COMBO_BLANK", 46000, 0);
        // A separator item, command 46001, with no text.
        item(root, "", 46001, 1);
        sub("DIAL_VIEWTYPE_2D_HP_COMBO_DATE", "_DATE", "_OLD_DATE", 46002);
        if (m_series) {
            // The series numbers take 46020 to 46037, so the all-series item follows at 46038.
            sub("DIAL_VIEWTYPE_2D_HP_COMBO_SRNUM", "_SRNUM", "_LOW_SRNUM", 46020);
            item(root, "DIAL_VIEWTYPE_2D_HP_COMBO_ALL_SERIES", 46038, 0);
        } else {
            // The study tab gives accession numbers the same 46020 to 46037; a command number only
            // means something within its own menu.
            sub("DIAL_VIEWTYPE_2D_HP_COMBO_ACCNUM", "_ACCNUM", "_LOW_ACCNUM", 46020);
        }
        const platform::rect r = combo->window_rect();
        const unsigned align = platform::tpm::right_align | platform::tpm::vcenter_align;
        const int chosen = track_toolbar_widget_menu(*root, m, align, r.right, (r.top + r.bottom) / 2);
        // Zero or less: the menu closed with nothing picked.
        const auto picked = chosen > 0 ? root->find_item_by_command(chosen) : nullptr;
        // Picks without text change nothing; otherwise the picked text becomes the combo's text
        // before the logic window is told.
        if (!picked || picked->get_text().empty())
            return;
        combo->set_text(picked->get_text());
        m_series ? e.on_series_selection_changed() : e.on_study_selection_changed();
    }

    bool m_series;
};

} // namespace

// ---- dial_view_type_2D_hp_tab ----

dial_view_type_2D_hp_tab::dial_view_type_2D_hp_tab(int template_id_, std::vector<binding> bindings)
    : gui_dialog(template_id_), m_bindings(std::move(bindings))
{
    // One control object per binding at the same index, made before the dialog exists;
    // do_data_exchange attaches each to its item.
    for (const auto& b : m_bindings)
        m_controls.push_back(make_control(b.kind));
}

dial_view_type_2D_hp_tab::~dial_view_type_2D_hp_tab() = default;

platform::window* dial_view_type_2D_hp_tab::control(int id) const
{
    // Only a control attached to a window counts; an id not bound on this tab, or not attached,
    // gives null.
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i].id == id && m_controls[i] && m_controls[i]->is_window())
            return m_controls[i].get();
    return nullptr;
}

hp_control_kind dial_view_type_2D_hp_tab::kind_of(int id) const
{
    // An unbound id reads as a label, a kind on_message never acts on.
    for (const auto& b : m_bindings)
        if (b.id == id)
            return b.kind;
    return K::label;
}

gui_datagrid* dial_view_type_2D_hp_tab::grid() const
{
    // The first grid binding; unlike control(), this does not check that the grid is attached, and
    // the cast relies on make_control having made a gui_datagrid for the kind.
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i].kind == K::grid)
            return static_cast<gui_datagrid*>(m_controls[i].get());
    return nullptr;
}

gui_button_group* dial_view_type_2D_hp_tab::buttons() const
{
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i].kind == K::buttons)
            return static_cast<gui_button_group*>(m_controls[i].get());
    return nullptr;
}

view_type_2D_hp_wnd* dial_view_type_2D_hp_tab::editor() const
{
    const dial_view_type_2D_hp* m = main_of(*this);
    // Null when the tab has no main dialog or the main dialog's logic window is of another type.
    return m ? dynamic_cast<view_type_2D_hp_wnd*>(m->get_logic_window()) : nullptr;
}

void dial_view_type_2D_hp_tab::do_data_exchange()
{
    // An id with no item in the template leaves its control unattached, so control() and
    // on_init_dialog skip it.
    for (std::size_t i = 0; i < m_bindings.size(); ++i)
        if (m_controls[i])
            if (const platform::window_handle h = item(m_bindings[i].id))
                m_controls[i]->subclass(h);
}

bool dial_view_type_2D_hp_tab::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    const platform::font font = dialog_font();
    // The scale of the window around the tab, used for the button row's height.
    const double scale = logic_scale_around(parent());
    for (std::size_t i = 0; i < m_bindings.size(); ++i) {
        platform::window* w = m_controls[i].get();
        if (!w || !w->is_window())
            continue;
        switch (m_bindings[i].kind) {
        case K::choice: {
            auto* c = static_cast<gui_combo_box*>(w);
            // No outer border: with it the skin leaves a 12-dialog-unit box
            // too little room for its text.
            c->set_border(0);
            // The drop-down button at the right: a press on it pops the
            // choices up (the text field beside it only shows the choice).
            if (c->items.empty())
                c->items.push_back(std::make_unique<gui_combo_button>());
            c->ensure_edit();
            c->rebuild_skin();
            break;
        }
        case K::buttons: {
            auto* b = static_cast<gui_button_group*>(w);
            b->selection_mode = 0;
            platform::send_message(b->handle(), platform::wm::set_font, platform::wparam(&font), 0);
            const platform::rect r = w->window_rect();
            const platform::point top_left = screen_to_client({r.left, r.top});
            // The group keeps the control's client position and width but gets a height of 20
            // scaled, e.g. 30 at scale 1.5.
            b->layout_rect = {top_left.x, top_left.y, top_left.x + r.width(), top_left.y + int(20 * scale)};
            // Item 0 is "+" and item 1 is "-"; the on_command handlers read pressed_item by these
            // numbers.
            b->add_item(L"+", nullptr, 0);
            b->add_item(L"-", nullptr, 1);
            b->layout_items();
            b->border_style = 1;
            b->rebuild_skin();
            break;
        }
        case K::grid: {
            auto* g = static_cast<gui_datagrid*>(w);
            // A grid without header or body gets no fonts, sizes or callbacks.
            if (!g->header || !g->body)
                break;
            g->layout();
            // The bold copy is a member of the tab, so the pointer handed to the header stays
            // valid after this function returns.
            m_header_font = font;
            m_header_font.weight = 700;
            g->header->send_message(platform::wm::set_font, platform::wparam(&m_header_font), 1);
            g->body->send_message(platform::wm::set_font, platform::wparam(&font), 1);
            g->set_header_height(grid_line_height);
            g->set_row_height(grid_line_height);
            g->set_selection_mode(1);
            // The body's list is emptied and the grid set to virtual rows, with the row count and
            // cells supplied by the callbacks below.
            g->body->send_message(platform::lb::reset_content);
            g->virtual_rows = 1;
            g->user_data = this;
            // The callbacks capture nothing: each call finds the tab through user_data and the
            // logic window through the tab's main dialog, so without a logic window the grid shows
            // no rows.
            g->get_row_count = [](gui_datagrid* grid) {
                auto* tab = tab_of(grid);
                view_type_2D_hp_wnd* e = tab ? tab->editor() : nullptr;
                if (!e)
                    return 0;
                // Criteria tabs show study or series criteria; the images tab, the only other tab
                // binding a grid, shows the image tags.
                if (auto* c = dynamic_cast<dial_view_type_2D_hp_criteria*>(tab))
                    return c->is_series() ? e->series_criteria_rows() : e->study_criteria_rows();
                return e->image_tag_rows();
            };
            g->fill_cell = [](gui_datagrid* grid, int row, datagrid_item_info* cell) {
                auto* tab = tab_of(grid);
                view_type_2D_hp_wnd* e = tab ? tab->editor() : nullptr;
                // Cells with no column or no logic window are left as they are.
                if (!e || !cell || !cell->column)
                    return;
                const int column = column_of(grid, cell->column->key);
                std::wstring text;
                if (auto* c = dynamic_cast<dial_view_type_2D_hp_criteria*>(tab))
                    c->is_series() ? e->get_series_criterion_text(text, row, column)
                                   : e->get_study_criterion_text(text, row, column);
                else
                    e->get_image_tag_text(text, row, column);
                cell->text = text;
                // An empty text marks the cell empty.
                cell->empty = text.empty() ? 1 : 0;
            };
            g->text_edited = [](gui_datagrid* grid, int row, int /*key*/, const std::wstring& text) {
                auto* tab = tab_of(grid);
                view_type_2D_hp_wnd* e = tab ? tab->editor() : nullptr;
                if (!e)
                    return 0;
                if (auto* c = dynamic_cast<dial_view_type_2D_hp_criteria*>(tab))
                    c->is_series() ? e->set_series_criterion_value(row, text) : e->set_study_criterion_value(row, text);
                else
                    e->set_image_tag_value(row, text);
                // 1 once the logic window has been handed the text; 0 when there is no logic
                // window.
                return 1;
            };
            break;
        }
        default: break;
        }
    }
    return true;
}

platform::lresult dial_view_type_2D_hp_tab::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command) {
        const int id = platform::command_id(msg);
        for (const auto& b : m_bindings) {
            // Labels and grids never reach on_command; an id bound nowhere goes on to the base
            // dialog.
            if (b.id != id || b.kind == K::label || b.kind == K::grid)
                continue;
            if (b.kind == K::choice || b.kind == K::buttons) {
                // Choices and button groups act only on a click; any other notification code from
                // them goes to the base dialog.
                if (platform::command_code(msg) != platform::bn::clicked)
                    break;
            }
            view_type_2D_hp_wnd* e = editor();
            dial_view_type_2D_hp* m = main_of(*this);
            if (e && m)
                on_command(id, *e, *m);
            // A bound command stops here even when no logic window or main dialog is found; then
            // nothing runs.
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

// Pops up the main dialog's list `list_id` under the combo; the pick sets the combo's text and is
// remembered. -1 without a main dialog or attached combo.
int dial_view_type_2D_hp_tab::choose(int combo_id, int list_id)
{
    dial_view_type_2D_hp* m = main_of(*this);
    platform::window* combo = control(combo_id);
    if (!m || !combo)
        return -1;
    const int p = m->show_choice_menu(*combo, list_id);
    m->remember(list_id, p);
    return p;
}

// ---- dial_view_type_2D_hp ----

dial_view_type_2D_hp::dial_view_type_2D_hp() : gui_dialog(template_id), m_tab_row(std::make_unique<gui_button_group>())
{
    // Only these list ids get a list and a remembered position, starting at -1; choices() and
    // remember() ignore any other id.
    for (const int id : {32, 109, 110, 111, 112, 113, 114, 115, 116, 117, 200, 205, 212}) {
        m_choices[id];
        m_remembered[id] = -1;
    }
}

dial_view_type_2D_hp::~dial_view_type_2D_hp() = default;

void dial_view_type_2D_hp::do_data_exchange()
{
    if (const platform::window_handle h = item(tab_row_id))
        m_tab_row->subclass(h);
}

bool dial_view_type_2D_hp::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // The tab row's rect in client coordinates; layout_tabs keeps its top and bottom and stretches
    // only its width.
    if (m_tab_row->is_window()) {
        const platform::rect r = m_tab_row->window_rect();
        const platform::point top_left = screen_to_client({r.left, r.top});
        m_tab_row_rect = {top_left.x, top_left.y, top_left.x + r.width(), top_left.y + r.height()};
        m_tab_row->layout_rect = m_tab_row_rect;
    }
    // The page list is filled with 1 to 10 here; the other lists start empty.
    auto& pages = m_choices[hp_control::page];
    for (int n = 1; n <= 10; ++n)
        pages.push_back(std::to_wstring(n));
    return true;
}

bool dial_view_type_2D_hp::create_tabs(std::uint16_t point_size, double scale)
{
    // Tabs are stored by index; a tab whose template fails to load or create is left null and the
    // result is false, while the others still go in.
    std::unique_ptr<dial_view_type_2D_hp_tab> made[5];
    made[appearance] = std::make_unique<dial_view_type_2D_hp_appearance>();
    made[images] = std::make_unique<dial_view_type_2D_hp_images>();
    made[study] = std::make_unique<dial_view_type_2D_hp_criteria>(false);
    made[series] = std::make_unique<dial_view_type_2D_hp_criteria>(true);
    made[general] = std::make_unique<dial_view_type_2D_hp_general>();
    bool all = true;
    for (const int index : {appearance, images, study, series, general}) {
        auto& tab = made[index];
        const auto t = load_patched_template(tab->get_template_id(), L"", point_size);
        if (t && tab->create_indirect(*t, handle(), scale)) {
            // The tallest tab's client height feeds needed_height.
            m_tallest_tab = std::max(m_tallest_tab, tab->client_rect().height());
            m_tabs[std::size_t(index)] = std::move(tab);
        } else
            all = false;
    }
    return all;
}

dial_view_type_2D_hp_tab* dial_view_type_2D_hp::tab(int index) const
{
    // Any index outside 0 to 4 gives null.
    return index >= 0 && index < 5 ? m_tabs[std::size_t(index)].get() : nullptr;
}

void dial_view_type_2D_hp::on_tab_clicked()
{
    // A press released outside every tab reports no index: the tab shown
    // stays (hiding every tab would leave a blank editor).
    const int index = m_tab_row->pressed_item;
    if (index >= 0 && index < 5)
        show_tab(index);
}

void dial_view_type_2D_hp::show_tab(int index)
{
    // Every tab is hidden first so only one shows; sw_show_na shows the chosen one without
    // activating it.
    for (const auto& t : m_tabs)
        if (t && t->is_window())
            t->show(platform::sw_hide);
    if (dial_view_type_2D_hp_tab* t = tab(index); t && t->is_window())
        t->show(platform::sw_show_na);
}

int dial_view_type_2D_hp::shown_tab() const
{
    // The index of the first visible tab; -1 while none is shown.
    for (int i = 0; i < 5; ++i)
        if (m_tabs[std::size_t(i)] && m_tabs[std::size_t(i)]->is_window() && m_tabs[std::size_t(i)]->is_visible())
            return i;
    return -1;
}

void dial_view_type_2D_hp::apply_theme(gui_theme* theme)
{
    // Without the theme's general_100 part nothing is themed, not even the main dialog.
    gui_theme_dialog* part = theme ? theme->general_100 : nullptr;
    if (!part)
        return;
    set_theme(part);
    const double scale = logic_scale_around(handle());
    for (const auto& t : m_tabs) {
        if (!t || !t->is_window())
            continue;
        t->set_theme(part);
        gui_datagrid* g = t->grid();
        gui_theme_datagrid* skin = part->get_datagrid();
        if (!g || !skin)
            continue;
        apply_datagrid_skin(*g, *skin);
        // Here the grid heights are scaled, e.g. 20 at 1.25 gives 25.
        g->set_row_height(int(grid_line_height * scale));
        g->set_header_height(int(grid_line_height * scale));
    }
}

void dial_view_type_2D_hp::layout_tabs()
{
    if (!is_window())
        return;
    const double s = logic_scale_around(handle());
    const platform::rect c = client_rect();
    // Margins of 10 scaled units at left and right; the tabs start 5 below the tab row and end 5
    // above the client bottom, their height clamped at 0 in a small window.
    const int left = int(c.left + 10 * s);
    const int right = int(c.right - 10 * s);
    m_tab_row->layout_rect = {left, m_tab_row_rect.top, right, m_tab_row_rect.bottom};
    if (m_tab_row->is_window())
        m_tab_row->layout_items();
    const int top = int(m_tab_row_rect.bottom + 5 * s);
    const int bottom = int(c.bottom - 5 * s);
    for (const auto& t : m_tabs)
        if (t && t->is_window())
            t->set_position(left, top, right - left, std::max(0, bottom - top),
                            platform::swp_no_zorder | platform::swp_no_activate);
}

int dial_view_type_2D_hp::needed_height() const
{
    if (!m_tallest_tab)
        return 0;
    const double s = logic_scale_around(handle());
    // Tab row bottom + 5 + tallest tab + 5 + 1; e.g. at scale 1 with row bottom 30 and tallest 200
    // it gives 241. 0 while no tab has been measured.
    return int(m_tab_row_rect.bottom + 5 * s) + m_tallest_tab + int(5 * s) + 1;
}

std::vector<std::wstring>* dial_view_type_2D_hp::choices(int list_id)
{
    const auto found = m_choices.find(list_id);
    // Null for a list id not registered in the constructor.
    return found == m_choices.end() ? nullptr : &found->second;
}

int dial_view_type_2D_hp::remembered(int list_id) const
{
    const auto found = m_remembered.find(list_id);
    return found == m_remembered.end() ? -1 : found->second;
}

void dial_view_type_2D_hp::remember(int list_id, int position)
{
    // An unregistered id is not added.
    if (m_remembered.count(list_id))
        m_remembered[list_id] = position;
}

int dial_view_type_2D_hp::show_choice_menu(platform::window& combo, int list_id)
{
    const auto* entries = choices(list_id);
    if (!entries)
        return -1;
    // The position indexes the list, e.g. 2 shows the third entry; a control that is not a combo
    // keeps its text, but the position is still returned.
    const int p = track_choice_popup(this, combo.window_rect(), *entries);
    if (p >= 0)
        if (auto* c = dynamic_cast<gui_combo_box*>(&combo))
            c->set_text((*entries)[std::size_t(p)]);
    return p;
}

platform::lresult dial_view_type_2D_hp::on_message(platform::message& msg)
{
    // Only a click on the tab row switches tabs; every other message goes to the base dialog.
    if (msg.number == platform::wm::command && platform::command_id(msg) == tab_row_id &&
        platform::command_code(msg) == platform::bn::clicked) {
        on_tab_clicked();
        return 0;
    }
    return gui_dialog::on_message(msg);
}

std::array<int, 2> hp_grid_column_widths(int w)
{
    // Half the width each, the second 2 narrower; e.g. 301 gives 150 and 148.
    return {w / 2, w / 2 - 2};
}

} // namespace vemi
