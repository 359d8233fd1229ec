/*
 * Owns the panel's dialog part and bounds-checks colour access, so an index outside the five
 * entries reads 0 and writes nothing.
 */
#include "gui/gui_theme_preference_panel.h"

#include "gui/gui_theme_dialog.h"

namespace vemi {

gui_theme_preference_panel::gui_theme_preference_panel() = default;

gui_theme_preference_panel::~gui_theme_preference_panel()
{
    delete dialog_part;
}

platform::colorref gui_theme_preference_panel::get_color(int index) const
{
    // Index 5 equals colors.size() and reads 0; -1 fails the first test.
    return index >= 0 && index < int(colors.size()) ? colors[std::size_t(index)] : 0;
}

void gui_theme_preference_panel::set_color(int index, platform::colorref value)
{
    if (index >= 0 && index < int(colors.size()))
        colors[std::size_t(index)] = value;
}

} // namespace vemi
