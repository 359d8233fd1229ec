#pragma once

#include "core/pages/info_box_page_type.h"
#include "gui/wnd.h"

#include <memory>

namespace vemi {

class oinfo_box_stack_wnd;

// The information box of a viewer page: a dark child window filled by the
// stack of pages that the info box page types supply.  GUI thread only.
class oinfo_box_wnd final : public wnd, public info_box
{
public:
    static constexpr int template_id = 2050;

    // `owner`: the description of the page's info box container (kept).
    oinfo_box_wnd(std::shared_ptr<application> app, std::shared_ptr<object> owner);
    ~oinfo_box_wnd() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;

    // With `add` not 0, has the type make its window inside the stack and
    // adds it as a page; a window the stack refuses is destroyed again.
    void add_page(const std::shared_ptr<info_box_page_type>& type, int add);
    void layout() override;
    void list_containers(std::list<std::shared_ptr<graphics::container_wnd>>& out, int active_only) override;
    std::shared_ptr<oinfo_box_stack_wnd> get_stack() const { return m_stack; }

    void on_init() override;
    void on_destroy() override;
    void on_size(int type, double cx, double cy) override;

private:
    std::shared_ptr<object> m_owner;
    std::shared_ptr<oinfo_box_stack_wnd> m_stack;
};

// A new information box for `owner` (the application's create_info_box).
std::shared_ptr<oinfo_box_wnd> create_info_box_wnd(const std::shared_ptr<application>& app,
                                                   const std::shared_ptr<object>& owner);

} // namespace vemi
