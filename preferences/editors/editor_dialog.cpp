/*
 * Builds an editor dialog from a table of control rows. The constructor creates one wrapper window
 * per row, do_data_exchange attaches each one to the template item with its row's id, and
 * on_init_dialog dresses buttons, choosers and group captions before telling the client the dialog
 * is ready. Controls are then reached by their code through linear searches of the table, with
 * typed accessors that check the row's kind before casting. WM_COMMAND messages from table
 * controls go to the client as (code, notification), while the Enter and Escape keys and every
 * Cancel command are left to gui_dialog's own handling. m_windows is indexed in step with m_table,
 * so the two must keep the same order and length.
 */
#include "preferences/editors/editor_dialog.h"

#include "gui/choice_popup.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_color_button.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_group.h"
#include "gui/gui_menu.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_static.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/message.h"

namespace vemi {

editor_dialog_client::~editor_dialog_client() = default;

namespace {

// A kind outside the switch gives null; every later use of m_windows skips a null entry, and the
// row still keeps its slot.
std::unique_ptr<platform::window> make_control(editor_control_kind kind)
{
    switch (kind) {
    case editor_control_kind::edit: return std::make_unique<gui_edit_box>();
    case editor_control_kind::button: return std::make_unique<gui_button>();
    case editor_control_kind::check: return std::make_unique<gui_check_box>();
    case editor_control_kind::radio: return std::make_unique<gui_radio_button>();
    case editor_control_kind::group: return std::make_unique<gui_group>();
    case editor_control_kind::label: return std::make_unique<gui_static>();
    case editor_control_kind::chooser: return std::make_unique<gui_combo_box>();
    case editor_control_kind::colour: return std::make_unique<gui_color_button>();
    }
    return nullptr;
}

} // namespace

editor_dialog::editor_dialog(int template_id, std::vector<editor_control> controls, editor_dialog_client& client)
    : gui_dialog(template_id), m_table(std::move(controls)), m_client(client)
{
    // Pushed in table order, so m_windows[i] always belongs to m_table[i], even when the entry is
    // null.
    for (const editor_control& c : m_table)
        m_windows.push_back(make_control(c.kind));
}

editor_dialog::~editor_dialog() = default;

// Linear search in which the first matching row wins, so a duplicated code hides the later rows;
// -1 when no row has it.
int editor_dialog::row_of_code(int code) const
{
    for (std::size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i].code == code)
            return int(i);
    return -1;
}

// Same search by dialog id; on_message uses it to map a command's id back to its row.
int editor_dialog::row_of_id(int id) const
{
    for (std::size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i].id == id)
            return int(i);
    return -1;
}

const editor_control* editor_dialog::find_code(int code) const
{
    const int row = row_of_code(code);
    return row < 0 ? nullptr : &m_table[std::size_t(row)];
}

// Null also when the wrapper is null or not attached to a live window, for example before
// do_data_exchange has run.
platform::window* editor_dialog::control(int code)
{
    const int row = row_of_code(code);
    if (row < 0)
        return nullptr;
    platform::window* w = m_windows[std::size_t(row)].get();
    return w && w->is_window() ? w : nullptr;
}

namespace {
// The row's kind is checked before the cast, so edit() on a check box's code gives null rather
// than a wrongly typed pointer; the static_cast relies on make_control having created the matching
// class for that kind.
template <typename T>
T* as_kind(editor_dialog& d, int code, editor_control_kind kind)
{
    const editor_control* c = d.find_code(code);
    if (!c || c->kind != kind)
        return nullptr;
    return static_cast<T*>(d.control(code));
}
} // namespace

gui_edit_box* editor_dialog::edit(int code) { return as_kind<gui_edit_box>(*this, code, editor_control_kind::edit); }
gui_check_box* editor_dialog::check(int code)
{
    return as_kind<gui_check_box>(*this, code, editor_control_kind::check);
}
gui_radio_button* editor_dialog::radio(int code)
{
    return as_kind<gui_radio_button>(*this, code, editor_control_kind::radio);
}
gui_combo_box* editor_dialog::chooser(int code)
{
    return as_kind<gui_combo_box>(*this, code, editor_control_kind::chooser);
}
gui_color_button* editor_dialog::colour(int code)
{
    return as_kind<gui_color_button>(*this, code, editor_control_kind::colour);
}

// Compares the platform focus handle with each attached control's handle, so focus on a window
// outside the table also answers -1.
int editor_dialog::focused_code() const
{
    const platform::window_handle focus = platform::get_focus();
    if (!focus)
        return -1;
    for (std::size_t i = 0; i < m_table.size(); ++i)
        if (m_windows[i] && m_windows[i]->is_window() && m_windows[i]->handle() == focus)
            return m_table[i].code;
    return -1;
}

// A row whose id has no item in the template stays unattached, and control() then answers null for
// its code.
void editor_dialog::do_data_exchange()
{
    for (std::size_t i = 0; i < m_table.size(); ++i)
        if (m_windows[i])
            if (platform::window_handle h = item(m_table[i].id))
                m_windows[i]->subclass(h);
}

bool editor_dialog::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // A copy of the dialog font at weight 700 (bold), used for the group captions below.
    platform::font bold = dialog_font();
    bold.weight = 700;
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        platform::window* w = m_windows[i].get();
        if (!w || !w->is_window())
            continue;
        switch (m_table[i].kind) {
        case editor_control_kind::button: {
            auto* b = static_cast<gui_button*>(w);
            b->set_border(1);
            b->rebuild_skin();
            break;
        }
        case editor_control_kind::chooser: {
            auto* b = static_cast<gui_combo_box*>(w);
            b->ensure_edit();
            b->rebuild_skin();
            break;
        }
        case editor_control_kind::group:
            // WM_SETFONT keeps a copy of the font.
            platform::send_message(w->handle(), platform::wm::set_font, platform::wparam(&bold), 0);
            break;
        default: break;
        }
    }
    // Called after every control has been dressed, so the client's setup works on themed controls.
    m_client.on_dialog_ready(*this);
    return true;
}

// A code that is missing or not a chooser answers -1 without showing anything, the same as a
// dismissed popup.
int editor_dialog::track_choices(int code, const std::vector<std::wstring>& entries)
{
    gui_combo_box* button = chooser(code);
    if (!button)
        return -1;
    return track_choice_popup(this, button->window_rect(), entries);
}

void editor_dialog::on_ok() { m_client.on_enter(); }

void editor_dialog::on_cancel() { m_client.on_escape(); }

platform::lresult editor_dialog::on_message(platform::message& msg)
{
    if (msg.number != platform::wm::command)
        return gui_dialog::on_message(msg);
    const int id = platform::command_id(msg);
    const int row = row_of_id(id);
    // Enter and Escape arrive without a sending control (as do the clicks
    // of the owner-drawn check boxes and radio buttons, by their own ids).
    const bool key = (id == platform::id_ok || id == platform::id_cancel) && msg.l == 0;
    // Unknown ids, the Enter and Escape keys (id OK or Cancel with no sender) and any Cancel
    // command go to the base. For example, a table control with id 1 that is clicked has a
    // non-zero l, so it reaches the client rather than the base.
    if (row < 0 || key || id == platform::id_cancel)
        return gui_dialog::on_message(msg);
    // Returning 0 here means the base never sees a table control's command.
    m_client.on_control_command(m_table[std::size_t(row)].code, platform::command_code(msg));
    return 0;
}

} // namespace vemi
