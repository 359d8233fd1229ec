#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class gui_button_group;
class omonitor_wnd;
class page;
class page_type;

// The status strip of a monitor frame: it owns the monitor's pages, one
// button a page in the middle (button group 2001) and, left and right of the
// buttons, the current page's second and third windows.  Pages come and go
// with the page-type events 402 and 403.  Pixels; GUI thread only.
class omonitor_status_wnd final : public wnd
{
public:
    static constexpr int template_id = 1107;
    static constexpr int button_group_id = 2001;

    omonitor_status_wnd(std::shared_ptr<application> app, std::weak_ptr<omonitor_wnd> frame);
    ~omonitor_status_wnd() override;

    // Created inside the frame with the frame's scale and font size.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;

    // A page button was pressed: the page of the selected button is shown.
    void on_button(int index);
    // Places the current page's side windows in the strip.
    void layout_side_windows();
    // Places a page's main window in the frame and its side windows here.
    void layout_page(const std::shared_ptr<page>& p);
    // The button group's width plus 100 pixels.
    double get_buttons_width() const;
    void add_page(const std::shared_ptr<page_type>& type);
    void remove_pages_of_type(const page_type* type);
    void remove_page(const std::shared_ptr<page>& p);
    // Shows the (last) page of that type id with the argument; answers it,
    // or empty when none has that type.  Runs no message loop.
    std::shared_ptr<page> show_page(const std::wstring& type_id, int argument);
    // The page of the selected button, or empty.
    std::shared_ptr<page> get_current_page() const;
    std::shared_ptr<page> find_page(const std::wstring& type_id) const;
    void copy_pages(std::vector<std::shared_ptr<page>>& out) const { out.insert(out.end(), m_pages.begin(), m_pages.end()); }
    void select_button(int index);
    // The button group (null before the dialog exists).
    gui_button_group* get_button_group() const;
    // The pages, in the order of their buttons.
    const std::vector<std::shared_ptr<page>>& pages() const { return m_pages; }

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

private:
    // The button index of a page, -1 when it has none.
    int button_of(const page* p) const;

    std::weak_ptr<omonitor_wnd> m_frame;
    std::vector<std::shared_ptr<page>> m_pages;
    // The key each page's button carries (parallel to m_pages).
    std::vector<int> m_keys;
    int m_next_key = 1;
    // The page shown while there is no button group to select in.
    std::weak_ptr<page> m_current;
    bool m_listening = false;
};

} // namespace vemi
