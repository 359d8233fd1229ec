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
    const int index = m_check == 0 ? 1 : m_check == 1 ? 0 : 2;
    std::shared_ptr<bitmap> image = images[std::size_t(enabled ? index : index + 3)];
    if (!enabled && !image)
        image = images[std::size_t(index)];
    int image_width = 0;
    if (image && image->get_image()) {
        image_width = image->get_width();
        owner_drawing::draw_image(d, image->get_image(), 0, h / 2 - image->get_height() / 2);
    }
    const std::wstring text = get_text();
    if (!text.empty()) {
        const int y = owner_drawing::centred_baseline(d, *this, h);
        owner_drawing::draw_baseline_text(d, text, enabled ? text_color : disabled_text_color,
                                          image ? image_width + 5 : 21, y);
    }
    return surface;
}

void gui_check_box::post_subclass_window()
{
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
