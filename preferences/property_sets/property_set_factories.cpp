#include "preferences/property_sets/property_set_factories.h"

#include "gui/wnd.h"

namespace vemi {

// The shortcut editor is not made yet: its page shows no editor and never
// saves.  The general options editor is made in general_options_wnd_mfc.cpp,
// the fonts and colours editor in fonts_and_colors_wnd_mfc.cpp, the database
// options in database_options_wnd_mfc.cpp.
std::shared_ptr<wnd> create_shortcut_wnd(const std::shared_ptr<application>&, const editor_property_set&, int)
{
    return nullptr;
}

} // namespace vemi
