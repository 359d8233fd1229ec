#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_static.h"

#include <cstdint>

namespace vemi {

class odatabase_page_type_retrieve_series_progress_wnd;

// The retrieve-series dialog (template 2031): the text 2015, the progress
// bar 2059 and Cancel 2041.  It shows itself (without activation) one
// second after it starts; Enter is swallowed, and so is Escape while the
// retrieval runs.  GUI thread only.
class dial_database_page_type_retrieve_series_progress : public gui_dialog
{
public:
    static constexpr int template_id = 2031;
    static constexpr std::uint32_t show_timer = 5;

    explicit dial_database_page_type_retrieve_series_progress(odatabase_page_type_retrieve_series_progress_wnd& w);
    ~dial_database_page_type_retrieve_series_progress() override;

    gui_static& info() { return m_info; }
    gui_progress_bar& bar() { return m_bar; }
    gui_button& cancel_button() { return m_cancel; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    odatabase_page_type_retrieve_series_progress_wnd& m_window;
    gui_static m_info;
    gui_progress_bar m_bar;
    gui_button m_cancel;
    bool m_shown_once = false;
};

} // namespace vemi
