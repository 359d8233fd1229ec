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

} // namespace person_name_rules

// Components joined by one space (empty ones skipped), then the alphabetic
// group, " = " and the ideographic group when that is not empty, " = " and
// the phonetic group when that is not empty.  An empty alphabetic group
// still leads: "=Yamada" shows as " = Yamada".
std::wstring format_person_name_for_display(std::wstring_view value);
// The same rule on three group texts kept apart (a patient record's name
// fields).
std::wstring format_person_name_groups_for_display(std::wstring_view alphabetic, std::wstring_view ideographic,
                                                   std::wstring_view phonetic);
// The same text appended to `out` (one buffer for many names).
void append_person_name_groups_for_display(std::wstring& out, std::wstring_view alphabetic,
                                           std::wstring_view ideographic, std::wstring_view phonetic);

} // namespace vemi
