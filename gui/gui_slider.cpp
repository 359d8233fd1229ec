/*
 * Paints a trackbar with its theme part's images through the trackbar's reflected custom-draw
 * notification. on_message sends that notification to custom_draw, which paints the channel over a
 * cached piece of the dialog background, then paints the thumb, and leaves every other item to the
 * trackbar. The skin part is taken before each custom draw and each background erase, and a resize
 * rebuilds the skin once the base has handled it.
 */
#include "gui/gui_slider.h"

#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/message.h"

namespace vemi {

gui_slider::gui_slider() = default;
gui_slider::~gui_slider() = default;

void gui_slider::drop_skin_cache()
{
    // Without a window there is nothing to repaint; a later paint draws with the new skin.
    if (is_window())
        invalidate(true);
}

void gui_slider::build_skin_from_part(gui_theme_dialog& part)
{
    // Double dispatch: the part's gui_slider overload writes channel_images and thumb_images.
    part.build_skin(this);
}

const platform::bitmap* gui_slider::pick(const std::array<std::unique_ptr<platform::bitmap>, 10>& images) const
{
    // Falls back to the enabled image when the part gave no disabled one.
    if (!is_enabled() && images[2])
        return images[2].get();
    return images[0].get();
}

platform::lresult gui_slider::custom_draw(platform::custom_draw_record& cd)
{
    take_skin_part(*this);
    // Answering notify_item_draw at prepaint makes the trackbar send the per-item item_prepaint
    // stages handled below.
    if (cd.draw_stage == platform::cdds::prepaint)
        return platform::cdrf::notify_item_draw;
    if (cd.draw_stage != platform::cdds::item_prepaint || !cd.item_dc)
        return platform::cdrf::do_default;
    switch (cd.item_spec) {
    case platform::tbcd::channel: {
        // Built on the first channel paint and reused while the member holds it.
        if (!background_piece)
            background_piece = owner_drawing::background_piece(*this, 0);
        owner_drawing::draw_image(*cd.item_dc, background_piece.get(), 0, 0);
        platform::rect r;
        // The channel rectangle is asked of the trackbar on each paint, so the image follows its
        // layout; skip_default keeps the trackbar from drawing its own channel over it.
        send_message(platform::tbm::get_channel_rect, 0, platform::lparam(&r));
        owner_drawing::draw_image(*cd.item_dc, pick(channel_images), r.left, r.top);
        return platform::cdrf::skip_default;
    }
    case platform::tbcd::thumb: {
        platform::rect r;
        // The thumb rectangle moves with the position, so it is fetched on every paint.
        send_message(platform::tbm::get_thumb_rect, 0, platform::lparam(&r));
        owner_drawing::draw_image(*cd.item_dc, pick(thumb_images), r.left, r.top);
        return platform::cdrf::skip_default;
    }
    default:
        // Tics and any other item keep the trackbar's own drawing.
        return platform::cdrf::do_default;
    }
}

platform::lresult gui_slider::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::reflect_base + wm::notify: {
        auto* header = reinterpret_cast<platform::notify_header*>(msg.l);
        if (header && header->code == platform::nm::custom_draw)
            return custom_draw(*reinterpret_cast<platform::custom_draw_record*>(header));
        return control::on_message(msg);
    }
    case wm::erase_background:
        take_skin_part(*this);
        return control::on_message(msg);
    case wm::size: {
        // The base handles the size first, then the skin is rebuilt for it, and the base's result
        // is returned unchanged.
        const platform::lresult r = control::on_message(msg);
        rebuild_skin();
        return r;
    }
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
