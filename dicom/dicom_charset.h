#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class application;

// One component of a character set: one defined term and the code page that
// converts its bytes.  Escapes and terms are byte strings (ESC is 0x1B).
// Built once by the DICOM manager and read-only afterwards.
class dicom_charset_info
{
public:
    virtual ~dicom_charset_info();

    std::int32_t single_byte = 1;   // 0 for JIS X 0208, JIS X 0212 and UTF-8
    std::int32_t code_page = 0;     // 0: the ANSI code page
    std::string g0_escape;
    std::string g1_escape;
    std::string extended_term;      // "ISO 2022 IR n"
    std::string plain_term;         // "ISO_IR n"; empty for the default repertoire
    std::string designation_escape; // written in front of text of this component
    std::string final_escape;       // a value whose first term is this component ends in it
};

// One character set as offered to the user.  Owns its components, which the
// encoder tries in list order.
class dicom_charset
{
public:
    virtual ~dicom_charset();

    // Escape arguments are up to four bytes; a zero byte is skipped, so
    // shorter escapes pass zeros.  A non-zero selector makes the designation
    // escape a copy of the second escape, zero a copy of the first.
    dicom_charset_info& add_info(int code_page, std::string_view plain_term, std::string_view extended_term,
                                 int single_byte, const char (&first_escape)[4], const char (&second_escape)[4],
                                 int selector, const char (&final_escape)[4]);

    std::wstring id;   // "DEFAULT", "LATIN1", ... "UNICODE"
    std::wstring name; // display name, from the localisation table
    std::vector<std::unique_ptr<dicom_charset_info>> infos;
};

using dicom_charset_list = std::vector<std::unique_ptr<dicom_charset>>;

// The manager's table, in its fixed order (DEFAULT first); display names
// come from the application's localisation table (empty without one).
dicom_charset_list build_charset_table(const application* app);

// Components the table does not offer for storing text but that received
// data sets use (Korean, simplified Chinese): decoding falls back to them
// when the table has no match for a defined term or an escape.
dicom_charset_list build_decoding_only_charsets();

} // namespace vemi
