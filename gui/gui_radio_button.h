#pragma once

#include "gui/skinned_control.h"
#include "platform/control.h"

#include <memory>
#include <string>

namespace vemi {

class bitmap;

// A themed radio button: its state image at the left, vertically centred,
// and its text after it.  A click toggles `checked` and tells the parent
// with WM_COMMAND (id, BN_CLICKED) and lParam 0; owners that want one of
// many set the siblings themselves.  Attach it to a button with subclass()
// (a template's check box or radio button is made owner-drawn then); it
// takes its parent gui_dialog's part on the first paint.
// GUI thread.
class gui_radio_button : public platform::control, public skinned_control
{
public:
    gui_radio_button();
    ~gui_radio_button() override;

    // Stores the state and repaints.
    void set_check(int state);
    void set_text(const std::wstring& text) { control::set_text(text); }

    // The picture for an item rectangle of width x height.
    std::unique_ptr<platform::bitmap> render(int width, int height, bool enabled);
    platform::lresult on_message(platform::message& msg) override;
    void post_subclass_window() override;

    // Written by the skin builder.
    platform::colorref text_color = 0;
    platform::colorref text_color_disabled = 0xDCDCDC;
    std::shared_ptr<bitmap> image_checked;
    std::shared_ptr<bitmap> image_unchecked;
    std::shared_ptr<bitmap> image_checked_disabled;
    std::shared_ptr<bitmap> image_unchecked_disabled;
    int checked = 0;

protected:
    void build_skin_from_part(gui_theme_dialog& part) override;
};

} // namespace vemi
