#pragma once

#include "database/page/odatabase_page_type_retrieve_series_progress_wnd.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_static.h"

namespace vemi {

class odatabase_page_type_retrieve_series_progress_wnd_mfc;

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

// The retrieve-series window on its dialog.
class odatabase_page_type_retrieve_series_progress_wnd_mfc : public odatabase_page_type_retrieve_series_progress_wnd
{
public:
    using odatabase_page_type_retrieve_series_progress_wnd::odatabase_page_type_retrieve_series_progress_wnd;
    ~odatabase_page_type_retrieve_series_progress_wnd_mfc() override;

    int create_window(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;
    void enable_control(int control, bool enable) override;
    void set_control_text(int control, const std::wstring& text) override;
    void set_progress_range(int bar, int low, int high) override;
    void set_progress_pos(int bar, int position) override;

    dial_database_page_type_retrieve_series_progress* progress_dialog() const;
};

} // namespace vemi
