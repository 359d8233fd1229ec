/*
 * Formats a DICOM person name for display by splitting it into its three groups, dropping trailing
 * carets, and joining the pieces through the shared formatter.
 */
#include "core/text/person_name_display.h"

namespace vemi {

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
    // The extra 6 covers two " = " leads; each space between components stands in for a caret, so
    // the result never outgrows this.
    out.reserve(alphabetic.size() + ideographic.size() + phonetic.size() + 6);
    put_person_name_groups_for_display(alphabetic, ideographic, phonetic, [&out](std::wstring_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

} // namespace vemi
