/*
 * Implements the skin bookkeeping of skinned_control and the painting shared by the themed
 * controls. A control takes its theme part once from a gui_dialog parent. Each rebuild clears the
 * cached background piece and the control's own caches, then has the part build the skin. Painting
 * renders off-screen onto a surface enlarged by the border on every side, then blits it back
 * shifted by the border. The message helper answers reflected draw-item, erase-background and size
 * messages, and rebuilds the skin after a resize.
 */
#include "gui/skinned_control.h"

#include "gui/gui_dialog.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "platform/memory_dc.h"
#include "platform/window.h"

namespace vemi {

skinned_control::~skinned_control() = default;

void skinned_control::rebuild_skin()
{
    // Resetting the piece makes the next picture call ask owner_drawing for a fresh one.
    background_piece.reset();
    drop_skin_cache();
    if (skin_part)
        build_skin_from_part(*skin_part);
}

int skinned_control::border_pixels() const
{
    return border_style && skin_part ? skin_part->get_border_width() : 0;
}

bool skinned_control::take_skin_part(const platform::window& self)
{
    // A part already held is kept, so a later parent's theme is never taken.
    if (skin_part)
        return true;
    gui_dialog* parent = parent_gui_dialog(self.handle());
    if (!parent || !parent->get_theme())
        return false;
    skin_part = parent->get_theme();
    rebuild_skin();
    return true;
}

namespace skinned_painting {

platform::colorref fill_colour(const platform::window& control)
{
    const gui_dialog* parent = parent_gui_dialog(control.handle());
    return parent ? parent->get_background_color() : dialog_face;
}

std::unique_ptr<platform::bitmap> picture(const platform::window& control, skinned_control& skin, int width,
                                          int height, const platform::bitmap* state_image,
                                          const std::function<void(platform::dc&)>& on_top)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Example: with a border of 2 and a 100×20 rectangle, the surface is 104×24, and paint blits
    // it at (left - 2, top - 2).
    const int b = skin.border_pixels();
    std::unique_ptr<platform::bitmap> surface =
        owner_drawing::new_surface(width + 2 * b, height + 2 * b, fill_colour(control));
    if (!surface)
        return nullptr;
    platform::memory_dc d(*surface);
    // Kept until rebuild_skin resets it.
    if (!skin.background_piece)
        skin.background_piece = owner_drawing::background_piece(control, b);
    owner_drawing::draw_image(d, skin.background_piece.get(), 0, 0);
    owner_drawing::draw_image(d, state_image, 0, 0);
    if (on_top)
        on_top(d);
    return surface;
}

void paint(const platform::window& control, skinned_control& skin, platform::dc& target,
           const platform::rect& paint_rect, const platform::bitmap* state_image,
           const std::function<void(platform::dc&)>& on_top)
{
    std::unique_ptr<platform::bitmap> p =
        picture(control, skin, paint_rect.width(), paint_rect.height(), state_image, on_top);
    if (!p)
        return;
    const int b = skin.border_pixels();
    target.bit_blt(paint_rect.left - b, paint_rect.top - b, p->width(), p->height(), *p, 0, 0);
}

std::optional<std::intptr_t> handle_owner_draw_messages(
    skinned_control& skin, platform::message& msg,
    const std::function<std::unique_ptr<platform::bitmap>(const platform::draw_item_struct&)>& render,
    const std::function<std::intptr_t()>& default_processing)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::reflect_base + wm::draw_item: {
        auto* item = reinterpret_cast<platform::draw_item_struct*>(msg.l);
        if (item && item->item_dc && !item->item_rect.empty())
            owner_drawing::blit_item(*item, render(*item).get(), skin.border_pixels());
        // Answered 1 whether or not anything was drawn.
        return 1;
    }
    case wm::erase_background:
        // Answered without erasing, since the picture paints its own fill.
        return 1;
    case wm::size: {
        // Default processing runs before the rebuild, and its result is returned.
        const std::intptr_t r = default_processing();
        skin.rebuild_skin();
        return r;
    }
    default:
        return std::nullopt;
    }
}

} // namespace skinned_painting
} // namespace vemi
