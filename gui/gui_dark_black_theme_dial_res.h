#pragma once

#include "gui/gui_theme_dialog.h"
#include "gui/theme_painter.h"

#include <array>

namespace vemi {

// What distinguishes the dark theme's dialog parts: the style codes handed
// to the painter per control kind (-1: the part leaves the base's no-op),
// the background, and the colour table.
struct dark_part_style
{
    int combo = 1;
    int button = 1;
    int group = 10;
    int check = 1;
    bool eleventh = false;
    bool slider = false;
    bool colour_button = false;
    theme_painter::background_kind background = theme_painter::background_kind::flat;
    int background_value = 60;
    std::array<platform::colorref, 30> colors{};
};

// A dialog part of the dark theme: skins built by the painter with the
// part's style codes, border width 4, a 30-entry colour table and a tiled
// background strip.  Owns its datagrid part.
class gui_dark_black_theme_dial_res : public gui_theme_dialog
{
public:
    explicit gui_dark_black_theme_dial_res(const dark_part_style& style);
    ~gui_dark_black_theme_dial_res() override;

    void build_skin(gui_combo_box* control) override;
    void build_skin(gui_button* control) override;
    void build_skin(gui_check_box* control) override;
    void build_skin(gui_group* control) override;
    void build_skin(gui_progress_bar* control) override;
    void build_skin(gui_radio_button* control) override;
    void build_skin(gui_color_button* control) override;
    void build_skin(gui_button_group* control) override;
    void build_skin(gui_edit_box* control) override;
    void build_skin(gui_slider* control) override;
    void build_skin(gui_date_control* control) override;
    void build_skin(gui_time_control* control) override;
    // The parts with the eleventh skin operation (viewer, source bar, 2D
    // view type) build the group images from the kind-0 field frame and the
    // items' four images; the others leave the base's no-op.
    void build_toolbar_group_skin(gui_button_group* control) override;
    using gui_theme_dialog::build_skin;
    int get_border_width(int = 0) const override { return theme_painter::border_width; }
    platform::colorref get_color(int index) const override;
    void set_color(int index, platform::colorref value) override;
    // The strip is installed tiled, so that controls find their background
    // piece under them.
    void build_dialog_background(gui_dialog* dialog, int width, int height) override;

    const dark_part_style& style() const { return m_style; }

private:
    dark_part_style m_style;
};

// The general dialog parts (resource ids 100, 101, 102).
class gui_dark_black_theme_general_dial_res : public gui_dark_black_theme_dial_res
{
public:
    explicit gui_dark_black_theme_general_dial_res(int resource_id);
    std::unique_ptr<platform::bitmap> build_strip(void* target, int width, int height) override;
    int get_resource_id() const { return m_resource_id; }

private:
    int m_resource_id;
};

// The parts by kind of window; each is a dark dialog part with its own
// styles and colours.
struct dark_parts
{
    static dark_part_style database();
    static dark_part_style database_icon_list();
    static dark_part_style preference_panel();
    static dark_part_style general(int resource_id);
    static dark_part_style status_bar();
    static dark_part_style viewer();
    static dark_part_style viewer_toolbar();
    static dark_part_style viewer_menu_bar();
    static dark_part_style viewer_info_box();
    static dark_part_style viewer_info_box_page();
    static dark_part_style source_toolbar();
    static dark_part_style source_toolbar_selection();
    static dark_part_style source_bar();
    static dark_part_style view_type_2D_toolbar();
};

} // namespace vemi
