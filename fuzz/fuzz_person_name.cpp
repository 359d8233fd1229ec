// Person-name decoding: the value decoded under a Specific Character Set
// value picked by the first byte, then split, formatted for display and
// checked against the default and the picked character sets.

#include "fuzz_support.h"

#include "charset_values.h"
#include "core/application.h"
#include "core/text/text_utils.h"
#include "dicom/dicom_manager.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/text/person_name.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    if (size == 0)
        return 0;
    auto app = fuzz::fuzz_application();
    // Byte 0 only picks the Specific Character Set value, wrapping by the table's count so that
    // every byte value names some entry; the remaining bytes, possibly none, are the raw element
    // value.
    const char* charset_value = fuzz::charset_values[data[0] % fuzz::charset_value_count];
    const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::wstring value = decode_dicom_string_w(app, raw, from_utf8(charset_value));
    format_person_name_for_display(value);
    person_name_group groups[3];
    parse_person_name(value, groups[0], groups[1], groups[2]);
    // The checks write the failing group and component here; the same two variables are passed to
    // every check below and are not reset between them.
    int group = 0, component = 0;
    check_person_name_length(groups[0], groups[1], groups[2], &group);
    check_person_name_charset(app, nullptr, groups, &group, &component);
    auto& manager = *app->get_dicom_manager();
    std::string first_term(charset_value);
    // A value may list several defined terms separated by backslashes; only the first is looked
    // up, and a value without one stays whole because find gives npos and substr then takes
    // everything.
    first_term = first_term.substr(0, first_term.find('\\'));
    dicom_charset_info* info = nullptr;
    // The picked character set is checked only when the manager knows its first term.
    if (dicom_charset* charset = manager.find_charset_info_by_defined_term(first_term, &info))
        check_person_name_charset(app, charset, groups, &group, &component);
    format_person_name(groups[0], groups[1], groups[2]);

    person_name_group_utf8 utf8_groups[3];
    // The same raw bytes also go through the UTF-8 decoder, so both paths see identical input.
    const std::string utf8 = decode_dicom_string_utf8(app, raw, charset_value);
    parse_person_name_utf8(utf8, utf8_groups[0], utf8_groups[1], utf8_groups[2]);
    check_person_name_charset_utf8(app, nullptr, utf8_groups, &group, &component);
    // Comparing the groups with themselves exercises the comparison without needing a second name.
    person_names_equal_utf8(utf8_groups, utf8_groups);
    return 0;
}
