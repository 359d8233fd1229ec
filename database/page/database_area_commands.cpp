/*
 * Runs the modal windows behind the database area's commands: export options, delete progress, the
 * modify window for each record level and the attach wizard. The export and delete runners are
 * static functions returned by reference, so whoever holds the reference can replace them. Each
 * function passes back the result of its window.
 */
#include "database/page/database_area_commands.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/page/odatabase_page_type_attach_hosts.h"
#include "database/page/odatabase_page_type_delete_progress_wnd_mfc.h"
#include "database/page/odatabase_page_type_export_option_wnd_mfc.h"
#include "database/page/odatabase_page_type_modify_image_wnd.h"
#include "database/page/odatabase_page_type_modify_patient_wnd.h"
#include "database/page/odatabase_page_type_modify_series_wnd.h"
#include "database/page/odatabase_page_type_modify_study_wnd.h"
#include "db/items/item_base.h"

namespace vemi {

export_options_runner& export_options_window()
{
    // Made on the first call; every later call returns the same function, or the one that replaced
    // it.
    static export_options_runner runner = [](const std::shared_ptr<application>& app,
                                             const std::shared_ptr<base_wnd>& parent, export_options& options) {
        const auto window = create_export_option_wnd(app);
        // The caller's options go into the window but come back only when the window ends with 1,
        // so a cancelled window leaves them unchanged.
        window->options = options;
        if (window->run(parent) != 1)
            return 0;
        options = window->options;
        return 1;
    };
    return runner;
}

delete_progress_runner& delete_progress_window()
{
    static delete_progress_runner runner = [](const std::shared_ptr<application>& app,
                                              const std::shared_ptr<base_wnd>& parent, const delete_order& order) {
        const auto progress = create_delete_progress_wnd(app);
        progress->preferred_node_key = order.preferred_node_key;
        progress->items = order.items;
        progress->del_flags = order.del_flags;
        progress->study_root = order.study_root;
        // The modal result is passed back unchanged.
        return progress->do_modal(parent);
    };
    return runner;
}

std::shared_ptr<db::item_base<wchar_t>> run_modify_window(const std::shared_ptr<application>& app,
                                                          const std::shared_ptr<wnd>& parent,
                                                          const std::shared_ptr<db::item_base<wchar_t>>& record,
                                                          const std::shared_ptr<node>& source, int notify)
{
    if (!record)
        return nullptr;
    std::shared_ptr<odatabase_page_type_modify_wnd> window;
    // Kinds 0 to 3 pick the patient, study, series and image windows; any other kind returns null
    // without opening a window.
    switch (record->kind()) {
    case 0: window = create_modify_patient_wnd(app, record, source, notify); break;
    case 1: window = create_modify_study_wnd(app, record, source, notify); break;
    case 2: window = create_modify_series_wnd(app, record, source, notify); break;
    case 3: window = create_modify_image_wnd(app, record, source, notify); break;
    default: return nullptr;
    }
    // Any result other than 1 gives null; otherwise the window's own result record is returned.
    if (window->do_modal(parent) != 1)
        return nullptr;
    return window->get_result();
}

int run_attach_wizard_window(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                             const std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
                             const std::shared_ptr<node>& source, int study_root, int notify)
{
    const auto wizard = create_attach_main_wnd(app, items, source, study_root, notify);
    // The wizard is created first so that it can judge the selection. If the selection is not
    // whole, the wizard's failure title and the localised DB_EDIT_ATTACH_ERR_MIXED text are shown,
    // but only when both a parent and an application exist, and the wizard is never run.
    if (!wizard->selection_is_whole()) {
        if (parent && app)
            parent->show_message_with_details(wizard->get_failure_title(),
                                              app->get_localisation_table()["DB_EDIT_ATTACH_ERR_MIXED"], 0, L"OK",
                                              L"", L"");
        return 0;
    }
    // The wizard's modal result is returned as it is.
    return wizard->do_modal(parent);
}

} // namespace vemi
