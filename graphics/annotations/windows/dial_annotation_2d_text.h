#pragma once

#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"

namespace vemi::graphics {

class oannotation_2d_text_wnd;

// The text editor's popup (template 2134): one edit box that always fills
// the client area.  Enter, Escape and the edit's loss of focus commit the
// text; none of them ends the dialog.
class dial_annotation_2d_text : public gui_dialog
{
public:
    static constexpr int template_id = 2134;
    static constexpr int edit_id = 2380;

    explicit dial_annotation_2d_text(oannotation_2d_text_wnd& w);
    ~dial_annotation_2d_text() override;

    gui_edit_box& edit() { return m_edit; }
    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    // The edit box over the whole client area.
    void fit_edit();
    // Hands the edit's text to the window's commit.
    void commit();

    oannotation_2d_text_wnd& m_window;
    gui_edit_box m_edit;
};

} // namespace vemi::graphics
