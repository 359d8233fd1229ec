/*
 * Builds the shared behaviour of the preferences window on top of its pure-virtual page registry,
 * and works out the toolbar layout. Menus come in through open_at, which turns a
 * preference_window_request into a page request and passes it to open_page_with_request. That
 * method selects the page by key, hands the request to the current page and brings the window
 * forward. place_toolbar_buttons is a pure function that turns button sizes into rows and
 * positions.
 */
#include "preferences/window/user_preference_wnd.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/window_level_base.h"

#include <algorithm>

namespace vemi {

user_preference_page_wnd::~user_preference_page_wnd() = default;
user_preference_wnd::~user_preference_wnd() = default;

void user_preference_wnd::remove_all_pages()
{
    // The keys are read again after each removal because remove_page changes the list; the loop
    // ends when get_page_keys comes back empty.
    for (std::vector<std::wstring> keys = get_page_keys(); !keys.empty(); keys = get_page_keys())
        remove_page(keys.front());
}

std::shared_ptr<user_preference_page_wnd> user_preference_wnd::get_current_page() const
{
    const std::wstring key = get_current_page_key();
    // An empty key means no page is showing, so find_page is not asked.
    return key.empty() ? nullptr : find_page(key);
}

void user_preference_wnd::open_page_with_request(const preference_page_request* request)
{
    if (!request)
        return;
    // The page gets the request only when select_page answers nonzero; an unknown key or a page
    // that refuses to leave skips it, but the window is still shown.
    if (select_page(request->page_key))
        if (const auto page = get_current_page())
            page->handle_request(*request);
    show(false, false);
    show(true, true);
}

namespace {

// The item a menu hands over, by the class its page edits.
std::shared_ptr<db::preference_item_base<wchar_t>> request_item(const std::wstring& page,
                                                                const std::shared_ptr<void>& reference)
{
    if (!reference)
        return nullptr;
    // The page name picks the item class, and static_pointer_cast does no check, so the reference
    // must already be of that page's kind; any other page gets no item.
    if (page == L"WINDOW LEVELS")
        return std::static_pointer_cast<db::window_level_base<wchar_t>>(reference);
    if (page == L"COLOR LUTS")
        return std::static_pointer_cast<db::color_lut_base<wchar_t>>(reference);
    if (page == L"OPACITY TABLES")
        return std::static_pointer_cast<db::opacity_table_base<wchar_t>>(reference);
    if (page == L"CONVOLUTION FILTERS")
        return std::static_pointer_cast<db::convolution_filter_base<wchar_t>>(reference);
    return nullptr;
}

} // namespace

void user_preference_wnd::open_at(const preference_window_request& request)
{
    preference_page_request record;
    record.page_key = request.page_name;
    record.kind = request.first;
    record.group = request.second;
    record.item = request_item(request.page_name, request.first_reference);
    open_page_with_request(&record);
}

toolbar_placement place_toolbar_buttons(const std::vector<toolbar_button_size>& buttons, int toolbar_width,
                                        double scale)
{
    toolbar_placement p;
    int tallest = 0;
    for (const toolbar_button_size& b : buttons)
        tallest = std::max(tallest, b.height);
    // The gap between buttons grows with the display scale: at scale 1.5 it is 15.
    const int step = int(10 * scale);
    std::vector<int> row_of;
    int x = 10, row = 0;
    bool row_empty = true;
    for (const toolbar_button_size& b : buttons) {
        // A button too wide for any row still takes one row of its own.
        if (x + b.width > toolbar_width - 5 && !row_empty) {
            // With a width of 200 and buttons 80 wide at scale 1, x is 10, then 100; the third
            // would end at 270, past 195, so it starts row 1 at x 10.
            ++row;
            x = 10;
        }
        p.x.push_back(x);
        row_of.push_back(row);
        row_empty = false;
        x += b.width + step;
    }
    // No buttons means zero rows and so zero height.
    p.rows = buttons.empty() ? 0 : row + 1;
    p.height = tallest * (p.rows + 2);
    // For buttons at most 30 high in two rows at scale 1, the height is 120, the first top is 55
    // and the second row's top is 85.
    const int first_top = 2 * tallest - int(5 * scale);
    for (int r : row_of)
        p.y.push_back(first_top + r * tallest);
    return p;
}

} // namespace vemi
