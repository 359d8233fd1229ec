#pragma once

#include "gui/controls/progress_failure_grid.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "platform/font.h"

#include <functional>
#include <vector>

namespace vemi {

// The dialog of a progress window: Details (item 2042, number 1), Cancel
// (2041, number 3) and the failure list (2043) are its own; each dialog binds
// its other controls to the logic window's numbers.  Push buttons take the
// alternate style; Details calls the window's toggle_details, Cancel its
// press_cancel, and a click of another bound button goes to on_button with
// its number.  Enter does nothing.  GUI thread only.
class progress_dialog_base : public gui_dialog
{
public:
    static constexpr int details_number = 1;
    static constexpr int cancel_number = 3;

    ~progress_dialog_base() override;

    // Control of a logic number; null for an unbound one.
    platform::window* control(int number);
    gui_datagrid& grid() { return m_grid; }
    gui_button& cancel_button() { return m_cancel; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    // The list's rows come from `owner` (failures() and cell_text(row, column)).
    template <typename Window>
    progress_dialog_base(int template_id, Window& owner)
        : progress_dialog_base(template_id, &owner, &failure_row_count<Window>, &failure_cell_text<Window>,
                               {[&owner] { owner.toggle_details(); }, [&owner] { owner.press_cancel(); }})
    {
    }
    struct standard_buttons
    {
        std::function<void()> details;
        std::function<void()> cancel;
    };
    progress_dialog_base(int template_id, void* owner, failure_grid_rows rows, failure_grid_cell cell,
                         standard_buttons buttons);

    // Binds `control` to the template's item `item_id` as the logic number
    // `number` (0: not addressed by number).
    void bind(int item_id, int number, platform::window& control);
    void bind_button(int item_id, int number, gui_button& button);
    // A bound push button other than Details and Cancel was clicked.
    virtual void on_button(int /*number*/) {}

    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;

private:
    struct binding
    {
        int item_id;
        int number;
        platform::window* control;
        gui_button* button;
    };

    std::vector<binding> m_bindings;
    void* m_owner;
    failure_grid_rows m_rows;
    failure_grid_cell m_cell;
    standard_buttons m_buttons;
    gui_button m_details;
    gui_button m_cancel;
    gui_datagrid m_grid;
    platform::font m_header_font;
};

} // namespace vemi
