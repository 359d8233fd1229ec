#pragma once

#include <memory>
#include <string>

namespace vemi {

class gui_button;
namespace platform {
class window;
}

// The full-width button heading a page of the information box: it shows the
// page's title and whether the page is unfolded.  Owns its button control.
// Pixels; GUI thread only.
class oinfo_box_stack_toggle_button
{
public:
    // Makes the button inside `parent` with control `id`, the title as
    // caption, the parent's font and theme part; `scale` is the stack's.
    oinfo_box_stack_toggle_button(platform::window& parent, int id, const std::wstring& title, double scale);
    ~oinfo_box_stack_toggle_button();

    double get_height() const { return m_height; }
    // Places the button at (x - 5s, y) with the width + 10s (each truncated).
    void set_position(double x, double y, double width);
    gui_button& get_button() { return *m_button; }
    void set_expanded(int expanded);

private:
    std::unique_ptr<gui_button> m_button;
    double m_height;
    double m_scale;
};

} // namespace vemi
