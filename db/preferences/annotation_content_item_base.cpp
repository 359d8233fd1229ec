/*
 * Builds the pieces of on-image annotation text: fixed text, the value of a DICOM tag, a live view
 * property (dynamic code 0..7), or a field of the patient, study or series shown (database codes).
 * Each item gives a label or name when get_text has no context and the live text when the context
 * carries an annotation_view renderer. The dynamic and database items share a CRTP base that
 * stores the code, keeps the name from Item::get_name in step with it, and forwards live requests
 * to Item::live_text. Each kind writes and reads its own data to a blob. All numbers are formatted
 * in the C locale and produced as wide text, then converted to UTF-8 for the char instantiation.
 */
#include "db/preferences/annotation_content_item_base.h"

#include "core/values/blob.h"
#include "core/text/person_name_display.h"
#include "core/text/text_utils.h"
#include "db/items/binary_io.h"
#include "db/items/records.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <type_traits>

namespace vemi::db {

namespace {

// printf formatting in the C locale, whatever the user's locale.
std::wstring c_format(const char* format, ...)
{
    // The C locale is made once and switched in only for this thread, with the previous locale
    // restored before returning. Output longer than 255 characters is cut short by vsnprintf.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const locale_t previous = uselocale(c_locale);
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    uselocale(previous);
    return from_utf8(text);
}

template <typename Char>
std::basic_string<Char> to_char(const std::wstring& text)
{
    // The wide instantiation passes text through; the narrow one receives UTF-8.
    if constexpr (std::is_same_v<Char, wchar_t>)
        return text;
    else
        return to_utf8(text);
}

template <typename Char>
std::wstring to_wide(const std::basic_string<Char>& text)
{
    if constexpr (std::is_same_v<Char, wchar_t>)
        return text;
    else
        return from_utf8(text);
}

// Indexed directly by the dynamic code, so the order must match the case numbers in dynamic_text.
const char* dynamic_names[] = {"Image Size",     "View Size",   "Window Level", "Key Image",
                               "Zoom",           "Rotation Angle", "Pixel Value", "Pixel Position"};

struct database_name
{
    std::int32_t code;
    const char* name;
};

// Gives only the display names, searched linearly by get_name. Live text comes from the separate
// switches in patient_text, study_text and series_text, so a new code needs an entry in both
// places.
const database_name database_names[] = {
    {1801, "Patient ID"},
    {1802, "Patient Name"},
    {1803, "Patient Ideogram"},
    {1804, "Patient Phonetic"},
    {1805, "Patient Full Name"},
    {1806, "Patient Character Set"},
    {1807, "Patient Date Of Birth"},
    {1808, "Patient Date And Time Of Birth"},
    {1809, "Patient Sex"},
    {1810, "Patient Study Count"},
    {1811, "Patient Series Count"},
    {1812, "Patient Image Count"},
    {1813, "Patient Report Count"},
    {1814, "Patient Comment"},
    {1815, "Patient Import Date"},
    {1901, "Study UID"},
    {1902, "Study Date"},
    {1903, "Study Date And Time"},
    {1904, "Study Modalities"},
    {1905, "Study Body Parts"},
    {1906, "Study Accession Number"},
    {1907, "Study ID"},
    {1908, "Study Description"},
    {1909, "Study Age"},
    {1910, "Study Series Count"},
    {1911, "Study Image Count"},
    {1912, "Study Report Count"},
    {1913, "Study Comment"},
    {1914, "Study Status"},
    {1915, "Study Stations"},
    {1916, "Study Import Date"},
    {1917, "Study Institution Name"},
    {2001, "Series UID"},
    {2002, "Series Modality"},
    {2003, "Series Number"},
    {2004, "Series Body Part"},
    {2005, "Series Description"},
    {2007, "Series Date"},
    {2008, "Series Date And Time"},
    {2010, "Series Image Count"},
    {2011, "Series Report Count"},
    {2012, "Series Comment"},
    {2013, "Series Import Date"},
    {2014, "Series Station"},
};

std::wstring number(std::int32_t value)
{
    return c_format("%d", static_cast<int>(value));
}

// Exposure in µAs shown in mAs: value / 1000 with "%0.3lf", trailing zeros
// trimmed (2500 -> 2.5, 2000 -> 2, 2510 -> 2.51).
std::wstring exposure_text(const std::wstring& value)
{
    // Cutting four characters drops the decimal point as well: "2.000" becomes "2", while "2.500"
    // loses two and becomes "2.5".
    std::wstring text = c_format("%0.3lf", wstring_to_int(value) / 1000.0);
    if (!text.empty() && text.back() == L'0') {
        if (text.ends_with(L"000"))
            text.resize(text.size() - 4);
        else if (text.ends_with(L"00"))
            text.resize(text.size() - 2);
        else
            text.resize(text.size() - 1);
    }
    return text;
}

// A decimal value as people read it: one written with more significant
// digits than a single-precision number holds ("1.6000000238419", a float
// written out in full) is shown with six ("1.6"); any other value, and one
// that would need an exponent, stays as written.
std::wstring compact_decimal(const std::wstring& value)
{
    // Leading and trailing spaces are ignored for the test; a value of only spaces is returned as
    // it is.
    std::size_t first = value.find_first_not_of(L' ');
    std::size_t last = value.find_last_not_of(L' ');
    if (first == std::wstring::npos)
        return value;
    const std::wstring trimmed = value.substr(first, last - first + 1);
    // Counts digits up to any exponent, skipping signs, points and zeros before the first nonzero
    // digit. For example, "0.001230" counts 4 and "1.6000000238419" counts 14.
    int significant = 0;
    bool leading = true;
    for (const wchar_t c : trimmed) {
        if (c == L'e' || c == L'E')
            break;
        if (c < L'0' || c > L'9')
            continue;
        if (leading && c == L'0')
            continue;
        leading = false;
        ++significant;
    }
    if (significant <= 6)
        return value;
    // strtod_l must use the whole trimmed text and give a finite number; otherwise the original
    // text is kept.
    const std::string narrow = to_utf8(trimmed);
    char* end = nullptr;
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const double number = strtod_l(narrow.c_str(), &end, c_locale);
    if (!end || *end != '\0' || !std::isfinite(number))
        return value;
    const std::wstring shown = c_format("%.6g", number);
    // "%.6g" gives "1.6" for 1.6000000238419, but "1.23457e+07" for 12345678.9, so that value
    // keeps its original digits.
    return shown.find_first_of(L"eE") == std::wstring::npos ? shown : value;
}

// Each value of a multi-valued decimal text (values split at "\\")
// through compact_decimal.
std::wstring compact_decimals(const std::wstring& text)
{
    // Each piece between backslashes is compacted on its own and the separators are kept.
    // "1.60000002\\2" becomes "1.6\\2", and empty text gives empty text.
    std::wstring out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find(L'\\', start);
        out += compact_decimal(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            return out;
        out += L'\\';
        start = bar + 1;
    }
}

// vr_cache is the item's stored VR: it is filled from the view on first use and reused afterwards.
// The VR chooses the formatting: PN as a display person name, DA as a date, TM as HH:MM:SS, and
// the decimal VRs through compact_decimals.
std::wstring dicom_text(const annotation_view& view, std::uint32_t tag, std::wstring& vr_cache)
{
    if (!view.has_dicom_file())
        return {};
    if (vr_cache.empty())
        vr_cache = view.get_tag_vr(tag);
    if (vr_cache == L"PN") {
        std::wstring value;
        return view.get_dicom_string(tag, vr_cache, value) ? format_person_name_for_display(value) : std::wstring();
    }
    if (vr_cache == L"DA") {
        core::date_time date;
        return view.get_dicom_date(tag, date) ? date.format(0) : std::wstring();
    }
    if (vr_cache == L"TM") {
        int hour = 0, minute = 0, second = 0;
        return view.get_dicom_time(tag, hour, minute, second) ? c_format("%02d:%02d:%02d", hour, minute, second)
                                                              : std::wstring();
    }
    std::wstring value;
    if (!view.get_dicom_string(tag, vr_cache, value))
        return {};
    // This tag check runs before the VR test, so its value goes through exposure_text and not
    // compact_decimals.
    if (tag == 0x00181153 && !value.empty())
        return exposure_text(value);
    if (vr_cache == L"DS" || vr_cache == L"FL" || vr_cache == L"FD")
        return compact_decimals(value);
    return value;
}

std::wstring zoom_text(const annotation_text_context& context)
{
    const annotation_view& view = *context.renderer;
    bool orthographic = false;
    double extent = 0.0, rotation = 0.0;
    std::int32_t columns = 0, rows = 0;
    // Zoom is only shown for an orthographic camera in a view at least one pixel wide.
    if (!view.get_camera(orthographic, extent, rotation) || !orthographic || context.view_width < 1.0 ||
        !view.get_frame_size(columns, rows))
        return {};
    double factor = 1.0;
    std::vector<annotation_frame_region> regions;
    // A single region covering the whole frame, with spatial format 1 and matching x and y units
    // of one of the two accepted codes, supplies its pixel spacing as the factor. Otherwise the
    // factor stays 1.
    if (view.get_frame_regions(regions) && regions.size() == 1) {
        const annotation_frame_region& r = regions.front();
        if (r.min_x == 0 && r.min_y == 0 && r.max_x == columns - 1 && r.max_y == rows - 1 && r.spatial_format == 1 &&
            r.units_x == r.units_y && (r.units_x == 3 || r.units_x == 0))
            factor = std::fabs(r.delta_x);
    }
    // With extent 256 over a 512-pixel view, units_per_pixel is 0.5; with factor 0.5 the text
    // reads "Zoom: 100%". Near-zero values are refused to avoid dividing by them.
    const double units_per_pixel = extent / context.view_width;
    if (!(std::fabs(units_per_pixel) > 0.0001))
        return {};
    return c_format("Zoom: %0.0lf", factor / units_per_pixel * 100.0) + L"%";
}

bool cursor_inside(const annotation_text_context& context)
{
    // Half-open bounds: a cursor exactly at the view width or height counts as outside.
    return context.cursor_x >= 0 && context.cursor_x < context.view_width && context.cursor_y >= 0 &&
           context.cursor_y < context.view_height;
}

std::wstring dynamic_text(std::int32_t code, const annotation_text_context& context)
{
    const annotation_view& view = *context.renderer;
    // The case numbers are the dynamic codes; the same indexes name the entries in dynamic_names.
    switch (code) {
    case 0: {
        std::int32_t columns = 0, rows = 0;
        return view.get_frame_size(columns, rows) ? c_format("%d x %d", columns, rows) : std::wstring();
    }
    case 1:
        return c_format("%d x %d", static_cast<int>(std::trunc(context.view_width)),
                        static_cast<int>(std::trunc(context.view_height)));
    case 2: {
        double center = 0, width = 0;
        if (!view.get_window_level(center, width))
            return {};
        // A narrow window may fall between whole values and shows three
        // decimals; whole values read as whole numbers whatever the width.
        const bool whole = center == std::trunc(center) && width == std::trunc(width);
        // Center 40.5 with width 80 gives "WL: 40.500 WW: 80.000"; center 40 with width 80 gives
        // "WL: 40 WW: 80"; a width of 300.5 is 256 or more and is rounded to whole numbers.
        return width < 256 && !whole ? c_format("WL: %0.3lf WW: %0.3lf", center, width)
                                     : c_format("WL: %0.0lf WW: %0.0lf", center, width);
    }
    case 3:
        // The key-image text is a text the view looks up by key; a non-key image shows nothing.
        return view.is_key_image() ? view.get_text("RENDER_KEY") : std::wstring();
    case 4:
        return zoom_text(context);
    case 5: {
        bool orthographic = false;
        double extent = 0, rotation = 0;
        return view.get_camera(orthographic, extent, rotation) ? c_format("Angle: %0.0lf", rotation) : std::wstring();
    }
    case 6: {
        annotation_pixel_info pixel;
        if (!cursor_inside(context) ||
            !view.get_pixel_info(context.cursor_x, context.cursor_y, context.view_width, context.view_height, pixel))
            return {};
        // The Z part is shown only when the view reports a slice; grey pixels show a value with
        // two decimals, colour pixels their R, G and B.
        const bool with_slice = pixel.slice != annotation_pixel_info::no_slice;
        if (pixel.grey)
            return with_slice ? c_format("X: %d px Y: %d px Z: %d px Value: %0.2lf", pixel.column, pixel.row,
                                         pixel.slice, pixel.value)
                              : c_format("X: %d px Y: %d px Value: %0.2lf", pixel.column, pixel.row, pixel.value);
        return with_slice ? c_format("X: %d px Y: %d px Z: %d px R: %d G: %d B: %d", pixel.column, pixel.row,
                                     pixel.slice, pixel.red, pixel.green, pixel.blue)
                          : c_format("X: %d px Y: %d px R: %d G: %d B: %d", pixel.column, pixel.row, pixel.red,
                                     pixel.green, pixel.blue);
    }
    case 7: {
        double x = 0, y = 0, z = 0;
        // Physical coordinates are asked for only while the cursor is inside the view.
        if (!cursor_inside(context) || !view.get_physical_position(context.cursor_x, context.cursor_y,
                                                                   context.view_width, context.view_height, x, y, z))
            return {};
        return c_format("X: %0.2lf mm Y: %0.2lf mm Z: %0.2lf mm", x, y, z);
    }
    default:
        return {};
    }
}

std::wstring patient_text(std::int32_t code, const patient_base& p)
{
    switch (code) {
    case 1801: return p.header().id;
    case 1802: return p.name_alphabetic;
    case 1803: return p.name_ideographic;
    case 1804: return p.name_phonetic;
    // Joins the three name groups into one display string.
    case 1805: return format_person_name_groups_for_display(p.name_alphabetic, p.name_ideographic, p.name_phonetic);
    case 1806: return p.charset;
    // Paired codes such as 1807 and 1808 read the same date and differ only in the format argument
    // passed.
    case 1807: return p.birth_date.format(0);
    case 1808: return p.birth_date.format(1);
    case 1809: return p.sex;
    case 1810: return number(p.study_count);
    case 1811: return number(p.series_count);
    case 1812: return number(p.image_count);
    case 1813: return number(p.report_count);
    case 1815: return p.import_date.format(1);
    default: return {};
    }
}

std::wstring study_text(std::int32_t code, const study_base& s)
{
    switch (code) {
    case 1901: return s.header().id;
    case 1902: return s.study_date.format(0);
    case 1903: return s.study_date.format(1);
    case 1904: return s.modalities;
    case 1905: return s.body_parts;
    case 1906: return s.accession_number;
    case 1907: return s.study_id;
    case 1908: return s.description;
    case 1909: return s.patient_age;
    case 1910: return number(s.series_count);
    case 1911: return number(s.image_count);
    case 1912: return number(s.report_count);
    case 1913: return s.comment;
    case 1915: return s.station_names;
    case 1916: return s.import_date.format(1);
    case 1917: return s.institution;
    default: return {};
    }
}

std::wstring series_text(std::int32_t code, const series_base& s)
{
    switch (code) {
    case 2001: return s.header().id;
    case 2002: return s.modality;
    case 2003: return s.series_number;
    case 2004: return s.body_part;
    case 2005: return s.description;
    case 2007: return s.series_date.format(0);
    case 2008: return s.series_date.format(1);
    case 2010: return number(s.image_count);
    case 2011: return number(s.report_count);
    case 2013: return s.import_date.format(1);
    case 2014: return s.station_name;
    default: return {};
    }
}

std::wstring database_text(std::int32_t code, const annotation_view& view)
{
    // Each code range fetches one record from the view; when the view has no such record, the text
    // is empty.
    if (code >= 1801 && code <= 1815) {
        auto patient = view.get_patient();
        return patient ? patient_text(code, *patient) : std::wstring();
    }
    if (code >= 1901 && code <= 1917) {
        auto study = view.get_study();
        return study ? study_text(code, *study) : std::wstring();
    }
    if (code >= 2001 && code <= 2014) {
        auto series = view.get_series();
        return series ? series_text(code, *series) : std::wstring();
    }
    return {};
}

} // namespace

annotation_view::~annotation_view() = default;

// ---- base -------------------------------------------------------------------

template <typename Char>
annotation_content_item_base<Char>::~annotation_content_item_base() = default;

// Subclasses check their own type first and then call this to compare the shared kind and editable
// flag.
template <typename Char>
bool annotation_content_item_base<Char>::equals(const annotation_content_item_base& other) const
{
    return m_kind == other.m_kind && m_editable == other.m_editable;
}

// The base has no text and ignores set_text; only subclasses that override them do anything.
template <typename Char>
typename annotation_content_item_base<Char>::string_type annotation_content_item_base<Char>::get_text(
    const annotation_text_context*) const
{
    return {};
}

template <typename Char>
void annotation_content_item_base<Char>::set_text(const string_type&)
{
}

// ---- text -------------------------------------------------------------------

template <typename Char>
std::shared_ptr<annotation_content_text_item_base<Char>> annotation_content_text_item_base<Char>::create()
{
    return std::make_shared<annotation_content_text_item_base>();
}

template <typename Char>
std::shared_ptr<annotation_content_item_base<Char>> annotation_content_text_item_base<Char>::clone() const
{
    // Only m_text is carried over; everything else comes from create.
    auto copy = create();
    copy->m_text = m_text;
    return copy;
}

template <typename Char>
bool annotation_content_text_item_base<Char>::equals(const annotation_content_item_base<Char>& other) const
{
    const auto* that = dynamic_cast<const annotation_content_text_item_base*>(&other);
    return that && annotation_content_item_base<Char>::equals(other) && m_text == that->m_text;
}

template <typename Char>
typename annotation_content_text_item_base<Char>::string_type annotation_content_text_item_base<Char>::get_text(
    const annotation_text_context*) const
{
    return m_text;
}

template <typename Char>
void annotation_content_text_item_base<Char>::write_data(core::blob& blob) const
{
    write_text(blob, m_text);
}

template <typename Char>
bool annotation_content_text_item_base<Char>::read_data(core::blob& blob)
{
    int error = 0;
    // read_text reports failure through the error flag, not through its return value.
    read_text(blob, m_text, error);
    return !error;
}

// ---- DICOM tag --------------------------------------------------------------

template <typename Char>
std::shared_ptr<annotation_content_dicom_tag_item_base<Char>> annotation_content_dicom_tag_item_base<Char>::create()
{
    return std::make_shared<annotation_content_dicom_tag_item_base>();
}

template <typename Char>
std::shared_ptr<annotation_content_item_base<Char>> annotation_content_dicom_tag_item_base<Char>::clone() const
{
    // The cached VR is copied too, so the copy does not ask the view for it again.
    auto copy = create();
    copy->m_label = m_label;
    copy->m_tag = m_tag;
    copy->m_vr = m_vr;
    copy->m_description = m_description;
    return copy;
}

template <typename Char>
bool annotation_content_dicom_tag_item_base<Char>::equals(const annotation_content_item_base<Char>& other) const
{
    const auto* that = dynamic_cast<const annotation_content_dicom_tag_item_base*>(&other);
    return that && annotation_content_item_base<Char>::equals(other) && m_label == that->m_label &&
           m_tag == that->m_tag && m_vr == that->m_vr && m_description == that->m_description;
}

template <typename Char>
typename annotation_content_dicom_tag_item_base<Char>::string_type
annotation_content_dicom_tag_item_base<Char>::get_text(const annotation_text_context* context) const
{
    // Without a context the label (tag and description) is shown; a context without a renderer
    // gives nothing.
    if (!context)
        return m_label;
    if (!context->renderer)
        return {};
    return to_char<Char>(dicom_text(*context->renderer, m_tag, m_vr));
}

template <typename Char>
void annotation_content_dicom_tag_item_base<Char>::set_tag(std::uint32_t tag)
{
    m_tag = tag;
    // The cached VR belonged to the old tag, so it is cleared and looked up again on the next live
    // read.
    m_vr.clear();
    build_label();
}

template <typename Char>
void annotation_content_dicom_tag_item_base<Char>::set_description(const string_type& description)
{
    m_description = description;
    build_label();
}

template <typename Char>
void annotation_content_dicom_tag_item_base<Char>::build_label()
{
    // Tag 0x00281050 gives "[0028:1050] " followed by the description.
    m_label = to_char<Char>(c_format("[%04X:%04X] ", m_tag >> 16, m_tag & 0xFFFF)) + m_description;
}

template <typename Char>
void annotation_content_dicom_tag_item_base<Char>::write_data(core::blob& blob) const
{
    // Only the description and tag are stored; the label and VR are derived again after reading.
    write_text(blob, m_description);
    blob.write_int32(static_cast<std::int32_t>(m_tag));
}

template <typename Char>
bool annotation_content_dicom_tag_item_base<Char>::read_data(core::blob& blob)
{
    int error = 0;
    string_type description;
    // Both fields are read into locals, so a failed read leaves the item unchanged.
    read_text(blob, description, error);
    const auto tag = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error)
        return false;
    // The description must be assigned before set_tag, because set_tag builds the label from it.
    m_description = description;
    set_tag(tag);
    return true;
}

// ---- code items ---------------------------------------------------------------

template <typename Char, typename Item>
annotation_content_code_item_base<Char, Item>::annotation_content_code_item_base(std::int32_t kind, std::int32_t code)
    : annotation_content_item_base<Char>(kind, 0), m_code(code), m_name(Item::get_name(code))
{
}

// The name is looked up again so that it always matches the current code.
template <typename Char, typename Item>
void annotation_content_code_item_base<Char, Item>::set_code(std::int32_t code)
{
    m_code = code;
    m_name = Item::get_name(code);
}

template <typename Char, typename Item>
std::shared_ptr<annotation_content_item_base<Char>> annotation_content_code_item_base<Char, Item>::clone() const
{
    // The copy is rebuilt from the code alone, so its name is recomputed rather than copied.
    return create(m_code);
}

template <typename Char, typename Item>
bool annotation_content_code_item_base<Char, Item>::equals(const annotation_content_item_base<Char>& other) const
{
    // The cast is to the concrete Item type, so a dynamic item and a database item with the same
    // code compare unequal.
    const auto* that = dynamic_cast<const Item*>(&other);
    return that && annotation_content_item_base<Char>::equals(other) && m_code == that->m_code;
}

template <typename Char, typename Item>
typename annotation_content_code_item_base<Char, Item>::string_type
annotation_content_code_item_base<Char, Item>::get_text(const annotation_text_context* context) const
{
    // Without a renderer the static name is shown; with one, the call is forwarded statically to
    // the concrete item's live_text.
    if (!context || !context->renderer)
        return m_name;
    return static_cast<const Item&>(*this).live_text(*context);
}

template <typename Char, typename Item>
void annotation_content_code_item_base<Char, Item>::write_data(core::blob& blob) const
{
    blob.write_int32(m_code);
}

template <typename Char, typename Item>
bool annotation_content_code_item_base<Char, Item>::read_data(core::blob& blob)
{
    int error = 0;
    const std::int32_t code = blob.read_int32(error);
    // On a failed read the code and name keep their previous values.
    if (error)
        return false;
    set_code(code);
    return true;
}

// ---- dynamic text -----------------------------------------------------------

template <typename Char>
annotation_content_dynamic_text_item_base<Char>::annotation_content_dynamic_text_item_base(std::int32_t code)
    : annotation_content_code_item_base<Char, annotation_content_dynamic_text_item_base>(
          annotation_content_kind::dynamic_text, code)
{
}

template <typename Char>
typename annotation_content_dynamic_text_item_base<Char>::string_type
annotation_content_dynamic_text_item_base<Char>::get_name(std::int32_t code)
{
    // Codes outside 0..7 get a fixed invalid name instead of indexing past the table.
    const char* name = code >= 0 && code < 8 ? dynamic_names[code] : "Invalid Dynamic Type";
    return to_char<Char>(from_utf8(name));
}

template <typename Char>
typename annotation_content_dynamic_text_item_base<Char>::string_type
annotation_content_dynamic_text_item_base<Char>::live_text(const annotation_text_context& context) const
{
    return to_char<Char>(dynamic_text(this->get_code(), context));
}

// ---- database ---------------------------------------------------------------

template <typename Char>
annotation_content_database_item_base<Char>::annotation_content_database_item_base(std::int32_t code)
    : annotation_content_code_item_base<Char, annotation_content_database_item_base>(annotation_content_kind::database,
                                                                                     code)
{
}

template <typename Char>
typename annotation_content_database_item_base<Char>::string_type
annotation_content_database_item_base<Char>::get_name(std::int32_t code)
{
    for (const database_name& entry : database_names)
        if (entry.code == code)
            return to_char<Char>(L"DATABASE " + from_utf8(entry.name));
    return to_char<Char>(L"Invalid Database Type");
}

template <typename Char>
typename annotation_content_database_item_base<Char>::string_type
annotation_content_database_item_base<Char>::live_text(const annotation_text_context& context) const
{
    // get_text calls this only after checking the renderer, so dereferencing it here relies on
    // that check.
    return to_char<Char>(database_text(this->get_code(), *context.renderer));
}

template <typename Char>
std::shared_ptr<annotation_content_item_base<Char>> create_annotation_content(std::int32_t kind)
{
    // Code items start at code 0; for the database kind, 0 is not in database_names, so its name
    // stays the invalid one until set_code or read_data gives a listed code. Unknown kinds return
    // nullptr.
    switch (kind) {
    case annotation_content_kind::text: return annotation_content_text_item_base<Char>::create();
    case annotation_content_kind::dicom_tag: return annotation_content_dicom_tag_item_base<Char>::create();
    case annotation_content_kind::dynamic_text: return annotation_content_dynamic_text_item_base<Char>::create(0);
    case annotation_content_kind::database: return annotation_content_database_item_base<Char>::create(0);
    default: return nullptr;
    }
}

// The factory and every item class are instantiated here for both wide and narrow strings, so
// these are the only character types that link.
template std::shared_ptr<annotation_content_item_base<wchar_t>> create_annotation_content<wchar_t>(std::int32_t);
template std::shared_ptr<annotation_content_item_base<char>> create_annotation_content<char>(std::int32_t);
template class annotation_content_item_base<wchar_t>;
template class annotation_content_item_base<char>;
template class annotation_content_text_item_base<wchar_t>;
template class annotation_content_text_item_base<char>;
template class annotation_content_dicom_tag_item_base<wchar_t>;
template class annotation_content_dicom_tag_item_base<char>;
template class annotation_content_code_item_base<wchar_t, annotation_content_dynamic_text_item_base<wchar_t>>;
template class annotation_content_code_item_base<char, annotation_content_dynamic_text_item_base<char>>;
template class annotation_content_code_item_base<wchar_t, annotation_content_database_item_base<wchar_t>>;
template class annotation_content_code_item_base<char, annotation_content_database_item_base<char>>;
template class annotation_content_dynamic_text_item_base<wchar_t>;
template class annotation_content_dynamic_text_item_base<char>;
template class annotation_content_database_item_base<wchar_t>;
template class annotation_content_database_item_base<char>;

} // namespace vemi::db
