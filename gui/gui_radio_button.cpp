/*
 * Draws a themed radio button as an owner-drawn button. After subclassing, the button is made
 * owner-drawn, and each draw request renders a picture of the item rectangle from the state image
 * and the text. render first calls take_skin_part so the images and colours are filled in before
 * use. Clicks arrive reflected from the parent; the toggle of `checked` and the WM_COMMAND to the
 * parent are done here.
 */
#include "gui/gui_radio_button.h"

#include "gui/bitmap.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/message.h"

namespace vemi {

gui_radio_button::gui_radio_button() = default;
gui_radio_button::~gui_radio_button() = default;

void gui_radio_button::set_check(int state)
{
    // Stored as given; render treats only 1 as checked, so any other value shows the unchecked
    // image.
    checked = state;
    if (is_window())
        invalidate(true);
}

void gui_radio_button::build_skin_from_part(gui_theme_dialog& part)
{
    part.build_skin(this);
}

std::unique_ptr<platform::bitmap> gui_radio_button::render(int width, int height, bool enabled)
{
    take_skin_part(*this);
    // Radio buttons paint no border beyond their rectangle.
    const int saved_border = border_style;
    border_style = 0;
    std::shared_ptr<bitmap> image;
    // When the disabled image is missing, the enabled one is used instead.
    if (checked == 1)
        image = enabled ? image_checked : (image_checked_disabled ? image_checked_disabled : image_checked);
    else
        image = enabled ? image_unchecked : (image_unchecked_disabled ? image_unchecked_disabled : image_unchecked);
    platform::bitmap* picture = image ? image->get_image() : nullptr;
    // Centres the image vertically: a 20-pixel item with a 13-pixel image gives y = 10 - 6 = 4.
    const int image_y = picture ? height / 2 - image->get_height() / 2 : 0;
    auto result = skinned_painting::picture(*this, *this, width, height, nullptr, [&](platform::dc& d) {
        owner_drawing::draw_image(d, picture, 0, image_y);
        const std::wstring text = get_text();
        if (text.empty())
            return;
        const int y = owner_drawing::centred_baseline(d, *this, height);
        owner_drawing::draw_baseline_text(d, text, enabled ? text_color : text_color_disabled,
                                          picture ? image->get_width() + 5 : 21, y);
    });
    border_style = saved_border;
    return result;
}

void gui_radio_button::post_subclass_window()
{
    owner_drawing::make_owner_drawn_button(*this);
}

platform::lresult gui_radio_button::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    const auto render_item = [&](const platform::draw_item_struct& item) {
        // Drawn as enabled only when both the item state and the window say so.
        return render(item.item_rect.width(), item.item_rect.height(),
                      !(item.item_state & platform::ods_disabled) && is_enabled());
    };
    // The shared owner-draw handling answers the draw messages; a value from it ends the handling
    // here.
    if (auto r = skinned_painting::handle_owner_draw_messages(*this, msg, render_item,
                                                              [&] { return control::on_message(msg); }))
        return *r;
    switch (msg.number) {
    case wm::reflect_base + wm::command:
        if (platform::command_code(msg) == platform::bn::clicked) {
            // Toggles between 0 and 1; any value other than 1, 2 for instance, becomes 1.
            checked = checked == 1 ? 0 : 1;
            invalidate(true);
            // wParam is the control id alone, so its high word reads as BN_CLICKED (0), with
            // lParam 0; answering 1 ends the handling of the reflected command.
            platform::send_message(parent(), wm::command, platform::wparam(control_id()), 0);
            return 1;
        }
        return control::on_message(msg);
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
