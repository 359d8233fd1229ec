#pragma once

#include "viewer/view2d/view_type_2D_export_windows.h"

namespace vemi {

// The export windows of the 2D view: "Export Options", "Export Templates"
// and the "Export Images" progress window, each run modally.  The
// hanging-protocol viewports stay those of the base.  GUI thread only.
class oview_type_2D_export_windows : public view_type_2D_export_windows
{
public:
    ~oview_type_2D_export_windows() override;

    int run_custom_export_dialog(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                                 const std::shared_ptr<view_type_2D_export_info>& settings) override;
    int run_template_export_dialog(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                                   const std::shared_ptr<view_type_2D_export_info>& settings,
                                   std::wstring& folder) override;
    void run_export(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent, int width,
                    int height, const std::wstring& folder,
                    const std::shared_ptr<view_type_2D_export_info>& settings, const renderer_list& images,
                    int flag) override;
};

// Gives the application's 2D view type these export windows (after
// register_view_type_2D); nothing without that view type.
void install_view_type_2D_export_windows(const std::shared_ptr<application>& app);

} // namespace vemi
