#pragma once

#include "gui/owner_drawing.h"
#include "platform/control.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class bitmap;
class gui_theme_dialog;

// An owner-drawn check box: the state picture from the theme part's skin at
// the left, then the text.  A click turns 1 into 0 and anything else into 1
// and sends WM_COMMAND (id, 0) to the parent.  Attach it to a button with
// subclass(); a check box or radio button of a template is made owner-drawn
// then, so that the state shown is this one.  GUI thread.
class gui_check_box : public platform::control
{
public:
    gui_check_box();
    ~gui_check_box() override;

    // 0 unchecked, 1 checked, any other value the third state.
    void set_check(int state);
    int get_check() const { return m_check; }
    void set_text(const std::wstring& text) { control::set_text(text); }
    void rebuild_skin();
    void set_theme(gui_theme_dialog* part) { m_theme = part; }
    gui_theme_dialog* get_theme() const { return m_theme; }

    // The height that the box needs beyond one line to show its whole
    // caption when `width` pixels wide: 0 unless `wrap_caption` is set and
    // the caption is wider than the room right of the state picture, else
    // one font height for each line after the first.
    int extra_caption_height(int width);
    // Whether the caption shows whole on one line in a box `width` pixels
    // wide (true without a window).
    bool caption_fits(int width);

    std::unique_ptr<platform::bitmap> render(bool enabled);
    platform::lresult on_message(platform::message& msg) override;
    void post_subclass_window() override;

    // Written by the skin builder.
    platform::colorref white = 0xFFFFFF;
    platform::colorref silver = 0xC0C0C0;
    platform::colorref text_color = 0;
    platform::colorref disabled_text_color = 0xDCDCDC;
    // A caption too wide for the box is broken at its spaces into lines
    // below one another when the box is tall enough (extra_caption_height
    // more than one line): the state picture and the first line stand where
    // a single line would in the box's top part; else the caption is one
    // line, cut at the box's edge.
    bool wrap_caption = false;
    // checked, unchecked, third state, then the same three disabled
    std::array<std::shared_ptr<bitmap>, 6> images;

private:
    // Where the caption starts: right of the state picture.
    int caption_left() const;
    // The caption's lines in the dc's font for a box `width` wide.
    std::vector<std::wstring> caption_lines(const platform::dc& d, int width) const;

    gui_theme_dialog* m_theme = nullptr;
    std::unique_ptr<platform::bitmap> m_piece;
    int m_check = 0;
};

} // namespace vemi
