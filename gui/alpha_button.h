#pragma once

#include "gui/owner_drawing.h"
#include "platform/control.h"

#include <array>
#include <memory>

namespace vemi {

class bitmap;

// An owner-drawn button showing one of four alpha-blended images by state,
// with an optional caption at its bottom.  Attach it to a BS_OWNERDRAW
// button with subclass().  GUI thread.
class alpha_button : public platform::control
{
public:
    alpha_button();
    ~alpha_button() override;

    // Takes an array of four made with new[] in the order normal, pressed,
    // hover, disabled and deletes it; null only releases the images.
    void set_images(std::shared_ptr<bitmap>* images_array);
    // normal, pressed, disabled, hover
    const std::array<std::shared_ptr<bitmap>, 4>& images() const { return m_images; }

    std::unique_ptr<platform::bitmap> render(unsigned item_state);
    platform::lresult on_message(platform::message& msg) override;

    platform::colorref text_color = 0;
    platform::colorref disabled_text_color = 0;

private:
    std::unique_ptr<platform::bitmap> m_piece;
    owner_drawing::hover_state m_hover;
    std::array<std::shared_ptr<bitmap>, 4> m_images;
};

} // namespace vemi
