#include "db/preferences/preference_item_factory.h"

#include "db/preferences/annotation_set_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/window_level_base.h"

namespace vemi::db {

namespace {

// Widens an ASCII literal one character at a time, so that the same literals serve both char and
// wchar_t.
template <typename Char>
std::basic_string<Char> text(const char* ascii)
{
    return std::basic_string<Char>(ascii, ascii + std::char_traits<char>::length(ascii));
}

} // namespace

template <typename Char>
std::shared_ptr<preference_item_base<Char>> create_preference_item(const std::basic_string<Char>& type,
                                                                   const std::basic_string<Char>& version)
{
    // The version is checked first: a known code in any other version also gets null, so its item
    // stays unknown and is written back as its raw bytes.
    if (version != text<Char>("1.0.0.0"))
        return nullptr;
    // Each kind is made empty through its create; resolve_unknown_items then fills it through
    // assign.
    if (type == text<Char>("PS"))
        return oproperty_set_base_1_0_0_0<Char>::create(type, version, {}, {});
    if (type == text<Char>("WL"))
        return owindow_level_base_1_0_0_0<Char>::create(type, version, {}, {});
    if (type == text<Char>("CL"))
        return ocolor_lut_base_1_0_0_0<Char>::create(type, version, {}, {});
    if (type == text<Char>("OT"))
        return oopacity_table_base_1_0_0_0<Char>::create(type, version, {}, {});
    if (type == text<Char>("HP"))
        return ohanging_protocol_base_1_0_0_0<Char>::create(type, version, {}, {});
    if (type == text<Char>("AS"))
        return oannotation_set_base_1_0_0_0<Char>::create(type, version, {}, {});
    if (type == text<Char>("CF"))
        return oconvolution_filter_base_1_0_0_0<Char>::create(type, version, {}, {});
    return nullptr;
}

// Only char and wchar_t are instantiated.
template std::shared_ptr<preference_item_base<wchar_t>> create_preference_item(const std::wstring&,
                                                                               const std::wstring&);
template std::shared_ptr<preference_item_base<char>> create_preference_item(const std::string&, const std::string&);

} // namespace vemi::db
