#pragma once

// The user preferences window: ten pages under a toolbar of text buttons,
// and what its pages share.  GUI thread only.

#include "gui/wnd.h"
#include "viewer/view2d/preference_window_request.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
template <typename Char>
class preference_item_base;
}

// What another window asks of a page: the page key, the request kind (1:
// create an item), the group code (4 the site group, any other the user's)
// and an item (a new item's values; may be empty).
struct preference_page_request
{
    std::wstring page_key;
    int kind = 0;
    int group = 11;
    std::shared_ptr<db::preference_item_base<wchar_t>> item;
};

// The base of the pages of the user preferences window.
class user_preference_page_wnd : public wnd
{
public:
    using wnd::wnd;
    ~user_preference_page_wnd() override;
    // Asked before the window shows another page; 0 keeps this one.
    virtual int leave_page() = 0;
    virtual void handle_request(const preference_page_request& request) = 0;
};

// The user preferences window.  The application keeps one, made hidden at
// start-up; menus reach it through preference_window_target::open_at.
class user_preference_wnd : public wnd, public preference_window_target
{
public:
    using wnd::wnd;
    ~user_preference_wnd() override;

    // Appends a page with a toolbar button captioned `title`.
    virtual int add_page(const std::wstring& key, const std::wstring& title,
                         const std::shared_ptr<user_preference_page_wnd>& page) = 0;
    // Destroys the button and the page of the first record with the key.
    virtual void remove_page(const std::wstring& key) = 0;
    // Leaves the current page (which may refuse: 0) and shows the page of
    // the key; an unknown key hides every page and answers 0.
    virtual int select_page(const std::wstring& key) = 0;
    virtual std::wstring get_current_page_key() const = 0;
    // The keys of the pages in toolbar order.
    virtual std::vector<std::wstring> get_page_keys() const = 0;
    virtual std::shared_ptr<user_preference_page_wnd> find_page(const std::wstring& key) const = 0;

    void remove_all_pages();
    // Selects the request's page and hands it the request; in every case the
    // window then comes to the front.  Nothing for a null request.
    void open_page_with_request(const preference_page_request* request);
    std::shared_ptr<user_preference_page_wnd> get_current_page() const;

    // preference_window_target: the page name, `first` the kind, `second`
    // the group and `first_reference` the item (of the page's kind).
    void open_at(const preference_window_request& request) override;
};

// Where the toolbar puts its buttons: x from 10, a button fits on its row
// while x + width <= W - 5 (else it opens a row at x = 10), x then advances
// by width + 10 s; the toolbar is H (R + 2) high for R rows of buttons at
// most H high, the first row's top at 2 H - 5 s, each further row H lower.
struct toolbar_placement
{
    int height = 0;
    int rows = 0;
    std::vector<int> x;
    std::vector<int> y;
};
struct toolbar_button_size
{
    int width = 0;
    int height = 0;
};
toolbar_placement place_toolbar_buttons(const std::vector<toolbar_button_size>& buttons, int toolbar_width,
                                        double scale);

// The factories.  The window's pages are made by the window itself.
std::shared_ptr<user_preference_wnd> create_user_preference_wnd(const std::shared_ptr<application>& app,
                                                                const std::wstring& name);
// Kinds 0 to 5: annotation sets, window levels, colour LUTs, opacity
// tables, convolution filters, hanging protocols.
std::shared_ptr<user_preference_page_wnd> create_user_preference_list_page(const std::shared_ptr<application>& app,
                                                                           int kind);
// Kinds 6 to 9: shortcuts, fonts and colours, databases, general options.
std::shared_ptr<user_preference_page_wnd> create_user_preference_container_page(
    const std::shared_ptr<application>& app, int kind);

} // namespace vemi
