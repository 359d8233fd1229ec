#pragma once

#include "preferences/editors/preset_editor_wnd.h"

namespace vemi {

namespace db {
template <typename Char>
class window_level_base;
}
struct editor_control;

// The modal editor of one window-level preset: name, description, active
// flag, shortcut, centre and width.  The item changes only on a successful
// OK, which ends the run with 1.  Enter runs OK too and never closes the
// editor by itself, so a refused entry keeps what the user typed.
// GUI thread.
class window_level_1_0_0_0_wnd : public preset_editor_wnd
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
        window_level_group = 7,
        centre_edit = 8,
        width_edit = 9,
        modifier_chooser = 10,
        key_chooser = 11,
    };
    static constexpr int template_id = 2069;
    static const std::vector<editor_control>& controls();

    window_level_1_0_0_0_wnd(std::shared_ptr<application> app,
                             std::shared_ptr<db::window_level_base<wchar_t>> edited, const item_list* siblings,
                             int live_update);
    ~window_level_1_0_0_0_wnd() override;

    const property_codes& properties() const override;
    void on_init() override;
    void on_control(int code, int notification) override;
    void on_enter() override { on_ok(); }
    // Checks name, centre and width; writes them all or nothing.
    void on_ok() override;

    std::shared_ptr<db::window_level_base<wchar_t>> item;

private:
    bool read_value(int code, double current, bool positive, const char* error_key, double& out);
};

} // namespace vemi
