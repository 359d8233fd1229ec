#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"

namespace vemi::graphics {

class oannotation_info_box_export_wnd;

// The export page's child dialog (template 2054): one button (2024) that
// runs the export.  Enter and Escape do nothing: the page never closes.
class dial_annotation_info_box_export : public gui_dialog
{
public:
    static constexpr int template_id = 2054;
    static constexpr int button_id = 2024;

    explicit dial_annotation_info_box_export(oannotation_info_box_export_wnd& w);
    ~dial_annotation_info_box_export() override;

    gui_button& button() { return m_button; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override {}
    void on_cancel() override {}

private:
    oannotation_info_box_export_wnd& m_window;
    gui_button m_button;
};

} // namespace vemi::graphics
