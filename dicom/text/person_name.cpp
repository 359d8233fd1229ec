/*
 * Implements the person-name operations once as templates over the string type, so the wide-text
 * and UTF-8 entry points share one body each. Parsing cuts a value into three groups with
 * split_groups and then each group into five components with split_group; formatting runs the
 * other way, with format_group then join_groups. check_charset holds names to the default
 * repertoire when no charset, or the manager's default one, is given. Otherwise it applies a
 * multi-byte test to the alphabetic group and then requires each non-empty component to survive a
 * round trip through at least one of the charset's code pages.
 */
#include "dicom/text/person_name.h"

#include "core/application.h"
#include "core/text/person_name_display.h"
#include "core/text/text_utils.h"
#include "dicom/dicom_charset.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/text/dicom_code_pages.h"
#include "dicom/dicom_manager.h"

namespace vemi {

namespace {

using person_name_rules::split_group;
using person_name_rules::split_groups;
using person_name_rules::strip_trailing_carets;

// Walks from the last component back, so trailing empty components add nothing until a non-empty
// one is met; after that every component, empty or not, puts a "^" in front. Example:
// Smith,"","",Dr,"" gives "Dr", then "^Dr", then "^^Dr", then "Smith^^^Dr".
template <typename String>
String format_group(const std::array<String, 5>& group)
{
    using Char = typename String::value_type;
    String text;
    for (std::size_t i = group.size(); i-- > 0;) {
        if (!group[i].empty()) {
            if (!text.empty())
                text.insert(text.begin(), Char('^'));
            text.insert(0, group[i]);
        } else if (!text.empty()) {
            text.insert(text.begin(), Char('^'));
        }
    }
    return text;
}

// The first group is always written, even when empty, so ("", "B", "") gives "=B" and ("A", "",
// "C") gives "A==C".
template <typename String, typename View>
String join_groups(View a, View b, View c)
{
    using Char = typename String::value_type;
    String value(a);
    if (!b.empty()) {
        value.push_back(Char('='));
        value.append(b);
        if (!c.empty()) {
            value.push_back(Char('='));
            value.append(c);
        }
    } else if (!c.empty()) {
        value.push_back(Char('='));
        value.push_back(Char('='));
        value.append(c);
    }
    return value;
}

template <typename String, typename View>
void parse_name(View value, std::array<String, 5>& a, std::array<String, 5>& b, std::array<String, 5>& c)
{
    String ta, tb, tc;
    split_groups<String, View>(value, ta, tb, tc);
    split_group<String, View>(View(ta), a);
    split_group<String, View>(View(tb), b);
    split_group<String, View>(View(tc), c);
}

// Exact comparison of all 15 components with no trimming or case folding; returns int 1 or 0 to
// match the public functions.
template <typename String>
int names_equal(const std::array<String, 5> (&a)[3], const std::array<String, 5> (&b)[3])
{
    for (int g = 0; g < 3; ++g)
        for (int c = 0; c < 5; ++c)
            if (a[g][c] != b[g][c])
                return 0;
    return 1;
}

// Component access for the two string types of the charset check.
std::string as_utf8(const std::wstring& text) { return to_utf8(text); }
const std::string& as_utf8(const std::string& text) { return text; }

// Round-trip test: the text converted to the code page's bytes and back must equal the original,
// so any character that is lost or replaced fails it.
bool survives_code_page(const std::wstring& text, int code_page)
{
    return dicom_bytes_to_wide(dicom_wide_to_bytes(text, code_page), code_page) == text;
}
bool survives_code_page(const std::string& text, int code_page)
{
    // The UTF-8 form converts to wide text for the code page and compares again in UTF-8.
    return to_utf8(dicom_bytes_to_wide(dicom_wide_to_bytes(from_utf8(text), code_page), code_page)) == text;
}

template <typename String>
int check_charset(const std::shared_ptr<application>& app, const dicom_charset* charset,
                  const std::array<String, 5> (&groups)[3], int* group_index, int* component_index)
{
    // Either index pointer may be null; the code is returned whether or not the indices were
    // written.
    auto fail = [&](int code, int g, int c) {
        if (group_index)
            *group_index = g;
        if (component_index)
            *component_index = c;
        return code;
    };
    const auto manager = app ? app->get_dicom_manager() : nullptr;
    // Without an application or manager, only a null charset counts as the default set.
    const bool is_default = !charset || (manager && charset == manager->get_default_charset());
    if (is_default) {
        for (int g = 0; g < 3; ++g)
            for (int c = 0; c < 5; ++c)
                if (!is_default_repertoire(as_utf8(groups[g][c])))
                    return fail(person_name_outside_default_repertoire, g, c);
        return person_name_charset_valid;
    }
    // This test runs before the round-trip loop, so its error wins over an unencodable component
    // found later. Only the alphabetic group is tested, against each component whose single_byte
    // is zero.
    for (const auto& info : charset->infos) {
        if (info->single_byte != 0)
            continue;
        for (int c = 0; c < 5; ++c)
            if (uses_multibyte_set(app, as_utf8(groups[0][c]), info->code_page))
                return fail(person_name_needs_multibyte_alphabetic, 0, c);
    }
    // Group-major order, so the reported failure is the first in alphabetic, ideographic, phonetic
    // order; empty components never fail.
    for (int g = 0; g < 3; ++g) {
        for (int c = 0; c < 5; ++c) {
            const String& component = groups[g][c];
            if (component.empty())
                continue;
            bool survives = false;
            for (const auto& info : charset->infos) {
                if (survives_code_page(component, info->code_page)) {
                    survives = true;
                    break;
                }
            }
            // A component passes when any one component of the charset can hold it whole; mixing
            // code pages within one component is not accepted.
            if (!survives)
                return fail(person_name_outside_charset, g, c);
        }
    }
    return person_name_charset_valid;
}

} // namespace

std::wstring format_person_name_group(const person_name_group& group)
{
    return format_group(group);
}

std::string format_person_name_group_utf8(const person_name_group_utf8& group)
{
    return format_group(group);
}

void split_person_name_group(std::wstring_view text, person_name_group& group)
{
    split_group<std::wstring, std::wstring_view>(text, group);
}

void split_person_name_group_utf8(std::string_view text, person_name_group_utf8& group)
{
    split_group<std::string, std::string_view>(text, group);
}

std::wstring format_person_name(const person_name_group& alphabetic, const person_name_group& ideographic,
                                const person_name_group& phonetic)
{
    return join_person_name_groups(format_group(alphabetic), format_group(ideographic), format_group(phonetic));
}

std::wstring join_person_name_groups(std::wstring_view alphabetic, std::wstring_view ideographic,
                                     std::wstring_view phonetic)
{
    return join_groups<std::wstring, std::wstring_view>(alphabetic, ideographic, phonetic);
}

std::string join_person_name_groups_utf8(std::string_view alphabetic, std::string_view ideographic,
                                         std::string_view phonetic)
{
    return join_groups<std::string, std::string_view>(alphabetic, ideographic, phonetic);
}

void split_person_name_groups(std::wstring_view value, std::wstring& alphabetic, std::wstring& ideographic,
                              std::wstring& phonetic)
{
    split_groups<std::wstring, std::wstring_view>(value, alphabetic, ideographic, phonetic);
    // Only this whole-value split removes trailing carets; parse_name leaves them to split_group.
    strip_trailing_carets(alphabetic);
    strip_trailing_carets(ideographic);
    strip_trailing_carets(phonetic);
}

void parse_person_name(std::wstring_view value, person_name_group& alphabetic, person_name_group& ideographic,
                       person_name_group& phonetic)
{
    parse_name<std::wstring, std::wstring_view>(value, alphabetic, ideographic, phonetic);
}

void parse_person_name_utf8(std::string_view value, person_name_group_utf8& alphabetic,
                            person_name_group_utf8& ideographic, person_name_group_utf8& phonetic)
{
    parse_name<std::string, std::string_view>(value, alphabetic, ideographic, phonetic);
}

int check_person_name_length(const person_name_group& alphabetic, const person_name_group& ideographic,
                             const person_name_group& phonetic, int* group_index)
{
    const person_name_group* groups[] = {&alphabetic, &ideographic, &phonetic};
    for (int g = 0; g < 3; ++g) {
        // The length is measured on the formatted group, separators included, in wchar_t units.
        // Only the first group over 64 is reported, and the loop stops there.
        if (format_person_name_group(*groups[g]).size() > person_name_group_max_length) {
            if (group_index)
                *group_index = g;
            return 0;
        }
    }
    return 1;
}

int person_names_equal(const person_name_group (&a)[3], const person_name_group (&b)[3])
{
    return names_equal(a, b);
}

int person_names_equal_utf8(const person_name_group_utf8 (&a)[3], const person_name_group_utf8 (&b)[3])
{
    return names_equal(a, b);
}

int check_person_name_charset(const std::shared_ptr<application>& app, const dicom_charset* charset,
                              const person_name_group (&groups)[3], int* group_index, int* component_index)
{
    return check_charset(app, charset, groups, group_index, component_index);
}

int check_person_name_charset_utf8(const std::shared_ptr<application>& app, const dicom_charset* charset,
                                   const person_name_group_utf8 (&groups)[3], int* group_index,
                                   int* component_index)
{
    return check_charset(app, charset, groups, group_index, component_index);
}

} // namespace vemi
