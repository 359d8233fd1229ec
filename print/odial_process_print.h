#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

namespace vemi {

class oprint_process_wnd;

// The dialog of the print progress (template 3018).  Enter, Escape and the
// close box do nothing: the job's final response ends the run; the Cancel
// button (3515) asks the window to cancel.
class odial_process_print : public gui_dialog
{
public:
    static constexpr int template_id = 3018;
    static constexpr int cancel_id = 3515;
    static constexpr int text_id = 3514;

    explicit odial_process_print(oprint_process_wnd& w);
    ~odial_process_print() override;

    // The control of a code (1 Cancel, 2 the text); null otherwise.
    platform::window* control(int code);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override {}
    void on_cancel() override {}

private:
    oprint_process_wnd& m_window;
    gui_button m_cancel;
    gui_static m_text;
};

} // namespace vemi
