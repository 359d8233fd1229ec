/*
 * Frees the owned datagrid part with the dialog part; the base build_strip ignores its arguments
 * and returns null.
 */
#include "gui/gui_theme_dialog.h"

#include "gui/gui_theme_datagrid.h"
#include "platform/bitmap.h"

namespace vemi {

gui_theme_dialog::gui_theme_dialog() = default;

gui_theme_dialog::~gui_theme_dialog()
{
    delete m_datagrid;
}

std::unique_ptr<platform::bitmap> gui_theme_dialog::build_strip(void*, int, int)
{
    return nullptr;
}

} // namespace vemi
