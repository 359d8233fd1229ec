#pragma once

#include "platform/geometry.h"

#include <array>

namespace vemi {

class gui_theme_dialog;

// The preference panel's skin: its dialog part and five colours.
class gui_theme_preference_panel
{
public:
    gui_theme_preference_panel();
    // Deletes the dialog part.
    virtual ~gui_theme_preference_panel();
    gui_theme_preference_panel(const gui_theme_preference_panel&) = delete;
    gui_theme_preference_panel& operator=(const gui_theme_preference_panel&) = delete;

    // Entry 0..4; 0 for any other index.
    virtual platform::colorref get_color(int index) const;
    // Stores entry 0..4; any other index is ignored.
    virtual void set_color(int index, platform::colorref value);

    gui_theme_dialog* dialog_part = nullptr; // owned
    std::array<platform::colorref, 5> colors{0xFFFFFF, 0xFFFF00, 0xFF0000, 0, 0x00FF02};
};

} // namespace vemi
