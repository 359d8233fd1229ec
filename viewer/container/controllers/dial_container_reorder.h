#pragma once

#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_slider.h"
#include "gui/gui_static.h"

#include <string>
#include <vector>

namespace vemi::viewer {

class ocontainer_reorder_wnd;

// The arrange images dialog (template 2037).  The sort type and skip
// buttons open menus (commands 46000 + index); the range edits are checked
// when they lose the focus and on Enter, which then keeps the dialog open.
class dial_container_reorder : public gui_dialog
{
public:
    static constexpr int template_id = 2037;
    // The control ids, by reorder_control index.
    static const int control_ids[16];

    explicit dial_container_reorder(ocontainer_reorder_wnd& w);
    ~dial_container_reorder() override;

    // The control of a reorder_control index; null outside 0 .. 15.
    platform::window* control(int index);
    gui_check_box* check_box(int index);
    gui_slider* slider(int index);
    gui_radio_button& ascending() { return m_ascending; }
    gui_radio_button& descending() { return m_descending; }
    gui_combo_box& sort_type_button() { return m_sort_type; }
    gui_combo_box& skip_button() { return m_skip; }

    // The sort type titles of the menu and the selected index (-1: none).
    std::vector<std::wstring> titles;
    int selected = -1;
    void select_sort_type(int index);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    // The popup at the button's right edge, vertically centred; the chosen
    // index, -1 when closed without a choice.
    int track_menu(const gui_combo_box& button, const std::vector<std::wstring>& entries);
    // The range edit (8 or 9) holding the focus, else -1.
    int focused_range_edit() const;

    ocontainer_reorder_wnd& m_window;
    gui_static m_labels[4];
    gui_combo_box m_sort_type;
    gui_combo_box m_skip;
    gui_check_box m_separate;
    gui_check_box m_reload;
    gui_radio_button m_ascending;
    gui_radio_button m_descending;
    gui_slider m_from_slider;
    gui_slider m_to_slider;
    gui_edit_box m_from_edit;
    gui_edit_box m_to_edit;
    gui_button m_arrange;
    gui_button m_cancel;
};

} // namespace vemi::viewer
