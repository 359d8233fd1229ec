/*
 * Handles clicks on the export button widget. The active view's view_type_2D reports which exports
 * are allowed: a single allowed export runs at once as a container action, and two allowed exports
 * are offered in a popup that build_export_menu makes and show_menu tracks. The popup's items
 * carry this window as their user object, so the static execute_menu_item can find the window
 * again and run the chosen export there. Every path ends in the host callback.
 */
#include "viewer/view2d/oview_type_2D_widget_export.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "gui/mfc_dialog.h"
#include "platform/menu.h"
#include "viewer/view2d/dial_view_type_2D_widget.h"
#include "viewer/view2d/view_type_2D.h"

namespace vemi {

namespace {

// Update callback of both popup items: it ignores the context and re-enables the item on every
// update, so neither export is ever greyed out.
void enable_menu_item_always(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>&)
{
    if (item)
        item->set_enabled(1);
}

} // namespace

oview_type_2D_widget_export_wnd_mfc::~oview_type_2D_widget_export_wnd_mfc() = default;

std::shared_ptr<menu> oview_type_2D_widget_export_wnd_mfc::build_export_menu()
{
    const auto& app = get_application();
    auto root = app ? app->create_menu(L"ROOT", L"root") : nullptr;
    if (!root)
        return nullptr;
    // Stored on each item as its user object; execute_menu_item casts it back to reach this
    // window.
    const auto self = shared_from_this();
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    const std::pair<const wchar_t*, const char*> items[] = {
        {L"CUSTOM_EXPORT", "DIAL_VIEWTYPE_2D_WIDGET_EXPORT_MENU_CUSTOM"},
        {L"TEMPLATE_EXPORT", "DIAL_VIEWTYPE_2D_WIDGET_EXPORT_MENU_TEMPLATE"},
    };
    for (const auto& [id, key] : items) {
        auto item = app->create_menu_item(id, text(key), 0, 0, nullptr);
        if (!item)
            continue;
        item->set_update_callback(&enable_menu_item_always);
        item->set_execute_callback(&execute_menu_item);
        item->set_user_object(self);
        root->append_item(item);
        // Ids are renumbered after each append, so each item added so far has one when the loop
        // ends.
        root->assign_command_ids();
    }
    return root;
}

void oview_type_2D_widget_export_wnd_mfc::show_menu(const std::shared_ptr<menu>& model)
{
    mfc_dialog* d = get_dialog();
    if (!model || !d)
        return;
    const platform::rect r = d->window_rect();
    track_widget_menu(*model, d, platform::tpm::center_align, r.right, r.bottom);
}

void oview_type_2D_widget_export_wnd_mfc::on_button_clicked(int /*control*/)
{
    std::wstring action;
    std::shared_ptr<graphics::view_type> type;
    if (const auto view = get_active_view_wnd())
        view->get_view_type(type, 0);
    // A missing view, no view type, or one that is not view_type_2D leaves the action empty, so
    // only the host callback runs.
    if (const auto type_2d = std::dynamic_pointer_cast<view_type_2D>(type)) {
        const bool templated = type_2d->can_export_template() != 0;
        const bool custom = type_2d->can_export_custom() != 0;
        if (templated && custom)
            show_menu(build_export_menu());
        else if (templated)
            action = L"TEMPLATE_EXPORT";
        else if (custom)
            action = L"CUSTOM_EXPORT";
    }
    if (!action.empty())
        run_container_action(action);
    call_host_callback();
}

void oview_type_2D_widget_export_wnd_mfc::execute_menu_item(const std::shared_ptr<menu_item>& item,
                                                            const std::shared_ptr<void>& context)
{
    auto* window = context ? dynamic_cast<oview_type_2D_widget_button_wnd*>(static_cast<base_wnd*>(context.get()))
                           : nullptr;
    if (!item || !window)
        return;
    const auto id = item->get_id();
    // Any other id runs nothing, yet the host callback below still fires.
    if (id == L"TEMPLATE_EXPORT" || id == L"CUSTOM_EXPORT")
        window->run_container_action(id);
    window->call_host_callback();
}

} // namespace vemi
