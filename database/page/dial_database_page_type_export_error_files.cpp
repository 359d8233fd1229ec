#include "database/page/dial_database_page_type_export_error_files.h"

#include "database/page/odatabase_page_type_export_error_files_wnd.h"
#include "database/page/progress_failure_grid.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi {

namespace {

using window_type = odatabase_page_type_export_error_files_wnd;

constexpr int info_id = 2015;
constexpr int bar_id = 2059;
constexpr int failed_label_id = 2045;
constexpr int failed_count_id = 2048;
constexpr int details_id = 2042;
constexpr int cancel_id = 2041;
constexpr int folder_id = 2046;
constexpr int grid_id = 2043;



} // namespace

dial_database_page_type_export_error_files::dial_database_page_type_export_error_files(window_type& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_database_page_type_export_error_files::~dial_database_page_type_export_error_files() = default;

void dial_database_page_type_export_error_files::do_data_exchange()
{
    const std::pair<int, platform::window*> items[] = {
        {info_id, &m_info},       {bar_id, &m_bar},         {failed_label_id, &m_failed_label},
        {failed_count_id, &m_failed_count}, {details_id, &m_details}, {cancel_id, &m_cancel},
        {folder_id, &m_folder},   {grid_id, &m_grid}};
    for (const auto& [id, control] : items)
        if (platform::window_handle h = item(id))
            control->subclass(h);
}

platform::window* dial_database_page_type_export_error_files::control(int number)
{
    switch (number) {
    case window_type::details_button:
        return &m_details;
    case window_type::cancel_button:
        return &m_cancel;
    case window_type::info_text:
        return &m_info;
    case window_type::failed_label:
        return &m_failed_label;
    case window_type::failed_count:
        return &m_failed_count;
    case window_type::progress_bar:
        return &m_bar;
    case window_type::folder_button:
        return &m_folder;
    default:
        return nullptr;
    }
}

bool dial_database_page_type_export_error_files::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (gui_button* b : {&m_details, &m_cancel, &m_folder})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    using owner = odatabase_page_type_export_error_files_wnd;
    prepare_failure_grid(m_grid, dialog_font(), m_header_font, &m_window, &failure_row_count<owner>,
                         &failure_cell_text<owner>);
    return true;
}

void dial_database_page_type_export_error_files::on_ok() {}

void dial_database_page_type_export_error_files::on_cancel()
{
    if (!m_window.is_running())
        gui_dialog::on_cancel();
}

platform::lresult dial_database_page_type_export_error_files::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked) {
        switch (platform::command_id(msg)) {
        case details_id:
            m_window.toggle_details();
            return 0;
        case cancel_id:
            m_window.press_cancel();
            return 0;
        case folder_id:
            m_window.open_folder();
            return 0;
        default:
            break;
        }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
