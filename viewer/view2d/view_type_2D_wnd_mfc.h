#pragma once

#include "viewer/view2d/view_type_2D_wnd.h"

#include <memory>

namespace vemi {

// The 2D view window on its dialog (template 2027, no controls): a black
// background; paint messages paint the container.
class view_type_2D_wnd_mfc final : public view_type_2D_wnd
{
public:
    static constexpr int template_id = 2027;

    view_type_2D_wnd_mfc(std::shared_ptr<application> app, const std::weak_ptr<view_type_2D>& type);
    ~view_type_2D_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The logic window's on_init, then the black background (no redraw).
    void on_init() override;
};

} // namespace vemi
