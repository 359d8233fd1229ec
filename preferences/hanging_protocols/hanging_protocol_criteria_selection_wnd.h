#pragma once

#include "gui/hp_criteria_selection_wnd.h"

#include <string>
#include <vector>

namespace vemi {

// The logic of the criteria selection: a list of the criterion keys of its
// mode (0 study, 1 series, 2 protocol) of which the user selects rows; OK
// appends the selected rows' keys in row order.  GUI thread.
class hanging_protocol_criteria_selection_wnd : public hp_criteria_selection_wnd
{
public:
    static constexpr int caption_code = 0;
    static constexpr int ok_code = 1;
    static constexpr int cancel_code = 2;

    hanging_protocol_criteria_selection_wnd(std::shared_ptr<application> app, int mode);
    ~hanging_protocol_criteria_selection_wnd() override;

    // Code 0 the caption, 1 the OK button, 2 the Cancel button.
    virtual void set_control_text(int code, const std::wstring& text) = 0;
    // The selected rows of the list, ascending.
    virtual void get_selected_rows(std::vector<int>& out) = 0;

    const std::vector<std::wstring>& get_selected_keys() const override { return selected_keys; }
    int row_count() const;
    // The label of the row's key; empty outside the mode's rows.
    std::wstring get_row_label(int row) const;

    void on_init() override;
    void on_ok();

    int mode = 0;
    std::vector<std::wstring> selected_keys;
};

} // namespace vemi
