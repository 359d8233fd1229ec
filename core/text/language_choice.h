#pragma once

// The choice of the user-interface language ("EN", "FR" or "JP") from the
// process locale and the "Language" system setting.

#include <string>
#include <string_view>

namespace vemi::core {

// The locale variables that name the language of messages, by precedence:
// the first non-empty one wins (POSIX: LC_ALL over LC_MESSAGES over LANG).
struct locale_environment
{
    std::string lc_all;
    std::string lc_messages;
    std::string lang;
};

// The process's own variables (getenv); unset ones are empty.
locale_environment process_locale_environment();

// "FR" for any French locale ("fr", "fr_FR.UTF-8", "fr_CA", "fr_BE@euro"),
// "JP" for any Japanese one ("ja_JP.UTF-8"), "EN" for every other locale,
// "C", "POSIX", or none at all.  Only the primary language (the letters
// before "_", ".", "@" or "-") decides, whatever its letter case.
std::wstring language_code_for_locale(const locale_environment& environment);

// The language the application loads at start-up: the "Language" setting
// when it is "FR", "JP" or "EN"; "EN" for any other non-empty setting; with
// an empty setting, the language of the process locale.
std::wstring startup_language_code(std::wstring_view language_setting, const locale_environment& environment);

} // namespace vemi::core
