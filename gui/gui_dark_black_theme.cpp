/*
 * Builds the "BLACK" theme as a tree of parts. The top theme creates the database, preference
 * panel, two general, viewer, 2D view type and print preview parts, plus the status bar part. Each
 * part fills its dialog slots with gui_dark_black_theme_dial_res objects made from a dark_parts
 * style. The datagrid and database parts also carry colour or value tables and get their strips
 * from theme_painter, reporting strip sizes through optional out-pointers. Every part is created
 * with new and stored in the base classes' fields.
 */
#include "gui/gui_dark_black_theme.h"

#include "gui/bitmap.h"
#include "gui/gui_dark_black_theme_dial_res.h"
#include "gui/theme_painter.h"
#include "platform/bitmap.h"

namespace vemi {

namespace {

std::unique_ptr<platform::bitmap> with_size(std::unique_ptr<platform::bitmap> strip, int* width, int* height)
{
    // The strip passes through unchanged. Either out-pointer may be null, and for a null strip
    // neither is written, so callers keep their earlier values.
    if (strip) {
        if (width)
            *width = strip->width();
        if (height)
            *height = strip->height();
    }
    return strip;
}

gui_theme_dialog* part(const dark_part_style& s)
{
    // Each call makes a new heap part, so no two slots share one.
    return new gui_dark_black_theme_dial_res(s);
}

} // namespace

gui_dark_black_theme_datagrid::gui_dark_black_theme_datagrid()
{
    row_height = 24;
    colors = {0x4D4D4D, 0x525252, 0x00FFFF, 0x0000FF, 0xFFFFEE, 0xFFFFFF, 0xD7D7D7, 0xD7D7D7, 0xFFFFFF, 0xD7D7D7,
              0x0000FF, 0x2B2B2B, 0xD7D7D7, 0x646464, 0x3C3C3C, 0xF0F0F0, 0x808080, 0x2B2B2B, 0x2B2B2B};
}

std::unique_ptr<platform::bitmap> gui_dark_black_theme_datagrid::build_selection_bitmap(int* width, int* height)
{
    // Strips are drawn at the current row_height, so a change to it changes the height of the
    // strips built afterwards.
    return with_size(theme_painter::build_selection_strip(row_height), width, height);
}

std::unique_ptr<platform::bitmap> gui_dark_black_theme_datagrid::build_header_bitmap(int* width, int* height)
{
    return with_size(theme_painter::build_header_strip(row_height), width, height);
}

std::unique_ptr<platform::bitmap> gui_dark_black_theme_datagrid::build_sorted_header_bitmap(int* width, int* height)
{
    return with_size(theme_painter::build_sorted_header_strip(row_height), width, height);
}

gui_dark_black_theme_database::gui_dark_black_theme_database()
{
    dialog_part = part(dark_parts::database());
    icon_list_part = part(dark_parts::database_icon_list());
    values = {0x4D4D4D, 0xDCDCDC, 0,        0,        0,        0,        0,        0,        27,
              22,       0x3C3C3C, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x828282, 0x4D4D4D, 0x2B2B2B, 0x7F7F7F,
              0x7F7F7F, 0x2B2B2B, 0x2B2B2B, 0x6464FF, 0xDCDCDC, 0xFFFFFF, 0x404040};
}

std::shared_ptr<bitmap>* gui_dark_black_theme_database::get_button_images(int kind, double scale)
{
    // Returns a new[] array of four that the caller owns, the form gui_combo_button::set_images
    // takes and deletes. Returns null when theme_painter has no images for this kind and scale.
    std::array<std::shared_ptr<bitmap>, 4> images;
    if (!theme_painter::toolbar_images(kind, scale, images))
        return nullptr;
    auto* out = new std::shared_ptr<bitmap>[4];
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = std::move(images[i]);
    return out;
}

std::unique_ptr<platform::bitmap> gui_dark_black_theme_database::build_strip_bitmap(int* width, int* height)
{
    // The strip height comes from values[9], which the constructor sets to 22.
    return with_size(theme_painter::build_database_strip(values[9]), width, height);
}

gui_dark_black_theme_pref_panel::gui_dark_black_theme_pref_panel()
{
    dialog_part = part(dark_parts::preference_panel());
    colors = {0x999292, 0xB7B0B0, 0x857E7E, 0x464646, 0};
}

gui_dark_black_theme_srv::gui_dark_black_theme_srv()
{
    toolbar = part(dark_parts::source_toolbar());
    toolbar_selection = part(dark_parts::source_toolbar_selection());
    bar = part(dark_parts::source_bar());
}

gui_dark_black_theme_viewer::gui_dark_black_theme_viewer()
{
    toolbar = part(dark_parts::viewer_toolbar());
    viewer = part(dark_parts::viewer());
    menu_bar = part(dark_parts::viewer_menu_bar());
    // The source bar is a nested part holding its own toolbar, toolbar selection and bar parts.
    source_bar = new gui_dark_black_theme_srv();
    info_box = part(dark_parts::viewer_info_box());
    info_box_page = part(dark_parts::viewer_info_box_page());
}

gui_dark_black_theme_2D_view_type::gui_dark_black_theme_2D_view_type()
{
    toolbar = part(dark_parts::view_type_2D_toolbar());
}

gui_dark_black_theme_print_preview::gui_dark_black_theme_print_preview()
{
    // Resource 102 gets background value 60 from dark_parts::general, the same as 100, while its
    // strips are built for 102.
    dialog = new gui_dark_black_theme_general_dial_res(102);
}

gui_dark_black_theme::gui_dark_black_theme()
{
    name = L"BLACK";
    database = new gui_dark_black_theme_database();
    preference_panel = new gui_dark_black_theme_pref_panel();
    // The two general parts differ in background value (60 and 200) and in the resource id their
    // strips are built for.
    general_100 = new gui_dark_black_theme_general_dial_res(100);
    general_101 = new gui_dark_black_theme_general_dial_res(101);
    viewer = new gui_dark_black_theme_viewer();
    view_type_2D = new gui_dark_black_theme_2D_view_type();
    print_preview = new gui_dark_black_theme_print_preview();
    status_bar = part(dark_parts::status_bar());
}

} // namespace vemi
