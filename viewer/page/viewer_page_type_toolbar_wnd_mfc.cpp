/*
 * Supplies the host-window version of the toolbar. The factory create_viewer_page_type_toolbar_wnd
 * returns this class, create_modeless creates it from dialog template template_id, on_init applies
 * the current theme to the dialog and its menu button after the base setup, and
 * track_visibility_menu pops the "Visible" menu up at the menu button.
 */
#include "viewer/page/viewer_page_type_toolbar_wnd_mfc.h"

#include "core/application.h"
#include "graphics/toolbar_widget_dialog.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "platform/menu.h"
#include "viewer/page/dial_viewer_page_type_toolbar.h"

namespace vemi {

std::shared_ptr<viewer_page_type_toolbar_wnd> create_viewer_page_type_toolbar_wnd(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<viewer_page_type_toolbar_wnd_mfc>(app);
}

viewer_page_type_toolbar_wnd_mfc::~viewer_page_type_toolbar_wnd_mfc() = default;

int viewer_page_type_toolbar_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_viewer_page_type_toolbar>(),
                     flag, show != 0, nullptr, template_id);
}

void viewer_page_type_toolbar_wnd_mfc::on_init()
{
    // The base setup runs first so the groups and listeners exist before the dialog is styled.
    viewer_page_type_toolbar_wnd::on_init();
    auto* d = dynamic_cast<dial_viewer_page_type_toolbar*>(get_dialog());
    if (!d)
        return;
    // The menu button width scales with the display, so a scale of 1.5 gives 30.
    d->button_width = int(20 * get_scale());
    gui_theme* theme = m_application ? m_application->get_current_theme() : nullptr;
    if (theme && theme->database && theme->database->dialog_part)
        d->set_theme(theme->database->dialog_part);
    if (theme && theme->viewer && theme->viewer->toolbar) {
        d->menu_button().set_theme(theme->viewer->toolbar);
        d->menu_button().rebuild_skin();
    }
    d->place_menu_button();
}

int viewer_page_type_toolbar_wnd_mfc::track_visibility_menu(menu& m)
{
    auto* d = dynamic_cast<dial_viewer_page_type_toolbar*>(get_dialog());
    // Answers 0, meaning no command, when there is no toolbar dialog or its menu button has no
    // window.
    if (!d || !d->menu_button().is_window())
        return 0;
    const platform::rect r = d->menu_button().window_rect();
    // The menu is right-aligned and vertically centred on the button's bottom-right corner.
    return track_toolbar_widget_menu(m, d, platform::tpm::right_align | platform::tpm::vcenter_align, r.right,
                                     r.bottom);
}

} // namespace vemi
