#include "database/page/dial_database_page_type_export_progress.h"

#include "core/application.h"
#include "database/page/odatabase_page_type_export_progress_wnd.h"
#include "database/page/progress_failure_grid.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi {

namespace {

constexpr int info_id = 2015;
constexpr int entries_id = 2058;
constexpr int images_id = 2044;
constexpr int failed_label_id = 2045;
constexpr int failed_count_id = 2048;
constexpr int details_id = 2042;
constexpr int hide_id = 2040;
constexpr int cancel_id = 2041;
constexpr int folder_id = 2046;
constexpr int grid_id = 2043;



} // namespace

dial_database_page_type_export_progress::dial_database_page_type_export_progress(
    odatabase_page_type_export_progress_wnd& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_database_page_type_export_progress::~dial_database_page_type_export_progress() = default;

void dial_database_page_type_export_progress::do_data_exchange()
{
    const std::pair<int, platform::window*> items[] = {
        {info_id, &m_info},       {entries_id, &m_entries}, {images_id, &m_images}, {failed_label_id, &m_failed_label},
        {failed_count_id, &m_failed_count}, {details_id, &m_details}, {hide_id, &m_hide}, {cancel_id, &m_cancel},
        {folder_id, &m_folder},   {grid_id, &m_grid}};
    for (const auto& [id, control] : items)
        if (platform::window_handle h = item(id))
            control->subclass(h);
}

platform::window* dial_database_page_type_export_progress::control(int number)
{
    switch (number) {
    case odatabase_page_type_export_progress_wnd::details_button:
        return &m_details;
    case odatabase_page_type_export_progress_wnd::hide_button:
        return &m_hide;
    case odatabase_page_type_export_progress_wnd::cancel_button:
        return &m_cancel;
    case odatabase_page_type_export_progress_wnd::folder_button:
        return &m_folder;
    case odatabase_page_type_export_progress_wnd::info_text:
        return &m_info;
    case odatabase_page_type_export_progress_wnd::failed_label:
        return &m_failed_label;
    case odatabase_page_type_export_progress_wnd::failed_count:
        return &m_failed_count;
    case odatabase_page_type_export_progress_wnd::entries_bar:
        return &m_entries;
    case odatabase_page_type_export_progress_wnd::images_bar:
        return &m_images;
    default:
        return nullptr;
    }
}

bool dial_database_page_type_export_progress::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (gui_button* b : {&m_details, &m_hide, &m_cancel, &m_folder})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    using owner = odatabase_page_type_export_progress_wnd;
    prepare_failure_grid(m_grid, dialog_font(), m_header_font, &m_window, &failure_row_count<owner>,
                         &failure_cell_text<owner>);
    return true;
}

int dial_database_page_type_export_progress::add_column(const std::wstring& title, int width)
{
    return add_failure_column(m_grid, title, width, m_window.get_scale());
}

void dial_database_page_type_export_progress::on_ok() {}

void dial_database_page_type_export_progress::on_cancel()
{
    m_window.hide();
}

platform::lresult dial_database_page_type_export_progress::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command && platform::command_code(msg) == platform::bn::clicked) {
        switch (platform::command_id(msg)) {
        case details_id:
            m_window.toggle_details();
            return 0;
        case hide_id:
            m_window.hide();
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
