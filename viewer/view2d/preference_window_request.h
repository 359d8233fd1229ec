#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

// What a menu command hands to the user preference window to open it at a
// page: the page's name ("WINDOW LEVELS", "COLOR LUTS", "OPACITY TABLES",
// "CONVOLUTION FILTERS", "FONT AND COLORS"), three numbers and two
// references whose meaning the page gives.
struct preference_window_request
{
    std::wstring page_name;
    std::int32_t first = -1;
    std::int32_t second = -1;
    std::int32_t third = 0;
    std::shared_ptr<void> first_reference;
    std::shared_ptr<void> second_reference;
};

// What the user preference window offers the menus: it selects the named
// page, hands the request to it, and shows and activates itself.  The
// window the application hands out (get_user_preference_wnd) implements it.
// GUI thread only.
class preference_window_target
{
public:
    virtual ~preference_window_target() = default;
    virtual void open_at(const preference_window_request& request) = 0;
};

} // namespace vemi
