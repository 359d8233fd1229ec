#pragma once

#include "platform/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vemi {

namespace platform {
class bitmap;
class dc;
class window;
struct draw_item_struct;
struct message;
} // namespace platform
class gui_theme_dialog;

// What a themed control keeps of its skin part: the part (not owned; taken
// from a gui_dialog parent on the first paint, never from another parent),
// the border style and the cached piece of the dialog's background under
// it.  GUI thread.
class skinned_control
{
public:
    virtual ~skinned_control();

    // Drops the cached drawing (the background piece and whatever the
    // control keeps), then, with a part, has the part build the skin.  Call
    // after WM_SIZE and after changing a style member.
    void rebuild_skin();
    // The pixels painted beyond each edge: the part's border width with the
    // border style set and a part, else 0.
    int border_pixels() const;

    gui_theme_dialog* skin_part = nullptr;
    int border_style = 0;
    std::unique_ptr<platform::bitmap> background_piece;

protected:
    // Takes the part of a gui_dialog parent when none is held yet and
    // rebuilds the skin; false when no part could be had.
    bool take_skin_part(const platform::window& self);
    // The control's own part of rebuild_skin: free its caches...
    virtual void drop_skin_cache() {}
    // ...and ask the part for its skin (the matching build_skin overload).
    virtual void build_skin_from_part(gui_theme_dialog& part) = 0;
};

// The skinned painting shared by the themed controls.  `paint_rect` is the
// rectangle of the control in `target`'s coordinates; b = control's border
// pixels.  A picture of (width + 2b) x (height + 2b) is made: filled with
// the parent gui_dialog's background colour (the dialog-face grey without
// such a parent), the background piece under the window grown by b (asked
// once and cached in the control), the state image, then `on_top` (in
// picture coordinates); then copied to the target at (left - b, top - b).
// Nothing is drawn or allocated for an empty rectangle.
namespace skinned_painting {

// The dialog-face colour of controls without a gui_dialog parent.
constexpr platform::colorref dialog_face = 0xF0F0F0;

// The fill under a control's picture.
platform::colorref fill_colour(const platform::window& control);
// The picture alone (null for a non-positive size).
std::unique_ptr<platform::bitmap> picture(const platform::window& control, skinned_control& skin, int width,
                                          int height, const platform::bitmap* state_image,
                                          const std::function<void(platform::dc&)>& on_top = {});
// Makes the picture and copies it to the target.
void paint(const platform::window& control, skinned_control& skin, platform::dc& target,
           const platform::rect& paint_rect, const platform::bitmap* state_image,
           const std::function<void(platform::dc&)>& on_top = {});

// The messages every skinned owner-drawn button answers alike: the
// reflected WM_DRAWITEM copies render(item) at the item rectangle moved by
// the border (nothing for an empty rectangle), WM_ERASEBKGND answers 1 and
// WM_SIZE runs the default processing, then rebuild_skin.  Nothing for any
// other message.
std::optional<std::intptr_t> handle_owner_draw_messages(
    skinned_control& skin, platform::message& msg,
    const std::function<std::unique_ptr<platform::bitmap>(const platform::draw_item_struct&)>& render,
    const std::function<std::intptr_t()>& default_processing);

} // namespace skinned_painting
} // namespace vemi
