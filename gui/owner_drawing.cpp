/*
 * Provides helpers that owner-drawn controls share for drawing a control together with a margin of
 * b pixels around it. rect_in_parent maps the enlarged rectangle into the parent's client
 * coordinates. background_piece, blit_onto_parent, invalidate_with_margin and
 * paint_bordered_onto_parent place their work with it. paint_bordered_onto_parent chains the
 * theme, the border size, current_item_state and a render callback. The text helpers measure in
 * the dc's current font, and hover_state keeps the mouse-tracking flags between messages.
 */
#include "gui/owner_drawing.h"

#include "gui/gui_dialog.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/dc.h"
#include "platform/graphics.h"
#include "platform/window.h"

namespace vemi::owner_drawing {

platform::rect rect_in_parent(const platform::window& control, int b)
{
    // This is the screen rectangle, which is answered enlarged when the control has no parent
    // window.
    const platform::rect r = control.window_rect();
    platform::rect out{r.left - b, r.top - b, r.right + b, r.bottom + b};
    if (platform::window* parent = platform::window_from_handle(control.parent())) {
        // Only the top-left corner is mapped, and the size comes from the screen rectangle; e.g. a
        // 50x20 control at client (10,30) with b = 2 answers (8,28)-(62,52).
        const platform::point p = parent->screen_to_client({r.left, r.top});
        out = {p.x - b, p.y - b, p.x + r.width() + b, p.y + r.height() + b};
    }
    return out;
}

std::unique_ptr<platform::bitmap> background_piece(const platform::window& control, int b)
{
    gui_dialog* parent = parent_gui_dialog(control.handle());
    if (!parent)
        return nullptr;
    // The dialog is asked for the piece at the enlarged rectangle, in its own client coordinates.
    const platform::rect r = rect_in_parent(control, b);
    return parent->get_background_piece(r.left, r.top, r.width(), r.height());
}

void draw_image(platform::dc& d, const platform::bitmap* image, int x, int y)
{
    if (!image || image->is_null())
        return;
    platform::graphics g(d);
    // Source-over blends by the image's alpha onto what the dc holds, and nearest neighbour with
    // high speed keeps 1:1 pixels unsmoothed.
    g.set_compositing_mode(platform::compositing_mode::source_over);
    g.set_smoothing_mode(platform::smoothing_mode::high_speed);
    g.set_interpolation_mode(platform::interpolation_mode::nearest_neighbor);
    g.draw_image(*image, float(x), float(y));
}

std::unique_ptr<platform::bitmap> new_surface(int width, int height, platform::colorref colour)
{
    // A side of 0 or less answers null rather than an empty bitmap.
    if (width <= 0 || height <= 0)
        return nullptr;
    auto s = std::make_unique<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    // Null also when the bitmap could not be made or its pixels could not be locked.
    if (s->is_null() || !s->lock())
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are addressed by stride, which may exceed width*4; bytes go blue, green, red,
            // alpha, as bgra32 orders them.
            std::uint8_t* p = s->bits() + y * s->stride() + x * 4;
            p[0] = platform::get_b(colour);
            p[1] = platform::get_g(colour);
            p[2] = platform::get_r(colour);
            // Alpha 255 makes the fill opaque, so premultiplying leaves the colour unchanged.
            p[3] = 255;
        }
    s->unlock();
    return s;
}

void blit_item(const platform::draw_item_struct& item, const platform::bitmap* picture, int b)
{
    // Without an item dc nothing is drawn either.
    if (picture && item.item_dc)
        item.item_dc->bit_blt(item.item_rect.left - b, item.item_rect.top - b, picture->width(), picture->height(),
                              *picture, 0, 0);
}

void blit_onto_parent(const platform::window& control, platform::dc& parent_dc, const platform::bitmap* picture,
                      int b)
{
    if (!picture)
        return;
    const platform::rect r = rect_in_parent(control, b);
    // The picture's own size is copied, not the rectangle's; the two agree when the picture is the
    // control plus b on each side.
    parent_dc.bit_blt(r.left, r.top, picture->width(), picture->height(), *picture, 0, 0);
}

void make_owner_drawn_button(platform::window& control)
{
    namespace bs = platform::bs;
    const std::uint32_t style = control.style();
    // Only the type bits are compared, so other style flags do not prevent a match; push buttons
    // and other kinds are left unchanged.
    const std::uint32_t kind = style & bs::type_mask;
    if (kind == bs::check_box || kind == bs::auto_check_box || kind == bs::three_state ||
        kind == bs::auto_three_state || kind == bs::radio_button || kind == bs::auto_radio_button) {
        control.set_style((style & ~bs::type_mask) | bs::owner_draw);
        // Erasing on repaint lets the owner-drawn look replace the control's former one.
        control.invalidate(true);
    }
}

void invalidate_with_margin(platform::window& control, int b)
{
    if (!control.is_window())
        return;
    // The control repaints without erasing; the margin lies outside its window, so the parent must
    // erase and repaint that part.
    control.invalidate(false);
    if (b > 0)
        if (platform::window* parent = platform::window_from_handle(control.parent()))
            parent->invalidate_rect(rect_in_parent(control, b), true);
}

void paint_bordered_onto_parent(const platform::window& control, platform::dc& parent_dc, int border_flag,
                                const std::function<void()>& take_theme, const std::function<int()>& border_pixels,
                                const std::function<std::unique_ptr<platform::bitmap>(unsigned)>& render)
{
    // When nothing is painted, take_theme is not called either.
    if (!control.is_window() || !control.is_visible() || !border_flag)
        return;
    take_theme();
    // border_pixels is asked only after take_theme, so it sees the theme just taken.
    const int b = border_pixels();
    if (b <= 0)
        return;
    // render may answer null, which blit_onto_parent ignores.
    blit_onto_parent(control, parent_dc, render(current_item_state(control)).get(), b);
}

unsigned current_item_state(const platform::window& control)
{
    unsigned s = 0;
    // Pushed is read from the button itself, e.g. while the mouse holds it down.
    if (platform::send_message(control.handle(), platform::bm::get_state) & platform::bst_pushed)
        s |= platform::ods_selected;
    if (platform::get_focus() == control.handle())
        s |= platform::ods_focus;
    if (!control.is_enabled())
        s |= platform::ods_disabled;
    return s;
}

void draw_client_frame(platform::dc& d, int width, int height, platform::colorref colour)
{
    platform::pen line;
    line.color = colour;
    // The previous pen is put back, so the dc leaves in the state it came in.
    const platform::pen old = d.select_pen(line);
    d.move_to(0, 0);
    // Corners at width-1 and height-1 keep the frame inside the area; e.g. 10x5 has corners (0,0),
    // (9,0), (9,4) and (0,4).
    d.line_to(width - 1, 0);
    d.line_to(width - 1, height - 1);
    d.line_to(0, height - 1);
    d.line_to(0, 0);
    d.select_pen(old);
}

void draw_baseline_text(platform::dc& d, const std::wstring& text, platform::colorref colour, int x, int baseline)
{
    // Baseline alignment makes y the baseline rather than the top of the text cell.
    d.set_bk_mode(platform::background_mode::transparent);
    d.set_text_color(colour);
    d.set_text_align(platform::ta_baseline | platform::ta_left);
    d.text_out(x, baseline, text);
}

int centred_baseline(platform::dc& d, const platform::window& control, int height)
{
    // The chosen font stays selected in the dc for the text drawn next; without a control font the
    // default GUI font is used.
    d.select_font(control.window_font().value_or(platform::default_gui_font()));
    const platform::text_metrics tm = d.get_text_metrics();
    // Example: height 20, tm.height 16, descent 4 gives 10 + (8 - 4) = 14.
    return height / 2 + (tm.height / 2 - tm.descent);
}

std::vector<std::wstring> wrap_at_spaces(const platform::dc& d, const std::wstring& text, int width)
{
    std::vector<std::wstring> lines;
    if (text.empty())
        return lines;
    // A text that fits whole is answered unsplit, with its spaces kept.
    if (d.text_extent(text).cx <= width)
        return {text};
    std::wstring line;
    std::size_t at = 0;
    // at may reach size(), so the word after the last space is read; at == size() gives an empty
    // word and ends the loop.
    while (at <= text.size()) {
        std::size_t end = text.find(L' ', at);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring word = text.substr(at, end - at);
        at = end + 1;
        // Empty words from doubled, leading or trailing spaces are skipped, so a run of spaces
        // becomes a single space inside a line.
        if (word.empty())
            continue;
        const std::wstring longer = line.empty() ? word : line + L' ' + word;
        // A word starting a line is always taken, which gives an over-wide word a line of its own.
        if (line.empty() || d.text_extent(longer).cx <= width) {
            line = longer;
            continue;
        }
        // The line is closed, and the word that did not fit starts the next one.
        lines.push_back(line);
        line = word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void hover_state::on_move(platform::window& control)
{
    if (tracking)
        return;
    // A failed request leaves tracking at 0, so the next move asks again.
    tracking = control.track_mouse(platform::tme_hover | platform::tme_leave, 1) ? 1 : 0;
}

bool hover_state::on_move_over(platform::window& control, int hit)
{
    on_move(control);
    // For the same item, tracking is still refreshed, but no repaint is needed.
    if (hit == hover_item)
        return false;
    hover_item = hit;
    return true;
}

bool hover_state::on_hover()
{
    // Hover asks for a repaint even when the flag was already set.
    hover = 1;
    return true;
}

bool hover_state::on_leave()
{
    // Clearing tracking lets the next move request tracking again.
    tracking = 0;
    hover = 0;
    hover_item = -1;
    return true;
}

} // namespace vemi::owner_drawing
