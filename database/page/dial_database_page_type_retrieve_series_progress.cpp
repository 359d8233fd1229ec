/*
 * Runs the retrieve-series progress dialog, which appears one second after initialisation and
 * sends its Cancel button to the owning window. on_init_dialog themes Cancel and starts
 * show_timer. The first tick shows the dialog once and kills the timer. Enter does nothing, and
 * Escape closes the dialog only when the window reports that no retrieval is running.
 */
#include "database/page/dial_database_page_type_retrieve_series_progress.h"

#include "database/page/odatabase_page_type_retrieve_series_progress_wnd.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi {

namespace {

constexpr int info_id = 2015;
constexpr int bar_id = 2059;
constexpr int cancel_id = 2041;

} // namespace

dial_database_page_type_retrieve_series_progress::dial_database_page_type_retrieve_series_progress(
    odatabase_page_type_retrieve_series_progress_wnd& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_database_page_type_retrieve_series_progress::~dial_database_page_type_retrieve_series_progress() = default;

void dial_database_page_type_retrieve_series_progress::do_data_exchange()
{
    if (platform::window_handle h = item(info_id))
        m_info.subclass(h);
    if (platform::window_handle h = item(bar_id))
        m_bar.subclass(h);
    if (platform::window_handle h = item(cancel_id))
        m_cancel.subclass(h);
}

bool dial_database_page_type_retrieve_series_progress::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    if (m_cancel.is_window()) {
        m_cancel.set_border(1);
        m_cancel.rebuild_skin();
    }
    // The timer fires after 1000 ms; until then the dialog is not shown.
    set_timer(show_timer, 1000);
    return true;
}

void dial_database_page_type_retrieve_series_progress::on_ok() {}

void dial_database_page_type_retrieve_series_progress::on_cancel()
{
    // Cancelling is ignored while the window reports the retrieval as running.
    if (m_window.is_running())
        return;
    gui_dialog::on_cancel();
}

platform::lresult dial_database_page_type_retrieve_series_progress::on_message(platform::message& msg)
{
    // After showing, the timer message still goes on to the base dialog.
    if (msg.number == platform::wm::timer && msg.w == show_timer && !m_shown_once) {
        m_shown_once = true;
        kill_timer(show_timer);
        show(platform::sw_show_na);
    }
    if (msg.number == platform::wm::command && platform::command_id(msg) == cancel_id &&
        platform::command_code(msg) == platform::bn::clicked) {
        m_window.cancel();
        return 0;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
