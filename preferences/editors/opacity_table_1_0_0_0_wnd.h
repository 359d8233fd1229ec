#pragma once

#include "preferences/editors/preset_editor_wnd.h"

namespace vemi {

namespace db {
template <typename Char>
class opacity_table_base;
}

// The modal editor of one opacity table: the properties half of the window
// level editor above the opacity bar.  Point edits change the item at once (and
// are announced with event 102 when live_update is set); the properties
// wait for OK.  Cancel keeps the point edits.  GUI thread.
class opacity_table_1_0_0_0_wnd : public preset_editor_wnd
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
        position_label = 21,
        value_label = 22,
    };
    static constexpr int template_id = 2072;
    static const std::vector<editor_control>& controls();

    opacity_table_1_0_0_0_wnd(std::shared_ptr<application> app, std::shared_ptr<db::opacity_table_base<wchar_t>> edited,
                          const item_list* siblings, int live_update);
    ~opacity_table_1_0_0_0_wnd() override;

    const property_codes& properties() const override;
    void on_init() override;
    void on_control(int code, int notification) override;
    void on_ok() override;
    void notify_item_changed();

    std::shared_ptr<db::opacity_table_base<wchar_t>> item;
};

} // namespace vemi
