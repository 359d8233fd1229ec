#pragma once

#include "gui/gui_button.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

#include <array>
#include <string>
#include <vector>

namespace vemi {

class odatabase_page_type_confirm_charset_wnd;

// The character-set confirmation's dialog (template 2107): a click on the
// drop-down opens the popup of the character sets, OK asks the window to
// confirm (the dialog stays when it refuses), Cancel ends with 2.  GUI
// thread.
class dial_database_page_type_confirm_charset : public gui_dialog
{
public:
    static constexpr int template_id = 2107;
    static constexpr int charset_id = 1078;
    // Control ids by item number (0 to 7).
    static constexpr std::array<int, 8> control_ids{2015, 1079, 2061, 1074, 1032, 1078, 1, 2};

    explicit dial_database_page_type_confirm_charset(odatabase_page_type_confirm_charset_wnd& window);
    ~dial_database_page_type_confirm_charset() override;

    // The control of an item number; null outside the table.
    platform::window* control(int item);
    gui_combo_box& charsets() { return m_charsets; }

    // Shows the popup of `names` (commands 47000 + index) right-aligned at
    // the drop-down's upper right corner; the chosen command, 0 when none.
    int track_charset_menu(const std::vector<std::wstring>& names);

    bool on_init_dialog() override;
    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;

private:
    odatabase_page_type_confirm_charset_wnd& m_window;
    std::array<gui_static, 5> m_statics;
    gui_combo_box m_charsets;
    gui_button m_ok;
    gui_button m_cancel;
};

} // namespace vemi
