#include "database/page/database_area_commands.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/text/localisation_table.h"
#include "database/page/odatabase_page_type_delete_confirm_wnd.h"
#include "database/page/odatabase_page_type_delete_progress_wnd_mfc.h"
#include "gui/base_wnd.h"

namespace vemi {

export_options_runner& export_options_window()
{
    static export_options_runner runner;
    return runner;
}

int delete_records(const std::shared_ptr<application>& app, const std::shared_ptr<base_wnd>& parent,
                   const std::shared_ptr<node>& n, std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
                   int study_root)
{
    if (!app || items.empty())
        return 0;
    const auto confirm = create_delete_confirm_wnd(&items, app);
    if (!confirm || confirm->do_modal(parent) != 1)
        return 0;
    if (confirm->permanent && confirm->database_source_seen && parent) {
        const localisation_table& table = app->get_localisation_table();
        if (parent->show_message_with_details(table["DB_AREA_DELETE_CONFIRM_CONTINUE"],
                                              table["DB_AREA_DELETE_CONFIRM_INFO"], 2, table["GEN_DELETE"],
                                              table["GEN_CANCEL"], L"") == 2)
            return 0;
    }
    const auto progress = create_delete_progress_wnd(app);
    progress->preferred_node_key = n ? n->get_source_key() : std::wstring();
    progress->items = &items;
    progress->del_flags = confirm->permanent ? 2 : 0;
    progress->study_root = study_root;
    progress->do_modal(parent);
    return 1;
}

} // namespace vemi
