#pragma once

#include "gui/mfc_dialog.h"
#include "platform/geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

namespace platform {
class bitmap;
class dc;
} // namespace platform
class application;
class gui_theme_dialog;

// A control that paints beyond its edges onto its dialog (the theme's border
// width on every side when its border flag is set).  The dialog paints that
// margin after its background; the control its own area.
class gui_bordered_control
{
public:
    virtual ~gui_bordered_control() = default;
    // Paints the control's enlarged picture into the dialog's dc (client
    // coordinates); nothing when the control has no border.
    virtual void paint_onto_parent(platform::dc& parent_dc) = 0;
};

// The base of every themed dialog: a theme part that paints its background
// and skins its controls, and a background bitmap with four ways of painting
// it (0 and 4 at the top-left, 1 tiled, 2 centred, 3 stretched).  GUI thread.
class gui_dialog : public mfc_dialog
{
public:
    explicit gui_dialog(int template_id = 0);
    ~gui_dialog() override;

    // A different part replaces the background; with a part and no own
    // background the part builds a new one for the last client size.
    void set_theme(gui_theme_dialog* part);
    gui_theme_dialog* get_theme() const { return m_theme; }
    // Keeps a 4 x 4 bitmap of the colour, stretched, as the dialog's own
    // background (theme changes and resizing leave it).  Nothing when it is
    // already the own background colour.
    void set_background_color(platform::colorref colour, bool redraw);
    // Takes the bitmap (owned; a bitmap without a readable size is dropped).
    void set_background_bitmap(std::unique_ptr<platform::bitmap> bitmap, int mode, bool redraw);
    void clear_background();
    // The opaque part of the tiled background under (x, y, width, height)
    // (client coordinates, wrapping around); null unless tiled (mode 1) with
    // a bitmap.  The caller owns the result.
    std::unique_ptr<platform::bitmap> get_background_piece(int x, int y, int width, int height) const;

    // A modeless window from the template with its font patched (empty face:
    // the template's; point size 0: its size).  False when the template
    // cannot be loaded or built.
    bool create_with_font(int template_id, platform::window_handle parent, const std::wstring& face,
                          std::uint16_t point_size);
    // A modal run; point size 0 runs the dialog's own template unpatched.
    // -1 when the template cannot be loaded or built.
    std::intptr_t do_modal_with_font(int template_id, platform::window_handle parent, const std::wstring& face,
                                     std::uint16_t point_size);

    platform::colorref get_background_color() const { return m_background_color; }
    int get_background_mode() const { return m_background_mode; }
    const platform::bitmap* get_background_bitmap() const { return m_background.get(); }
    int get_own_background() const { return m_own_background; }

    platform::lresult on_message(platform::message& msg) override;

private:
    void paint_background(platform::dc& d);

    gui_theme_dialog* m_theme = nullptr;
    int m_background_mode = 0;
    int m_background_width = 0;
    int m_background_height = 0;
    std::unique_ptr<platform::bitmap> m_background;
    int m_own_background = 0;
    platform::colorref m_background_color = 0x0000FF;
    int m_client_width = 0;
    int m_client_height = 0;
};

// The parent of `child` when it is a gui_dialog; null otherwise.
gui_dialog* parent_gui_dialog(platform::window_handle child);

// Gives `dialog` (may be null) the general part of the application's theme
// and the application's icon, where the application has them.
void dress_dialog(const std::shared_ptr<application>& app, gui_dialog* dialog);

} // namespace vemi
