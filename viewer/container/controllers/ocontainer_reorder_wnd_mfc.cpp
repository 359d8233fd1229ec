/*
 * Backs the arrange images logic window with a dial_container_reorder dialog. show_modal creates
 * the dialog, runs it modally from its template and then destroys it, so control access reaches
 * widgets only during that run. Each accessor maps a reorder_control index to the dialog's
 * control, check box, slider or combo button. When there is no dialog or no window, it does
 * nothing or answers -1 or an empty text. The sort type choice lives in the dialog's titles and
 * selected fields, and the skip count lives in its button's text.
 */
#include "viewer/container/controllers/ocontainer_reorder_wnd_mfc.h"

#include "core/application.h"
#include "core/text/text_utils.h"
#include "gui/gui_dialog.h"
#include "platform/control_messages.h"
#include "viewer/container/controllers/dial_container_reorder.h"

namespace vemi::viewer {

std::shared_ptr<ocontainer_reorder_wnd> create_ocontainer_reorder_wnd_mfc(
    const std::shared_ptr<application>& app, const std::list<std::wstring>& sort_type_ids,
    const std::list<std::wstring>& sort_type_titles, arrange_parameters& parameters,
    std::shared_ptr<graphics::container_controller> controller)
{
    return std::make_shared<ocontainer_reorder_wnd_mfc>(app, sort_type_ids, sort_type_titles, parameters,
                                                        std::move(controller));
}

ocontainer_reorder_wnd_mfc::~ocontainer_reorder_wnd_mfc() = default;

int ocontainer_reorder_wnd_mfc::show_modal(const std::shared_ptr<wnd>& parent)
{
    // A fresh dialog is made for each run and reset afterwards, so dialog() is null outside a run
    // and calls made then do nothing.
    m_dialog = std::make_unique<dial_container_reorder>(*this);
    const int result = run_modal_in(parent, *m_dialog, resource_module(nullptr), dial_container_reorder::template_id);
    m_dialog.reset();
    // Any result but 1, such as closing the dialog, counts as Cancel.
    return result == 1 ? 1 : 0;
}

dial_container_reorder* ocontainer_reorder_wnd_mfc::dialog() const
{
    // Both the object and its window handle are required, so calls before the window exists are
    // ignored.
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

void ocontainer_reorder_wnd_mfc::on_init()
{
    ocontainer_reorder_wnd::on_init();
    // The base initialisation runs first, so all texts and values are in place before the dialog
    // is dressed.
    dress_dialog(get_application(), dialog());
}

void ocontainer_reorder_wnd_mfc::enable_control(int control, bool enable)
{
    if (auto* d = dialog())
        if (platform::window* c = d->control(control); c && c->is_window())
            c->enable(enable);
}

void ocontainer_reorder_wnd_mfc::set_control_text(int control, const std::wstring& text)
{
    auto* d = dialog();
    if (!d)
        return;
    // The two menu buttons are combo boxes, reached through the dialog's typed accessors; their
    // text is the shown title or number.
    if (control == sort_type_button || control == skip_button) {
        gui_combo_box& b = control == sort_type_button ? d->sort_type_button() : d->skip_button();
        if (b.is_window())
            b.set_text(text);
        return;
    }
    if (platform::window* c = d->control(control); c && c->is_window())
        c->set_text(text);
}

void ocontainer_reorder_wnd_mfc::get_control_text(int control, std::wstring& out)
{
    out.clear();
    auto* d = dialog();
    if (!d)
        return;
    if (control == sort_type_button || control == skip_button) {
        const gui_combo_box& b = control == sort_type_button ? d->sort_type_button() : d->skip_button();
        b.get_text(out);
        return;
    }
    if (platform::window* c = d->control(control); c && c->is_window())
        out = c->get_text();
}

void ocontainer_reorder_wnd_mfc::set_control_value(int control, int value)
{
    auto* d = dialog();
    if (!d)
        return;
    switch (control) {
    // The dialog keeps the index and shows the matching title.
    case sort_type_button: d->select_sort_type(value); break;
    case separate_box:
    case reload_box:
        if (gui_check_box* b = d->check_box(control); b && b->is_window())
            b->set_check(value ? 1 : 0);
        break;
    case ascending_radio:
        // As radio buttons of one group: each check unchecks the other.
        if (value != 0) {
            d->ascending().set_check(1);
            d->descending().set_check(0);
        }
        if (value != 1) {
            d->descending().set_check(1);
            d->ascending().set_check(0);
        }
        break;
    // The skip count is kept only as the button's text; get_control_value parses it back.
    case skip_button: set_control_text(skip_button, std::to_wstring(value)); break;
    default: break;
    }
}

int ocontainer_reorder_wnd_mfc::get_control_value(int control)
{
    auto* d = dialog();
    if (!d)
        return -1;
    switch (control) {
    // The dialog's own record of the choice, -1 when nothing is selected.
    case sort_type_button: return d->selected;
    case separate_box:
    case reload_box: {
        const gui_check_box* b = d->check_box(control);
        return b && b->get_check() == 1 ? 1 : 0;
    }
    // Descending is not read, because it is always the opposite radio.
    case ascending_radio: return d->ascending().checked ? 1 : 0;
    case skip_button: {
        std::wstring text;
        get_control_text(skip_button, text);
        return wstring_to_int(text);
    }
    default: return -1;
    }
}

void ocontainer_reorder_wnd_mfc::add_list_item(int control, const std::wstring& text)
{
    // Titles go only into the dialog's list for its menu, and only for the sort type button.
    if (auto* d = dialog(); d && control == sort_type_button)
        d->titles.push_back(text);
}

void ocontainer_reorder_wnd_mfc::set_slider_range(int slider, int minimum, int maximum)
{
    auto* d = dialog();
    gui_slider* s = d ? d->slider(slider) : nullptr;
    if (!s || !s->is_window())
        return;
    // The minimum and the maximum are sent as two separate messages.
    s->send_message(platform::tbm::set_range_min, 0, minimum);
    s->send_message(platform::tbm::set_range_max, 1, maximum);
}

void ocontainer_reorder_wnd_mfc::set_slider_pos(int slider, int position)
{
    auto* d = dialog();
    if (gui_slider* s = d ? d->slider(slider) : nullptr; s && s->is_window())
        s->send_message(platform::tbm::set_pos, 1, position);
}

int ocontainer_reorder_wnd_mfc::get_slider_pos(int slider)
{
    auto* d = dialog();
    gui_slider* s = d ? d->slider(slider) : nullptr;
    // A missing slider or window answers -1, which callers see as an invalid position.
    return s && s->is_window() ? int(s->send_message(platform::tbm::get_pos)) : -1;
}

} // namespace vemi::viewer
