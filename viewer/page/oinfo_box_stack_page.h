#pragma once

#include <memory>
#include <string>

namespace vemi {

class gui_button;
class wnd;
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

// One page of the stack: title, id, its window (made by its page type) and
// its toggle button.  Destroying the page destroys the window's dialog.
class oinfo_box_stack_page
{
public:
    oinfo_box_stack_page(std::wstring title, std::wstring id, std::shared_ptr<wnd> window,
                         std::unique_ptr<oinfo_box_stack_toggle_button> button);
    virtual ~oinfo_box_stack_page();

    std::wstring title;
    std::wstring id;
    int expanded = 1;
    std::shared_ptr<wnd> window;
    std::unique_ptr<oinfo_box_stack_toggle_button> toggle_button;
};

} // namespace vemi
