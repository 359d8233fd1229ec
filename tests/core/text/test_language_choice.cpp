// The user-interface language from the process locale and the setting.

#include "core/text/language_choice.h"

#include "core/text/text_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace {

using vemi::core::language_code_for_locale;
using vemi::core::locale_environment;
using vemi::core::startup_language_code;

// Holds the three locale variables in the order they take precedence: LC_ALL, then LC_MESSAGES,
// then LANG.
struct locale_case
{
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::wstring_view expected;
};

// Only the leading two-letter language code counts, in either case ("FR_fr" gives FR), and only
// when a non-letter or the end follows it, so "fra", "frisian" and "jam" fall back to EN. Every
// language other than French and Japanese gives EN, and "ja" maps to the code "JP". A set LC_ALL
// of "C" decides EN even though the other variables are French and Japanese.
constexpr locale_case locale_cases[] = {
    {"", "", "", L"EN"},
    {"", "", "C", L"EN"},
    {"", "", "POSIX", L"EN"},
    {"", "", "C.UTF-8", L"EN"},
    {"", "", "en_US.UTF-8", L"EN"},
    {"", "", "de_DE.UTF-8", L"EN"},
    {"", "", "fr_FR.UTF-8", L"FR"},   // French (France): the primary language decides
    {"", "", "fr_CA.UTF-8", L"FR"},
    {"", "", "fr_BE@euro", L"FR"},
    {"", "", "fr_CH", L"FR"},
    {"", "", "fr", L"FR"},
    {"", "", "FR_fr", L"FR"},
    {"", "", "ja_JP.UTF-8", L"JP"},
    {"", "", "ja_JP.eucJP", L"JP"},
    {"", "", "ja", L"JP"},
    {"", "", "fra", L"EN"},            // not the two-letter code
    {"", "", "frisian", L"EN"},
    {"", "", "jam", L"EN"},
    {"", "fr_FR.UTF-8", "en_US.UTF-8", L"FR"},   // LC_MESSAGES over LANG
    {"", "en_GB.UTF-8", "fr_FR.UTF-8", L"EN"},
    {"ja_JP.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", L"JP"},   // LC_ALL over both
    {"C", "fr_FR.UTF-8", "ja_JP.UTF-8", L"EN"},
    {"", "", "fr_FR.UTF-8", L"FR"},
};

TEST(language_choice, locale_to_language)
{
    // Both sides are converted to UTF-8 so that gtest prints a failure as narrow text, and the
    // streamed message names all three variables of the failing case.
    for (const auto& c : locale_cases)
        EXPECT_EQ(vemi::to_utf8(language_code_for_locale({c.lc_all, c.lc_messages, c.lang})),
                  vemi::to_utf8(c.expected))
            << "LC_ALL=" << c.lc_all << " LC_MESSAGES=" << c.lc_messages << " LANG=" << c.lang;
}

// Pairs a stored language setting with LANG; LC_ALL and LC_MESSAGES are passed empty.
struct setting_case
{
    std::wstring_view setting;
    const char* lang;
    std::wstring_view expected;
};

// An empty setting falls back to the locale, and a known setting overrides it. An unknown setting
// such as "DE" gives EN, even when the locale would give FR.
constexpr setting_case setting_cases[] = {
    {L"", "fr_FR.UTF-8", L"FR"},
    {L"", "ja_JP.UTF-8", L"JP"},
    {L"", "en_US.UTF-8", L"EN"},
    {L"FR", "en_US.UTF-8", L"FR"},
    {L"EN", "fr_FR.UTF-8", L"EN"},
    {L"JP", "en_US.UTF-8", L"JP"},   // the setting selects Japanese as it selects French
    {L"JP", "fr_FR.UTF-8", L"JP"},
    {L"DE", "fr_FR.UTF-8", L"EN"},
};

TEST(language_choice, setting_over_locale)
{
    for (const auto& c : setting_cases)
        EXPECT_EQ(vemi::to_utf8(startup_language_code(c.setting, {"", "", c.lang})), vemi::to_utf8(c.expected))
            << "setting=" << vemi::to_utf8(c.setting) << " LANG=" << c.lang;
}

TEST(language_choice, reads_the_process_variables)
{
    const char* saved_all = std::getenv("LC_ALL");
    const char* saved_messages = std::getenv("LC_MESSAGES");
    const char* saved_lang = std::getenv("LANG");
    // The values are copied at once, because a later setenv or unsetenv may overwrite the string
    // that getenv returned.
    const std::string restore_all = saved_all ? saved_all : "";
    const std::string restore_messages = saved_messages ? saved_messages : "";
    const std::string restore_lang = saved_lang ? saved_lang : "";

    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    // LC_ALL is unset here, and process_locale_environment reads it as an empty string.
    const locale_environment read = vemi::core::process_locale_environment();
    EXPECT_EQ(read.lc_all, "");
    EXPECT_EQ(read.lc_messages, "ja_JP.UTF-8");
    EXPECT_EQ(read.lang, "fr_FR.UTF-8");
    // LC_MESSAGES set to Japanese wins over LANG set to French, so the result is JP.
    EXPECT_EQ(language_code_for_locale(read), L"JP");

    // A null saved pointer means the variable was originally unset, so it is unset again rather
    // than set to "". Only EXPECT checks come before this point, so the restore still runs after a
    // failed check.
    const auto put_back = [](const char* name, const char* saved, const std::string& value) {
        if (saved)
            ::setenv(name, value.c_str(), 1);
        else
            ::unsetenv(name);
    };
    put_back("LC_ALL", saved_all, restore_all);
    put_back("LC_MESSAGES", saved_messages, restore_messages);
    put_back("LANG", saved_lang, restore_lang);
}

} // namespace
