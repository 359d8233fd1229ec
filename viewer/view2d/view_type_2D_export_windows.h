#pragma once

#include <list>
#include <memory>
#include <string>

namespace vemi {

class application;
class wnd;
class view_type_2D_export_info;

namespace db {
template <typename Char>
class hp_viewport_base;
}

namespace graphics {
class hp_viewport_wnd;
class renderer;
} // namespace graphics

// What the 2D view type needs of the export windows and hanging-protocol
// viewports of the 2D view: the custom and templated export dialogs, the
// export progress window and the viewport factories.  The view type holds
// one; this base offers no windows: the dialogs answer 0 (not confirmed),
// the export runs nothing, while the viewport factory makes a
// view_type_2D_hp_viewport and the editor factory the 2D viewport editor.  GUI thread only.
class view_type_2D_export_windows
{
public:
    using renderer_list = std::list<std::shared_ptr<graphics::renderer>>;

    virtual ~view_type_2D_export_windows();

    // The custom export dialog over `parent`, editing `settings` in place; 1
    // when the user confirmed.
    virtual int run_custom_export_dialog(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                                         const std::shared_ptr<view_type_2D_export_info>& settings);
    // The templated export dialog over `parent`, editing `settings` and
    // `folder` in place; 1 when the user confirmed.
    virtual int run_template_export_dialog(const std::shared_ptr<application>& app,
                                           const std::shared_ptr<wnd>& parent,
                                           const std::shared_ptr<view_type_2D_export_info>& settings,
                                           std::wstring& folder);
    // The export progress window, run modally over `parent`, exporting
    // `images` into `folder`.  `width` and `height` below 0 keep the
    // window's own image size (256 x 256).
    virtual void run_export(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent, int width,
                            int height, const std::wstring& folder,
                            const std::shared_ptr<view_type_2D_export_info>& settings, const renderer_list& images,
                            int flag);
    // A hanging-protocol viewport of the 2D view ("VIEWTYPE_2D") and its
    // editor window.
    virtual void create_hp_viewport(std::shared_ptr<db::hp_viewport_base<wchar_t>>& out);
    virtual void create_hp_viewport_wnd(const std::shared_ptr<application>& app,
                                        std::shared_ptr<graphics::hp_viewport_wnd>& out);
};

} // namespace vemi
