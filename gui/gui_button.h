#pragma once

#include "gui/gui_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/control.h"

#include <array>
#include <memory>

namespace vemi {

class bitmap;
class gui_theme_dialog;
namespace platform {
struct draw_item_struct;
}

// An owner-drawn push button: state images and text colours from the theme
// part's skin, up to six icons and its text.  With the border flag it is
// painted enlarged by the part's border width onto its dialog.  Attach it to
// a BS_OWNERDRAW button with subclass().  GUI thread.
class gui_button : public platform::control, public gui_bordered_control
{
public:
    gui_button();
    ~gui_button() override;

    // Frees the cached drawing and background piece, then asks the part
    // (when set) to build the skin.  Called on every size change.
    void rebuild_skin();
    void set_theme(gui_theme_dialog* part) { m_theme = part; }
    gui_theme_dialog* get_theme() const { return m_theme; }
    void set_border(int border) { m_border = border; }
    int get_border() const { return m_border; }
    // The border width painted beyond each edge now (0 without flag or part).
    int border_pixels() const;
    void set_pushed(int pushed);
    int get_pushed() const { return m_pushed; }
    int get_hover() const { return m_hover.hover; }
    // How many skins were built (one per size change or rebuild).
    int skin_builds() const { return m_skin_builds; }

    // The picture of the button in a state (ods_* flags), of its client size
    // enlarged by the border: what the button and its dialog paint.
    std::unique_ptr<platform::bitmap> render(unsigned item_state);

    void paint_onto_parent(platform::dc& parent_dc) override;
    platform::lresult on_message(platform::message& msg) override;

    // Written by the skin builder.
    int draw_skin = 1;
    int draw_icon = 1;
    std::array<platform::colorref, 4> text_colors{0xFFFF00, 0xC000C0, 0x0000FF, 0x00FFFF};
    // normal, pressed, hover, disabled, focused, hover and focused
    std::array<std::unique_ptr<platform::bitmap>, 6> images;
    // 0 normal, 1 pressed, 2 disabled, 3 hover, 4 focused, 5 hover and
    // focused; 6 to 9 are kept but never drawn.
    std::array<std::shared_ptr<bitmap>, 10> icons;

private:
    void take_parent_theme();
    void invalidate_with_margin();

    gui_theme_dialog* m_theme = nullptr;
    int m_border = 0;
    std::unique_ptr<platform::bitmap> m_piece;
    int m_pushed = 0;
    owner_drawing::hover_state m_hover;
    int m_skin_builds = 0;
};

} // namespace vemi
