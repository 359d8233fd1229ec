#pragma once

#include "viewer/page/viewer_toolbar_widget_wnd.h"
#include "viewer/page/oviewer_widget_button_list.h"

#include <cstdint>
#include <memory>

namespace vemi {

class oviewer_page_type;
namespace graphics {
class container_support_set;
}

// What the tools and the 2D annotations widget windows share: one button
// per subject (tool, annotation type) of every registered support set plus
// a special button, made at on_init and following the registration and
// removal of whole support sets (events 2750, 2751); only the special
// button and those of the current container's support set are shown.
// The host makes the buttons' windows through the list's hooks and
// add_button.  GUI thread only.
class oviewer_page_type_toolbar_widget_list_wnd : public viewer_toolbar_widget_wnd
{
public:
    using set_ptr = std::shared_ptr<graphics::container_support_set>;

    using viewer_toolbar_widget_wnd::viewer_toolbar_widget_wnd;
    ~oviewer_page_type_toolbar_widget_list_wnd() override;

    // Listens to 2750 and 2751, then makes the special button and the
    // buttons of every support set of the graphic manager, in order.
    void on_init() override;
    // Removes the listeners and every button.
    void on_destroy() override;
    // The viewer page type of the context page, or empty.
    std::shared_ptr<oviewer_page_type> find_page_type() const;

    // Shows the buttons of the current container's support set when that
    // set changed (none without a container); true when it changed.
    bool sync_support_set();
    // sync_support_set, and when the shown buttons changed, the toolbar that
    // holds the window lays row 1 out again (the window's width follows its
    // buttons).
    void sync_and_relayout();
    set_ptr get_current_support_set() const { return m_buttons.current_set(); }
    const toolbar_button_list& buttons() const { return m_buttons; }

    // Event 2750 adds the buttons of the set (argument 1), 2751 removes
    // them; answers 0.
    static int on_support_set_event(std::shared_ptr<application>& app, int id, void* data, std::intptr_t a,
                                    std::intptr_t b);

protected:
    // Adds (add 1) or removes (add 0) the buttons of every subject of `set`.
    virtual void add_set_buttons(const set_ptr& set, int add) = 0;
    // Makes the special button.
    virtual void add_special_button() = 0;

    toolbar_button_list m_buttons;

private:
    void remove_listeners();

    bool m_listening = false;
};

} // namespace vemi
