#pragma once

#include "gui/alpha_button.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

namespace vemi {

class odatabase_page_type_delete_confirm_wnd;

// The delete confirmation's dialog (template 2021).  Only Delete ends it
// with 1; Cancel, Esc, Enter and the close box end it with 0.  GUI thread.
class dial_database_page_type_delete_confirm : public gui_dialog
{
public:
    static constexpr int template_id = 2021;
    static constexpr int picture_id = 2014;
    // The warning picture: PNG resources from 8199 on, one per display scale.
    static constexpr int picture_resource = 8199;
    static constexpr int message_id = 2015;
    static constexpr int permanent_id = 2060;
    static constexpr int info_id = 2061;
    static constexpr int delete_id = 2029;
    static constexpr int cancel_id = 2;

    explicit dial_database_page_type_delete_confirm(odatabase_page_type_delete_confirm_wnd& window);
    ~dial_database_page_type_delete_confirm() override;

    gui_static& message() { return m_message; }
    gui_static& info() { return m_info; }
    gui_check_box& permanent() { return m_permanent; }
    gui_button& delete_button() { return m_delete; }
    gui_button& cancel_button() { return m_cancel; }
    alpha_button& picture() { return m_picture; }

    bool on_init_dialog() override;

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;

private:
    odatabase_page_type_delete_confirm_wnd& m_window;
    gui_static m_message;
    gui_static m_info;
    gui_check_box m_permanent;
    gui_button m_delete;
    gui_button m_cancel;
    alpha_button m_picture;
};

} // namespace vemi
