#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

class page;

// The left column of a viewer page (in the monitor's status strip): a
// one-line notice ("Uncertified") and a button that shows ("<" while shown)
// or hides the page's history bar.  Keeps its page.  GUI thread only.
class oviewer_page_type_left_wnd : public wnd
{
public:
    static constexpr int notice_item = 0;
    static constexpr int button_item = 1;

    oviewer_page_type_left_wnd(std::shared_ptr<application> app, std::shared_ptr<page> owner);
    ~oviewer_page_type_left_wnd() override;

    // Item 0 the notice, 1 the button; other items are ignored.
    virtual void set_item_text(int item, const std::wstring& text);
    // The text of an item; empty for others or without a dialog.
    std::wstring get_item_text(int item) const;
    // The button was pressed: the history bar shows or hides.
    void on_button();

    std::shared_ptr<page> get_page() const { return m_page; }
    void on_init() override;

private:
    std::shared_ptr<page> m_page;
};

// Its host: the dialog from template 2182 (bold font, RGB 200 notice on a
// transparent background, no erased background, themed).
class oviewer_page_type_left_wnd_mfc : public oviewer_page_type_left_wnd
{
public:
    static constexpr int template_id = 2182;
    static constexpr int notice_id = 2015;
    static constexpr int button_id = 2461;

    using oviewer_page_type_left_wnd::oviewer_page_type_left_wnd;
    ~oviewer_page_type_left_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
};

} // namespace vemi
