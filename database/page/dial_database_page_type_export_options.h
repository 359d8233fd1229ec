#pragma once

#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_group.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_static.h"

#include <string>
#include <vector>

namespace vemi {

class odatabase_page_type_export_option_wnd;

// The export options dialog (template 2104).  The format selector is a
// button whose menu lists the formats (commands 46000 + index).
class dial_database_page_type_export_options : public gui_dialog
{
public:
    static constexpr int template_id = 2104;

    explicit dial_database_page_type_export_options(odatabase_page_type_export_option_wnd& w);
    ~dial_database_page_type_export_options() override;

    // The control of a logic number other than 4 and 8; null for those.
    platform::window* control(int number);
    gui_check_box* check_box(int number);
    gui_radio_button& radio(int index) { return m_radios[index]; }

    std::vector<std::wstring> formats;
    int selected = -1;
    void select_format(int index);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    void show_format_menu();

    odatabase_page_type_export_option_wnd& m_window;
    gui_group m_frame;
    gui_static m_labels[3];
    gui_button m_selector;
    gui_check_box m_boxes[6];
    gui_radio_button m_radios[3];
    gui_button m_export;
    gui_button m_cancel;
};

} // namespace vemi
