/*
 * Each button of the menu bar drops down its item's sub-menu when pressed. on_press turns the
 * sub-menu into a native popup, marks the button pressed and tracks the popup modally below the
 * button, then runs the chosen item. While the popup is open the slide timer polls the cursor.
 * slide searches the controller's visible list and hands the open menu to the button under the
 * pointer by cancelling tracking and posting a press to it. paint draws the owner-drawn button
 * with the controller's colours.
 */
#include "viewer/page/monitor_menu_button.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "gui/gui_dialog.h"
#include "gui/gui_menu.h"
#include "gui/native_menus.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "viewer/page/monitor_menu_controller.h"

namespace vemi {

monitor_menu_button::monitor_menu_button(std::shared_ptr<application> app, monitor_menu_controller* controller)
    : m_application(std::move(app)), m_controller(controller)
{
}

monitor_menu_button::~monitor_menu_button()
{
    item.reset();
    destroy();
}

monitor_menu_button* monitor_menu_button::slide(platform::point cursor)
{
    // Only a pressed button, whose menu is open, hands over. Without a controller there is no list
    // of neighbours to search.
    if (!m_controller || !pressed)
        return nullptr;
    for (monitor_menu_button* other : m_controller->visible) {
        if (other == this || !other->is_window())
            continue;
        const platform::rect r = other->window_rect();
        // The comparisons are strict, so a pointer on a button's edge does not count: for a button
        // spanning x 10 to 60, x = 60 lies outside.
        if (r.left < cursor.x && cursor.x < r.right && r.top < cursor.y && cursor.y < r.bottom) {
            // Closes the open menu (its tracking ends with no choice), then
            // opens the other one once this press has unwound.
            platform::cancel_menu_tracking(parent());
            platform::post(other->handle(), platform::wm::left_button_down, platform::mk_left_button, 0);
            return other;
        }
    }
    return nullptr;
}

void monitor_menu_button::paint(platform::dc& d, const platform::rect& r) const
{
    // Without a controller the colours fall back to the controller's own initial values: this
    // highlight, white highlighted text and black (0) normal text.
    const platform::colorref highlight = m_controller ? m_controller->highlight : platform::rgb(0, 120, 215);
    const platform::colorref highlight_text =
        m_controller ? m_controller->highlight_text : platform::rgb(255, 255, 255);
    const platform::colorref normal = m_controller ? m_controller->normal_text : 0;
    if (const std::optional<platform::font> f = window_font())
        d.select_font(*f);
    d.set_bk_mode(platform::background_mode::transparent);
    if (pressed) {
        d.fill_solid_rect(r, highlight);
        d.set_text_color(highlight_text);
    } else {
        // The bar shows through: its background under the button.
        if (const std::unique_ptr<platform::bitmap> piece = owner_drawing::background_piece(*this, 0))
            owner_drawing::draw_image(d, piece.get(), r.left, r.top);
        else if (const gui_dialog* bar = parent_gui_dialog(handle()))
            d.fill_solid_rect(r, bar->get_background_color());
        d.set_text_color(normal);
    }
    const std::wstring caption = get_text();
    // An empty caption is measured as one space so extent.cy still carries the font's line height.
    // For example, r 24 high with extent.cy 16 moves the text's top down by 4.
    const platform::size extent = d.text_extent(caption.empty() ? std::wstring(L" ") : caption);
    platform::rect text_rect = r;
    text_rect.top += (r.height() - extent.cy) / 2;
    d.draw_text(caption, text_rect, platform::dt_center);
}

void monitor_menu_button::on_press()
{
    // This counts before any check, so presses on items with no sub-menu are included.
    ++press_count;
    if (!item)
        return;
    const std::shared_ptr<menu> sub = item->get_sub_menu();
    if (!sub)
        return;
    // Command ids are assigned before conversion so the id returned by track can be mapped back
    // through find_item_by_command.
    sub->assign_command_ids();
    platform_native_menu_factory factory;
    std::unique_ptr<native_menu> converted = sub->create_win32_menu(factory);
    auto* native = dynamic_cast<platform_native_menu*>(converted.get());
    if (!native)
        return;
    auto outer = std::make_unique<platform::menu>();
    // The converted menu becomes the single popup of an outer menu. Its handle is released into it
    // before the converted object is reset.
    outer->append_popup(native->release(), L"");
    converted.reset();
    auto wrapper = std::make_unique<gui_menu>();
    wrapper->attach_owner_drawn(std::move(outer), m_controller ? m_controller->owner : nullptr);

    // Set before tracking so paint shows the highlight and slide accepts timer ticks; track blocks
    // until the menu closes.
    pressed = 1;
    invalidate(false);
    const platform::rect screen = window_rect();
    set_timer(slide_timer, slide_period_ms);
    int chosen = 0;
    if (platform::menu* popup = wrapper->get_menu() ? wrapper->get_menu()->sub_menu(0) : nullptr)
        chosen = popup->track(platform::tpm::return_cmd, screen.left, screen.bottom, parent());
    pressed = 0;
    invalidate(false);
    update_now();
    kill_timer(slide_timer);
    // The chosen command runs only after the highlight is removed and the timer stopped.
    if (chosen > 0)
        if (const std::shared_ptr<menu_item> picked = sub->find_item_by_command(chosen))
            picked->execute();
}

platform::lresult monitor_menu_button::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::left_button_down:
        // The press is handled here and returns 0 without reaching the base control.
        on_press();
        return 0;
    case wm::timer:
        // Only the slide timer's ticks act; every timer message still goes on to the base.
        if (msg.w == slide_timer)
            slide(platform::get_cursor_pos());
        return control::on_message(msg);
    case wm::erase_background:
        // Answering 1 reports the background as erased; paint covers the rectangle itself.
        return 1;
    case wm::reflect_base + wm::draw_item: {
        auto* drawn = reinterpret_cast<platform::draw_item_struct*>(msg.l);
        if (drawn && drawn->item_dc)
            paint(*drawn->item_dc, drawn->item_rect);
        return 1;
    }
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
