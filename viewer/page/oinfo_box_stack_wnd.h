#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class oinfo_box_stack_page;

// The stack inside the information box: its pages one below the other, each
// headed by a full-width toggle button that folds or unfolds it, scrolled
// vertically when the content is taller than the window.  The window layer
// gives dialogs no scroll bar of their own: the stack keeps the content
// height C, the position P and the page V itself (pixels) and scrolls by
// moving its children.  GUI thread only.
class oinfo_box_stack_wnd final : public wnd
{
public:
    static constexpr int template_id = 2051;
    // Toggle buttons take ids from here up.
    static constexpr int first_button_id = 1235;
    // Scroll codes that move by 8 pixels times the position given.
    static constexpr int scroll_up_by = 998;
    static constexpr int scroll_down_by = 999;

    explicit oinfo_box_stack_wnd(std::shared_ptr<application> app);
    ~oinfo_box_stack_wnd() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;

    // 0: the stack draws no scroll bar.
    int get_scrollbar_width() const { return 0; }
    // Adds a page: 0 (nothing added) for an empty id or one already there.
    int add_page(const std::wstring& id, const std::wstring& title, const std::shared_ptr<wnd>& window);
    // Places the buttons and the unfolded pages from the top, then sets the
    // content height to what they take.
    void layout();
    // The command of a toggle button: flips its page and lays out.  Answers
    // whether the id was a toggle button's.
    bool on_toggle(int control_id);
    // C becomes the value truncated; the content scrolls back to the top; V
    // becomes the client height when the content is taller, else 0.
    void set_content_height(double height);
    // A vertical scroll request (sb codes, 998, 999) and a wheel turn
    // (delta / -120 truncated, times 8 pixels).
    void on_vscroll(int code, int position);
    void on_wheel(int delta);

    int get_content_height() const { return m_content_height; }
    int get_scroll_position() const { return m_position; }
    int get_page_height() const { return m_page; }
    const std::vector<std::unique_ptr<oinfo_box_stack_page>>& pages() const { return m_pages; }

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

private:
    void scroll_by(int delta);
    // Moves the toggle buttons and the page windows by dy pixels.
    void move_content(int dy);

    std::vector<std::unique_ptr<oinfo_box_stack_page>> m_pages;
    int m_content_height = 0;
    int m_position = 0;
    int m_page = 0;
};

} // namespace vemi
