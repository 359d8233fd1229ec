#pragma once

// Conversion of DICOM string values between the bytes of a Specific
// Character Set (0008,0005) and Unicode, and the checks that decide whether a
// text fits a set.  Free operations over the DICOM manager's charset table,
// reached through the application; they keep no state, so any thread may
// call them.  Escapes, terms and encoded values are byte strings; texts are
// UTF-8 unless wide.  None throws for bad input; decoding never fails.

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemi {

class application;
class dicom_manager;
class dicom_charset;
class dicom_charset_info;

using dicom_charset_info_list = std::vector<const dicom_charset_info*>;
using dicom_term_list = std::vector<std::string>;

// ---- decoding ---------------------------------------------------------------

// Decodes `raw` in the set named by `charset_value` (backslash-separated
// defined terms; the first is in force at the start, ISO 2022 escapes switch
// between the components).  A term or escape the table lacks falls back to
// the default set.  When `used` is given, each component that decoded a
// non-empty piece is appended once.
std::wstring decode_dicom_string(const std::shared_ptr<application>& app, std::string_view raw,
                                 std::string_view charset_value, dicom_charset_info_list* used = nullptr);
std::wstring decode_dicom_string_w(const std::shared_ptr<application>& app, std::string_view raw,
                                   std::wstring_view charset_value);
// The same with the manager at hand: a thread decoding many values (a folder
// scan's reader) does not take the manager from the application for each.
std::wstring decode_dicom_string(dicom_manager& manager, std::string_view raw, std::string_view charset_value,
                                 dicom_charset_info_list* used = nullptr);
std::string decode_dicom_string_utf8(const std::shared_ptr<application>& app, std::string_view raw,
                                     std::string_view charset_value, dicom_charset_info_list* used = nullptr);

// The escape at `position` of `raw` (3 bytes, else 4); null and an empty
// `escape` when none is recognised or fewer than 3 bytes remain.
dicom_charset* read_escape_sequence(dicom_manager& manager, std::string_view raw, std::size_t position,
                                    dicom_charset_info** info, std::string& escape);
// A piece longer than 2 bytes that starts with ESC ) I becomes ESC ( I and
// its bytes 0xA1..0xDF are lowered by 0x80.
void katakana_g1_to_g0(std::string& piece);
std::wstring convert_piece_to_wide(const dicom_charset_info& info, std::string_view piece);

// ---- encoding ---------------------------------------------------------------

// Encodes the UTF-8 `text` with one component, for a value whose first term
// has the given active and final escapes; the terms of the components used
// are appended to `terms` when given.  An empty text gives an empty result.
std::string encode_with_charset_info(const std::shared_ptr<application>& app, std::string_view text,
                                     const dicom_charset_info& info, std::string_view active_escape,
                                     std::string_view final_escape, dicom_term_list* terms);

void katakana_g0_to_g1(std::string& bytes);
void drop_leading_active_escape(std::string& bytes, std::string_view active_escape);
void prefix_designation_escape(std::string& bytes, std::string_view designation_escape,
                               std::string_view active_escape);
void append_final_escape(dicom_manager& manager, std::string& bytes, std::string_view designation_escape,
                         std::string_view final_escape);
void ascii_escape_to_roman(std::string& bytes);
void remove_redundant_escapes(dicom_manager& manager, std::string& bytes, std::string_view active_escape);
void collect_used_terms(dicom_manager& manager, std::string_view bytes, std::string_view active_escape,
                        dicom_term_list& terms);

// ---- checks and choice of a set -----------------------------------------------

// True when every byte is one of the 90 characters of the default repertoire
// (printable ASCII without ` { | } ~); true for an empty text.
bool is_default_repertoire(std::string_view text);
bool can_encode_with_charset_info(const std::shared_ptr<application>& app, std::string_view text,
                                  const dicom_charset_info& info, std::string_view active_escape);
bool fits_code_page(std::wstring_view text, int code_page);
bool uses_multibyte_set(const std::shared_ptr<application>& app, std::string_view text, int code_page);
// The first charset of the backslash-separated id list that holds `text`;
// an empty list means the default set alone.  Null when none does.
dicom_charset* find_charset_for_text(const std::shared_ptr<application>& app, std::wstring_view text,
                                     std::wstring_view charset_ids);
dicom_charset* find_any_charset_for_text(const std::shared_ptr<application>& app, std::wstring_view text);
// The first charset of the whole table that holds every one of `texts`;
// null when none does.
dicom_charset* find_any_charset_for_texts(const std::shared_ptr<application>& app,
                                          const std::list<std::wstring>& texts);

} // namespace vemi
