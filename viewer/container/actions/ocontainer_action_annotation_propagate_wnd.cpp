/*
 * Runs the dialog-independent logic of the propagation window. `on_init` fills the title and the
 * eight control texts from the localisation table and checks the default radio of each pair. The
 * radio state is read and written only through the pure virtual `set_check` and `get_check` that
 * the dialog side supplies. `propagate` copies the two choices into the public fields before it
 * ends the run.
 */
#include "viewer/container/actions/ocontainer_action_annotation_propagate_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"

namespace vemi::viewer {

ocontainer_action_annotation_propagate_wnd::ocontainer_action_annotation_propagate_wnd(
    std::shared_ptr<application> app)
    : wnd(std::move(app))
{
}

ocontainer_action_annotation_propagate_wnd::~ocontainer_action_annotation_propagate_wnd() = default;

std::wstring ocontainer_action_annotation_propagate_wnd::text(const char* key) const
{
    const auto& app = get_application();
    // Without an application every text, and so every label, is empty.
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void ocontainer_action_annotation_propagate_wnd::on_init()
{
    // Ordered by control index, so `keys[i]` labels control `i`; the title is set separately.
    static constexpr const char* keys[control_count] = {
        "DIAL_CONT_PROPAGATE_STATIC_ANNOT", "DIAL_CONT_PROPAGATE_RADIO_ALL_IMG",
        "DIAL_CONT_PROPAGATE_RADIO_SEL_ONLY", "DIAL_CONT_PROPAGATE_STATIC_STYLE",
        "DIAL_CONT_PROPAGATE_RADIO_INDEP", "DIAL_CONT_PROPAGATE_RADIO_SHARE",
        "DIAL_CONT_PROPAGATE_BUTTON_PROPAGATE", "GEN_CANCEL"};
    set_text(text("DIAL_CONT_PROPAGATE_TITLE"));
    for (int i = 0; i < control_count; ++i)
        set_control_text(i, text(keys[i]));
    set_check(all_images_radio, 1);
    set_check(independent_radio, 1);
}

void ocontainer_action_annotation_propagate_wnd::on_radio_clicked(int index)
{
    set_check(index, 1);
}

void ocontainer_action_annotation_propagate_wnd::propagate()
{
    // `get_check` gives -1 when no dialog is running, so a choice then becomes 0 rather than
    // keeping its default of 1.
    all_images = get_check(all_images_radio) == 1 ? 1 : 0;
    independent = get_check(independent_radio) == 1 ? 1 : 0;
    accepted = 1;
    end_run(1);
}

} // namespace vemi::viewer
