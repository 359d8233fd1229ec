/*
 * Paints a link-style owner-drawn button on reflected draw-item messages and swaps fonts as the
 * mouse enters and leaves. The first draw only records the window's font as the normal one and
 * installs it. Later draws build the underlined copy once, then paint the dialog background, the
 * optional icon and the possibly shortened text. Mouse movement starts hover and leave tracking
 * once per entry, and the leave message restores the normal font and repaints.
 */
#include "gui/button_link.h"

#include "gui/gui_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/image_list.h"

namespace vemi {

namespace {

// The desktop's default hover time.
constexpr std::uint32_t default_hover_ms = 400;
const std::wstring dots = L"...";

} // namespace

button_link::button_link() = default;
button_link::~button_link() = default;

void button_link::set_images(std::unique_ptr<platform::image_list> images)
{
    m_images = std::move(images);
}

void button_link::install_font(const platform::font& f)
{
    send_message(platform::wm::set_font, platform::wparam(&f), 1);
}

platform::colorref button_link::current_color() const
{
    // Link look or hovering shows the link colour even when the button is disabled; otherwise the
    // enabled state picks the plain or the disabled colour.
    if (link_look || m_hovering)
        return link_color;
    return is_enabled() ? text_color : disabled_text_color;
}

std::wstring button_link::fitted_text(platform::dc& d, const std::wstring& text, int width) const
{
    if (!ellipsis || d.text_extent(text).cx <= width)
        return text;
    // With width 100 and a 12-pixel "..." the limit is 88. Characters are added until the prefix
    // reaches 88 pixels, then that last character is dropped and "..." appended.
    const int limit = width - d.text_extent(dots).cx;
    std::wstring prefix;
    for (wchar_t c : text) {
        prefix.push_back(c);
        if (d.text_extent(prefix).cx >= limit)
            break;
    }
    if (!prefix.empty())
        prefix.pop_back();
    return prefix + dots;
}

void button_link::draw(const platform::draw_item_struct& item)
{
    const platform::font window = window_font().value_or(platform::default_gui_font());
    if (!m_normal_font) {
        // The first paint keeps the font as it was found and installs it; the
        // repaint that follows draws.
        m_normal_font = window;
        install_font(*m_normal_font);
        return;
    }
    // Built once from the window font on the second paint; with always_underlined set it replaces
    // the installed font for good.
    if (!m_underlined_font) {
        platform::font underlined = window;
        underlined.underline = true;
        m_underlined_font = underlined;
        if (always_underlined)
            install_font(*m_underlined_font);
    }
    platform::dc& d = *item.item_dc;
    // The link is drawn over its dialog's background (on the desktop the
    // parent's pixels showed through the unpainted button).
    if (std::unique_ptr<platform::bitmap> piece = owner_drawing::background_piece(*this, 0))
        owner_drawing::draw_image(d, piece.get(), item.item_rect.left, item.item_rect.top);
    else if (gui_dialog* parent = parent_gui_dialog(handle()))
        d.fill_solid_rect(item.item_rect, parent->get_background_color());
    d.select_font(window_font().value_or(platform::default_gui_font()));
    platform::rect r = item.item_rect;
    // The icon is image 0, placed 7 pixels above the vertical middle, so a rect from 0 to 20 puts
    // it at y 3; the text then starts 20 pixels further right.
    if (show_icon && m_images && m_images->count() > 0) {
        m_images->draw(d, 0, {r.left, (r.top + r.bottom) / 2 - 7});
        r.left += 20;
    }
    const std::wstring text = fitted_text(d, get_text(), r.width());
    d.set_text_color(current_color());
    d.set_bk_mode(platform::background_mode::transparent);
    d.draw_text(text, r, platform::dt_singleline | platform::dt_vcenter);
}

platform::lresult button_link::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::reflect_base + wm::draw_item: {
        auto* item = reinterpret_cast<platform::draw_item_struct*>(msg.l);
        if (item && item->item_dc)
            draw(*item);
        return 1;
    }
    case wm::mouse_move:
        // Tracking is requested only on entry, and the flag stays set until the leave message, so
        // repeated moves neither re-arm it nor reinstall the font.
        if (!m_hovering) {
            m_hovering = 1;
            track_mouse(platform::tme_hover | platform::tme_leave, default_hover_ms);
            if (!always_underlined && m_underlined_font)
                install_font(*m_underlined_font);
        }
        return control::on_message(msg);
    case wm::mouse_leave:
        m_hovering = 0;
        if (!always_underlined && m_normal_font)
            install_font(*m_normal_font);
        // Repaints so the text returns to its non-hover colour and font.
        invalidate(false);
        return 0;
    case wm::erase_background:
        return 1;
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
