/*
 * Creates the monitor frame's menu bar dialog and fills it for a page. rebuild clones the
 * application's root menu, appends clones of the items of the page type's own menu, and hands the
 * result to the dialog, which makes the buttons.
 */
#include "viewer/page/omonitor_menu_wnd.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/pages/page.h"
#include "viewer/page/monitor_menu_bar_dialog.h"

namespace vemi {

omonitor_menu_wnd::omonitor_menu_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

omonitor_menu_wnd::~omonitor_menu_wnd() = default;

int omonitor_menu_wnd::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    const auto parent_wnd = std::dynamic_pointer_cast<base_wnd>(parent);
    // The bar's dialog is owned by the parent's dialog when the parent is a base_wnd; otherwise it
    // has no owner.
    mfc_dialog* owner = parent_wnd ? parent_wnd->get_dialog() : nullptr;
    return create_in(parent_wnd, std::make_unique<monitor_menu_bar_dialog>(m_application, owner), flag, show != 0,
                     nullptr, template_id);
}

monitor_menu_bar_dialog* omonitor_menu_wnd::bar() const
{
    // Null when the window has no dialog yet or its dialog is of another class.
    return dynamic_cast<monitor_menu_bar_dialog*>(get_dialog());
}

void omonitor_menu_wnd::on_init()
{
    if (monitor_menu_bar_dialog* dialog = bar())
        dialog->take_theme_colours();
}

void omonitor_menu_wnd::rebuild(const std::shared_ptr<page>& p)
{
    monitor_menu_bar_dialog* dialog = bar();
    if (!dialog)
        return;
    // The old menu is released before the new one is built.
    dialog->root_menu.reset();
    std::shared_ptr<menu> root;
    const auto type = p ? p->get_type() : nullptr;
    // Without a page type or an application, root stays empty and show_menu clears the bar.
    if (type && m_application) {
        if (const std::shared_ptr<menu> application_menu = m_application->build_root_menu())
            root = application_menu->clone(nullptr);
        std::shared_ptr<menu> page_menu;
        type->get_page_menu(page_menu, p);
        // The page menu's items go into the clone, not into the menu build_root_menu answered.
        // Without an application menu, the page's items are not shown either.
        if (root && page_menu)
            for (int i = 0; i < page_menu->get_item_count(); ++i)
                if (const auto item = page_menu->get_item(i))
                    root->append_item(item->clone(nullptr));
    }
    dialog->show_menu(root);
}

} // namespace vemi
