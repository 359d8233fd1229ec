#pragma once

#include "preferences/editors/preset_editor_wnd.h"

namespace vemi {

namespace db {
template <typename Char>
class color_lut_base;
template <typename Char>
class opacity_table_base;
} // namespace db

// The modal editors of a colour LUT and of an opacity table: the properties
// half of the window level editor above a bar that edits the item's
// control points.  Point edits change the item at once (and are announced
// with event 102 when live_update is set); the properties wait for OK.
// Cancel keeps the point edits.  What differs by kind (template, texts,
// the current point's controls) comes from point_editor_kind<Item>.
// GUI thread.
template <typename Item>
class point_table_editor_wnd : public preset_editor_wnd
{
public:
    enum code
    {
        name_edit = 1,
        description_edit = 2,
        ok_button = 3,
        cancel_button = 4,
        active_check = 5,
        properties_group = 6,
        table_group = 7,
        modifier_chooser = 10,
        key_chooser = 11,
        // Shown by the dialog side only.
        colour_button = 20,  // colour LUT
        position_label = 21,
        value_label = 22,    // opacity table
    };
    static const int template_id;
    static const std::vector<editor_control>& controls();

    point_table_editor_wnd(std::shared_ptr<application> app, std::shared_ptr<Item> edited,
                           const item_list* siblings, int live_update);
    ~point_table_editor_wnd() override;

    const property_codes& properties() const override;
    void on_init() override;
    void on_control(int code, int notification) override;
    // The name checks, then the properties; the points are in the item
    // already.
    void on_ok() override;
    void notify_item_changed();

    std::shared_ptr<Item> item;
};

using color_lut_1_0_0_0_wnd = point_table_editor_wnd<db::color_lut_base<wchar_t>>;
using opacity_table_1_0_0_0_wnd = point_table_editor_wnd<db::opacity_table_base<wchar_t>>;

template <>
const int point_table_editor_wnd<db::color_lut_base<wchar_t>>::template_id;
template <>
const int point_table_editor_wnd<db::opacity_table_base<wchar_t>>::template_id;

extern template class point_table_editor_wnd<db::color_lut_base<wchar_t>>;
extern template class point_table_editor_wnd<db::opacity_table_base<wchar_t>>;

} // namespace vemi
