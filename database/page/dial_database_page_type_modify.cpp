#include "database/page/dial_database_page_type_modify.h"

#include "database/page/odatabase_page_type_modify_wnd.h"
#include "gui/gui_button.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_date_control.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_menu.h"
#include "gui/gui_static.h"
#include "gui/gui_time_control.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi {

using kind = dial_database_page_type_modify::kind;
using entry = dial_database_page_type_modify::entry;

dial_database_page_type_modify::dial_database_page_type_modify(odatabase_page_type_modify_wnd& window,
                                                               int template_id, std::vector<entry> table)
    : gui_dialog(template_id), m_window(window), m_table(std::move(table))
{
    for (const entry& e : m_table) {
        std::unique_ptr<platform::window> c;
        switch (e.what) {
        case kind::label: c = std::make_unique<gui_static>(); break;
        case kind::edit: c = std::make_unique<gui_edit_box>(); break;
        case kind::combo: c = std::make_unique<gui_combo_box>(); break;
        case kind::date: c = std::make_unique<gui_date_control>(); break;
        case kind::time: c = std::make_unique<gui_time_control>(); break;
        case kind::button: c = std::make_unique<gui_button>(); break;
        }
        m_controls[e.index] = std::move(c);
    }
}

dial_database_page_type_modify::~dial_database_page_type_modify() = default;

const entry* dial_database_page_type_modify::find(int index) const
{
    for (const entry& e : m_table)
        if (e.index == index)
            return &e;
    return nullptr;
}

platform::window* dial_database_page_type_modify::control(int index) const
{
    const auto it = m_controls.find(index);
    return it == m_controls.end() ? nullptr : it->second.get();
}

gui_combo_box* dial_database_page_type_modify::combo(int index) const
{
    return dynamic_cast<gui_combo_box*>(control(index));
}

gui_date_control* dial_database_page_type_modify::date(int index) const
{
    return dynamic_cast<gui_date_control*>(control(index));
}

gui_time_control* dial_database_page_type_modify::time(int index) const
{
    return dynamic_cast<gui_time_control*>(control(index));
}

void dial_database_page_type_modify::do_data_exchange()
{
    for (const entry& e : m_table)
        if (platform::window_handle h = item(e.id))
            control(e.index)->subclass(h);
}

bool dial_database_page_type_modify::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (const entry& e : m_table) {
        platform::window* c = control(e.index);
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
        case kind::label: break;
        }
    }
    return true;
}

platform::lresult dial_database_page_type_modify::on_message(platform::message& msg)
{
    using namespace platform;
    if (msg.number == wm::command && command_code(msg) == bn::clicked) {
        const int id = command_id(msg);
        if (id == 1) {
            m_window.modify();
            return 0;
        }
        if (id == 2) {
            m_window.end_modal(2);
            return 0;
        }
        for (const entry& e : m_table)
            if (e.id == id && e.what == kind::combo) {
                if (on_combo_click)
                    on_combo_click(e.index);
                return 0;
            }
    }
    if (gui_menu::dispatch(msg))
        return 1;
    return gui_dialog::on_message(msg);
}

// ---- item operations ----

void dial_database_page_type_modify::set_item_text(int index, const std::wstring& text)
{
    platform::window* c = control(index);
    if (!c || !c->is_window())
        return;
    if (auto* box = dynamic_cast<gui_combo_box*>(c))
        box->set_text(text);
    else if (auto* label = dynamic_cast<gui_static*>(c))
        label->set_text(text);
    else
        c->set_text(text);
}

std::wstring dial_database_page_type_modify::get_item_text(int index) const
{
    platform::window* c = control(index);
    if (!c || !c->is_window())
        return {};
    if (auto* box = dynamic_cast<gui_combo_box*>(c)) {
        std::wstring text;
        box->get_text(text);
        return text;
    }
    return c->get_text();
}

void dial_database_page_type_modify::focus_item(int index)
{
    platform::window* c = control(index);
    if (!c || !c->is_window())
        return;
    c->set_focus();
    if (const entry* e = find(index); e && e->what == kind::edit) {
        platform::send_message(c->handle(), platform::em::set_sel, 0, -1);
        platform::send_message(c->handle(), platform::em::scroll_caret, 0, 0);
    }
}

void dial_database_page_type_modify::set_item_check(int index, int value)
{
    if (auto* field = dynamic_cast<date_time_field*>(control(index))) {
        field->indicator = value ? 1 : 0;
        if (field->is_window())
            field->repaint();
    }
}

int dial_database_page_type_modify::get_item_check(int index) const
{
    if (auto* field = dynamic_cast<date_time_field*>(control(index)))
        return field->indicator == 1 ? 1 : 0;
    return -1;
}

void dial_database_page_type_modify::set_item_value(int index, const core::date_time& value)
{
    if (auto* d = date(index))
        d->set_date(value);
    else if (auto* t = time(index))
        t->set_time(value);
}

core::date_time dial_database_page_type_modify::get_item_value(int index) const
{
    if (auto* d = date(index))
        return d->date;
    if (auto* t = time(index))
        return t->edit().editor.value;
    return {};
}

void dial_database_page_type_modify::enable_item(int index, bool enable)
{
    platform::window* c = control(index);
    if (!c || !c->is_window())
        return;
    if (auto* box = dynamic_cast<gui_edit_box*>(c))
        box->enable(enable);
    else
        c->enable(enable);
}

// ---- the four tables ----

namespace {

std::vector<entry> patient_table()
{
    std::vector<entry> t{{2, 1033, kind::label}, {3, 1027, kind::edit},   {5, 2467, kind::label},
                         {11, 1035, kind::label}, {17, 1036, kind::label}, {23, 1042, kind::label},
                         {24, 1028, kind::combo}, {25, 1043, kind::label}, {26, 1030, kind::date},
                         {27, 1044, kind::label}, {28, 1029, kind::time},  {34, 1, kind::button},
                         {35, 2, kind::button}};
    const int alphabetic[] = {1012, 1014, 1013, 1015, 1016};
    const int ideographic[] = {1017, 1019, 1018, 1020, 1021};
    const int phonetic[] = {1022, 1024, 1023, 1025, 1026};
    for (int i = 0; i < 5; ++i) {
        t.push_back({6 + i, alphabetic[i], kind::edit});
        t.push_back({12 + i, ideographic[i], kind::edit});
        t.push_back({18 + i, phonetic[i], kind::edit});
        t.push_back({29 + i, 1037 + i, kind::label});
    }
    return t;
}

// Study and series share one layout; the ids of items 3, 4, 9 and 10 differ.
std::vector<entry> study_series_table(int label3, int label4, int edit9, int edit10)
{
    return {{0, 2349, kind::label},  {1, 2345, kind::label},  {2, 2347, kind::label}, {3, label3, kind::label},
            {4, label4, kind::label}, {5, 2136, kind::label},  {6, 2350, kind::edit},  {7, 2050, kind::date},
            {8, 2051, kind::time},    {9, edit9, kind::edit},  {10, edit10, kind::edit}, {11, 2128, kind::edit},
            {12, 1, kind::button},    {13, 2, kind::button}};
}

std::vector<entry> image_table()
{
    return {{0, 2342, kind::label}, {1, 2343, kind::label}, {2, 2344, kind::label}, {3, 2339, kind::edit},
            {4, 2340, kind::edit},  {5, 2341, kind::edit},  {6, 1, kind::button},   {7, 2, kind::button}};
}

} // namespace

dial_database_page_type_modify_patient::dial_database_page_type_modify_patient(odatabase_page_type_modify_wnd& w)
    : dial_database_page_type_modify(w, template_id, patient_table())
{
}

dial_database_page_type_modify_study::dial_database_page_type_modify_study(odatabase_page_type_modify_wnd& w)
    : dial_database_page_type_modify(w, template_id, study_series_table(2355, 2357, 2356, 2358))
{
}

dial_database_page_type_modify_series::dial_database_page_type_modify_series(odatabase_page_type_modify_wnd& w)
    : dial_database_page_type_modify(w, template_id, study_series_table(2351, 2352, 2353, 2354))
{
}

dial_database_page_type_modify_image::dial_database_page_type_modify_image(odatabase_page_type_modify_wnd& w)
    : dial_database_page_type_modify(w, template_id, image_table())
{
}

} // namespace vemi
