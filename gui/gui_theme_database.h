#pragma once

#include <array>
#include <memory>

namespace vemi {

namespace platform {
class bitmap;
}
class bitmap;
class gui_theme_dialog;

// The database page's skin: its dialog part and the icon list's, 25 values
// read by the page's windows (the tenth is the strip height), toolbar images
// and the strip.
class gui_theme_database
{
public:
    gui_theme_database();
    // Deletes both dialog parts.
    virtual ~gui_theme_database();
    gui_theme_database(const gui_theme_database&) = delete;
    gui_theme_database& operator=(const gui_theme_database&) = delete;

    // The four state images of a toolbar button kind at a display scale, in
    // a new array the caller owns (delete[]); null for a kind not served.
    virtual std::shared_ptr<bitmap>* get_button_images(int /*kind*/, double /*scale*/) { return nullptr; }
    // A strip 4 pixels wide (a new 24-bit bitmap the caller owns); null here.
    virtual std::unique_ptr<platform::bitmap> build_strip_bitmap(int* width, int* height);

    gui_theme_dialog* dialog_part = nullptr;    // owned
    gui_theme_dialog* icon_list_part = nullptr; // owned
    std::array<int, 25> values{0x0000FF, 0xFF0000, 0,   0,   0,        0,        0,        0,        20,
                               25,       0xFFFFFF, 0x00FF00, 0x00FFFF, 0xFF0000, 0x0000FF, 0xFF00FF, 223,
                               223,      252,      85,       0xFF0000, 0x0000FF, 0x0000FF, 0x00FF00, 0x00FFFF};
};

} // namespace vemi
