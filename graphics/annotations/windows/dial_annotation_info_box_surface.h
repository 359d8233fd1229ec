#pragma once

#include "gui/gui_check_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_static.h"

namespace vemi::graphics {

class oannotation_info_box_surface_wnd;

// The surface page's child dialog (template 2056): nine labels (codes 1-9),
// nine check boxes (10-18) and the two threshold edits (19, 20).  A check
// box click toggles its setting; a threshold edit applies its text when it
// loses the focus or on Enter.  Escape does nothing: the page never closes.
class dial_annotation_info_box_surface : public gui_dialog
{
public:
    static constexpr int template_id = 2056;
    // The control ids by code (0 unused).
    static constexpr int control_ids[21] = {0,    2113, 2499, 2097, 2099, 2101, 2103, 2105, 2107, 2110, 2114,
                                            2094, 2098, 2100, 2102, 2104, 2106, 2108, 2111, 2109, 2112};
    // The setting of each check box code 10 to 18.
    static constexpr int check_settings[9] = {5, 10, 6, 7, 8, 9, 4, 0, 1};

    explicit dial_annotation_info_box_surface(oannotation_info_box_surface_wnd& w);
    ~dial_annotation_info_box_surface() override;

    // The control of a code; null outside 1 to 20.
    platform::window* control(int code);
    gui_check_box* check(int code);
    gui_edit_box* edit(int code);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override {}

private:
    oannotation_info_box_surface_wnd& m_window;
    gui_static m_labels[9];
    gui_check_box m_checks[9];
    gui_edit_box m_edits[2];
};

} // namespace vemi::graphics
