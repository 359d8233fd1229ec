/*
 * Keeps a database area's title strip in step with its node. on_init sets the button's icon and
 * subscribes to application event 2552, and each such event naming the area's node rebuilds the
 * title through update_title. The title is area_title applied to area_path, so the shown text
 * depends only on the node's place under the root and on its session texts. The node is fetched
 * from the parent window each time it is needed, not stored. Item changes go through the pure
 * virtual item operations that the dialog host implements.
 */
#include "database/page/odatabase_page_type_area_toolbar_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/node_type.h"
#include "core/text/localisation_table.h"
#include "database/page/database_area.h"
#include "database/view/database_view_host.h"
#include "sources/session_info_base.h"

namespace vemi {

// on_destroy normally removes the listener first. This covers a window destroyed without it, so no
// registration with this object as its data outlives the object.
odatabase_page_type_area_toolbar_wnd::~odatabase_page_type_area_toolbar_wnd()
{
    if (m_listening)
        if (const auto& app = get_application())
            app->remove_listener(2552, this);
}

std::wstring area_path(const std::shared_ptr<node>& n, const std::shared_ptr<node>& root)
{
    std::wstring path;
    // The climb stops below root; with an empty root it runs up to the topmost node. For root >
    // "A" > "B", n at "B" gives "A/B".
    for (auto x = n; x && x != root; x = x->get_parent()) {
        if (!path.empty())
            path = L"/" + path;
        path = x->get_name() + path;
    }
    return path;
}

std::wstring area_title(const std::wstring& path, const std::array<std::wstring, 7>* texts)
{
    if (!texts)
        return path;
    // Indexes 5, 4 and 3 are joined in that order, skipping empty ones. "X", "Y" and "" give "X
    // Y", so the title reads "X Y @ A/B".
    std::wstring user = (*texts)[5];
    for (std::size_t i : {std::size_t(4), std::size_t(3)}) {
        if ((*texts)[i].empty())
            continue;
        if (!user.empty())
            user += L" ";
        user += (*texts)[i];
    }
    // Index 1 stands in only when it has no backslash; otherwise the title falls back to the path
    // alone.
    if (user.empty() && (*texts)[1].find(L'\\') == std::wstring::npos)
        user = (*texts)[1];
    return user.empty() ? path : user + L" @ " + path;
}

area_toolbar_layout layout_area_toolbar(int cx, int button_width)
{
    // For cx 300 and a button 40 wide, the button sits at x 250 and the title is 235 wide.
    return {cx - button_width - 10, cx - button_width - 25};
}

std::shared_ptr<node> odatabase_page_type_area_toolbar_wnd::get_area_node() const
{
    const auto parent = get_parent();
    // Only a parent that is a database_view_host yields a node; any other parent gives empty.
    auto* host = dynamic_cast<database_view_host*>(parent.get());
    return host ? host->get_node() : nullptr;
}

void odatabase_page_type_area_toolbar_wnd::on_init()
{
    const auto n = get_area_node();
    const auto icon = n ? n->get_icon(0, 0) : nullptr;
    // Without an icon the button is hidden from the start.
    if (icon)
        set_item_image(button_item, icon);
    else
        show_item(button_item, false);
    // m_listening records the registration, so on_destroy and the destructor remove it only when
    // it was made.
    if (const auto& app = get_application()) {
        app->add_listener(2552, this, &odatabase_page_type_area_toolbar_wnd::on_application_event);
        m_listening = true;
    }
}

void odatabase_page_type_area_toolbar_wnd::on_destroy()
{
    if (m_listening)
        if (const auto& app = get_application())
            app->remove_listener(2552, this);
    m_listening = false;
}

void odatabase_page_type_area_toolbar_wnd::update_title()
{
    const auto n = get_area_node();
    if (!n)
        return;
    const auto& app = get_application();
    const auto nodes = app ? app->get_node_manager() : nullptr;
    const std::wstring path = area_path(n, nodes ? nodes->get_root() : nullptr);
    const auto session = n->get_session();
    // Without a session only the path is shown and the button stays hidden.
    if (!session) {
        show_item(button_item, false);
        set_item_text(title_item, path);
        return;
    }
    const auto* info = dynamic_cast<const session_info_base*>(session.get());
    const std::wstring title = area_title(path, info ? &info->session_texts : nullptr);
    const auto type = n->get_type();
    const bool folder = type && type->get_identifier() == L"FOLDER";
    // Folder nodes never show the button; other nodes show it only when they have an icon.
    show_item(button_item, !folder && n->get_icon(0, 0) != nullptr);
    set_item_text(title_item, title);
}

void odatabase_page_type_area_toolbar_wnd::on_button()
{
    const auto parent = get_parent();
    if (auto* area = dynamic_cast<database_area*>(parent.get()))
        area->disconnect();
}

std::wstring odatabase_page_type_area_toolbar_wnd::tooltip_text() const
{
    const auto n = get_area_node();
    std::wstring text = n ? n->get_disconnect_label() : std::wstring();
    // The node's own label wins, and the localised text is the fallback.
    if (text.empty() && m_localisation)
        text = (*m_localisation)["DB_AREA_TB_BUT_DISCONNECT"];
    // The text is cut to 79 characters at most, leaving room for the terminating zero in the
    // 80-unit buffer.
    if (text.size() > tooltip_capacity - 1)
        text.resize(tooltip_capacity - 1);
    return text;
}

int odatabase_page_type_area_toolbar_wnd::on_application_event(std::shared_ptr<application>& /*app*/, int event_id,
                                                               void* data, std::intptr_t a, std::intptr_t /*b*/)
{
    // data is the object registered in on_init.
    auto* self = static_cast<odatabase_page_type_area_toolbar_wnd*>(data);
    if (!self || event_id != 2552)
        return 0;
    const auto n = self->get_area_node();
    // The node is compared by address only; the pointer in a is never dereferenced.
    if (n && reinterpret_cast<const node*>(a) == n.get())
        self->update_title();
    return 0;
}

} // namespace vemi
