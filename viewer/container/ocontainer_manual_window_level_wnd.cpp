/*
 * Holds the window centre and width being edited, together with the logic that does not depend on
 * the dialog. on_init fills the caption, the labels and both edits, showing the values at three
 * decimals. apply reads the boxes back, centre first and then width, and stops at the first
 * refused box. Controls are reached only through the virtual accessors that the dialog side
 * implements.
 */
#include "viewer/container/ocontainer_manual_window_level_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "viewer/container/fixed_number.h"

namespace vemi::viewer {

ocontainer_manual_window_level_wnd::ocontainer_manual_window_level_wnd(std::shared_ptr<application> app,
                                                                       double centre_value, double width_value)
    : wnd(std::move(app)), centre(centre_value), width(width_value)
{
}

ocontainer_manual_window_level_wnd::~ocontainer_manual_window_level_wnd() = default;

std::wstring ocontainer_manual_window_level_wnd::text(const char* key) const
{
    const auto& app = get_application();
    // Without an application every text is empty.
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void ocontainer_manual_window_level_wnd::on_init()
{
    set_text(text("DIAL_CONT_WL_TITLE"));
    set_control_text(apply_button, text("GEN_APPLY"));
    set_control_text(cancel_button, text("GEN_CANCEL"));
    set_control_text(centre_edit, format_fixed(centre, 3));
    set_control_text(width_edit, format_fixed(width, 3));
    set_control_text(centre_label, text("DIAL_CONT_WL_STATIC_CENTER"));
    set_control_text(width_label, text("DIAL_CONT_WL_STATIC_WIDTH"));
    focus_control(centre_edit);
}

bool ocontainer_manual_window_level_wnd::read_value(int index, double& value, bool positive, const char* error_key)
{
    std::wstring typed;
    get_control_text(index, typed);
    // An untouched box keeps the full precision it was opened with.
    const bool untouched = typed == format_fixed(value, 3);
    // parsed starts at the current value, so an untouched box stores it unchanged. Example: a
    // centre of 40.12345 shows as 40.123, and if that text comes back unchanged the value stays
    // 40.12345.
    double parsed = value;
    // A width of 0 or below would divide the grey levels by nothing.
    if ((!untouched && !parse_finite(typed, parsed)) || (positive && !(parsed > 0))) {
        // The message shows only an OK button. The focus then goes back to the refused box.
        show_message(text(error_key), 0, L"OK", L"", L"");
        focus_control(index);
        return false;
    }
    value = parsed;
    return true;
}

void ocontainer_manual_window_level_wnd::apply()
{
    // The centre is written back before the width is checked, so a refused width still leaves the
    // new centre stored.
    if (!read_value(centre_edit, centre, false, "DIAL_CONT_WL_ERR_CENTER"))
        return;
    if (!read_value(width_edit, width, true, "DIAL_CONT_WL_ERR_WIDTH"))
        return;
    // Both boxes were accepted: the run ends with 1, which do_modal reports as Apply.
    end_run(1);
}

} // namespace vemi::viewer
