/*
 * Compares identifier texts token by token so that numbers inside them order by value, and maps a
 * one-letter sex code to its localised word. natural_compare splits copies of both texts with
 * pop_natural_sort_token and stops at the first token pair that differs. Two digit runs compare as
 * saturated 64-bit values, and any other pair compares with ASCII-only case folding.
 */
#include "database/page/natural_compare.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/natural_sort.h"
#include "gui/base_wnd.h"

#include <cstdint>
#include <limits>

namespace vemi {

namespace {

// Expects digits only. The test checks whether value * 10 + digit would pass the maximum before
// computing it. "42" gives 42, while any run beyond the 64-bit range gives the maximum, so two
// such runs compare equal.
std::int64_t digit_run_value(const std::wstring& run)
{
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (wchar_t c : run) {
        const int digit = int(c - L'0');
        if (value > (top - digit) / 10)
            return top;
        value = value * 10 + digit;
    }
    return value;
}

std::uint16_t folded(wchar_t c)
{
    auto unit = static_cast<std::uint16_t>(c);
    // Only 0x41-0x5A ("A"-"Z") are folded; accented capitals keep their own units.
    if (unit >= 0x41 && unit <= 0x5A)
        unit = static_cast<std::uint16_t>(unit + 32);
    return unit;
}

int compare_folded(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = folded(a[i]);
        const auto y = folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

int natural_compare(const std::wstring& a, const std::wstring& b, int ascending)
{
    if (a.empty())
        return b.empty() ? 0 : -1;
    if (b.empty())
        return 1;
    // Copies are needed because popping a token removes it from the text.
    std::wstring left = a;
    std::wstring right = b;
    while (!left.empty() && !right.empty()) {
        int left_text = 1;
        int right_text = 1;
        const std::wstring x = pop_natural_sort_token(left, left_text);
        const std::wstring y = pop_natural_sort_token(right, right_text);
        int order = 0;
        // Both tokens are digit runs here. For "IM2" against "IM10", "IM" ties, then 2 < 10 gives
        // -1, or 1 when ascending is 0.
        if (!left_text && !right_text) {
            const std::int64_t vx = digit_run_value(x);
            const std::int64_t vy = digit_run_value(y);
            order = vx == vy ? 0 : (vx < vy ? -1 : 1);
        } else {
            order = compare_folded(x, y);
        }
        if (order != 0)
            return ascending ? order : -order;
    }
    // The texts are equal only when both ran out together. Otherwise the side with units left
    // orders first, whatever ascending says.
    if (left.empty() == right.empty())
        return 0;
    return left.empty() ? 1 : -1;
}

std::wstring localize_patient_sex(const base_wnd* window, const std::wstring& sex)
{
    const char* key = nullptr;
    // Codes must match the whole text and its case: "m" or "Male" gives an empty text.
    if (sex == L"M")
        key = "GEN_SEX_MALE";
    else if (sex == L"F")
        key = "GEN_SEX_FEMALE";
    else if (sex == L"O")
        key = "GEN_SEX_OTHER";
    if (!key || !window)
        return {};
    const auto& app = window->get_application();
    if (!app)
        return {};
    return app->get_localisation_table()[key];
}

std::wstring localize_patient_sex(const std::shared_ptr<base_wnd>& window, const std::wstring& sex)
{
    return localize_patient_sex(window.get(), sex);
}

} // namespace vemi
