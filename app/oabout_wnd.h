#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

class application;

// The texts of the About window that the organisation sets when it builds
// the program (the CMake cache values VEMI_PRODUCT_LINE, VEMI_ABOUT_TEXT and
// VEMI_WEB_ADDRESS).
struct about_constants
{
    std::wstring product_line;
    // Empty: the localised "DIAL_ABOUT_STATIC_MSG".
    std::wstring information;
    std::wstring web_address;
};
about_constants built_about_constants();

// The version line: "<DIAL_ABOUT_VERSION> <file version>", then
// " <DIAL_ABOUT_BUILD> <build date>" when the build date is not empty.
std::wstring about_version_text(const application& app, const std::wstring& file_version,
                                const std::wstring& build_date);

// The logic window of the About window: it fills the dialog's texts when
// the dialog starts and opens the maker's web page on request.  Controls are
// addressed by number (the `item` values); a number that names no control
// changes nothing.  GUI thread.
class oabout_wnd : public wnd
{
public:
    enum item : int
    {
        first_text = 1,   // product line and version
        second_text = 2,  // the information text
        notice = 3,       // the template's notice
        visit_button = 4,
        close_button = 5,
    };

    explicit oabout_wnd(std::shared_ptr<application> app, about_constants constants = built_about_constants());

    // Caption "MON_VEMI_MENU_ABOUT", the first text (product line, a line
    // break, the version line), the second text, "GEN_CLOSE" on the close
    // button and "DIAL_ABOUT_BUT_VISIT" and the web address on the visit
    // button.
    void on_init() override;

    void set_item_text(int number, const std::wstring& text);
    // Empty for a number that names no control, or without a dialog.
    std::wstring get_item_text(int number) const;

    // Opens the maker's web page in the desktop's browser (platform::shell);
    // false when it could not be opened.
    bool visit() const;

    const about_constants& constants() const { return m_constants; }

private:
    about_constants m_constants;
};

} // namespace vemi
