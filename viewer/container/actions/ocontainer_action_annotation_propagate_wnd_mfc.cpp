/*
 * Supplies the dialog side of the propagation window. `do_modal` creates a
 * `dial_annotation_propagate` bound to this window, runs it over the parent and destroys it
 * afterwards. While it runs, `dialog()` exposes it, and the overridden setters and getter reach
 * the controls through it. Before or after the run, or once the dialog has no handle, text and
 * check writes do nothing and `get_check` returns -1.
 */
#include "viewer/container/actions/ocontainer_action_annotation_propagate_wnd_mfc.h"

#include "gui/gui_dialog.h"
#include "viewer/container/actions/dial_annotation_propagate.h"
#include "viewer/container/container_dialog_support.h"

namespace vemi::viewer {

std::shared_ptr<ocontainer_action_annotation_propagate_wnd> create_annotation_propagate_wnd(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<ocontainer_action_annotation_propagate_wnd_mfc>(app);
}

ocontainer_action_annotation_propagate_wnd_mfc::~ocontainer_action_annotation_propagate_wnd_mfc() = default;

int ocontainer_action_annotation_propagate_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    m_dialog = std::make_unique<dial_annotation_propagate>(*this);
    const int result =
        run_modal_in(parent, *m_dialog, resource_module(nullptr), dial_annotation_propagate::template_id);
    m_dialog.reset();
    // Any result other than 1, including a failed run, is reported as 0.
    return result == 1 ? 1 : 0;
}

dial_annotation_propagate* ocontainer_action_annotation_propagate_wnd_mfc::dialog() const
{
    return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr;
}

void ocontainer_action_annotation_propagate_wnd_mfc::on_init()
{
    ocontainer_action_annotation_propagate_wnd::on_init();
    dress_dialog(get_application(), dialog());
}

void ocontainer_action_annotation_propagate_wnd_mfc::set_control_text(int index, const std::wstring& text)
{
    set_control_window_text(dialog() ? dialog()->control(index) : nullptr, text);
}

void ocontainer_action_annotation_propagate_wnd_mfc::set_check(int index, int value)
{
    auto* d = dialog();
    // Only value 1 on a radio index acts; a radio is unchecked only by checking its partner.
    if (!d || value != 1 || !d->radio(index))
        return;
    // The pairs are 1 with 2 and 4 with 5. For example, index 2 gives first = 1, so the loop
    // unchecks 1 and checks 2; index 5 gives first = 4.
    const int first = index <= selected_only_radio ? all_images_radio : independent_radio;
    for (int i = first; i < first + 2; ++i)
        if (gui_radio_button* r = d->radio(i); r && r->is_window())
            r->set_check(i == index ? 1 : 0);
}

int ocontainer_action_annotation_propagate_wnd_mfc::get_check(int index)
{
    auto* d = dialog();
    gui_radio_button* r = d ? d->radio(index) : nullptr;
    // Reads the radio's `checked` field; labels, buttons and out-of-range indices give -1.
    return r ? (r->checked ? 1 : 0) : -1;
}

} // namespace vemi::viewer
