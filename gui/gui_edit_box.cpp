/*
 * Implements a themed edit control. A frame picture is rendered from the normal, focused or
 * disabled skin image at the control's size and drawn into the non-client area, clipped so the
 * text area stays untouched. The reflected ctl-color message supplies the text and background
 * colours. When disabled, the text is drawn here and the edit's own drawing is clipped away.
 * Resizing rebuilds the skin, and focus changes repaint the frame.
 */
#include "gui/gui_edit_box.h"

#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/message.h"

namespace vemi {

gui_edit_box::gui_edit_box()
{
    // The brushes keep the colours in effect when recreate_brushes runs.
    recreate_brushes();
}

gui_edit_box::~gui_edit_box() = default;

void gui_edit_box::recreate_brushes()
{
    back_brush = platform::brush::solid(back_color);
    back_brush_disabled = platform::brush::solid(back_color_disabled);
}

void gui_edit_box::build_skin_from_part(gui_theme_dialog& part)
{
    part.build_skin(this);
}

std::unique_ptr<platform::bitmap> gui_edit_box::render_frame()
{
    take_skin_part(*this);
    const platform::rect r = client_rect();
    // A zero-size control yields no picture, so paint_frame draws nothing.
    if (r.width() <= 0 || r.height() <= 0)
        return nullptr;
    const platform::bitmap* frame = nullptr;
    // The focused image is used only if it exists and the edit has focus; the disabled state falls
    // back to the normal image.
    if (is_enabled())
        frame = image_focused && platform::get_focus() == handle() ? image_focused.get() : image_normal.get();
    else
        frame = image_disabled ? image_disabled.get() : image_normal.get();
    return skinned_painting::picture(*this, *this, r.width(), r.height(), frame);
}

void gui_edit_box::paint_frame(platform::dc& window_dc)
{
    std::unique_ptr<platform::bitmap> picture = render_frame();
    if (!picture)
        return;
    const platform::rect r = client_rect();
    const int w = r.width(), h = r.height();
    const int nc = platform::edit_border_width(style(), ex_style());
    const int b = border_pixels();
    // Everything but the client area, whatever the window's size.
    const platform::region outside =
        platform::region(platform::rect{-100, -100, w + 100, h + 100})
            .subtracted(platform::region(platform::rect{nc, nc, w - nc, h - nc}));
    window_dc.select_clip_region(&outside);
    // The picture includes b border pixels on each side, so it is drawn at (-b, -b).
    owner_drawing::draw_image(window_dc, picture.get(), -b, -b);
    window_dc.select_clip_region(nullptr);
}

const platform::brush& gui_edit_box::ctl_color(platform::dc& d)
{
    if (is_enabled()) {
        d.set_bk_color(back_color);
        d.set_text_color(text_color);
        return back_brush;
    }
    d.set_bk_color(back_color_disabled);
    d.set_text_color(text_color_disabled);
    const platform::rect r = client_rect();
    const int nc = platform::edit_border_width(style(), ex_style());
    // The inner area is the client size minus the non-client border on both sides: 200 x 24 with
    // nc = 2 gives 196 x 20.
    const platform::rect client{0, 0, r.width() - 2 * nc, r.height() - 2 * nc};
    d.fill_rect(client, back_brush_disabled);

    d.select_clip_region(nullptr);
    d.intersect_clip_rect({1, 1, client.right - 2, client.bottom - 2});
    d.select_font(window_font().value_or(platform::default_gui_font()));
    std::wstring text = get_text();
    // In password style, every character is replaced by the mask character, unless the mask is 0.
    if (style() & platform::es::password) {
        const auto mask = wchar_t(send_message(platform::em::get_password_char));
        if (mask)
            text.assign(text.size(), mask);
    }
    // The low two style bits select the alignment: centre, right, or left for anything else.
    const std::uint32_t align = style() & 3;
    if (align == platform::es::center) {
        d.set_text_align(platform::ta_center | platform::ta_top);
        d.text_out(client.width() / 2, 1, text);
    } else if (align == platform::es::right) {
        d.set_text_align(platform::ta_right | platform::ta_top);
        d.text_out(client.right - 2, 1, text);
    } else {
        d.set_text_align(platform::ta_left | platform::ta_top);
        d.text_out(1, 1, text);
    }
    // Whatever the edit draws from here on is clipped away.
    d.select_clip_region(&empty_region);
    return back_brush_disabled;
}

platform::lresult gui_edit_box::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    const auto paint_now = [&](platform::dc* given) {
        if (given) {
            paint_frame(*given);
        } else if (std::unique_ptr<platform::dc> d = get_dc()) {
            paint_frame(*d);
        }
    };
    switch (msg.number) {
    case wm::nc_paint:
        paint_now(msg.paint_dc);
        // Returning 0 skips the default non-client painting, so the skin frame replaces the
        // standard border.
        return 0;
    case wm::erase_background:
        paint_now(msg.paint_dc);
        return 1;
    case wm::size: {
        const platform::lresult r = control::on_message(msg);
        // The skin is rebuilt after the base resize so the frame matches the new size.
        rebuild_skin();
        return r;
    }
    case wm::set_focus:
    case wm::kill_focus: {
        const platform::lresult r = control::on_message(msg);
        // The frame image depends on focus, so it is repainted right away.
        paint_now(nullptr);
        return r;
    }
    case wm::reflect_base + wm::ctl_color_edit:
        if (!msg.w)
            return 0;
        // The result is the address of a member brush, which lives as long as the control; a null
        // dc returns 0 above.
        return platform::lresult(&ctl_color(*reinterpret_cast<platform::dc*>(msg.w)));
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
