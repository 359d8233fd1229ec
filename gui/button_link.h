#pragma once

#include "platform/control.h"
#include "platform/font.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vemi {

namespace platform {
class dc;
class image_list;
} // namespace platform

// An owner-drawn button that looks like a hyperlink: its text in a link
// colour, an underlined font while the mouse is over it, an optional small
// icon (image 0 of its image list) before the text and "..." when the text
// does not fit.  Attach it to a BS_OWNERDRAW button with subclass(); the
// first paint only installs the normal font, the next one draws.  GUI thread.
class button_link : public platform::control
{
public:
    button_link();
    ~button_link() override;

    // Takes the image list over (null: none).
    void set_images(std::unique_ptr<platform::image_list> images);
    const platform::image_list* images() const { return m_images.get(); }

    // The text as drawn in `width` pixels with the dc's font: unchanged when
    // it fits (or the ellipsis flag is off), otherwise shortened with "...".
    std::wstring fitted_text(platform::dc& d, const std::wstring& text, int width) const;
    // The colour the text is drawn in now.
    platform::colorref current_color() const;
    bool is_hovering() const { return m_hovering != 0; }
    const std::optional<platform::font>& normal_font() const { return m_normal_font; }
    const std::optional<platform::font>& underlined_font() const { return m_underlined_font; }

    platform::lresult on_message(platform::message& msg) override;

    std::uint8_t link_look = 0;
    std::uint8_t always_underlined = 0;
    int show_icon = 0;
    platform::colorref text_color = 0;
    platform::colorref link_color = 0xFF0000;
    platform::colorref disabled_text_color = 0xAAAAAA;
    int ellipsis = 1;

private:
    void draw(const platform::draw_item_struct& item);
    void install_font(const platform::font& f);

    std::optional<platform::font> m_underlined_font;
    std::optional<platform::font> m_normal_font;
    std::unique_ptr<platform::image_list> m_images;
    int m_hovering = 0;
};

} // namespace vemi
