#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi::db {

// One tag condition of a hanging-protocol viewport: the image shown first
// must hold `value` in element `tag` (group in the high 16 bits, element in
// the low 16 bits).  `dictionary_name` is the data dictionary's name of the
// tag and `label` the text an editor shows for it; `reserved` is always 0.
template <typename Char>
class hp_dicom_tag_base : public std::enable_shared_from_this<hp_dicom_tag_base<Char>>
{
public:
    using string_type = std::basic_string<Char>;

    // A new condition holding the same values.
    std::shared_ptr<hp_dicom_tag_base> clone() const;

    std::int32_t tag = 0;
    string_type dictionary_name;
    std::int32_t reserved = 0;
    string_type value;
    string_type label;
};

// A new condition with `reserved` 0.
template <typename Char>
std::shared_ptr<hp_dicom_tag_base<Char>> create_hp_dicom_tag(std::int32_t tag, const std::basic_string<Char>& label,
                                                             const std::basic_string<Char>& dictionary_name,
                                                             const std::basic_string<Char>& value);

extern template class hp_dicom_tag_base<wchar_t>;
extern template class hp_dicom_tag_base<char>;

} // namespace vemi::db
