#include "database/page/patient_fields.h"

#include "database/page/natural_compare.h"

#include <algorithm>

namespace vemi {

std::wstring patient_sex_from_text(const base_wnd* window, const std::wstring& text)
{
    if (text.empty())
        return {};
    for (const wchar_t* code : {L"M", L"F", L"O"})
        if (localize_patient_sex(window, code) == text)
            return code;
    return {};
}

void read_person_name_items(const std::function<std::wstring(int)>& item_text, person_name_group (&groups)[3])
{
    const int firsts[] = {6, 12, 18};
    for (int g = 0; g < 3; ++g)
        for (int c = 0; c < 5; ++c)
            groups[g][std::size_t(c)] = item_text(firsts[g] + c);
}

void add_charset_term(std::wstring& list, const std::wstring& id)
{
    if (id.empty())
        return;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(L'\\', start), list.size());
        if (list.compare(start, end - start, id) == 0 && !list.empty())
            return;
        start = end + 1;
    }
    if (!list.empty())
        list += L'\\';
    list += id;
}

} // namespace vemi
