/*
 * Destructors of the theme tree: each node deletes the parts it owns, and gui_theme deletes its
 * subtrees, whose destructors delete their own parts in turn, so deleting one gui_theme frees the
 * whole tree. Every pointer starts null and deleting null does nothing, so a partly filled theme
 * is freed the same way.
 */
#include "gui/gui_theme.h"

#include "gui/gui_theme_database.h"
#include "gui/gui_theme_dialog.h"
#include "gui/gui_theme_preference_panel.h"

namespace vemi {

gui_theme_srv::gui_theme_srv() = default;

gui_theme_srv::~gui_theme_srv()
{
    delete toolbar;
    delete toolbar_selection;
    delete bar;
}

gui_theme_viewer::gui_theme_viewer() = default;

gui_theme_viewer::~gui_theme_viewer()
{
    delete toolbar;
    delete viewer;
    delete menu_bar;
    delete source_bar;
    delete info_box;
    delete info_box_page;
}

gui_theme_2D_view_type::gui_theme_2D_view_type() = default;

gui_theme_2D_view_type::~gui_theme_2D_view_type()
{
    delete toolbar;
}

gui_theme_print_preview::gui_theme_print_preview() = default;

gui_theme_print_preview::~gui_theme_print_preview()
{
    delete dialog;
}

gui_theme::gui_theme() = default;

gui_theme::~gui_theme()
{
    delete database;
    delete preference_panel;
    delete general_100;
    delete general_101;
    delete viewer;
    delete view_type_2D;
    delete print_preview;
    delete status_bar;
}

} // namespace vemi
