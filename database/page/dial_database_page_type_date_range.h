#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

#include <array>

namespace vemi {

class odatabase_page_type_date_range_picker_wnd;

// The date range picker's dialog (template 1242): two month calendars, two
// date fields and their "Now" buttons, whose changes go to the window; OK
// ends with 1 after the window read the fields, Cancel with 2.  GUI thread.
class dial_database_page_type_date_range : public gui_dialog
{
public:
    static constexpr int template_id = 1242;
    // Control ids by item number 1 to 6: the labels, OK, Cancel, the "Now"
    // buttons.
    static constexpr std::array<int, 6> item_ids{2056, 2057, 1, 2, 2050, 2051};

    explicit dial_database_page_type_date_range(odatabase_page_type_date_range_picker_wnd& window);
    ~dial_database_page_type_date_range() override;

    // The control of item 1 to 6; null otherwise.
    platform::window* control(int item);

    bool on_init_dialog() override;
    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;

private:
    odatabase_page_type_date_range_picker_wnd& m_window;
    std::array<gui_static, 2> m_labels;
    std::array<gui_button, 4> m_buttons; // OK, Cancel, the two "Now"
};

} // namespace vemi
