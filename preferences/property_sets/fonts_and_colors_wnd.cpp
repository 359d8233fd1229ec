/*
 * A preferences window that shows and edits font, color, line width, mask level and ROI statistic
 * values held in one property group. on_init fills the captions and choice lists, sets loaded and
 * then calls load_values; set_property_set also reloads through load_values. Font name, font size
 * and DICOM color keys carry a suffix picked by the selected client kind, so switching clients
 * reloads those controls. Each store method writes one control back to its property and calls
 * notify_change only when the write succeeds, and notify_change announces the group only when
 * notify and loaded are set and a property set exists.
 */
#include "preferences/property_sets/fonts_and_colors_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/property_base.h"
#include "db/preferences/property_set_base.h"

#include <cmath>

namespace vemi {

namespace {

// Every key is looked up inside this group, and this is also the group announced by notify_change.
constexpr const wchar_t* group_name = L"VIEWER_FONTS_COLORS";

const std::vector<std::wstring>& windows_fonts()
{
    static const std::vector<std::wstring> names = {L"Microsoft sans Serif", L"Courier New", L"Arial", L"Tahoma"};
    return names;
}

const std::vector<std::wstring>& mac_fonts()
{
    static const std::vector<std::wstring> names = {L"Futura", L"Helvetica", L"Lucida Grande", L"Menlo"};
    return names;
}

// Linear search that returns the first matching position, or -1 when absent; callers pass -1
// straight to set_control_value to show no selection.
template <typename T>
int index_in(const std::vector<T>& list, const T& value)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value)
            return int(i);
    return -1;
}

// Tests for negatives before converting to size_t, so an empty selection of -1 cannot wrap to a
// huge index.
bool valid_index(int n, std::size_t size) { return n >= 0 && std::size_t(n) < size; }

} // namespace

fonts_and_colors_wnd::~fonts_and_colors_wnd() = default;

// The order here fixes the choice indices of the size lists: index 3 means 10 and index 16 means
// 72.
const std::vector<std::int32_t>& fonts_and_colors_wnd::font_sizes()
{
    static const std::vector<std::int32_t> list = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return list;
}

// Maps a 0..1 level to 0..255, rounding to nearest with an exact half rounding down: 0.5 gives
// 127.5 and then 127, while 0.502 gives 128.01 and then 128. Zero, negatives and NaN give 0, and
// anything at or above 1 gives 255.
int fonts_and_colors_wnd::level_position(double level)
{
    const double scaled = level * 255.0;
    if (!(scaled > 0.0)) // also NaN
        return 0;
    if (scaled >= 255.0)
        return 255;
    const double whole = std::floor(scaled);
    return int(whole) + (scaled - whole > 0.5 ? 1 : 0);
}

// Gives each statistic checkbox its bit in the ROI integer; center uses 32 rather than the next
// power in order. Any other id gives 0, which store_statistic uses to reject the item.
std::int32_t fonts_and_colors_wnd::statistic_bit(int item)
{
    switch (item) {
    case check_area: return 1;
    case check_center: return 32;
    case check_minmax: return 2;
    case check_total: return 4;
    case check_average: return 8;
    case check_std: return 16;
    default: return 0;
    }
}

// Returns empty text when there is no application object.
std::wstring fonts_and_colors_wnd::text(const char* key) const
{
    const auto& app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

std::shared_ptr<property_base<wchar_t>> fonts_and_colors_wnd::find_key(const std::wstring& key) const
{
    const auto set = get_property_set();
    return set ? set->get_property(group_name, key) : nullptr;
}

// For example DFN becomes DFNW for client 0 and DFNM for any nonzero kind.
std::wstring fonts_and_colors_wnd::client_key(const wchar_t* stem) const
{
    return std::wstring(stem) + (client_kind ? L"M" : L"W");
}

void fonts_and_colors_wnd::on_init()
{
    property_set_wnd::on_init();
    set_text(text("PREF_FONTCOL_TITLE"));
    const std::pair<int, const char*> captions[] = {
        {ok_button, "GEN_OK"},
        {cancel_button, "GEN_CANCEL"},
        {fonts_group, "PREF_FONTCOL_GRP_FONTS"},
        {colors_group, "PREF_FONTCOL_GRP_COLORS"},
        {others_group, "PREF_FONTCOL_GRP_OTHERS"},
        {dicom_label, "PREF_FONTCOL_STATIC_DICOM_INFO"},
        {annotation_label, "PREF_FONTCOL_STATIC_ANNOT"},
        {lines_label, "PREF_FONTCOL_STATIC_LINES"},
        {masks_label, "PREF_FONTCOL_STATIC_MASKS"},
        {scout_label, "PREF_FONTCOL_STATIC_SCOUT"},
        {check_area, "PREF_FONTCOL_CHECK_AREA"},
        {check_center, "PREF_FONTCOL_CHECK_CENTER"},
        {check_minmax, "PREF_FONTCOL_CHECK_MINMAX"},
        {check_total, "PREF_FONTCOL_CHECK_TOTAL"},
        {check_average, "PREF_FONTCOL_CHECK_AVERAGE"},
        {check_std, "PREF_FONTCOL_CHECK_STD"},
        {line_width_label, "PREF_FONTCOL_STATIC_LINE_WIDTH"},
        {roi_label, "PREF_FONTCOL_STATIC_ROI"},
        {database_label, "PREF_FONTCOL_STATIC_DATABASE"},
    };
    for (const auto& [id, key] : captions)
        set_control_text(id, text(key));
    add_control_choice(client_list, text("PREF_FONTCOL_WIN_CLIENT"));
    add_control_choice(client_list, text("PREF_FONTCOL_MAC_CLIENT"));
    // sizes and line_widths must match the choices added below, because stored indices are
    // translated back through them.
    sizes = font_sizes();
    line_widths.clear();
    // Widths 1 to 10 sit at indices 0 to 9, the v - 1 mapping load_values relies on.
    for (std::uint8_t w = 1; w <= 10; ++w)
        line_widths.push_back(w);
    for (const std::int32_t size : sizes)
        for (const int id : {dicom_size, annotation_size, database_size})
            add_control_choice(id, std::to_wstring(size));
    for (const std::uint8_t w : line_widths)
        add_control_choice(line_width, std::to_wstring(int(w)));
    // Must be set before load_values, which does nothing while loaded is zero; it also gates
    // notify_change.
    loaded = 1;
    load_values();
}

void fonts_and_colors_wnd::set_property_set(set_pointer set, int notify_flag)
{
    property_set_wnd::set_property_set(std::move(set), notify_flag);
    load_values();
}

void fonts_and_colors_wnd::load_values()
{
    if (!loaded)
        return;
    // Each reload starts on the Windows client, whatever client was selected before.
    set_client(0);
    show_color(L"LC", line_color);
    show_color(L"MC", mask_color);
    show_color(L"SC", scout_color);
    show_mask_level(L"MT");
    if (const auto p = find_key(L"LW")) {
        int error = 0;
        const std::int32_t v = p->get_int(error);
        // A width outside 1..10 shows no selection.
        if (!error)
            set_control_value(line_width, v >= 1 && v <= 10 ? v - 1 : -1);
    }
    if (const auto p = find_key(L"ROI")) {
        int error = 0;
        const std::int32_t bits = p->get_int(error);
        // Sets every id from check_area through check_std from the ROI bits.
        if (!error)
            for (int id = check_area; id <= check_std; ++id)
                set_control_value(id, bits & statistic_bit(id) ? 1 : 0);
    }
}

void fonts_and_colors_wnd::set_client(int kind)
{
    client_kind = kind;
    set_control_value(client_list, kind);
    // font_names is replaced before the show_font_name calls below, since they look names up in
    // it.
    font_names = kind ? mac_fonts() : windows_fonts();
    for (const int id : {dicom_font, annotation_font, database_font}) {
        clear_control_choices(id);
        for (const auto& name : font_names)
            add_control_choice(id, name);
    }
    show_font_name(client_key(L"DFN"), dicom_font);
    show_font_name(client_key(L"AFN"), annotation_font);
    show_font_name(client_key(L"DBFN"), database_font);
    show_font_size(client_key(L"DFS"), dicom_size);
    show_font_size(client_key(L"AFS"), annotation_size);
    show_font_size(client_key(L"DBFS"), database_size);
    show_color(client_key(L"DFC"), dicom_color);
}

void fonts_and_colors_wnd::show_font_name(const std::wstring& key, int item)
{
    const auto p = find_key(key);
    int error = 0;
    const std::wstring name = p ? p->get_string(error) : std::wstring();
    // A missing key, a read error or a name not in the current client list all give -1.
    set_control_value(item, p && !error ? index_in(font_names, name) : -1);
}

void fonts_and_colors_wnd::show_font_size(const std::wstring& key, int item)
{
    const auto p = find_key(key);
    int error = 0;
    const std::int32_t size = p ? p->get_int(error) : 0;
    set_control_value(item, p && !error ? index_in(sizes, size) : -1);
}

void fonts_and_colors_wnd::show_color(const std::wstring& key, int item)
{
    const auto p = find_key(key);
    if (!p)
        return;
    color value = 0;
    int error = 0;
    p->get_color(value, error);
    if (!error)
        set_control_color(item, {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16)});
}

void fonts_and_colors_wnd::show_mask_level(const std::wstring& key)
{
    const auto p = find_key(key);
    if (!p)
        return;
    int error = 0;
    const float level = p->get_float(error);
    // A read error shows level 0 rather than leaving the slider unchanged.
    set_control_level(mask_slider, error ? 0.0f : level);
}

void fonts_and_colors_wnd::store_choice(int item)
{
    const int n = get_control_value(item);
    std::shared_ptr<property_base<wchar_t>> p;
    bool written = false;
    switch (item) {
    case client_list:
        // Switching client only reloads the controls; nothing is written and no change is
        // announced.
        if (n == 0 || n == 1)
            set_client(n);
        return;
    case dicom_font:
    case annotation_font:
    case database_font:
        if (!valid_index(n, font_names.size()))
            return;
        p = find_key(client_key(item == dicom_font ? L"DFN" : item == annotation_font ? L"AFN" : L"DBFN"));
        // written stays false when the key is missing or set_string fails, so no change is
        // announced.
        written = p && p->set_string(font_names[std::size_t(n)]);
        break;
    case dicom_size:
    case annotation_size:
    case database_size:
        if (!valid_index(n, sizes.size()))
            return;
        p = find_key(client_key(item == dicom_size ? L"DFS" : item == annotation_size ? L"AFS" : L"DBFS"));
        written = p && p->set_int(sizes[std::size_t(n)]);
        break;
    case line_width:
        if (!valid_index(n, line_widths.size()))
            return;
        p = find_key(L"LW");
        written = p && p->set_int(line_widths[std::size_t(n)]);
        break;
    default: return;
    }
    if (written)
        notify_change();
}

void fonts_and_colors_wnd::store_color(int item)
{
    std::wstring key;
    switch (item) {
    case dicom_color: key = client_key(L"DFC"); break;
    case line_color: key = L"LC"; break;
    case mask_color: key = L"MC"; break;
    case scout_color: key = L"SC"; break;
    default: return;
    }
    const rgb c = get_control_color(item);
    // Packs the inverse of show_color and forces the top byte to 0xFF: red 0x10, green 0x20, blue
    // 0x30 gives 0xFF302010.
    const color value = color(c.red) | color(c.green) << 8 | color(c.blue) << 16 | color(0xFF) << 24;
    if (const auto p = find_key(key); p && p->set_color(value))
        notify_change();
}

void fonts_and_colors_wnd::store_mask_level()
{
    if (const auto p = find_key(L"MT"); p && p->set_float(get_control_level(mask_slider)))
        notify_change();
}

void fonts_and_colors_wnd::store_statistic(int item)
{
    const std::int32_t bit = statistic_bit(item);
    const auto p = find_key(L"ROI");
    // Ids without a bit and a missing ROI key leave the property untouched.
    if (!bit || !p)
        return;
    const bool ticked = get_control_value(item) == 1;
    int error = 0;
    // Reads the current mask so only this item's bit changes; a read error aborts without writing.
    const std::int32_t bits = p->get_int(error);
    if (error)
        return;
    // With bits 5 and ticked average (8) the value becomes 13; unticking it from 13 restores 5.
    if (p->set_int(ticked ? bits | bit : bits & ~bit))
        notify_change();
}

void fonts_and_colors_wnd::notify_change()
{
    const auto set = get_property_set();
    // Announcements are suppressed until on_init has run and whenever notify is zero.
    if (!notify || !loaded || !set)
        return;
    if (const auto group = set->find_group(group_name))
        announce_change(group.get());
}

} // namespace vemi
