/*
 * Paints an owner-drawn check box into an off-screen bitmap, with the state picture at the left
 * and the caption to its right, optionally wrapped onto several lines. render adopts the parent
 * dialog's theme when none is set and caches the background piece until rebuild_skin drops it on a
 * resize. The reflected click toggles m_check itself and notifies the parent, so the state shown
 * is this object's. caption_lines, extra_caption_height and caption_fits measure the caption in
 * the window font against the room right of the picture.
 */
#include "gui/gui_check_box.h"

#include "gui/bitmap.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/memory_dc.h"

namespace vemi {

gui_check_box::gui_check_box() = default;
gui_check_box::~gui_check_box() = default;

void gui_check_box::set_check(int state)
{
    m_check = state;
    // Before the window exists only the value changes; painting later reads it.
    if (is_window())
        invalidate(true);
}

void gui_check_box::rebuild_skin()
{
    m_piece.reset();
    if (m_theme)
        m_theme->build_skin(this);
}

std::unique_ptr<platform::bitmap> gui_check_box::render(bool enabled)
{
    gui_dialog* parent = parent_gui_dialog(handle());
    if (!m_theme && parent && parent->get_theme()) {
        m_theme = parent->get_theme();
        rebuild_skin();
    }
    const platform::rect client = client_rect();
    if (client.empty())
        return nullptr;
    const int w = client.width(), h = client.height();
    // Where no background piece exists the dialog's colour shows (a pure
    // red fill here would show on dialogs with a colour of their own).
    const platform::colorref fill = parent ? parent->get_background_color() : 0x0000FF;
    std::unique_ptr<platform::bitmap> surface = owner_drawing::new_surface(w, h, fill);
    if (!surface)
        return nullptr;
    platform::memory_dc d(*surface);
    if (!m_piece)
        m_piece = owner_drawing::background_piece(*this, 0);
    owner_drawing::draw_image(d, m_piece.get(), 0, 0);
    // Maps m_check to the image order: 0 (unchecked) gives 1, 1 (checked) gives 0, and anything
    // else gives 2. The disabled images sit 3 further on and fall back to the enabled one when
    // missing.
    const int index = m_check == 0 ? 1 : m_check == 1 ? 0 : 2;
    std::shared_ptr<bitmap> image = images[std::size_t(enabled ? index : index + 3)];
    if (!enabled && !image)
        image = images[std::size_t(index)];
    const std::wstring text = get_text();
    d.select_font(window_font().value_or(platform::default_gui_font()));
    const std::vector<std::wstring> lines = caption_lines(d, w);
    // The top band holds the picture and the first line; each further line
    // stands one font height lower.
    const int line_height = d.get_text_metrics().height;
    // With wrapping, the picture and the first line share a top band: h=40 with two 16-pixel lines
    // gives a band of 24, and the picture is centred at 12.
    const int band = lines.size() > 1 ? h - int(lines.size() - 1) * line_height : h;
    if (image && image->get_image())
        owner_drawing::draw_image(d, image->get_image(), 0, band / 2 - image->get_height() / 2);
    if (!text.empty()) {
        const int y = owner_drawing::centred_baseline(d, *this, band);
        const platform::colorref colour = enabled ? text_color : disabled_text_color;
        if (lines.size() > 1) {
            for (std::size_t i = 0; i < lines.size(); ++i)
                owner_drawing::draw_baseline_text(d, lines[i], colour, caption_left(), y + int(i) * line_height);
        } else {
            owner_drawing::draw_baseline_text(d, text, colour, caption_left(), y);
        }
    }
    return surface;
}

int gui_check_box::caption_left() const
{
    const std::shared_ptr<bitmap>& image = images[0];
    // Without a state picture the caption starts 21 pixels in.
    return image && image->get_image() ? image->get_width() + 5 : 21;
}

std::vector<std::wstring> gui_check_box::caption_lines(const platform::dc& d, int width) const
{
    const std::wstring text = get_text();
    if (!wrap_caption || text.empty())
        return {text};
    std::vector<std::wstring> lines = owner_drawing::wrap_at_spaces(d, text, width - caption_left());
    if (lines.size() > 1) {
        // Only when the box holds them all.
        const int line_height = d.get_text_metrics().height;
        // When the box is too short for every line, such as three 16-pixel lines in a 40-pixel
        // box, the caption stays on one line.
        if (client_rect().height() < int(lines.size()) * line_height)
            return {text};
    }
    return lines;
}

int gui_check_box::extra_caption_height(int width)
{
    const std::wstring text = get_text();
    // Unlike caption_lines, this counts the lines a wrap would give without checking the box's
    // current height.
    if (!wrap_caption || text.empty() || !is_window())
        return 0;
    std::unique_ptr<platform::dc> d = get_dc();
    if (!d)
        return 0;
    d->select_font(window_font().value_or(platform::default_gui_font()));
    const std::size_t lines = owner_drawing::wrap_at_spaces(*d, text, width - caption_left()).size();
    // Three wrapped lines with a 16-pixel font give 32.
    return lines > 1 ? int(lines - 1) * d->get_text_metrics().height : 0;
}

bool gui_check_box::caption_fits(int width)
{
    const std::wstring text = get_text();
    if (text.empty() || !is_window())
        return true;
    std::unique_ptr<platform::dc> d = get_dc();
    if (!d)
        return true;
    d->select_font(window_font().value_or(platform::default_gui_font()));
    return d->text_extent(text).cx <= width - caption_left();
}

void gui_check_box::post_subclass_window()
{
    // Making the button owner-drawn routes its painting to the reflected WM_DRAWITEM case below.
    owner_drawing::make_owner_drawn_button(*this);
}

platform::lresult gui_check_box::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::reflect_base + wm::draw_item: {
        auto* item = reinterpret_cast<platform::draw_item_struct*>(msg.l);
        if (!item || !item->item_dc || item->item_rect.empty())
            return 1;
        owner_drawing::blit_item(*item, render(!(item->item_state & platform::ods_disabled)).get(), 0);
        return 1;
    }
    case wm::reflect_base + wm::command:
        if (platform::command_code(msg) == platform::bn::clicked) {
            // The parent receives WM_COMMAND with wParam holding only the control id and lParam 0.
            // Returning 1 keeps the click from reaching the base handler.
            m_check = m_check == 1 ? 0 : 1;
            invalidate(true);
            platform::send_message(parent(), wm::command, platform::wparam(control_id()), 0);
            return 1;
        }
        return control::on_message(msg);
    case wm::erase_background:
        return 1;
    case wm::size: {
        const platform::lresult r = control::on_message(msg);
        rebuild_skin();
        return r;
    }
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
