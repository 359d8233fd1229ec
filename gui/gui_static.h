#pragma once

#include "platform/control.h"
#include "platform/geometry.h"

#include <string>

namespace vemi {

class gui_theme_dialog;

// A label in the theme part's colours (0 text, 1 disabled text; highlighted:
// 5 on a background of 4), drawn over the dialog's background.  Attach it to
// a static control with subclass().  GUI thread.
class gui_static : public platform::control
{
public:
    gui_static();
    ~gui_static() override;

    void set_highlight(int state);
    int get_highlight() const { return m_highlight; }
    void set_theme(gui_theme_dialog* part) { m_theme = part; }
    gui_theme_dialog* get_theme() const { return m_theme; }
    // Sets the text and repaints the dialog under the label.
    void set_text(const std::wstring& text);
    // The draw_text format of the label's text by its style: the alignment,
    // words wrapped at the label's width for the left, centred and right
    // kinds, tabs expanded, and '&' drawn as it stands with SS_NOPREFIX (the
    // style of every label that shows data) or taken for a mnemonic.
    unsigned text_format() const;
    // The size of `text` as the label draws it in `d`'s selected font, lines
    // broken at line feeds only; a label of this size shows all of it.
    platform::size measure_text(platform::dc& d, const std::wstring& text) const;

    platform::colorref get_text_color() const { return m_text_color; }
    platform::colorref get_disabled_text_color() const { return m_disabled_text_color; }

    platform::lresult on_message(platform::message& msg) override;

private:
    void paint(platform::dc& d);

    int m_highlight = 0;
    gui_theme_dialog* m_theme = nullptr;
    platform::colorref m_text_color = 0;
    platform::colorref m_disabled_text_color = 0;
    platform::colorref m_background = 0;
};

} // namespace vemi
