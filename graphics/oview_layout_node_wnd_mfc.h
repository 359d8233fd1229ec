#pragma once

#include "graphics/oview_layout_node_wnd.h"

#include <memory>

namespace vemi::graphics {

class view_layout;

// The layout cell window on its dialog (template 2025): a black background
// that turns red 112, green 146, blue 190 while the cell is active; a mouse
// press anywhere in the cell (also on its view) activates the cell first.
class oview_layout_node_wnd_mfc final : public oview_layout_node_wnd
{
public:
    static constexpr int template_id = 2025;

    explicit oview_layout_node_wnd_mfc(std::shared_ptr<application> app);
    ~oview_layout_node_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    void set_active_look(int active, int redraw) override;
};

// The window of a new cell of `layout`, attached to `node` and created hidden
// in the layout's owner window; empty when the dialog cannot be made.
std::shared_ptr<view_layout_node_wnd> create_layout_node_wnd(const std::shared_ptr<view_layout>& layout,
                                                             const std::shared_ptr<view_layout_node>& node);

} // namespace vemi::graphics
