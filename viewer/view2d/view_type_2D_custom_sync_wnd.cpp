/*
 * Runs the custom synchronization offset dialog: a private dialog class binds the five template
 * controls and forwards Apply and Cancel to the logic window, while
 * view_type_2D_custom_sync_wnd_mfc maps the logic window's numbered control operations onto those
 * bound controls. do_modal creates the dialog and runs it; on_init dresses it, then the base fills
 * in the texts, the formatted value and the focus. confirm parses the edit text into value and
 * ends the run with 1, or shows an error and keeps the dialog open; cancel ends the run with 0.
 */
#include "viewer/view2d/view_type_2D_custom_sync_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_static.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "viewer/view2d/view_type_2D_custom_sync_value.h"

namespace vemi {

namespace {

constexpr int label_id = 2312;
constexpr int edit_id = 2313;
constexpr int unit_id = 2314;
constexpr int apply_id = 2086;
constexpr int cancel_id = 2;

// The dialog of the window: binds the five controls and hands Apply (and
// Enter) and Cancel (and Escape, and the close box) to the logic window.
class dial_view_type_2D_custom_sync final : public gui_dialog
{
public:
    dial_view_type_2D_custom_sync() : gui_dialog(view_type_2D_custom_sync_wnd_mfc::template_id) {}

    // The control of a number (1 to 5), null for any other.
    platform::window* control(int number)
    {
        switch (number) {
        case 1:
            return &m_label;
        case 2:
            return &m_edit;
        case 3:
            return &m_unit;
        case 4:
            return &m_apply;
        case 5:
            return &m_cancel;
        default:
            return nullptr;
        }
    }

    // Apply clicks are caught here and sent to on_ok, so Apply confirms like Enter; every other
    // message goes to the base dialog.
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command && platform::command_id(msg) == apply_id &&
            platform::command_code(msg) == platform::bn::clicked) {
            on_ok();
            return 0;
        }
        return gui_dialog::on_message(msg);
    }

protected:
    // Subclasses each member control onto the template item with its id; an item the template
    // lacks leaves that control unbound.
    void do_data_exchange() override
    {
        const std::pair<platform::window*, int> bound[] = {
            {&m_label, label_id}, {&m_edit, edit_id}, {&m_unit, unit_id}, {&m_apply, apply_id}, {&m_cancel, cancel_id}};
        for (const auto& [c, id] : bound)
            if (const platform::window_handle h = item(id))
                c->subclass(h);
    }

    bool on_init_dialog() override
    {
        gui_dialog::on_init_dialog();
        m_edit.border_style = 1;
        m_edit.rebuild_skin();
        return false; // the window gives the edit box the focus
    }

    // Without a logic window of this type nothing happens and the dialog stays open.
    void on_ok() override
    {
        if (auto* w = dynamic_cast<view_type_2D_custom_sync_wnd*>(get_logic_window()))
            w->confirm();
    }

    void on_cancel() override
    {
        // Falls back to closing the dialog with 0 when no logic window of this type is attached.
        if (auto* w = dynamic_cast<view_type_2D_custom_sync_wnd*>(get_logic_window()))
            w->cancel();
        else
            end_dialog(0);
    }

private:
    gui_static m_label;
    gui_edit_box m_edit;
    gui_static m_unit;
    gui_button m_apply;
    gui_button m_cancel;
};

// Null when the window has no dialog or its dialog is of another type; every control operation
// below then does nothing.
dial_view_type_2D_custom_sync* dialog_of(const wnd& w)
{
    return dynamic_cast<dial_view_type_2D_custom_sync*>(w.get_dialog());
}

} // namespace

view_type_2D_custom_sync_wnd::view_type_2D_custom_sync_wnd(std::shared_ptr<application> app, std::int32_t integer_,
                                                           double value_)
    : wnd(std::move(app)), value(value_), integer(integer_)
{
}

view_type_2D_custom_sync_wnd::~view_type_2D_custom_sync_wnd() = default;

void view_type_2D_custom_sync_wnd::on_init()
{
    // Without a localisation table each text is empty.
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    set_text(text("DIAL_VIEWTYPE_2D_TITLE"));
    set_control_text(1, text("DIAL_VIEWTYPE_2D_CUSTOM_SYNC_STATIC_OFFSET"));
    set_control_text(4, text("GEN_APPLY"));
    set_control_text(5, text("GEN_CANCEL"));
    // Value 2.7 shows as "2" in whole mode and "2.700" otherwise.
    set_control_text(2, format_custom_sync_offset(value, integer != 0));
    // The unit label shows only for millimetres, not for whole slices.
    show_control(3, integer == 0);
    focus_control(2);
}

int view_type_2D_custom_sync_wnd::confirm()
{
    std::wstring entered;
    get_control_text(2, entered);
    // On failure value is left as it was, so a later cancel still leaves the caller's value.
    if (!read_custom_sync_offset(entered, integer != 0, value)) {
        const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
        show_message(text("DIAL_VIEWTYPE_2D_CUSTOM_SYNC_ERR_OFFSET"), 0, L"OK", L"", L"");
        focus_control(2);
        return 0;
    }
    end_modal(1);
    return 1;
}

void view_type_2D_custom_sync_wnd::cancel()
{
    end_modal(0);
}

// ---- view_type_2D_custom_sync_wnd_mfc ----

view_type_2D_custom_sync_wnd_mfc::~view_type_2D_custom_sync_wnd_mfc() = default;

int view_type_2D_custom_sync_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    dial_view_type_2D_custom_sync d;
    return run_modal_in(parent, d, resource_module(nullptr), template_id);
}

void view_type_2D_custom_sync_wnd_mfc::on_init()
{
    // The dialog is dressed before the base on_init sets its texts, shown value and focus.
    dress_dialog(get_application(), dialog_of(*this));
    view_type_2D_custom_sync_wnd::on_init();
}

void view_type_2D_custom_sync_wnd_mfc::set_control_text(int control, const std::wstring& text)
{
    auto* d = dialog_of(*this);
    platform::window* c = d ? d->control(control) : nullptr;
    if (!c || !c->is_window())
        return;
    // Labels take the gui_static text setter; the other controls take the plain window text.
    if (auto* label = dynamic_cast<gui_static*>(c))
        label->set_text(text);
    else
        c->set_text(text);
}

void view_type_2D_custom_sync_wnd_mfc::get_control_text(int control, std::wstring& out)
{
    out.clear();
    auto* d = dialog_of(*this);
    platform::window* c = d && control == 2 ? d->control(control) : nullptr;
    if (c && c->is_window())
        out = c->get_text();
}

void view_type_2D_custom_sync_wnd_mfc::focus_control(int control)
{
    auto* d = dialog_of(*this);
    platform::window* c = d && control == 2 ? d->control(control) : nullptr;
    if (!c || !c->is_window())
        return;
    c->set_focus();
    // Selects all of the edit text (start 0, end -1), so typing replaces the shown value.
    platform::send_message(c->handle(), platform::em::set_sel, 0, -1);
}

void view_type_2D_custom_sync_wnd_mfc::show_control(int control, bool show)
{
    auto* d = dialog_of(*this);
    platform::window* c = d && control == 3 ? d->control(control) : nullptr;
    if (c && c->is_window())
        c->show(show ? platform::sw_show : platform::sw_hide);
}

std::shared_ptr<view_type_2D_custom_sync_wnd_mfc> create_view_type_2D_custom_sync_wnd(
    std::int32_t integer, const std::shared_ptr<application>& app, double value)
{
    return std::make_shared<view_type_2D_custom_sync_wnd_mfc>(app, integer, value);
}

} // namespace vemi
