/*
 * Frees the two owned dialog parts; the base strip builder answers null and leaves the width and
 * height untouched.
 */
#include "gui/gui_theme_database.h"

#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"

namespace vemi {

gui_theme_database::gui_theme_database() = default;

gui_theme_database::~gui_theme_database()
{
    delete dialog_part;
    delete icon_list_part;
}

std::unique_ptr<platform::bitmap> gui_theme_database::build_strip_bitmap(int*, int*)
{
    return nullptr;
}

} // namespace vemi
