#pragma once

// The splitting rules of DICOM person names (PN) and their display form, the
// one implementation the DICOM layer and the preference items share.  A name
// is up to three groups separated by "=" (alphabetic, ideographic,
// phonetic), each of up to five components separated by "^".  Stateless;
// any thread may call them.

#include <array>
#include <string>
#include <string_view>

namespace vemi {

namespace person_name_rules {

// Cut at the first four "^"; the fifth component keeps the rest.
template <typename String, typename View>
void split_group(View text, std::array<String, 5>& group)
{
    using Char = typename String::value_type;
    for (auto& component : group)
        component.clear();
    for (std::size_t i = 0; i < group.size() && !text.empty(); ++i) {
        const std::size_t caret = text.find(Char('^'));
        if (i == group.size() - 1 || caret == View::npos) {
            group[i] = String(text);
            return;
        }
        group[i] = String(text.substr(0, caret));
        text.remove_prefix(caret + 1);
    }
}

// Cut at the first two "=" (a third stays in the phonetic group).
template <typename String, typename View>
void split_groups(View value, String& a, String& b, String& c)
{
    using Char = typename String::value_type;
    a.clear();
    b.clear();
    c.clear();
    if (value.empty())
        return;
    const std::size_t first = value.find(Char('='));
    if (first == View::npos) {
        a = String(value);
        return;
    }
    a = String(value.substr(0, first));
    const View rest = value.substr(first + 1);
    const std::size_t second = rest.find(Char('='));
    if (second == View::npos) {
        b = String(rest);
        return;
    }
    b = String(rest.substr(0, second));
    c = String(rest.substr(second + 1));
}

template <typename String>
void strip_trailing_carets(String& text)
{
    using Char = typename String::value_type;
    while (!text.empty() && text.back() == Char('^'))
        text.pop_back();
}

// A group's display pieces in order: its components, empty ones skipped,
// one space between two and `lead` before the first, each handed to `put`,
// which answers whether it wants more; false when it wanted no more.
template <typename Put>
bool put_group_for_display(std::wstring_view text, std::wstring_view lead, Put& put)
{
    constexpr std::size_t components = 5;
    bool shown = false;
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
        if (!put(shown ? std::wstring_view(L" ") : lead))
            return false;
        shown = true;
        if (!put(component))
            return false;
    }
    return true;
}

} // namespace person_name_rules

// The display text of three group texts (a patient record's name fields)
// piece by piece, as format_person_name_groups_for_display joins them:
// `put(std::wstring_view)` answers whether it wants more.
template <typename Put>
void put_person_name_groups_for_display(std::wstring_view alphabetic, std::wstring_view ideographic,
                                        std::wstring_view phonetic, Put&& put)
{
    if (!person_name_rules::put_group_for_display(alphabetic, {}, put))
        return;
    for (const std::wstring_view group : {ideographic, phonetic})
        if (!person_name_rules::put_group_for_display(group, L" = ", put))
            return;
}

// Components joined by one space (empty ones skipped), then the alphabetic
// group, " = " and the ideographic group when that is not empty, " = " and
// the phonetic group when that is not empty.  An empty alphabetic group
// still leads: "=Yamada" shows as " = Yamada".
std::wstring format_person_name_for_display(std::wstring_view value);
// The same rule on three group texts kept apart (a patient record's name
// fields).
std::wstring format_person_name_groups_for_display(std::wstring_view alphabetic, std::wstring_view ideographic,
                                                   std::wstring_view phonetic);

} // namespace vemi
