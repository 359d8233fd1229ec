/*
 * Builds a dialog's controls from a table of item index, control id and kind, and answers item
 * operations by index. The constructor makes one control object per entry, keyed by index.
 * do_data_exchange attaches each object to the template window with the entry's id, and
 * on_init_dialog themes them by kind. The item operations look a control up by index and
 * dynamic_cast it to the types they handle. They do nothing when the index is unknown or the
 * template lacked the id.
 */
#include "database/page/dial_database_page_type_item_table.h"

#include "gui/controls/gui_datagrid.h"
#include "gui/gui_button.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_date_control.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_menu.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_static.h"
#include "gui/gui_time_control.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/message.h"

namespace vemi {

using kind = dial_database_page_type_item_table::kind;
using entry = dial_database_page_type_item_table::entry;

dial_database_page_type_item_table::dial_database_page_type_item_table(int template_id, std::vector<entry> table)
    : gui_dialog(template_id), m_table(std::move(table))
{
    // A repeated index replaces the earlier control in m_controls, while find keeps returning the
    // first entry with that index.
    for (const entry& e : m_table) {
        std::unique_ptr<platform::window> c;
        switch (e.what) {
        case kind::label: c = std::make_unique<gui_static>(); break;
        case kind::edit: c = std::make_unique<gui_edit_box>(); break;
        case kind::combo: c = std::make_unique<gui_combo_box>(); break;
        case kind::date: c = std::make_unique<gui_date_control>(); break;
        case kind::time: c = std::make_unique<gui_time_control>(); break;
        case kind::button: c = std::make_unique<gui_button>(); break;
        case kind::radio: c = std::make_unique<gui_radio_button>(); break;
        case kind::grid: c = std::make_unique<gui_datagrid>(); break;
        }
        m_controls[e.index] = std::move(c);
    }
}

dial_database_page_type_item_table::~dial_database_page_type_item_table() = default;

const entry* dial_database_page_type_item_table::find(int index) const
{
    for (const entry& e : m_table)
        if (e.index == index)
            return &e;
    return nullptr;
}

platform::window* dial_database_page_type_item_table::control(int index) const
{
    const auto it = m_controls.find(index);
    return it == m_controls.end() ? nullptr : it->second.get();
}

gui_combo_box* dial_database_page_type_item_table::combo(int index) const
{
    return dynamic_cast<gui_combo_box*>(control(index));
}

gui_date_control* dial_database_page_type_item_table::date(int index) const
{
    return dynamic_cast<gui_date_control*>(control(index));
}

gui_time_control* dial_database_page_type_item_table::time(int index) const
{
    return dynamic_cast<gui_time_control*>(control(index));
}

void dial_database_page_type_item_table::do_data_exchange()
{
    // Entries whose id the template lacks stay unattached, so the is_window checks in the item
    // operations turn those items into no-ops.
    for (const entry& e : m_table)
        if (platform::window_handle h = item(e.id))
            control(e.index)->subclass(h);
}

bool dial_database_page_type_item_table::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (const entry& e : m_table) {
        platform::window* c = control(e.index);
        // Unattached controls are skipped; labels and grids get no theming.
        if (!c || !c->is_window())
            continue;
        switch (e.what) {
        case kind::edit:
            if (auto* box = dynamic_cast<gui_edit_box*>(c)) {
                box->border_style = 1;
                box->rebuild_skin();
            }
            break;
        case kind::combo:
            if (auto* box = dynamic_cast<gui_combo_box*>(c)) {
                box->set_border(1);
                box->ensure_edit();
                box->rebuild_skin();
            }
            break;
        case kind::date:
        case kind::time:
            // Date and time entries are both themed through the shared date_time_field base: the
            // indicator is shown and the border style is set to 1.
            if (auto* field = dynamic_cast<date_time_field*>(c)) {
                field->show_indicator = 1;
                field->border_style = 1;
                field->rebuild_skin();
            }
            break;
        case kind::button:
            if (auto* b = dynamic_cast<gui_button*>(c)) {
                b->set_border(1);
                b->rebuild_skin();
            }
            break;
        case kind::radio:
            if (auto* b = dynamic_cast<gui_radio_button*>(c))
                b->rebuild_skin();
            break;
        case kind::label:
        case kind::grid: break;
        }
    }
    return true;
}

platform::lresult dial_database_page_type_item_table::on_message(platform::message& msg)
{
    using namespace platform;
    if (msg.number == wm::command && command_code(msg) == bn::clicked) {
        const int id = command_id(msg);
        // A click whose id belongs to a combo entry is consumed even when on_combo_click is unset.
        // The callback gets the item index, not the control id: entry {24, 1028, combo} calls
        // on_combo_click(24).
        for (const entry& e : m_table)
            if (e.id == id && e.what == kind::combo) {
                if (on_combo_click)
                    on_combo_click(e.index);
                return 0;
            }
        // on_click is asked first. Only when it is unset or returns false does the virtual
        // on_command see the id. Clicks that neither handles fall through.
        if ((on_click && on_click(id)) || on_command(id))
            return 0;
    }
    // Before the base dialog sees the message, gui_menu::dispatch may claim it, and then the
    // result is 1.
    if (gui_menu::dispatch(msg))
        return 1;
    return gui_dialog::on_message(msg);
}

// ---- item operations ----

void dial_database_page_type_item_table::set_item_text(int index, const std::wstring& text)
{
    platform::window* c = control(index);
    if (!c || !c->is_window())
        return;
    // Combos are tested before labels, each through its own set_text; any other control takes
    // plain window text.
    if (auto* box = dynamic_cast<gui_combo_box*>(c))
        box->set_text(text);
    else if (auto* label = dynamic_cast<gui_static*>(c))
        label->set_text(text);
    else
        c->set_text(text);
}

std::wstring dial_database_page_type_item_table::get_item_text(int index) const
{
    platform::window* c = control(index);
    if (!c || !c->is_window())
        return {};
    // A combo's text comes back through get_text's out-parameter; other controls return their
    // window text.
    if (auto* box = dynamic_cast<gui_combo_box*>(c)) {
        std::wstring text;
        box->get_text(text);
        return text;
    }
    return c->get_text();
}

void dial_database_page_type_item_table::focus_item(int index)
{
    platform::window* c = control(index);
    if (!c || !c->is_window())
        return;
    c->set_focus();
    // Only edit entries also select all their text (selection 0 to -1) and scroll the caret into
    // view.
    if (const entry* e = find(index); e && e->what == kind::edit) {
        platform::send_message(c->handle(), platform::em::set_sel, 0, -1);
        platform::send_message(c->handle(), platform::em::scroll_caret, 0, 0);
    }
}

void dial_database_page_type_item_table::set_item_check(int index, int value)
{
    // Any nonzero value counts as checked: set_item_check(i, 5) stores 1.
    if (auto* radio = dynamic_cast<gui_radio_button*>(control(index))) {
        radio->set_check(value ? 1 : 0);
        return;
    }
    if (auto* field = dynamic_cast<date_time_field*>(control(index))) {
        // The flag is stored even before the field has a window; the field is repainted only once
        // it has one.
        field->indicator = value ? 1 : 0;
        if (field->is_window())
            field->repaint();
    }
}

int dial_database_page_type_item_table::get_item_check(int index) const
{
    // Only exactly 1 reads as checked, so a stored 2 reads as 0. The result -1 marks an item that
    // is neither a radio button nor a date or time field.
    if (auto* radio = dynamic_cast<gui_radio_button*>(control(index)))
        return radio->checked == 1 ? 1 : 0;
    if (auto* field = dynamic_cast<date_time_field*>(control(index)))
        return field->indicator == 1 ? 1 : 0;
    return -1;
}

void dial_database_page_type_item_table::set_item_value(int index, const core::date_time& value)
{
    if (auto* d = date(index))
        d->set_date(value);
    else if (auto* t = time(index))
        t->set_time(value);
}

core::date_time dial_database_page_type_item_table::get_item_value(int index) const
{
    if (auto* d = date(index))
        return d->date;
    // The time is read from the inner edit's editor value; an item of any other kind yields a
    // default-constructed date_time.
    if (auto* t = time(index))
        return t->edit().editor.value;
    return {};
}

void dial_database_page_type_item_table::enable_item(int index, bool enable)
{
    platform::window* c = control(index);
    if (!c || !c->is_window())
        return;
    // Edit boxes go through their own enable; other controls go through the window's.
    if (auto* box = dynamic_cast<gui_edit_box*>(c))
        box->enable(enable);
    else
        c->enable(enable);
}


gui_datagrid* dial_database_page_type_item_table::grid(int index) const
{
    return dynamic_cast<gui_datagrid*>(control(index));
}

bool dial_database_page_type_item_table::on_command(int /*id*/)
{
    return false;
}

void dial_database_page_type_item_table::show_item(int index, bool show)
{
    platform::window* c = control(index);
    if (c && c->is_window())
        c->show(show ? platform::sw_show_na : platform::sw_hide);
}

const platform::font& dial_database_page_type_item_table::bold_font()
{
    // The font is created on first use as a copy of the dialog font at weight 700 and kept in
    // m_bold, so the returned reference lives as long as the dialog.
    if (!m_bold) {
        m_bold = std::make_unique<platform::font>(dialog_font());
        m_bold->weight = 700;
    }
    return *m_bold;
}

void dial_database_page_type_item_table::make_bold(int index)
{
    platform::window* c = control(index);
    // The font pointer travels in wparam; the lparam of 1 asks for a redraw.
    if (c && c->is_window())
        platform::send_message(c->handle(), platform::wm::set_font, platform::wparam(&bold_font()), 1);
}

int dial_database_page_type_item_table::track_combo_menu(int index, const std::vector<std::wstring>& texts,
                                                         int first_command)
{
    gui_combo_box* box = combo(index);
    if (!box || !box->is_window())
        return 0;
    auto popup = std::make_unique<platform::menu>();
    // Commands run consecutively from first_command: texts {"A", "B"} with 100 give commands 100
    // and 101.
    for (std::size_t i = 0; i < texts.size(); ++i)
        popup->append_string(first_command + int(i), texts[i]);
    gui_menu themed;
    // The popup moves into themed, which draws it owner-drawn with this dialog as owner and lives
    // only for this call.
    themed.attach_owner_drawn(std::move(popup), this);
    const platform::rect r = box->window_rect();
    // The menu is anchored at the combo's right edge and centred vertically on it, using
    // window_rect. It returns the chosen command, or 0 when dismissed, when no menu was attached
    // or when the combo is missing.
    return themed.get_menu() ? themed.get_menu()->track(platform::tpm::right_align | platform::tpm::vcenter_align |
                                                            platform::tpm::return_cmd,
                                                        r.right, (r.top + r.bottom) / 2, handle())
                             : 0;
}

} // namespace vemi
