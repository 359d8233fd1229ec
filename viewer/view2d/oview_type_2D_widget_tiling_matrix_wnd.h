#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

class toolbar_widget_wnd;

// The matrix popup of the tiling widget: a bordered top-level window at
// screen coordinates (its top-left corner at the anchor) showing a grid of
// 5 x 5 cells under a caption, holding the mouse capture.  Moving over the
// cells lights the matrix under the pointer ("Matrix: C X R"); dragging
// beyond the popup with the button held grows it up to 10 x 10; releasing
// the button hands the lit rows and columns (0 and 0 when none) to the
// selection callback; losing the capture hides the popup.  GUI thread only.
class oview_type_2D_widget_tiling_matrix_wnd : public wnd
{
public:
    using selection_callback = void (*)(const std::shared_ptr<application>& app,
                                        const std::weak_ptr<toolbar_widget_wnd>& owner, int rows, int columns);

    oview_type_2D_widget_tiling_matrix_wnd(std::shared_ptr<application> app, double x, double y);
    ~oview_type_2D_widget_tiling_matrix_wnd() override;

    double anchor_x = 0.0;
    double anchor_y = 0.0;
    std::weak_ptr<toolbar_widget_wnd> owner;
    selection_callback on_select = nullptr;
};

// The popup on its dialog (template 2034).
class oview_type_2D_widget_tiling_matrix_wnd_mfc : public oview_type_2D_widget_tiling_matrix_wnd
{
public:
    static constexpr int template_id = 2034;
    static constexpr int caption_id = 2015;
    static constexpr int first_cell_id = 1234; // + 10 x row + column

    using oview_type_2D_widget_tiling_matrix_wnd::oview_type_2D_widget_tiling_matrix_wnd;
    ~oview_type_2D_widget_tiling_matrix_wnd_mfc() override;

    // Makes the dialog owned by `parent` and shows it.  1 when made.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // Scales the sizes, sets the caption "Cancel", shows 5 x 5 and takes
    // the capture.
    void on_init() override;

    // What the popup shows now (0 and empty without a dialog).
    int get_shown_columns() const;
    int get_shown_rows() const;
    int get_highlighted_count() const;
    std::wstring get_caption() const;
    // The cell geometry in pixels: spacing, cell size, caption height.
    void get_metrics(int& spacing, int& cell, int& caption_height) const;
};

} // namespace vemi
