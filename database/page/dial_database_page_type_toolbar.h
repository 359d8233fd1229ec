#pragma once

#include "gui/alpha_button.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

#include <array>

namespace vemi {

class odatabase_page_type_toolbar_wnd_mfc;

// The toolbar's dialog (template 1228): nine image buttons (controls 0 to
// 8: ids 2021, 2022, 2023, 2024, 2027, 2025, 2026, 2028, 2029), the
// Preference Set box 2030 and its label 2031.  Import, Create CD, Download
// and Transfer are hidden for good when the dialog starts.  Every size
// change lays it out again.  GUI thread only.
class dial_database_page_type_toolbar : public gui_dialog
{
public:
    static constexpr int template_id = 1228;
    static constexpr std::array<int, 9> button_ids = {2021, 2022, 2023, 2024, 2027, 2025, 2026, 2028, 2029};
    static constexpr std::array<int, 9> button_images = {0, 1, 2, 3, 6, 4, 5, 8, 7};
    static constexpr int box_id = 2030;
    static constexpr int label_id = 2031;

    dial_database_page_type_toolbar(odatabase_page_type_toolbar_wnd_mfc& window, double scale);
    ~dial_database_page_type_toolbar() override;

    alpha_button& button(int index) { return m_buttons[std::size_t(index)]; }
    gui_combo_box& box() { return m_box; }
    gui_static& label() { return m_label; }
    // Places Quit, Preferences, Export and Open and, when there is room,
    // the box and its label (client pixels).
    void layout();
    // The button's size for its text at the dialog's font.
    platform::size button_size(int index);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;

private:
    odatabase_page_type_toolbar_wnd_mfc& m_window;
    double m_scale;
    std::array<alpha_button, 9> m_buttons;
    gui_combo_box m_box;
    gui_static m_label;
};

} // namespace vemi
