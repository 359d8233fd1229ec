/*
 * Picks the interface language code: a setting of EN, FR or JP wins, and an empty setting falls
 * back to the first non-empty of LC_ALL, LC_MESSAGES and LANG, cut to its primary language and
 * mapped, with EN whenever nothing matches.
 */
#include "core/text/language_choice.h"

#include <cstdlib>

namespace vemi::core {

namespace {

std::string environment_value(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to an empty value both give an empty string, so both fall
    // through to the next variable.
    return value ? std::string(value) : std::string();
}

// The primary language of a locale name, in lower case: "fr" for
// "fr_FR.UTF-8", "c" for "C".
std::string primary_language(std::string_view locale)
{
    std::string language;
    for (const char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-')
            break;
        // Only ASCII capitals are lowered, so "FR_fr" gives "fr"; a locale that begins with a
        // separator gives an empty language, which maps to EN.
        language.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return language;
}

} // namespace

locale_environment process_locale_environment()
{
    return {environment_value("LC_ALL"), environment_value("LC_MESSAGES"), environment_value("LANG")};
}

std::wstring language_code_for_locale(const locale_environment& environment)
{
    std::string_view locale = environment.lc_all;
    if (locale.empty())
        locale = environment.lc_messages;
    if (locale.empty())
        locale = environment.lang;

    const std::string language = primary_language(locale);
    if (language == "fr")
        return L"FR";
    if (language == "ja")
        return L"JP";
    return L"EN";
}

std::wstring startup_language_code(std::wstring_view language_setting, const locale_environment& environment)
{
    if (language_setting.empty())
        return language_code_for_locale(environment);
    if (language_setting == L"FR" || language_setting == L"EN" || language_setting == L"JP")
        return std::wstring(language_setting);
    return L"EN";
}

} // namespace vemi::core
