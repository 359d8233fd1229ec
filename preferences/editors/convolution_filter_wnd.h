#pragma once

#include "preferences/editors/preset_editor_wnd.h"

#include <string>

namespace vemi {

namespace db {
template <typename Char>
class convolution_filter_base;
}

// "%0.0lf" for an integral value, else "%0.3lf".
std::wstring format_kernel_value(double value);

// The modal editor of one convolution filter: the properties half of the
// window level editor and a 5 x 5 grid of coefficient edits (3 x 3 mode
// uses the inner block; the outer ring is disabled and empty), the
// normalisation and Calculate.  Cell i = column x 5 + row holds coefficient
// i of a 5 x 5 kernel.  Valid typed coefficients, the normalisation and the
// dimension change the item at once (event 102 when live_update is set);
// the properties wait for OK.  GUI thread.
class convolution_filter_wnd : public preset_editor_wnd
{
public:
    enum code
    {
        ok_button = 0,
        cancel_button = 1,
        active_check = 2,
        name_label = 3,
        radio_3x3 = 4,
        radio_5x5 = 5,
        first_cell = 6, // 6 to 30
        normalisation_edit = 31,
        name_edit = 50,
        description_edit = 51,
        modifier_chooser = 55,
        key_chooser = 56,
        calculate_button = 67,
    };
    static constexpr int template_id = 2074;
    static const std::vector<editor_control>& controls();
    // The dialog id of matrix cell i (0 to 24).
    static int cell_id(int cell);
    // The cell of coefficient k (0 to 8) of a 3 x 3 kernel.
    static int inner_cell(int k);

    convolution_filter_wnd(std::shared_ptr<application> app,
                           std::shared_ptr<db::convolution_filter_base<wchar_t>> edited, const item_list* siblings,
                           int live_update);
    ~convolution_filter_wnd() override;

    const property_codes& properties() const override;
    void on_init() override;
    void on_control(int code, int notification) override;
    void on_ok() override;

    void refresh_matrix();
    // A typed change (the dialog side passes only the focused edit's).
    void on_cell_changed(int cell);
    void on_normalisation_changed();
    void on_dimension_changed(int radio_code);
    void on_calculate();
    // Every cell (and the normalisation when asked) holds a number; the
    // first that does not is refused and focused.
    bool validate_matrix(bool with_normalisation);

    std::shared_ptr<db::convolution_filter_base<wchar_t>> item;

private:
    int chosen_size();
    void notify_item_changed();
};

} // namespace vemi
