#include "preferences/property_sets/property_set_factories.h"

#include "gui/wnd.h"

namespace vemi {

// The editors of the property sets are made here as they come; until then
// a page shows no editor and never saves.
std::shared_ptr<wnd> create_general_options_wnd(const std::shared_ptr<application>&, const editor_property_set&, int)
{
    return nullptr;
}

std::shared_ptr<wnd> create_database_options_wnd(const std::shared_ptr<application>&, const editor_property_set&, int)
{
    return nullptr;
}

std::shared_ptr<wnd> create_fonts_and_colors_wnd(const std::shared_ptr<application>&, const editor_property_set&, int)
{
    return nullptr;
}

std::shared_ptr<wnd> create_shortcut_wnd(const std::shared_ptr<application>&, const editor_property_set&, int)
{
    return nullptr;
}

} // namespace vemi
