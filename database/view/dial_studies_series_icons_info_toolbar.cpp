/*
 * Runs the pane that picks the icon mode. When the dialog starts, it takes over the group control
 * and makes it a bold two-item selector in a band 19 pixels tall at scale 1.0, across the client
 * width. A click on the group goes to the host's on_icon_mode_clicked, which can then read the
 * choice through get_mode. set_texts relabels the two items.
 */
#include "database/view/dial_studies_series_icons_info_toolbar.h"

#include "core/application.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "platform/control_messages.h"
#include "platform/font.h"
#include "platform/message.h"

namespace vemi {

using namespace platform;

dial_studies_series_icons_info_toolbar::dial_studies_series_icons_info_toolbar(
    ostudies_series_icons_view_type_wnd_mfc& host)
    : dial_studies_series_icons_pane(host, template_id)
{
}

dial_studies_series_icons_info_toolbar::~dial_studies_series_icons_info_toolbar() = default;

bool dial_studies_series_icons_info_toolbar::on_init_dialog()
{
    // The base initialisation runs first so the dialog's items exist before the group takes over
    // one of them. If that fails, no items are added and get_mode reports -1.
    const bool result = gui_dialog::on_init_dialog();
    if (!m_group.subclass(item(group_id)))
        return result;
    m_group.selection_mode = 1;
    m_group.layout_mode = 2;
    m_group.item_width = 2; // the spacing between the items in layout mode 2
    // The group gets a bold (weight 700) copy of the dialog font.
    font bold = dialog_font();
    bold.weight = 700;
    m_group.send_message(wm::set_font, wparam(&bold), 0);
    // The third argument is the item's id. This order makes item 0 Series and item 1 Images, the
    // numbers get_mode returns.
    m_group.add_item(L"Series", nullptr, 0);
    m_group.add_item(L"Images", nullptr, 1);
    m_group.select_item(0);
    place();
    return result;
}

void dial_studies_series_icons_info_toolbar::apply_theme()
{
    const auto& app = m_host.get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    if (theme && theme->database && theme->database->icon_list_part)
        set_theme(theme->database->icon_list_part);
}

void dial_studies_series_icons_info_toolbar::set_texts(const std::wstring& series, const std::wstring& images)
{
    // Covers a group that was never filled because subclassing failed, so indexing items 0 and 1
    // stays in range.
    if (m_group.items.size() < 2)
        return;
    m_group.items[0]->caption = series;
    m_group.items[1]->caption = images;
    m_group.layout_items();
    m_group.invalidate(true);
}

int dial_studies_series_icons_info_toolbar::get_mode() const
{
    return m_group.items.empty() ? -1 : m_group.get_selected_item();
}

void dial_studies_series_icons_info_toolbar::set_mode(int mode)
{
    m_group.select_item(mode);
}

void dial_studies_series_icons_info_toolbar::place()
{
    if (!m_group.is_window())
        return;
    const rect r = client_rect();
    // The band height follows the dialog scale. At scale 1.5, 19 * 1.5 = 28.5 truncates to 28
    // pixels, for both the layout rectangle and the window.
    m_group.layout_rect = {0, 0, r.width(), static_cast<int>(scale() * 19)};
    m_group.set_position(0, 0, r.width(), static_cast<int>(scale() * 19), swp_no_zorder);
    m_group.layout_items();
}

lresult dial_studies_series_icons_info_toolbar::on_message(message& msg)
{
    switch (msg.number) {
    case wm::size: place(); break;
    case wm::command:
        if (command_id(msg) == group_id && command_code(msg) == bn::clicked) {
            m_host.on_icon_mode_clicked();
            return 0;
        }
        // Commands 1 and 2, the standard dialog OK and Cancel ids, stop here instead of reaching
        // the base handler.
        if (command_id(msg) == 1 || command_id(msg) == 2)
            return 0;
        break;
    default: break;
    }
    return dial_studies_series_icons_pane::on_message(msg);
}

} // namespace vemi
