#pragma once

#include "platform/control.h"

#include <string>

namespace vemi {

class gui_theme_dialog;

// A themed group frame: a rectangle of lines with its caption in a gap of
// the top line, painted by itself.  Attach it to a static control with
// subclass(); it takes its parent gui_dialog's part on the first paint.
// GUI thread.
class gui_group : public platform::control
{
public:
    gui_group();
    ~gui_group() override;

    // Sets the caption and redraws the top 30 pixels of the group in its
    // parent (erased, at once).
    void set_caption(const std::wstring& caption);

    void paint(platform::dc& d);
    platform::lresult on_message(platform::message& msg) override;

    gui_theme_dialog* skin_part = nullptr;
    // Written by the skin builder.
    platform::colorref line_color = 0;
    platform::colorref line_color_disabled = 0xC0C0C0;
    platform::colorref caption_color = 0;
    platform::colorref caption_color_disabled = 0xC0C0C0;
};

} // namespace vemi
