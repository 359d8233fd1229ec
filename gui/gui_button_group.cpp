/*
 * Lays out a row of captioned items inside one owner-drawn button and paints them into a single
 * picture through skinned_painting. layout_items computes the item widths, places the control in
 * layout_rect and rebuilds the skin; add_item and remove_item call it after each change. Mouse
 * messages keep hover, hover_item and pressed_item current and repaint. A press and release on the
 * same item selects it. render reads those fields to choose a state image, an icon and a text
 * colour for each item.
 */
#include "gui/gui_button_group.h"

#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/message.h"

#include <cstdlib>

namespace vemi {

gui_button_group_item::gui_button_group_item(std::wstring caption_, int user_data_)
    : caption(std::move(caption_)), user_data(user_data_)
{
}

gui_button_group_item::~gui_button_group_item() = default;

gui_button_group::gui_button_group() = default;
gui_button_group::~gui_button_group() = default;

gui_button_group_item* gui_button_group::add_item(const std::wstring& caption,
                                                  std::array<std::unique_ptr<platform::bitmap>, 10>* icons,
                                                  int user_data)
{
    // Each given icon is moved out of the caller's array, which leaves those slots empty.
    auto item = std::make_unique<gui_button_group_item>(caption, user_data);
    if (icons)
        for (std::size_t i = 0; i < icons->size(); ++i)
            item->icons[i] = std::move((*icons)[i]);
    items.push_back(std::move(item));
    layout_items();
    return items.back().get();
}

void gui_button_group::remove_item(int index)
{
    if (index < 0 || index >= int(items.size()))
        return;
    items.erase(items.begin() + index);
    layout_items();
}

void gui_button_group::select_item(int index)
{
    if (!selection_mode)
        return;
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->selected = int(i) == index ? 1 : 0;
    repaint();
}

int gui_button_group::get_selected_item() const
{
    if (!selection_mode)
        return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->selected)
            return int(i);
    return -1;
}

void gui_button_group::layout_items()
{
    // The padding is twice the font height when a font is known: a height of -12 gives 24. Without
    // a font it is 10.
    int pad = 10;
    if (is_window())
        if (std::optional<platform::font> f = window_font(); f && f->height != 0)
            pad = 2 * std::abs(f->height);
    const int n = int(items.size());
    // With no items nothing is moved or rebuilt, and the control stays where it was.
    if (n == 0)
        return;
    const int W = layout_rect.width();
    // Equal shares are both the default and the fallback: W=150 with 3 items gives 50 each, and
    // any remainder of the division is left unused.
    std::vector<int> widths(std::size_t(n), W / n);
    if (layout_mode == 2) {
        int sum = 0;
        platform::window* p = is_window() ? platform::window_from_handle(parent()) : nullptr;
        std::unique_ptr<platform::dc> d = p ? p->get_dc() : nullptr;
        if (d)
            d->select_font(p->window_font().value_or(platform::default_gui_font()));
        for (int i = 0; i < n; ++i) {
            const std::wstring& c = items[std::size_t(i)]->caption;
            // Mode 2 sizes each item to its caption in the parent's font plus the padding; without
            // a dc every item is just the padding wide.
            widths[std::size_t(i)] = (c.empty() || !d ? 0 : d->text_extent(c).cx) + pad;
            sum += widths[std::size_t(i)];
        }
        // Captions that together overflow the rectangle fall back to equal shares.
        if (sum > W)
            widths.assign(std::size_t(n), W / n);
    } else if (layout_mode == 1 && std::int64_t(n) * item_width <= W) {
        widths.assign(std::size_t(n), item_width);
    }
    int total = 0;
    for (int w : widths)
        total += w;
    int x0 = layout_rect.left;
    // Alignment applies only in modes 1 and 2. Centring example: left 0, right 150 and total 100
    // give x0 = 75 - 50 = 25.
    if (layout_mode != 0) {
        if (alignment == 1)
            x0 = layout_rect.right - total;
        else if (alignment == 2)
            x0 = (layout_rect.left + layout_rect.right) / 2 - total / 2;
    }
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // Item rectangles are relative to the control and start at 0, while x0 places the control
        // itself within the parent.
        items[std::size_t(i)]->rect = {x, 0, x + widths[std::size_t(i)], layout_rect.height()};
        x += widths[std::size_t(i)];
    }
    if (is_window())
        set_position(x0, layout_rect.top, total, layout_rect.height(), platform::swp_no_zorder);
    rebuild_skin();
}

int gui_button_group::hit_test(int x, int y) const
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const platform::rect& r = items[i]->rect;
        // The half-open bounds stop an x on the border between two items from hitting both.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return int(i);
    }
    return -1;
}

void gui_button_group::build_skin_from_part(gui_theme_dialog& part)
{
    part.build_skin(this);
}

std::unique_ptr<platform::bitmap> gui_button_group::render(unsigned item_state)
{
    take_skin_part(*this);
    const platform::rect client = client_rect();
    const bool enabled = is_enabled() && !(item_state & platform::ods_disabled);
    const bool focus = platform::get_focus() == handle();
    const platform::bitmap* group = nullptr;
    // The focused image 1 is used only when present, the disabled image 2 only when present, and
    // otherwise the normal group image 0.
    if (enabled)
        group = focus && group_images[1] ? group_images[1].get() : group_images[0].get();
    else
        group = group_images[2] ? group_images[2].get() : group_images[0].get();
    const int b = border_pixels();
    const bool pushed = (item_state & platform::ods_selected) != 0;
    return skinned_painting::picture(*this, *this, client.width(), client.height(), group, [&](platform::dc& d) {
        d.select_font(window_font().value_or(platform::default_gui_font()));
        d.set_bk_mode(platform::background_mode::transparent);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const gui_button_group_item& item = *items[i];
            // s picks the state image and the text colour, and k picks the icon. A selected item
            // always shows 1. An item held down shows 1 only while the pointer is still on it. A
            // disabled group shows state 3 with icon 2.
            int s = 0, k = 0;
            if (item.selected)
                s = k = 1;
            else if (pushed)
                s = k = (int(i) == pressed_item && int(i) == hover_item) ? 1 : 0;
            else if (hover)
                s = k = int(i) == hover_item ? 2 : 0;
            else if (!enabled) {
                s = 3;
                k = 2;
            }
            // Icons are ordered normal, selected, disabled, hover.
            if (hover && !item.selected && !pushed && int(i) == hover_item)
                k = 3;
            platform::colorref text = item.text_colors[0];
            // A missing state image falls back to image 0, and the text keeps the normal colour.
            if (item.state_images[std::size_t(s)]) {
                owner_drawing::draw_image(d, item.state_images[std::size_t(s)].get(), item.rect.left + b,
                                          item.rect.top + b);
                text = item.text_colors[std::size_t(s)];
            } else {
                owner_drawing::draw_image(d, item.state_images[0].get(), item.rect.left + b, item.rect.top + b);
            }
            const platform::bitmap* icon = item.icons[std::size_t(k)] ? item.icons[std::size_t(k)].get()
                                                                       : item.icons[0].get();
            if (icon && !icon->is_null())
                owner_drawing::draw_image(d, icon, item.rect.left + (item.rect.width() - icon->width()) / 2 + b,
                                          item.rect.top + (item.rect.height() - icon->height()) / 2 + b);
            if (!item.caption.empty()) {
                d.set_text_color(text);
                // The caption rectangle is inset 5 pixels left and right and 1 pixel top and
                // bottom, then shifted by the border.
                platform::rect r{item.rect.left + 5 + b, item.rect.top + 1 + b, item.rect.right - 5 + b,
                                 item.rect.bottom - 1 + b};
                d.draw_text(item.caption, r, platform::dt_center | platform::dt_vcenter | platform::dt_singleline);
            }
        }
    });
}

void gui_button_group::repaint()
{
    if (is_window())
        owner_drawing::invalidate_with_margin(*this, border_pixels());
}

platform::lresult gui_button_group::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    const auto render_item = [&](const platform::draw_item_struct& item) { return render(item.item_state); };
    // Any message that the shared owner-draw handler answers returns its result here; the rest
    // reach the switch.
    if (auto r = skinned_painting::handle_owner_draw_messages(*this, msg, render_item,
                                                              [&] { return control::on_message(msg); }))
        return *r;
    switch (msg.number) {
    case wm::mouse_move: {
        // Hover and leave notifications are requested once per visit; the leave case clears
        // tracking so that the next move requests them again.
        if (!tracking)
            tracking = track_mouse(platform::tme_hover | platform::tme_leave, 1) ? 1 : 0;
        const platform::point p = msg.position;
        const int hit = hit_test(p.x, p.y);
        if (hit != hover_item) {
            hover_item = hit;
            repaint();
        }
        return control::on_message(msg);
    }
    case wm::mouse_hover:
        hover = 1;
        repaint();
        return 0;
    case wm::mouse_leave:
        tracking = 0;
        hover = 0;
        hover_item = -1;
        repaint();
        return 0;
    case wm::left_button_down: {
        const platform::point p = msg.position;
        pressed_item = hit_test(p.x, p.y);
        if (pressed_item == -1)
            return 0; // a press outside the items is swallowed
        return control::on_message(msg);
    }
    case wm::left_button_up: {
        const platform::point p = msg.position;
        // Releasing over another item cancels the press; releasing on the pressed item selects it
        // before the base handler runs.
        if (hit_test(p.x, p.y) != pressed_item)
            pressed_item = -1;
        else if (pressed_item != -1)
            select_item(pressed_item);
        return control::on_message(msg);
    }
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
