/*
 * Builds the character-set tables the DICOM manager holds: each charset owns one or more
 * components, each pairing defined terms with a code page and escape byte strings. add_info turns
 * fixed four-byte escape arrays into byte strings and picks which escape designates the component.
 * build_charset_table fills DEFAULT, ten single-byte sets, JAPANESE and UNICODE in that order.
 * build_decoding_only_charsets adds Korean and Chinese components without display names.
 */
#include "dicom/dicom_charset.h"

#include "core/application.h"
#include "core/text/localisation_table.h"

namespace vemi {

dicom_charset_info::~dicom_charset_info() = default;
dicom_charset::~dicom_charset() = default;

namespace {

// Every zero byte is dropped wherever it sits, so {ESC,'(','B',0} yields three bytes, a four-byte
// escape keeps all four, and {0,0,0,0} yields an empty string.
std::string escape_bytes(const char (&bytes)[4])
{
    std::string out;
    for (char b : bytes)
        if (b != 0)
            out.push_back(b);
    return out;
}

// The id is always set; without an application the display name stays empty.
std::unique_ptr<dicom_charset> add_charset(const application* app, const wchar_t* id, const char* name_key)
{
    auto charset = std::make_unique<dicom_charset>();
    charset->id = id;
    if (app)
        charset->name = app->get_localisation_table()[name_key];
    return charset;
}

constexpr char ESC = 0x1B;

} // namespace

dicom_charset_info& dicom_charset::add_info(int code_page, std::string_view plain_term,
                                            std::string_view extended_term, int single_byte,
                                            const char (&first_escape)[4], const char (&second_escape)[4],
                                            int selector, const char (&final_escape)[4])
{
    auto info = std::make_unique<dicom_charset_info>();
    info->single_byte = single_byte;
    info->code_page = code_page;
    info->g0_escape = escape_bytes(first_escape);
    info->g1_escape = escape_bytes(second_escape);
    info->extended_term = extended_term;
    info->plain_term = plain_term;
    // Example: the DEFAULT call passes selector 1, so its designation escape is its second escape;
    // the second Japanese component passes 0 and is designated by its first escape.
    info->designation_escape = selector != 0 ? info->g1_escape : info->g0_escape;
    info->final_escape = escape_bytes(final_escape);
    // The returned reference stays valid when later add_info calls grow the vector, because each
    // component lives in its own heap block.
    infos.push_back(std::move(info));
    return *infos.back();
}

dicom_charset_list build_charset_table(const application* app)
{
    struct single_row
    {
        const wchar_t* id;
        const char* key;
        int code_page;
        const char* plain;
        const char* extended;
        char final_letter; // the ESC - x of the upper half
    };
    static constexpr single_row iso8859[] = {
        {L"LATIN1", "DICOM_CHARSET_LATIN1", 28591, "ISO_IR 100", "ISO 2022 IR 100", 'A'},
        {L"LATIN2", "DICOM_CHARSET_LATIN2", 28592, "ISO_IR 101", "ISO 2022 IR 101", 'B'},
        {L"LATIN3", "DICOM_CHARSET_LATIN3", 28593, "ISO_IR 109", "ISO 2022 IR 109", 'C'},
        {L"LATIN4", "DICOM_CHARSET_LATIN4", 28594, "ISO_IR 110", "ISO 2022 IR 110", 'D'},
        {L"LATIN5", "DICOM_CHARSET_LATIN5", 28599, "ISO_IR 148", "ISO 2022 IR 148", 'M'},
        {L"CYRILLIC", "DICOM_CHARSET_CYRILLIC", 28595, "ISO_IR 144", "ISO 2022 IR 144", 'L'},
        {L"ARABIC", "DICOM_CHARSET_ARABIC", 28596, "ISO_IR 127", "ISO 2022 IR 127", 'G'},
        {L"GREEK", "DICOM_CHARSET_GREEK", 28597, "ISO_IR 126", "ISO 2022 IR 126", 'F'},
        {L"HEBREW", "DICOM_CHARSET_HEBREW", 28598, "ISO_IR 138", "ISO 2022 IR 138", 'H'},
        {L"THAI", "DICOM_CHARSET_THAI", 874, "ISO_IR 166", "ISO 2022 IR 166", 'T'},
    };

    dicom_charset_list table;

    auto def = add_charset(app, L"DEFAULT", "DICOM_CHARSET_DEFAULT");
    // The default repertoire has an empty plain term and code page 0, and its three escapes are
    // the same three bytes.
    def->add_info(0, "", "ISO 2022 IR 6", 1, {ESC, '(', 'B', 0}, {ESC, '(', 'B', 0}, 1, {ESC, '(', 'B', 0});
    table.push_back(std::move(def));

    for (const single_row& row : iso8859) {
        auto charset = add_charset(app, row.id, row.key);
        // Each row builds its second and final escapes from its final letter, and selector 1 makes
        // that second escape the designation; every row shares the same first escape.
        charset->add_info(row.code_page, row.plain, row.extended, 1, {ESC, '(', 'B', 0},
                          {ESC, '-', row.final_letter, 0}, 1, {ESC, '-', row.final_letter, 0});
        table.push_back(std::move(charset));
    }

    // Four components, tried in this order; the last two are marked multi-byte (single_byte 0) and
    // have an empty final escape.
    auto japanese = add_charset(app, L"JAPANESE", "DICOM_CHARSET_JAPANESE");
    japanese->add_info(50221, "ISO_IR 13", "ISO 2022 IR 13", 1, {ESC, '(', 'I', 0}, {ESC, ')', 'I', 0}, 1,
                       {ESC, '(', 'J', 0});
    japanese->add_info(50221, "ISO_IR 14", "ISO 2022 IR 14", 1, {ESC, '(', 'J', 0}, {ESC, ')', 'J', 0}, 0,
                       {ESC, '(', 'J', 0});
    japanese->add_info(50222, "ISO_IR 87", "ISO 2022 IR 87", 0, {ESC, '$', 'B', 0}, {ESC, '$', ')', 'B'}, 0,
                       {0, 0, 0, 0});
    japanese->add_info(50222, "ISO_IR 159", "ISO 2022 IR 159", 0, {ESC, '$', '(', 'D'}, {ESC, '$', ')', 'D'}, 0,
                       {0, 0, 0, 0});
    table.push_back(std::move(japanese));

    auto unicode = add_charset(app, L"UNICODE", "DICOM_CHARSET_UNICODE");
    // All escapes are empty, so this component can be found only through its defined terms.
    unicode->add_info(65001, "ISO_IR 192", "ISO 2022 IR 192", 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0, 0});
    table.push_back(std::move(unicode));

    return table;
}

dicom_charset_list build_decoding_only_charsets()
{
    dicom_charset_list table;

    // No application is used here, so these charsets carry no display name.
    auto korean = std::make_unique<dicom_charset>();
    korean->id = L"KOREAN";
    korean->add_info(949, "ISO_IR 149", "ISO 2022 IR 149", 0, {0, 0, 0, 0}, {ESC, '$', ')', 'C'}, 1, {0, 0, 0, 0});
    table.push_back(std::move(korean));

    auto chinese = std::make_unique<dicom_charset>();
    chinese->id = L"CHINESE";
    chinese->add_info(936, "ISO_IR 58", "ISO 2022 IR 58", 0, {0, 0, 0, 0}, {ESC, '$', ')', 'A'}, 1, {0, 0, 0, 0});
    // These two components have empty extended terms, so only their plain terms can match them.
    chinese->add_info(54936, "GB18030", "", 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0, 0});
    chinese->add_info(936, "GBK", "", 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0, 0});
    table.push_back(std::move(chinese));

    return table;
}

} // namespace vemi
