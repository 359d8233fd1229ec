/*
 * Paints the button into an offscreen surface on each reflected draw-item message, then blits the
 * result. The surface gets the dialog's background piece, then the image chosen by state, then the
 * caption. The background piece is cached until a size message drops it. Hover state comes from
 * the mouse messages, which also trigger repaints.
 */
#include "gui/alpha_button.h"

#include "gui/bitmap.h"
#include "gui/gui_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/memory_dc.h"

namespace vemi {

alpha_button::alpha_button() = default;
alpha_button::~alpha_button() = default;

// Images arrive as normal, pressed, hover, disabled and are stored as normal, pressed, disabled,
// hover, so slot 2 is disabled and slot 3 is hover. The old images are released first, so a null
// array leaves none.
void alpha_button::set_images(std::shared_ptr<bitmap>* images_array)
{
    m_images = {};
    if (!images_array)
        return;
    m_images[0] = images_array[0];
    m_images[1] = images_array[1];
    m_images[3] = images_array[2];
    m_images[2] = images_array[3];
    delete[] images_array;
    if (is_window())
        invalidate(false);
}

std::unique_ptr<platform::bitmap> alpha_button::render(unsigned item_state)
{
    const platform::rect client = client_rect();
    if (client.empty())
        return nullptr;
    const int w = client.width(), h = client.height();
    gui_dialog* parent = parent_gui_dialog(handle());
    // The dialog's colour where no background piece exists (not pure red).
    std::unique_ptr<platform::bitmap> surface =
        owner_drawing::new_surface(w, h, parent ? parent->get_background_color() : 0x0000FF);
    if (!surface)
        return nullptr;
    platform::memory_dc d(*surface);
    // Cut once from the dialog's background at this button's position and reused until a size
    // message resets it.
    if (!m_piece)
        m_piece = owner_drawing::background_piece(*this, 0);
    owner_drawing::draw_image(d, m_piece.get(), 0, 0);
    const bool enabled = is_enabled() && !(item_state & platform::ods_disabled);
    // Pressed wins over everything, then hover while enabled, then disabled; an empty slot falls
    // back to the normal image.
    std::size_t k = 0;
    if (item_state & platform::ods_selected)
        k = 1;
    else if (enabled && m_hover.hover)
        k = 3;
    else if (!enabled)
        k = 2;
    const std::shared_ptr<bitmap>& image = m_images[k] ? m_images[k] : m_images[0];
    // The image is centred horizontally at the top: a 32-pixel-wide image on a 48-pixel button
    // lands at x = 8.
    if (image && image->get_image())
        owner_drawing::draw_image(d, image->get_image(), w / 2 - image->get_width() / 2, 0);
    const std::wstring text = get_text();
    if (!text.empty()) {
        d.set_bk_mode(platform::background_mode::transparent);
        d.set_text_color(enabled ? text_color : disabled_text_color);
        d.select_font(window_font().value_or(platform::default_gui_font()));
        // Two pixels stay free on the right, and the caption sits on the bottom line.
        platform::rect area{0, 0, w - 2, h};
        d.draw_text(text, area, platform::dt_singleline | platform::dt_center | platform::dt_bottom);
    }
    return surface;
}

platform::lresult alpha_button::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::reflect_base + wm::draw_item: {
        auto* item = reinterpret_cast<platform::draw_item_struct*>(msg.l);
        if (!item || !item->item_dc || item->item_rect.empty())
            return 1;
        owner_drawing::blit_item(*item, render(item->item_state).get(), 0);
        return 1;
    }
    case wm::size: {
        const platform::lresult r = control::on_message(msg);
        // The cached background piece no longer matches the new size, so the next paint cuts a
        // fresh one.
        m_piece.reset();
        return r;
    }
    case wm::erase_background:
        return 1;
    case wm::mouse_move:
        m_hover.on_move(*this);
        return control::on_message(msg);
    case wm::mouse_hover:
        m_hover.on_hover();
        invalidate(false);
        return 0;
    case wm::mouse_leave:
        m_hover.on_leave();
        invalidate(false);
        return 0;
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
