#pragma once

// Storing text values with a character set: the choice of component, the
// normalisation and extension of the Specific Character Set (0008,0005) and
// the assembly of person names, plus the store rules that the element
// setters of data sets, sequence items and files share.  Stateless; the
// setters call them under their object's lock.

#include "dicom/text/dicom_charset_conversion.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vemi {

// Encodes `text` (UTF-8) with the charset's only component, or with its first
// component that can encode the text, or with its first component.
std::string encode_text_for_charset(const std::shared_ptr<application>& app, std::string_view active_escape,
                                    std::string_view final_escape, std::string_view text,
                                    const dicom_charset& charset, dicom_term_list* terms);

// A first term naming a multi-byte component of a set that also has a
// single-byte component (Japanese) gets that component's term put in front.
// True when `value` was rewritten.
bool normalize_charset_value(const std::shared_ptr<application>& app, std::string& value);

// `base` with the terms appended that it does not hold yet, neither as the
// same text nor as another name of the same component; a first term of the
// default repertoire is written as an empty first value.
std::string merge_charset_terms(const std::shared_ptr<application>& app, std::string_view base,
                                const dicom_term_list& terms);

using encoded_person_name_group = std::array<std::string, 5>;

// Joins separately encoded components into one PN value and merges the
// escape sequences between them (an escape repeated before text of the same
// component is written once; an escape followed by no text is dropped).
std::string assemble_encoded_person_name(const std::shared_ptr<application>& app,
                                         const encoded_person_name_group& alphabetic,
                                         const encoded_person_name_group& ideographic,
                                         const encoded_person_name_group& phonetic);

// What a text store reads and writes.  The Specific Character Set belongs to
// the root owner (the data set or file); the element to the object stored into.
struct dicom_text_store_access
{
    // (0008,0005) as stored; false when absent.
    std::function<bool(std::string& value)> get_charset_value;
    std::function<bool(const std::string& value)> set_charset_value;
    // The element's current value decoded to UTF-8; false when absent.
    std::function<bool(std::uint32_t tag, std::string_view vr, std::string_view charset_value, std::string& out)>
        get_current_value;
    // Stores the encoded bytes (create if missing); false when refused.
    std::function<bool(std::uint32_t tag, std::string_view vr, const std::string& bytes)> store_value;
};

// Stores the UTF-8 `text` as the value of `tag` with the character-set rules:
// 0 on success (also when nothing had to change), 600 when the text must be
// in the default repertoire and is not, 602 when a store was refused.
int store_dicom_text(const std::shared_ptr<application>& app, const dicom_text_store_access& access,
                     std::uint32_t tag, std::string_view vr, std::string_view text, std::wstring_view charset_id);

} // namespace vemi
