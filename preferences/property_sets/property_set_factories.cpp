#include "preferences/property_sets/property_set_factories.h"

#include "gui/wnd.h"

namespace vemi {

// The database options and fonts and colours editors are not made yet:
// their pages show no editor and never save.  The general options editor
// is made in general_options_wnd_mfc.cpp, the shortcuts editor in
// shortcut_wnd_mfc.cpp.
std::shared_ptr<wnd> create_database_options_wnd(const std::shared_ptr<application>&, const editor_property_set&, int)
{
    return nullptr;
}

std::shared_ptr<wnd> create_fonts_and_colors_wnd(const std::shared_ptr<application>&, const editor_property_set&, int)
{
    return nullptr;
}

} // namespace vemi
