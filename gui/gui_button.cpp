/*
 * Paints an owner-drawn push button into an off-screen bitmap, used both for WM_DRAWITEM and for
 * painting onto the parent dialog grown by the border width. render first adopts the parent
 * dialog's theme when none is set and caches a background piece per skin. It then picks a state
 * image, icon and text colour from the disabled, pressed, hover and focus flags. Resizing drops
 * the piece through rebuild_skin, and state messages invalidate the enlarged area so that the new
 * state is drawn.
 */
#include "gui/gui_button.h"

#include "gui/bitmap.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/memory_dc.h"

#include <algorithm>

namespace vemi {

gui_button::gui_button() = default;
gui_button::~gui_button() = default;

void gui_button::rebuild_skin()
{
    // Dropping the piece makes the next render cut a new background at the new size; the counter
    // rises only when a part actually builds a skin.
    m_piece.reset();
    if (m_theme) {
        ++m_skin_builds;
        m_theme->build_skin(this);
    }
}

int gui_button::border_pixels() const
{
    return m_border && m_theme ? m_theme->get_border_width() : 0;
}

void gui_button::set_pushed(int pushed)
{
    m_pushed = pushed;
    invalidate_with_margin();
}

void gui_button::take_parent_theme()
{
    // A theme that is already set is kept; only an unset one is taken from the parent dialog,
    // followed at once by a skin build.
    if (m_theme)
        return;
    if (gui_dialog* parent = parent_gui_dialog(handle())) {
        m_theme = parent->get_theme();
        rebuild_skin();
    }
}

std::unique_ptr<platform::bitmap> gui_button::render(unsigned item_state)
{
    take_parent_theme();
    const platform::rect client = client_rect();
    if (client.empty())
        return nullptr;
    const int b = border_pixels();
    const int w = client.width(), h = client.height();
    gui_dialog* parent = parent_gui_dialog(handle());
    const platform::colorref fill = parent ? parent->get_background_color() : 0xFF0000;
    // The surface exceeds the client by b on each side: a 100x30 button with b=3 gives 106x36,
    // filled with the dialog's background where no piece covers it.
    std::unique_ptr<platform::bitmap> surface = owner_drawing::new_surface(w + 2 * b, h + 2 * b, fill);
    if (!surface)
        return nullptr;
    {
        platform::memory_dc d(*surface);
        if (!m_piece)
            m_piece = owner_drawing::background_piece(*this, b);
        owner_drawing::draw_image(d, m_piece.get(), 0, 0);

        const bool disabled = (item_state & platform::ods_disabled) || !is_enabled();
        const bool pressed = (item_state & platform::ods_selected) || m_pushed;
        const bool focus = platform::get_focus() == handle() || (item_state & platform::ods_focus);
        const bool hover = m_hover.hover;
        // state indexes text_colors as 0 normal, 1 pressed, 2 hover and 3 disabled, while focus
        // alone keeps 0. The branches below run in priority order, so disabled beats pressed and
        // pressed beats hover.
        int state = 0;
        // Returns the first non-null image in the given order; every order used here ends with the
        // normal image 0.
        auto pick = [&](std::initializer_list<int> order) -> platform::bitmap* {
            for (int i : order)
                if (images[std::size_t(i)])
                    return images[std::size_t(i)].get();
            return nullptr;
        };
        platform::bitmap* image = nullptr;
        int icon = 0;
        if (disabled) {
            state = 3;
            image = pick({3, 0});
            icon = 2;
        } else if (pressed) {
            state = 1;
            image = pick({1, 4, 0});
            icon = icons[1] ? 1 : 4;
        } else if (hover && focus) {
            state = 2;
            image = pick({5, 4, 0});
            icon = icons[5] ? 5 : 4;
        } else if (hover) {
            state = 2;
            image = pick({2, 0});
            icon = 3;
        } else if (focus) {
            image = pick({4, 0});
            icon = 4;
        } else {
            image = pick({0});
        }
        if (draw_skin)
            owner_drawing::draw_image(d, image, 0, 0);
        if (draw_icon) {
            // An icon slot without a bitmap falls back to the normal icon 0.
            if (!icons[std::size_t(icon)])
                icon = 0;
            if (const auto& ic = icons[std::size_t(icon)]; ic && ic->get_image()) {
                const int iw = ic->get_width(), ih = ic->get_height();
                owner_drawing::draw_image(d, ic->get_image(), ((w - iw) >> 1) + b, ((h - ih) >> 1) + b);
            }
        }
        const std::wstring text = get_text();
        if (!text.empty()) {
            const int y = owner_drawing::centred_baseline(d, *this, h + 2 * b);
            // Centred horizontally and clamped at the left edge when the text is wider than the
            // button: w=100 with 60-pixel text gives x=20+b.
            const int x = std::max((w - d.text_extent(text).cx) / 2, 0) + b;
            owner_drawing::draw_baseline_text(d, text, text_colors[std::size_t(state)], x, y);
        }
    }
    return surface;
}

void gui_button::paint_onto_parent(platform::dc& parent_dc)
{
    owner_drawing::paint_bordered_onto_parent(
        *this, parent_dc, m_border, [this] { take_parent_theme(); }, [this] { return border_pixels(); },
        [this](unsigned state) { return render(state); });
}

void gui_button::invalidate_with_margin()
{
    owner_drawing::invalidate_with_margin(*this, border_pixels());
}

platform::lresult gui_button::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::reflect_base + wm::draw_item: {
        auto* item = reinterpret_cast<platform::draw_item_struct*>(msg.l);
        if (!item || !item->item_dc || item->item_rect.empty())
            return 1;
        owner_drawing::blit_item(*item, render(item->item_state).get(), border_pixels());
        return 1;
    }
    case wm::erase_background:
        // Reports the background as erased, so nothing is painted beneath the owner-drawn picture.
        return 1;
    case wm::size: {
        // Forwarded first so that the client rect has its new size before the skin is rebuilt.
        const platform::lresult r = control::on_message(msg);
        rebuild_skin();
        return r;
    }
    case wm::mouse_move:
        m_hover.on_move(*this);
        return control::on_message(msg);
    case wm::mouse_hover:
        m_hover.on_hover();
        invalidate_with_margin();
        return 0;
    case wm::mouse_leave:
        m_hover.on_leave();
        invalidate_with_margin();
        return 0;
    case wm::set_focus:
    case wm::kill_focus:
    case wm::enable:
    case wm::left_button_down:
    case wm::left_button_up:
    case wm::capture_changed: {
        // The base handler runs first so that the new focus, enabled or pressed state is in place
        // before the repaint.
        const platform::lresult r = control::on_message(msg);
        invalidate_with_margin();
        return r;
    }
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
