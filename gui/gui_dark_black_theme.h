#pragma once

#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_preference_panel.h"

namespace vemi {

// The dark theme's datagrid part: row height 24, its colours and strips.
class gui_dark_black_theme_datagrid : public gui_theme_datagrid
{
public:
    gui_dark_black_theme_datagrid();
    std::unique_ptr<platform::bitmap> build_selection_bitmap(int* width, int* height) override;
    std::unique_ptr<platform::bitmap> build_header_bitmap(int* width, int* height) override;
    std::unique_ptr<platform::bitmap> build_sorted_header_bitmap(int* width, int* height) override;
    // The first added value when the flag's low byte is set, else the second.
    virtual int get_value(int flag) const { return (flag & 0xFF) ? first_value : second_value; }
    int first_value = 0;
    int second_value = 0;
};

// The database page's part: its two dialog parts, 25 values, toolbar images
// (kind, exact scale) and the 4 x 22 strip.
class gui_dark_black_theme_database : public gui_theme_database
{
public:
    gui_dark_black_theme_database();
    std::shared_ptr<bitmap>* get_button_images(int kind, double scale) override;
    std::unique_ptr<platform::bitmap> build_strip_bitmap(int* width, int* height) override;
};

class gui_dark_black_theme_pref_panel : public gui_theme_preference_panel
{
public:
    gui_dark_black_theme_pref_panel();
};

class gui_dark_black_theme_srv : public gui_theme_srv
{
public:
    gui_dark_black_theme_srv();
};

class gui_dark_black_theme_viewer : public gui_theme_viewer
{
public:
    gui_dark_black_theme_viewer();
};

class gui_dark_black_theme_2D_view_type : public gui_theme_2D_view_type
{
public:
    gui_dark_black_theme_2D_view_type();
};

class gui_dark_black_theme_print_preview : public gui_theme_print_preview
{
public:
    gui_dark_black_theme_print_preview();
};

// The one concrete theme, "BLACK".
class gui_dark_black_theme : public gui_theme
{
public:
    gui_dark_black_theme();
};

} // namespace vemi
