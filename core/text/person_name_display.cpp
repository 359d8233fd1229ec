#include "core/text/person_name_display.h"

namespace vemi {

namespace {

std::wstring group_for_display(std::wstring_view group_text)
{
    std::wstring out;
    if (group_text.empty())
        return out;
    std::array<std::wstring, 5> group;
    person_name_rules::split_group<std::wstring, std::wstring_view>(group_text, group);
    for (const std::wstring& component : group) {
        if (component.empty())
            continue;
        if (!out.empty())
            out.push_back(L' ');
        out += component;
    }
    return out;
}

} // namespace

std::wstring format_person_name_for_display(std::wstring_view value)
{
    std::wstring a, b, c;
    person_name_rules::split_groups<std::wstring, std::wstring_view>(value, a, b, c);
    person_name_rules::strip_trailing_carets(a);
    person_name_rules::strip_trailing_carets(b);
    person_name_rules::strip_trailing_carets(c);
    return format_person_name_groups_for_display(a, b, c);
}

std::wstring format_person_name_groups_for_display(std::wstring_view alphabetic, std::wstring_view ideographic,
                                                   std::wstring_view phonetic)
{
    std::wstring out = group_for_display(alphabetic);
    const std::wstring b = group_for_display(ideographic);
    const std::wstring c = group_for_display(phonetic);
    if (!b.empty())
        out += L" = " + b;
    if (!c.empty())
        out += L" = " + c;
    return out;
}

} // namespace vemi
