/*
 * An owner-drawn button holding a colour that paints through skinned_painting. It uses one of six
 * state images, chosen from the draw-item flags, the focus, the check state and the hover tracker.
 * On the first render it takes the parent dialog's theme when no part is set. Setting the part or
 * the colour rebuilds the skin, and a new colour also repaints the area including the border
 * margin.
 */
#include "gui/gui_color_button.h"

#include "gui/gui_dialog.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/message.h"

#include <initializer_list>

namespace vemi {

gui_color_button::gui_color_button() = default;
gui_color_button::~gui_color_button() = default;

void gui_color_button::set_skin_part(gui_theme_dialog* part)
{
    skin_part = part;
    rebuild_skin();
}

void gui_color_button::set_color(platform::colorref colour)
{
    color = colour;
    rebuild_skin();
    owner_drawing::invalidate_with_margin(*this, border_pixels());
}

void gui_color_button::build_skin_from_part(gui_theme_dialog& part)
{
    part.build_skin(this);
}

int gui_color_button::choose_image(const std::array<bool, 6>& present, bool disabled, bool pressed, bool hover,
                                   bool focus)
{
    // Returns the index of the first present image in the given order, or -1 when none is present;
    // render then passes a null image.
    auto first = [&](std::initializer_list<int> order) {
        for (int i : order)
            if (present[std::size_t(i)])
                return i;
        return -1;
    };
    if (disabled)
        return first({image_hover, image_normal});
    if (pressed)
        return first({image_pressed, image_focused, image_normal});
    if (hover && focus)
        return first({image_hover_focused, image_focused, image_normal});
    if (hover)
        return first({image_hover, image_normal});
    // A focused button uses image_focus_plain when the focused image is missing, and never falls
    // back to normal.
    if (focus)
        return first({image_focused, image_focus_plain});
    return first({image_normal});
}

std::unique_ptr<platform::bitmap> gui_color_button::render(int width, int height, unsigned item_state)
{
    if (!skin_part)
        if (gui_dialog* parent = parent_gui_dialog(handle()); parent && parent->get_theme())
            set_skin_part(parent->get_theme());
    std::array<bool, 6> present{};
    for (std::size_t i = 0; i < images.size(); ++i)
        present[i] = images[i] && !images[i]->is_null();
    const bool disabled = (item_state & platform::ods_disabled) || !is_enabled();
    // A button whose BM_GETCHECK is nonzero is also drawn pressed, so a checked button stays down.
    const bool pressed = (item_state & platform::ods_selected) ||
                         platform::send_message(handle(), platform::bm::get_check) != 0;
    const bool focus = (item_state & platform::ods_focus) || platform::get_focus() == handle();
    const int index = choose_image(present, disabled, pressed, m_hover.hover != 0, focus);
    return skinned_painting::picture(*this, *this, width, height,
                                     index >= 0 ? images[std::size_t(index)].get() : nullptr);
}

platform::lresult gui_color_button::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    const auto render_item = [&](const platform::draw_item_struct& item) {
        // The picture's size comes from the draw-item rectangle rather than the client rect.
        return render(item.item_rect.width(), item.item_rect.height(), item.item_state);
    };
    if (auto r = skinned_painting::handle_owner_draw_messages(*this, msg, render_item,
                                                              [&] { return control::on_message(msg); }))
        return *r;
    switch (msg.number) {
    case wm::mouse_move:
        m_hover.on_move(*this);
        return control::on_message(msg);
    case wm::mouse_hover:
        m_hover.on_hover();
        // Hover changes repaint the area grown by the border, because the picture extends beyond
        // the client.
        owner_drawing::invalidate_with_margin(*this, border_pixels());
        return 0;
    case wm::mouse_leave:
        m_hover.on_leave();
        owner_drawing::invalidate_with_margin(*this, border_pixels());
        return 0;
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
