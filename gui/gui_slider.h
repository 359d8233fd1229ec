#pragma once

#include "gui/skinned_control.h"
#include "platform/control.h"

#include <array>
#include <memory>

namespace vemi {

// A themed slider over the trackbar: through the trackbar's custom draw it
// paints its dialog's background, the channel image and the thumb image
// (entry 0 enabled, 2 disabled) and leaves the tics to the trackbar.
// Position, range and the scroll notifications are the trackbar's own.
// Attach it to a trackbar with subclass(); it takes its parent gui_dialog's
// part on its first paint.  GUI thread.
class gui_slider : public platform::control, public skinned_control
{
public:
    gui_slider();
    ~gui_slider() override;

    platform::lresult on_message(platform::message& msg) override;

    // Written by the skin builder.
    std::array<std::unique_ptr<platform::bitmap>, 10> channel_images;
    std::array<std::unique_ptr<platform::bitmap>, 10> thumb_images;

protected:
    // A new skin repaints the slider; its position stays.
    void drop_skin_cache() override;
    void build_skin_from_part(gui_theme_dialog& part) override;

private:
    platform::lresult custom_draw(platform::custom_draw_record& cd);
    const platform::bitmap* pick(const std::array<std::unique_ptr<platform::bitmap>, 10>& images) const;
};

} // namespace vemi
