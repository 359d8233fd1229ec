/*
 * Free helpers that let a logic window drive an editor dialog by control code: theming and icon,
 * text per control kind, focus and check states. Each one accepts a null dialog, and then does
 * nothing or answers empty, -1 or false, as it also does when the code has no live control.
 */
#include "core/application.h"
#include "gui/gui_check_box.h"
#include "gui/gui_color_button.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_group.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_preference_panel.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "preferences/editors/preset_editor_mfc.h"

namespace vemi {

void dress_editor_dialog(const std::shared_ptr<application>& app, editor_dialog* dialog)
{
    if (!dialog || !app)
        return;
    // The theme is applied only when it has a general part; colour buttons get the preference
    // panel's dialog part only when that part exists too.
    if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100) {
        dialog->set_theme(theme->general_100);
        // The general part leaves colour buttons to the preference panel's
        // part, which draws their swatch.
        gui_theme_dialog* swatch = theme->preference_panel ? theme->preference_panel->dialog_part : nullptr;
        for (const editor_control& c : dialog->table())
            if (gui_color_button* b = dialog->colour(c.code); b && swatch)
                b->set_skin_part(swatch);
    }
    // The icon is sent even without a theme, and a zero icon is skipped.
    if (const int icon = app->load_application_icon())
        platform::send_message(dialog->handle(), platform::wm::set_icon, 1, icon);
}

void set_editor_control_text(editor_dialog* dialog, int code, const std::wstring& text)
{
    platform::window* c = dialog ? dialog->control(code) : nullptr;
    if (!c)
        return;
    // Never null here, because control() already found the code in the table.
    const editor_control* row = dialog->find_code(code);
    switch (row->kind) {
    case editor_control_kind::group: static_cast<gui_group*>(c)->set_caption(text); break;
    case editor_control_kind::chooser: static_cast<gui_combo_box*>(c)->set_text(text); break;
    case editor_control_kind::check: static_cast<gui_check_box*>(c)->set_text(text); break;
    case editor_control_kind::radio: static_cast<gui_radio_button*>(c)->set_text(text); break;
    default:
        // Comparing first means that setting an unchanged text leaves the control untouched.
        if (c->get_text() != text)
            c->set_text(text);
        break;
    }
}

std::wstring editor_control_text(editor_dialog* dialog, int code)
{
    platform::window* c = dialog ? dialog->control(code) : nullptr;
    if (!c)
        return {};
    // Choosers are read through their own get_text; every other kind through its window text.
    if (gui_combo_box* b = dialog->chooser(code)) {
        std::wstring out;
        b->get_text(out);
        return out;
    }
    return c->get_text();
}

void focus_editor_control(editor_dialog* dialog, int code)
{
    platform::window* c = dialog ? dialog->control(code) : nullptr;
    if (!c)
        return;
    c->set_focus();
    // For an edit, the whole text is selected (0 to -1) and the caret scrolled into view, so
    // typing replaces the value.
    if (gui_edit_box* e = dialog->edit(code)) {
        e->send_message(platform::em::set_sel, 0, -1);
        e->send_message(platform::em::scroll_caret, 0, 0);
    }
}

// A radio button answers its checked field; any other kind answers -1.
int editor_check_state(editor_dialog* dialog, int code)
{
    if (!dialog)
        return -1;
    if (gui_check_box* b = dialog->check(code))
        return b->get_check();
    if (gui_radio_button* r = dialog->radio(code))
        return r->checked;
    return -1;
}

// True only when a check box or radio button took the state.
bool set_editor_check_state(editor_dialog* dialog, int code, int state)
{
    if (!dialog)
        return false;
    if (gui_check_box* b = dialog->check(code)) {
        b->set_check(state);
        return true;
    }
    if (gui_radio_button* r = dialog->radio(code)) {
        r->set_check(state);
        return true;
    }
    return false;
}

} // namespace vemi
