#pragma once

#include "gui/controls/gui_tree_box.h"
#include "gui/gui_dialog.h"
#include "platform/font.h"

#include <array>
#include <memory>

namespace vemi {

class bitmap;
class gui_tree_item;
class odatabase_page_type_source_bar_wnd;

// The dialog of the source bar (template 1109): the tree box 2002 over the
// whole client area but its two rightmost pixel columns, where the two
// border lines are drawn.  It answers the tree box's row questions: names,
// icons, bold dimmed "CATEGORY" rows, the dark row backgrounds and the
// indicators of running operations drawn right to left at the row's end.
// GUI thread only.
class dial_database_page_type_source_bar : public gui_dialog
{
public:
    static constexpr int template_id = 1109;
    static constexpr int tree_id = 2002;
    // The indicator bitmaps' base resource ids: kinds 0 to 4, then the
    // alternate session bitmap.
    static constexpr std::array<int, 6> indicator_ids = {8154, 8163, 8172, 8181, 8190, 5695};

    dial_database_page_type_source_bar(odatabase_page_type_source_bar_wnd& window, double scale);
    ~dial_database_page_type_source_bar() override;

    gui_tree_box& tree() { return m_tree; }
    odatabase_page_type_source_bar_wnd& window() { return m_window; }
    double page_scale() const { return m_scale; }
    const platform::font& bold_font() const { return m_bold; }
    // Kind 0-4, or 5 for the alternate session bitmap; null when the scale
    // has none.
    const std::shared_ptr<bitmap>& indicator_bitmap(int index) const { return m_bitmaps[std::size_t(index)]; }
    // The resource index of a display scale (0 for 1.0 ... 8 for 3.0), -1
    // for any other scale.
    static int scale_index(double scale);
    // Takes the theme's border colours.
    void set_border_colors(platform::colorref first, platform::colorref second);
    int default_row_height() const;

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    odatabase_page_type_source_bar_wnd& m_window;
    double m_scale;
    gui_tree_box m_tree;
    platform::font m_bold;
    std::array<std::shared_ptr<bitmap>, 6> m_bitmaps;
    platform::colorref m_border_first = 0x3C3C3C;
    platform::colorref m_border_second = 0x141414;
    int m_width = 0;
    int m_height = 0;
};

} // namespace vemi
