/*
 * Joins localised labels with the caller's version and date into one line.
 */
#include "app/version_text.h"

#include "core/application.h"
#include "core/text/localisation_table.h"

namespace vemi {

std::wstring version_text(const application& app, std::string_view version_key, std::string_view build_key,
                          const std::wstring& file_version, const std::wstring& build_date)
{
    const localisation_table& table = app.get_localisation_table();
    std::wstring text = table[version_key] + L" " + file_version;
    // With an empty date the build key is never looked up. For example, version "2.1" gives the
    // version text, a space and "2.1".
    if (!build_date.empty())
        text += L" " + table[build_key] + L" " + build_date;
    return text;
}

} // namespace vemi
