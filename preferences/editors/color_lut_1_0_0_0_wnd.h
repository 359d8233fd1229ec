#pragma once

#include "preferences/editors/preset_editor_wnd.h"

namespace vemi {

namespace db {
template <typename Char>
class color_lut_base;
}

// The modal editor of one colour LUT: the properties half of the window
// level editor above the LUT bar.  Point edits change the item at once (and
// are announced with event 102 when live_update is set); the properties
// wait for OK.  Cancel keeps the point edits.  GUI thread.
class color_lut_1_0_0_0_wnd : public preset_editor_wnd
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
        lut_group = 7,
        modifier_chooser = 10,
        key_chooser = 11,
        // Shown by the dialog side only.
        colour_button = 20,
        position_label = 21,
    };
    static constexpr int template_id = 2070;
    static const std::vector<editor_control>& controls();

    color_lut_1_0_0_0_wnd(std::shared_ptr<application> app, std::shared_ptr<db::color_lut_base<wchar_t>> edited,
                          const item_list* siblings, int live_update);
    ~color_lut_1_0_0_0_wnd() override;

    const property_codes& properties() const override;
    void on_init() override;
    void on_control(int code, int notification) override;
    void on_ok() override;
    void notify_item_changed();

    std::shared_ptr<db::color_lut_base<wchar_t>> item;
};

} // namespace vemi
