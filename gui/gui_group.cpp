/*
 * Paints a themed group frame itself, drawing everything on WM_PAINT. Before the first themed
 * paint it takes the parent dialog's theme part, which fills in the line and caption colours. It
 * then copies the dialog's background under the frame and draws the rectangle of lines, leaving a
 * gap in the top line for the caption. Erasing is answered without drawing, so paint alone covers
 * the client area; set_caption has the parent repaint the caption strip so the old text goes.
 */
#include "gui/gui_group.h"

#include "gui/gui_dialog.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/message.h"

namespace vemi {

gui_group::gui_group() = default;
gui_group::~gui_group() = default;

void gui_group::set_caption(const std::wstring& caption)
{
    set_text(caption);
    if (!is_window())
        return;
    // The group's rectangle in parent coordinates, cut to the top 30 pixels where the caption
    // lies; erasing it lets the parent paint over the old caption before the new one is drawn.
    platform::rect top = owner_drawing::rect_in_parent(*this, 0);
    top.bottom = top.top + 30;
    if (platform::window* p = platform::window_from_handle(parent())) {
        p->invalidate_rect(top, true);
        p->update_now();
    }
}

void gui_group::paint(platform::dc& d)
{
    // The part is looked up only while none is set; if the parent dialog has no theme yet, the
    // lookup is tried again at the next paint.
    if (!skin_part)
        if (gui_dialog* parent = parent_gui_dialog(handle()); parent && parent->get_theme()) {
            skin_part = parent->get_theme();
            skin_part->build_skin(this);
        }
    // The dialog's background under the frame: child windows here are not
    // see-through.
    if (std::unique_ptr<platform::bitmap> piece = owner_drawing::background_piece(*this, 0))
        d.bit_blt(0, 0, piece->width(), piece->height(), *piece, 0, 0);
    else if (gui_dialog* parent = parent_gui_dialog(handle()))
        d.fill_solid_rect(client_rect(), parent->get_background_color());
    d.select_font(window_font().value_or(platform::default_gui_font()));
    const std::wstring caption = get_text();
    // Half the height of a line of text: the top line runs at this y, so it passes through the
    // middle of the caption.
    const int y = d.text_extent(L"pl").cy / 2;
    const platform::size c = d.text_extent(caption);
    const bool enabled = is_enabled();
    const platform::pen previous =
        d.select_pen({platform::pen::style::solid, 1, enabled ? line_color : line_color_disabled});
    d.set_text_color(enabled ? caption_color : caption_color_disabled);
    d.set_bk_mode(platform::background_mode::transparent);
    const platform::rect r = client_rect();
    // The right and bottom lines lie on x = W and y = H, as the frame always
    // has been drawn: the window clips them.
    d.move_to(0, y);
    // A 40-pixel caption leaves the top line drawn from x 0 to 5, a gap up to 50 (c.cx + 10), and
    // the line again from 50 to the right edge; an empty caption gives an unbroken line.
    if (!caption.empty()) {
        d.line_to(5, y);
        d.move_to(c.cx + 10, y);
    }
    d.line_to(r.width(), y);
    d.line_to(r.width(), r.height());
    d.line_to(0, r.height());
    d.line_to(0, y);
    // The gap's box, 5 to c.cx + 10 across and c.cy either side of the line, so the centred
    // caption sits on the line with 5 pixels free on each side.
    platform::rect text_area{5, y - c.cy, c.cx + 10, y + c.cy};
    d.draw_text(caption, text_area, platform::dt_center | platform::dt_vcenter | platform::dt_singleline);
    d.select_pen(previous);
}

platform::lresult gui_group::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::paint:
        if (msg.paint_dc)
            paint(*msg.paint_dc);
        return 0;
    // Answering 1 reports the background as erased, so nothing is drawn now; paint fills the whole
    // client area itself.
    case wm::erase_background:
        return 1;
    // The reflected owner-draw request is answered without drawing; the frame is painted only on
    // WM_PAINT.
    case wm::reflect_base + wm::draw_item:
        return 1;
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
