#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

class page;

// The right column of a viewer page (in the monitor's status strip): a
// button that shows (">" while shown) or hides the page's info box.  Keeps
// its page.  GUI thread only.
class oviewer_page_type_right_wnd : public wnd
{
public:
    static constexpr int button_item = 0;

    oviewer_page_type_right_wnd(std::shared_ptr<application> app, std::shared_ptr<page> owner);
    ~oviewer_page_type_right_wnd() override;

    // Item 0 the button; other items are ignored.
    virtual void set_item_text(int item, const std::wstring& text);
    std::wstring get_item_text(int item) const;
    // The button was pressed: the info box shows or hides.
    void on_button();

    std::shared_ptr<page> get_page() const { return m_page; }
    void on_init() override;
    // Keeps the button 5 pixels inside the right edge.
    void on_size(int type, double cx, double cy) override;

private:
    std::shared_ptr<page> m_page;
};

// Its host: the dialog from template 2184 (bold font, no erased background,
// themed).
class oviewer_page_type_right_wnd_mfc : public oviewer_page_type_right_wnd
{
public:
    static constexpr int template_id = 2184;
    static constexpr int button_id = 2050;

    using oviewer_page_type_right_wnd::oviewer_page_type_right_wnd;
    ~oviewer_page_type_right_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
};

} // namespace vemi
