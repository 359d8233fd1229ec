/*
 * Implements the export options window's control calls on a dialog that exists only while run is
 * active. Each call finds the dialog through options_dialog and does nothing, or reads -1, until
 * that dialog has a window handle. The format selector, the three compression radios and the check
 * boxes are each handled in their own way.
 */
#include "database/page/odatabase_page_type_export_option_wnd_mfc.h"

#include "core/application.h"
#include "database/page/dial_database_page_type_export_options.h"
#include "gui/gui_dialog.h"

namespace vemi {

std::shared_ptr<odatabase_page_type_export_option_wnd> create_export_option_wnd(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_export_option_wnd_mfc>(app);
}

odatabase_page_type_export_option_wnd_mfc::~odatabase_page_type_export_option_wnd_mfc() = default;

int odatabase_page_type_export_option_wnd_mfc::run(const std::shared_ptr<base_wnd>& owner)
{
    // A fresh dialog is created for each run and released after it, so no call made between runs
    // reaches an old window.
    m_dialog = std::make_unique<dial_database_page_type_export_options>(*this);
    const int result = run_modal_in(owner, *m_dialog, resource_module(nullptr),
                                    dial_database_page_type_export_options::template_id);
    m_dialog.reset();
    // Any result other than 1, including a failed run, reads as Cancel.
    return result == 1 ? 1 : 0;
}

dial_database_page_type_export_options* odatabase_page_type_export_option_wnd_mfc::options_dialog() const
{
    // Returns null until the dialog's window exists, which makes calls made before creation into
    // no-ops.
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

void odatabase_page_type_export_option_wnd_mfc::on_init()
{
    odatabase_page_type_export_option_wnd::on_init();
    dress_dialog(get_application(), options_dialog());
}

void odatabase_page_type_export_option_wnd_mfc::set_control_text(int control, const std::wstring& text)
{
    if (auto* d = options_dialog())
        if (platform::window* c = d->control(control); c && c->is_window())
            c->set_text(text);
}

int odatabase_page_type_export_option_wnd_mfc::get_control_value(int control)
{
    auto* d = options_dialog();
    if (!d)
        return -1;
    if (control == format_selector)
        return d->selected;
    // Gives the index of the first checked radio, 0 to 2, or -1 when none is checked.
    if (control == compression_radios) {
        for (int i = 0; i < 3; ++i)
            if (d->radio(i).checked)
                return i;
        return -1;
    }
    // Only check state 1 reads as 1 and any other state reads as 0; a control with no check box
    // gives -1.
    if (gui_check_box* box = d->check_box(control))
        return box->get_check() == 1 ? 1 : 0;
    return -1;
}

void odatabase_page_type_export_option_wnd_mfc::set_control_value(int control, int value)
{
    auto* d = options_dialog();
    if (!d)
        return;
    if (control == format_selector) {
        d->select_format(value);
    } else if (control == compression_radios) {
        // Checks exactly the radio whose index equals value, so a value outside 0..2 unchecks all
        // three.
        for (int i = 0; i < 3; ++i)
            if (d->radio(i).is_window())
                d->radio(i).set_check(i == value ? 1 : 0);
    } else if (gui_check_box* box = d->check_box(control); box && box->is_window()) {
        box->set_check(value ? 1 : 0);
    }
}

void odatabase_page_type_export_option_wnd_mfc::enable_control(int control, bool enable)
{
    auto* d = options_dialog();
    if (!d)
        return;
    if (control == compression_radios) {
        // The three radios are enabled or disabled together as one group.
        for (int i = 0; i < 3; ++i)
            if (d->radio(i).is_window())
                d->radio(i).enable(enable);
        return;
    }
    if (platform::window* c = d->control(control); c && c->is_window())
        c->enable(enable);
}

void odatabase_page_type_export_option_wnd_mfc::add_control_item(int control, const std::wstring& text)
{
    // Only the format selector takes items, which are appended to the dialog's formats list; calls
    // for other controls are ignored.
    if (auto* d = options_dialog(); d && control == format_selector)
        d->formats.push_back(text);
}

void odatabase_page_type_export_option_wnd_mfc::show_control(int control, bool show)
{
    if (auto* d = options_dialog())
        if (platform::window* c = d->control(control); c && c->is_window())
            c->show(show ? platform::sw_show : platform::sw_hide);
}

} // namespace vemi
