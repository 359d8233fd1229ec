/*
 * Binds the import progress dialog's controls to slots of its owner window and sends the dialog's
 * actions back to that window. The constructor pairs each control id with an owner slot.
 * on_init_dialog then hooks show_failure_menu into the failure grid. That handler finds the owner
 * through the grid, builds a popup from the owner's failure menu and passes the chosen command
 * back. Hide and Escape both only hide the owner window.
 */
#include "database/page/dial_database_page_type_import_progress.h"

#include "core/menu/menu.h"
#include "database/page/odatabase_page_type_import_progress_wnd.h"
#include "platform/menu.h"

#include <memory>

namespace vemi {

namespace {

using import_owner = odatabase_page_type_import_progress_wnd;

import_owner* owner_of(gui_datagrid* grid)
{
    return static_cast<import_owner*>(failure_grid_owner(grid));
}

} // namespace

dial_database_page_type_import_progress::dial_database_page_type_import_progress(import_owner& w)
    : progress_dialog_base(template_id, w), m_window(w)
{
    bind(2015, import_owner::info_text, m_info);
    bind(2039, import_owner::progress_bar, m_bar);
    // There are three label and count pairs: for i = 1, control 2045 binds to completed_label + 1
    // and control 2048 binds to completed_count + 1.
    for (int i = 0; i < 3; ++i) {
        bind(2044 + i, import_owner::completed_label + i, m_labels[i]);
        bind(2047 + i, import_owner::completed_count + i, m_counts[i]);
    }
    bind_button(2040, import_owner::hide_button, m_hide);
}

dial_database_page_type_import_progress::~dial_database_page_type_import_progress() = default;

bool dial_database_page_type_import_progress::on_init_dialog()
{
    progress_dialog_base::on_init_dialog();
    grid().body_context_menu = &show_failure_menu;
    return true;
}

void dial_database_page_type_import_progress::show_failure_menu(gui_datagrid* grid, int screen_x, int screen_y,
                                                                 int /*no_row*/)
{
    auto* w = owner_of(grid);
    // A null owner gives no items, so w is non-null once the return below is passed.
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

void dial_database_page_type_import_progress::on_button(int number)
{
    if (number == import_owner::hide_button)
        m_window.hide();
}

void dial_database_page_type_import_progress::on_cancel()
{
    m_window.hide();
}

} // namespace vemi
