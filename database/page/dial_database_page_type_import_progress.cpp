#include "database/page/dial_database_page_type_import_progress.h"

#include "core/menu/menu.h"
#include "database/page/odatabase_page_type_import_progress_wnd.h"
#include "database/page/progress_failure_grid.h"
#include "platform/control_messages.h"
#include "platform/menu.h"
#include "platform/message.h"

#include <memory>

namespace vemi {

namespace {

constexpr int info_id = 2015;
constexpr int bar_id = 2039;
constexpr int label_ids[] = {2044, 2045, 2046};
constexpr int count_ids[] = {2047, 2048, 2049};
constexpr int details_id = 2042;
constexpr int hide_id = 2040;
constexpr int cancel_id = 2041;
constexpr int grid_id = 2043;

odatabase_page_type_import_progress_wnd* owner_of(gui_datagrid* grid)
{
    return grid ? static_cast<odatabase_page_type_import_progress_wnd*>(grid->user_data) : nullptr;
}



} // namespace

dial_database_page_type_import_progress::dial_database_page_type_import_progress(
    odatabase_page_type_import_progress_wnd& w)
    : gui_dialog(template_id), m_window(w)
{
}

dial_database_page_type_import_progress::~dial_database_page_type_import_progress() = default;

void dial_database_page_type_import_progress::do_data_exchange()
{
    const std::pair<int, platform::window*> items[] = {
        {info_id, &m_info},         {bar_id, &m_bar},           {label_ids[0], &m_labels[0]},
        {label_ids[1], &m_labels[1]}, {label_ids[2], &m_labels[2]}, {count_ids[0], &m_counts[0]},
        {count_ids[1], &m_counts[1]}, {count_ids[2], &m_counts[2]}, {details_id, &m_details},
        {hide_id, &m_hide},         {cancel_id, &m_cancel},     {grid_id, &m_grid}};
    for (const auto& [id, control] : items)
        if (platform::window_handle h = item(id))
            control->subclass(h);
}

platform::window* dial_database_page_type_import_progress::control(int number)
{
    using w = odatabase_page_type_import_progress_wnd;
    switch (number) {
    case w::details_button:
        return &m_details;
    case w::hide_button:
        return &m_hide;
    case w::cancel_button:
        return &m_cancel;
    case w::info_text:
        return &m_info;
    case w::completed_label:
    case w::failed_label:
    case w::remaining_label:
        return &m_labels[number - w::completed_label];
    case w::completed_count:
    case w::failed_count:
    case w::remaining_count:
        return &m_counts[number - w::completed_count];
    case w::progress_bar:
        return &m_bar;
    default:
        return nullptr;
    }
}

bool dial_database_page_type_import_progress::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (gui_button* b : {&m_details, &m_hide, &m_cancel})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    using owner = odatabase_page_type_import_progress_wnd;
    prepare_failure_grid(m_grid, dialog_font(), m_header_font, &m_window, &failure_row_count<owner>,
                         &failure_cell_text<owner>);
    m_grid.body_context_menu = &show_failure_menu;
    return true;
}

void dial_database_page_type_import_progress::show_failure_menu(gui_datagrid* grid, int screen_x, int screen_y,
                                                                 int /*no_row*/)
{
    auto* w = owner_of(grid);
    const auto items = w ? w->failure_menu() : nullptr;
    if (!items)
        return;
    platform::menu popup;
    for (int i = 0; i < items->get_item_count(); ++i)
        if (const auto item = items->get_item(i))
            popup.append_string(item->get_command_id(), item->get_text());
    const int chosen = popup.track(platform::tpm::return_cmd, screen_x, screen_y, grid->handle());
    if (chosen)
        w->run_failure_command(chosen);
}

void dial_database_page_type_import_progress::on_ok() {}

void dial_database_page_type_import_progress::on_cancel()
{
    m_window.hide();
}

platform::lresult dial_database_page_type_import_progress::on_message(platform::message& msg)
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
        default:
            break;
        }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
