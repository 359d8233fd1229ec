/*
 * Builds each pane as a child dialog. create_pane loads the pane's template patched to the
 * requested point size, creates the dialog from it inside the parent at the given scale, and shows
 * it.
 */
#include "database/view/dial_studies_series_icons_pane.h"

#include "platform/dialog_template.h"
#include "platform/message.h"

namespace vemi {

dial_studies_series_icons_pane::dial_studies_series_icons_pane(ostudies_series_icons_view_type_wnd_mfc& host,
                                                               int template_id)
    : gui_dialog(template_id), m_host(host)
{
}

dial_studies_series_icons_pane::~dial_studies_series_icons_pane() = default;

bool dial_studies_series_icons_pane::create_pane(platform::window_handle parent, double scale,
                                                 std::uint16_t point_size)
{
    const auto t = load_patched_template(get_template_id(), L"", point_size);
    if (!t || !create_indirect(*t, parent, scale))
        return false;
    // Showing without activation leaves keyboard focus where it was.
    show(platform::sw_show_no_activate);
    return true;
}

} // namespace vemi
