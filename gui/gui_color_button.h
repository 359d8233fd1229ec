#pragma once

#include "gui/owner_drawing.h"
#include "gui/skinned_control.h"
#include "platform/control.h"

#include <array>
#include <memory>

namespace vemi {

// A themed colour swatch button: six state images in its colour, painted b
// pixels beyond its rectangle with the border style.  A click reaches the
// owner as the button's BN_CLICKED; the owner then calls set_color.  Attach
// it to an owner-drawn button with subclass().  GUI thread.
class gui_color_button : public platform::control, public skinned_control
{
public:
    // Image indexes, in member order.
    enum image_index
    {
        image_normal,
        image_pressed,      // pressed or checked
        image_focus_plain,  // focused, second choice
        image_hover,        // hover, also the disabled look
        image_focused,
        image_hover_focused,
    };

    gui_color_button();
    ~gui_color_button() override;

    // Stores the part and rebuilds the skin.
    void set_skin_part(gui_theme_dialog* part);
    // Stores the colour, rebuilds the skin and repaints.
    void set_color(platform::colorref colour);

    // The image shown in a state, each falling back to the next present one
    // (-1: none).
    static int choose_image(const std::array<bool, 6>& present, bool disabled, bool pressed, bool hover,
                            bool focus);

    std::unique_ptr<platform::bitmap> render(int width, int height, unsigned item_state);
    platform::lresult on_message(platform::message& msg) override;

    // Written by the skin builder.
    std::array<std::unique_ptr<platform::bitmap>, 6> images;
    platform::colorref color = 0xFFFFFF;

protected:
    void build_skin_from_part(gui_theme_dialog& part) override;

private:
    owner_drawing::hover_state m_hover;
};

} // namespace vemi
