/*
 * Builds the viewer page's FILE menu and decides, item by item, whether each is enabled and what
 * it runs. The shared handlers route every "FILE|" id here with a freshly gathered
 * viewer_menu_context. Ids listed in file_action_name go through the container action of the same
 * name on the active container. The three report ids go to the application's report manager with
 * the study of the container's series. SAVE goes to the viewer page type, and CLOSE and CLOSE_ALL
 * go to the application.
 */
#include "viewer/page/viewer_page_menu_handlers.h"

#include "core/application.h"
#include "core/managers/report_manager.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/viewer_page_menus.h"
#include "viewer/view2d/view_type_2D_menus.h"

#include <list>
#include <string>

namespace vemi {

namespace {

// The container action an item runs ("FILE|PRINT" runs "PRINT"); empty for
// the other items.
std::wstring file_action_name(const std::wstring& id)
{
    // The action name is the text after the first "|": "FILE|NEXT_STUDY" gives "NEXT_STUDY". Any
    // id not in the list, such as "FILE|SAVE", gives an empty string, which the callers use to
    // pick their other branches.
    return menu_action_of(id, {L"FILE|NEXT_STUDY", L"FILE|PREVIOUS_STUDY", L"FILE|CUSTOM_EXPORT",
                               L"FILE|TEMPLATE_EXPORT", L"FILE|PRINT"});
}

// The study the current container shows (that of its first series); empty
// when it shows none.
std::shared_ptr<opened_study> viewer_container_study(const viewer_menu_context& c)
{
    // Both are required although only the controller is read here. An empty result disables the
    // report items and makes every report command do nothing.
    if (!c.container || !c.controller)
        return nullptr;
    graphics::container_controller::series_list series;
    c.controller->get_series_list(series);
    // Series are tried in the controller's order, and empty series and series without a study are
    // skipped, so the first series that has a study decides.
    for (const auto& s : series)
        if (const auto study = s ? s->get_study() : nullptr)
            return study;
    return nullptr;
}

bool is_viewer_report_item(const std::wstring& id)
{
    return id == L"FILE|REPORT_VIEW" || id == L"FILE|REPORT_CREATE" || id == L"FILE|REPORT_SENDIMG";
}

// The report commands: View and Create show the report window with the
// container's study (a new report for Create); Send Images pastes the
// container's selected images into the shown report, in the container's
// order, until one is refused.
void run_viewer_report_command(application& app, const std::wstring& id, const viewer_menu_context& c)
{
    const auto study = viewer_container_study(c);
    const auto reports = app.get_report_manager();
    if (!study || !reports)
        return;
    std::shared_ptr<report_wnd> window;
    if (id == L"FILE|REPORT_SENDIMG") {
        // Send Images only uses a report window that already exists; it shows none, and without
        // one nothing is pasted.
        if (!reports->get_report_window(window))
            return;
        std::list<std::shared_ptr<graphics::renderer>> images;
        c.container->collect_selected_renderers(images);
        // Stops at the first refused image: the images before it stay pasted and the rest are not
        // tried.
        for (const auto& image : images)
            if (!window->paste_image(c.container, image))
                break;
        return;
    }
    // View and Create show the window first and look it up afterwards; if the lookup fails the
    // study is not set.
    reports->show_report_window(1, 1);
    if (reports->get_report_window(window))
        window->set_study(study, id == L"FILE|REPORT_CREATE");
}

} // namespace

void build_viewer_file_menu(const std::shared_ptr<menu>& root)
{
    const auto app = root ? root->get_application() : nullptr;
    if (!app)
        return;
    const auto& text = app->get_localisation_table();
    auto m = app->create_menu(L"FILE", text["PG_VIEWER_MENU_FILE"]);
    if (!m)
        return;
    // Items are appended in display order. Separators numbered 1 to 5 get the ids
    // "FILE|SEPARATOR1" to "FILE|SEPARATOR5" and carry the page's handlers, so they reach the
    // update below like any item.
    add_viewer_menu_item(*app, m, L"FILE|NEXT_STUDY", text["PG_VIEWER_MENU_FILE_NEXT_STUDY"], 0);
    add_viewer_menu_item(*app, m, L"FILE|PREVIOUS_STUDY", text["PG_VIEWER_MENU_FILE_PREV_STUDY"], 0);
    add_viewer_menu_separator(*app, m, L"FILE", 1);
    add_viewer_menu_item(*app, m, L"FILE|CUSTOM_EXPORT", text["PG_VIEWER_MENU_FILE_CUSTOM_EXPORT"], 0);
    add_viewer_menu_item(*app, m, L"FILE|TEMPLATE_EXPORT", text["PG_VIEWER_MENU_FILE_TEMPLATE_EXPORT"], 0);
    add_viewer_menu_separator(*app, m, L"FILE", 2);
    add_viewer_menu_item(*app, m, L"FILE|PRINT", text["PG_VIEWER_MENU_FILE_PRINT"], 0);
    add_viewer_menu_separator(*app, m, L"FILE", 3);
    add_viewer_menu_item(*app, m, L"FILE|REPORT_VIEW", text["PG_VIEWER_MENU_FILE_REPORT_VIEW"], 0);
    add_viewer_menu_item(*app, m, L"FILE|REPORT_CREATE", text["PG_VIEWER_MENU_FILE_REPORT_CREATE"], 0);
    add_viewer_menu_item(*app, m, L"FILE|REPORT_SENDIMG", text["PG_VIEWER_MENU_FILE_REPORT_SENDIMG"], 0);
    add_viewer_menu_separator(*app, m, L"FILE", 4);
    add_viewer_menu_item(*app, m, L"FILE|SAVE", text["PG_VIEWER_MENU_FILE_SAVE"], 0);
    add_viewer_menu_separator(*app, m, L"FILE", 5);
    add_viewer_menu_item(*app, m, L"FILE|CLOSE", text["PG_VIEWER_MENU_FILE_CLOSE"], 0);
    add_viewer_menu_item(*app, m, L"FILE|CLOSE_ALL", text["PG_VIEWER_MENU_FILE_CLOSE_ALL"], 0);
    append_viewer_menu(*app, root, m, L"File", text["PG_VIEWER_MENU_FILE"]);
}

void update_viewer_file_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c)
{
    if (!item)
        return;
    const auto id = item->get_id();
    const auto action_id = file_action_name(id);
    if (!action_id.empty()) {
        // Action items are decided by their action alone: PRINT, for example, is disabled when the
        // support set has no "PRINT" or the container cannot run it.
        show_menu_action_state(app, item, c, action_id, true);
        return;
    }
    // Every remaining id is disabled without a controller, including SAVE, CLOSE_ALL and the
    // separators, even where its branch never reads the controller.
    if (!c.controller) {
        item->set_enabled(0);
        return;
    }
    if (is_viewer_report_item(id)) {
        item->set_enabled(viewer_container_study(c) ? 1 : 0);
    } else if (id == L"FILE|SAVE") {
        // Without a page window the item keeps whatever state it had.
        if (!c.page_window)
            return;
        const auto type = find_viewer_page_type(app);
        item->set_enabled(type && type->can_save_view(c.page_window) ? 1 : 0);
    } else if (id == L"FILE|CLOSE") {
        graphics::container_controller::series_list series;
        c.controller->get_series_list(series);
        // Enabled once the controller lists at least one series.
        item->set_enabled(series.empty() ? 0 : 1);
    } else if (id == L"FILE|CLOSE_ALL") {
        std::list<std::shared_ptr<opened_patient>> patients;
        // Depends on the application's opened patients, not on the active container.
        app.get_opened_patients(patients);
        item->set_enabled(patients.empty() ? 0 : 1);
    }
}

// Kept apart from the update above: the same ids, but what each item does
// differs from how it is shown.
void execute_viewer_file_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                    const viewer_menu_context& c)
{
    if (!item)
        return;
    const auto id = item->get_id();
    const auto action_id = file_action_name(id);
    if (!action_id.empty()) {
        // Runs the action on the active container; nothing happens when the action or the
        // container is missing.
        run_menu_action(c, action_id);
    } else if (is_viewer_report_item(id)) {
        run_viewer_report_command(app, id, c);
    } else if (id == L"FILE|SAVE") {
        const auto type = c.page_window ? find_viewer_page_type(app) : nullptr;
        if (type)
            type->save_view(c.page_window);
    } else if (id == L"FILE|CLOSE") {
        // This branch checks the controller itself because it reads the series from it; SAVE and
        // CLOSE_ALL run without one.
        if (!c.controller)
            return;
        graphics::container_controller::series_list series;
        c.controller->get_series_list(series);
        if (!series.empty())
            app.close_series(series, 1, 1);
    } else if (id == L"FILE|CLOSE_ALL") {
        std::list<std::shared_ptr<opened_patient>> patients;
        app.get_opened_patients(patients);
        // The list is passed by address; an empty one closes nothing.
        if (!patients.empty())
            app.close_patients(&patients, 1);
    }
}

} // namespace vemi
