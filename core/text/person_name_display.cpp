#include "core/text/person_name_display.h"

namespace vemi {

namespace {

// Appends the group's components joined by one space (empty ones skipped);
// false when it appended nothing.  Without a copy per component: the studies
// list makes this text for every row when it sorts by name.
bool append_group_for_display(std::wstring& out, std::wstring_view text)
{
    constexpr std::size_t components = 5;
    bool appended = false;
    for (std::size_t i = 0; i < components && !text.empty(); ++i) {
        const std::size_t caret = text.find(L'^');
        std::wstring_view component = text;
        if (i == components - 1 || caret == std::wstring_view::npos) {
            text = {};
        } else {
            component = text.substr(0, caret);
            text.remove_prefix(caret + 1);
        }
        if (component.empty())
            continue;
        if (appended)
            out.push_back(L' ');
        out.append(component);
        appended = true;
    }
    return appended;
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
    std::wstring out;
    out.reserve(alphabetic.size() + ideographic.size() + phonetic.size() + 6);
    append_person_name_groups_for_display(out, alphabetic, ideographic, phonetic);
    return out;
}

void append_person_name_groups_for_display(std::wstring& out, std::wstring_view alphabetic,
                                           std::wstring_view ideographic, std::wstring_view phonetic)
{
    append_group_for_display(out, alphabetic);
    for (const std::wstring_view group : {ideographic, phonetic}) {
        const std::size_t before = out.size();
        out += L" = ";
        if (!append_group_for_display(out, group))
            out.resize(before);
    }
}

} // namespace vemi
