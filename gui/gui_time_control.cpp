/*
 * Holds a time of day in the inner edit's editor and keeps the edit window showing it. The
 * constructor seeds the current time, and create_edit makes the edit through make_edit and writes
 * the formatted value. set_time and set_text call create_edit first, so the text reaches the edit
 * once its window exists. on_message lets handle_field_messages answer first, hands focus on to
 * the edit, and toggles the indicator on a press and release over it.
 */
#include "gui/gui_time_control.h"

#include "gui/bitmap.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"

namespace vemi {

namespace wm = platform::wm;

gui_time_control::gui_time_control()
{
    core::date_time now;
    now.set_now();
    m_edit.editor.value = core::date_time::at_time_of_day(now.hour(), now.minute(), now.second());
}

gui_time_control::~gui_time_control()
{
    m_edit.destroy();
}

void gui_time_control::create_edit()
{
    // When make_edit declines, nothing is shown and the value stays only in the editor.
    if (!make_edit(m_edit))
        return;
    m_edit.set_text(m_edit.editor.value.format_time(m_edit.editor.layout));
    m_edit.show(platform::sw_show);
}

void gui_time_control::set_time(const core::date_time& t)
{
    m_edit.editor.value = core::date_time::at_time_of_day(t.hour(), t.minute(), t.second());
    create_edit();
    if (m_edit.is_window())
        m_edit.platform::window::set_text(m_edit.editor.value.format_time(m_edit.editor.layout));
}

void gui_time_control::set_indicator(int value)
{
    indicator = value;
    repaint();
}

void gui_time_control::set_text(const std::wstring& text)
{
    create_edit();
    if (m_edit.is_window())
        m_edit.set_text(text);
}

int gui_time_control::hit_test(int x, int y) const
{
    // on_indicator decides whether the point lies on the shown indicator.
    return on_indicator(x, y) ? indicator_item : -1;
}

void gui_time_control::build_skin_from_part(gui_theme_dialog& part)
{
    part.build_skin(this);
}

platform::lresult gui_time_control::on_message(platform::message& msg)
{
    if (std::optional<platform::lresult> r = handle_field_messages(msg))
        return *r;
    switch (msg.number) {
    case wm::set_focus: {
        // The base handles the focus first, then focus moves on to the edit, so typing reaches the
        // time fields.
        const platform::lresult r = control::on_message(msg);
        if (m_edit.is_window())
            m_edit.set_focus();
        return r;
    }
    case wm::left_button_down:
        pressed_item = hit_test(msg.position.x, msg.position.y);
        return control::on_message(msg);
    case wm::left_button_up: {
        const int hit = hit_test(msg.position.x, msg.position.y);
        // Only a release over the item that was pressed counts as a click, so pressing the
        // indicator and releasing elsewhere gives -1 and no toggle. The toggle turns 1 into 0 and
        // any other value, 0 or 2, into 1.
        if (hit == pressed_item && hit != -1) {
            indicator = indicator == 1 ? 0 : 1;
            repaint();
            if (m_edit.is_window())
                m_edit.invalidate(true);
        }
        // Cleared on every release, so a later release cannot match an old press.
        pressed_item = -1;
        return control::on_message(msg);
    }
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
