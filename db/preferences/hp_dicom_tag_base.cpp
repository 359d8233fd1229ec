/*
 * Provides the clone and the factory for hanging-protocol tag conditions, instantiated for wchar_t
 * and char.
 */
#include "db/preferences/hp_dicom_tag_base.h"

namespace vemi::db {

template <typename Char>
std::shared_ptr<hp_dicom_tag_base<Char>> hp_dicom_tag_base<Char>::clone() const
{
    // The factory does not take `reserved`, so it is copied after the new condition is built.
    auto copy = create_hp_dicom_tag<Char>(tag, label, dictionary_name, value);
    copy->reserved = reserved;
    return copy;
}

template <typename Char>
std::shared_ptr<hp_dicom_tag_base<Char>> create_hp_dicom_tag(std::int32_t tag, const std::basic_string<Char>& label,
                                                             const std::basic_string<Char>& dictionary_name,
                                                             const std::basic_string<Char>& value)
{
    // The condition's `reserved` field keeps its default of 0.
    auto condition = std::make_shared<hp_dicom_tag_base<Char>>();
    condition->tag = tag;
    condition->label = label;
    condition->dictionary_name = dictionary_name;
    condition->value = value;
    return condition;
}

template class hp_dicom_tag_base<wchar_t>;
template class hp_dicom_tag_base<char>;
template std::shared_ptr<hp_dicom_tag_base<wchar_t>> create_hp_dicom_tag<wchar_t>(std::int32_t, const std::wstring&,
                                                                                 const std::wstring&,
                                                                                 const std::wstring&);
template std::shared_ptr<hp_dicom_tag_base<char>> create_hp_dicom_tag<char>(std::int32_t, const std::string&,
                                                                           const std::string&, const std::string&);

} // namespace vemi::db
