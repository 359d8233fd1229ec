/*
 * Base behaviour of the export hooks for the 2D view type. Both dialogs return 0 without touching
 * their arguments, and the export does nothing. The two factories replace their out-parameter with
 * a new 2D hanging-protocol viewport or with its editor window.
 */
#include "viewer/view2d/view_type_2D_export_windows.h"

#include "graphics/hp_viewport_wnd.h"
#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

namespace vemi {

// Defined out of line. The destructor is virtual, so derived export windows are destroyed properly
// through a pointer to this base.
view_type_2D_export_windows::~view_type_2D_export_windows() = default;

int view_type_2D_export_windows::run_custom_export_dialog(const std::shared_ptr<application>& /*app*/,
                                                          const std::shared_ptr<wnd>& /*parent*/,
                                                          const std::shared_ptr<view_type_2D_export_info>& /*settings*/)
{
    // Nothing is shown, and `settings` keeps its values.
    return 0;
}

int view_type_2D_export_windows::run_template_export_dialog(
    const std::shared_ptr<application>& /*app*/, const std::shared_ptr<wnd>& /*parent*/,
    const std::shared_ptr<view_type_2D_export_info>& /*settings*/, std::wstring& /*folder*/)
{
    // `folder` is returned unchanged, like `settings`.
    return 0;
}

void view_type_2D_export_windows::run_export(const std::shared_ptr<application>& /*app*/,
                                             const std::shared_ptr<wnd>& /*parent*/, int /*width*/, int /*height*/,
                                             const std::wstring& /*folder*/,
                                             const std::shared_ptr<view_type_2D_export_info>& /*settings*/,
                                             const renderer_list& /*images*/, int /*flag*/)
{
}

// Whatever `out` held is dropped. The new viewport has every field at its default and
// view_type_2D::type_id as its type_name.
void view_type_2D_export_windows::create_hp_viewport(std::shared_ptr<db::hp_viewport_base<wchar_t>>& out)
{
    out = create_view_type_2D_hp_viewport(view_type_2D::type_id);
}

void view_type_2D_export_windows::create_hp_viewport_wnd(const std::shared_ptr<application>& app,
                                                         std::shared_ptr<graphics::hp_viewport_wnd>& out)
{
    // `app` goes straight to the editor factory, and `out` is replaced rather than filled in.
    out = create_view_type_2D_hp_wnd(app);
}

} // namespace vemi
