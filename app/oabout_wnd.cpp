/*
 * Fills the About dialog's texts from the localisation table and build-time constants, and opens
 * the configured web address. oabout_wnd reaches controls only through a dial_about dialog, so
 * without one its setter and getter do nothing.
 */
#include "app/oabout_wnd.h"

#include "app/dial_about.h"
#include "app/version_text.h"
#include "core/application.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "platform/shell.h"

#include <utility>

// The organisation's texts, given by the build (app/CMakeLists.txt).
#ifndef VEMI_PRODUCT_LINE
#define VEMI_PRODUCT_LINE "VEMI"
#endif
#ifndef VEMI_ABOUT_TEXT
#define VEMI_ABOUT_TEXT ""
#endif
#ifndef VEMI_WEB_ADDRESS
#define VEMI_WEB_ADDRESS ""
#endif

namespace vemi {

about_constants built_about_constants()
{
    // The build's UTF-8 texts are widened here; undefined values fall back to the defaults above.
    return {from_utf8(VEMI_PRODUCT_LINE), from_utf8(VEMI_ABOUT_TEXT), from_utf8(VEMI_WEB_ADDRESS)};
}

std::wstring about_version_text(const application& app, const std::wstring& file_version,
                                const std::wstring& build_date)
{
    return version_text(app, "DIAL_ABOUT_VERSION", "DIAL_ABOUT_BUILD", file_version, build_date);
}

oabout_wnd::oabout_wnd(std::shared_ptr<application> app, about_constants constants)
    : wnd(std::move(app)), m_constants(std::move(constants))
{
}

void oabout_wnd::on_init()
{
    const std::shared_ptr<application> app = get_application();
    // Without an application the dialog keeps its template texts.
    if (!app)
        return;
    const localisation_table& table = app->get_localisation_table();
    set_text(table["MON_VEMI_MENU_ABOUT"]);
    // The first text is the product line, a line break, then the version line built from the file
    // version and build date.
    set_item_text(first_text,
                  m_constants.product_line + L"\n" + about_version_text(*app, get_file_version(), get_build_date()));
    set_item_text(second_text,
                  m_constants.information.empty() ? table["DIAL_ABOUT_STATIC_MSG"] : m_constants.information);
    set_item_text(close_button, table["GEN_CLOSE"]);
    // The visit button reads the localised word, a space and the web address.
    set_item_text(visit_button, table["DIAL_ABOUT_BUT_VISIT"] + L" " + m_constants.web_address);
}

void oabout_wnd::set_item_text(int number, const std::wstring& text)
{
    // A dialog that is missing or not a dial_about leaves the control unchanged.
    if (auto* d = dynamic_cast<dial_about*>(get_dialog()))
        d->set_item_text(number, text);
}

std::wstring oabout_wnd::get_item_text(int number) const
{
    auto* d = dynamic_cast<dial_about*>(get_dialog());
    return d ? d->get_item_text(number) : std::wstring();
}

bool oabout_wnd::visit() const
{
    // Answers whatever platform::shell::open_url reports for the stored address.
    return platform::shell::open_url(m_constants.web_address);
}

} // namespace vemi
