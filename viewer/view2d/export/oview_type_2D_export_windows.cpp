/*
 * Runs the 2D view's export dialogs modally and hands them to the view type. Each call creates a
 * fresh dialog and drops it once do_modal returns. The custom and template dialogs report 1 only
 * when their modal result is 1. The progress window gets all its inputs as fields before its modal
 * run.
 */
#include "viewer/view2d/export/oview_type_2D_export_windows.h"

#include "core/application.h"
#include "graphics/graphic_manager.h"
#include "viewer/view2d/export/view_type_2D_export_custom_wnd.h"
#include "viewer/view2d/export/view_type_2D_export_progress_wnd_mfc.h"
#include "viewer/view2d/export/view_type_2D_export_template_wnd.h"
#include "viewer/view2d/view_type_2D.h"

namespace vemi {

oview_type_2D_export_windows::~oview_type_2D_export_windows() = default;

int oview_type_2D_export_windows::run_custom_export_dialog(const std::shared_ptr<application>& app,
                                                           const std::shared_ptr<wnd>& parent,
                                                           const std::shared_ptr<view_type_2D_export_info>& settings)
{
    const auto dialog = create_view_type_2D_export_custom_wnd(app, settings);
    // Any modal result other than 1 becomes 0, so callers see only 0 or 1.
    return dialog->do_modal(parent) == 1 ? 1 : 0;
}

int oview_type_2D_export_windows::run_template_export_dialog(
    const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
    const std::shared_ptr<view_type_2D_export_info>& settings, std::wstring& folder)
{
    const auto dialog = create_view_type_2D_export_template_wnd(app, settings, folder);
    // The caller's folder is left untouched unless the dialog ends with 1.
    if (dialog->do_modal(parent) != 1)
        return 0;
    folder = dialog->get_output_folder();
    return 1;
}

void oview_type_2D_export_windows::run_export(const std::shared_ptr<application>& app,
                                              const std::shared_ptr<wnd>& parent, int width, int height,
                                              const std::wstring& folder,
                                              const std::shared_ptr<view_type_2D_export_info>& settings,
                                              const renderer_list& images, int flag)
{
    const auto window = create_view_type_2D_export_progress_wnd(app);
    // A negative width or height keeps the window's own snapshot size; both must be non-negative
    // to override it.
    if (width >= 0 && height >= 0) {
        window->snapshot_width = width;
        window->snapshot_height = height;
    }
    window->target_folder = folder;
    window->settings = settings;
    // The window holds the address of `images`, not a copy, so the list must outlive the window's
    // use of it.
    window->renderers = &images;
    window->close_when_done = flag;
    window->do_modal(parent);
}

void install_view_type_2D_export_windows(const std::shared_ptr<application>& app)
{
    // A null application, a missing graphic manager, or a view type that is not a view_type_2D
    // each leave the application unchanged.
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (const auto type =
            std::dynamic_pointer_cast<view_type_2D>(manager ? manager->find_view_type(view_type_2D::type_id) : nullptr))
        type->set_export_windows(std::make_shared<oview_type_2D_export_windows>());
}

} // namespace vemi
