/*
 * Registers the folder source with the application and unregisters it. On start, the connection
 * type, then the "LOCAL" category node under the root, then the folder node type are registered,
 * and each failure undoes the earlier steps in reverse. After that the media folder is opened and
 * the database page's menu item is added. Stop reverses all of this after stopping every folder
 * connection's requests, and each member is reset, so a second stop finds nothing left to do.
 */
#include "sources/folder/local_sources_plugin.h"

#include "core/application.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/node_type.h"
#include "core/pages/database_page_host.h"
#include "core/text/localisation_table.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_node.h"

#include <list>

namespace vemi {

local_sources_plugin::local_sources_plugin(std::shared_ptr<application> app) : m_application(std::move(app)) {}

local_sources_plugin::~local_sources_plugin()
{
    stop();
}

std::wstring local_sources_plugin::media_folder_for(const std::wstring& executable_path)
{
    // Cuts at the last '/'. For example, "/opt/app/bin/viewer" becomes "/opt/app/bin", then
    // "/opt/app", giving "/opt/app/DICOMIMG". A bare "viewer" gives empty.
    auto up = [](const std::wstring& path) {
        const auto slash = path.find_last_of(L'/');
        return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    };
    const std::wstring folder = up(executable_path);
    if (folder.empty())
        return {};
    const std::wstring above = up(folder);
    if (above.empty())
        return {};
    return above + L"/DICOMIMG";
}

bool local_sources_plugin::start(const std::wstring& executable_path)
{
    // A set m_connection_type means start already succeeded, so a second start fails without
    // registering anything twice.
    if (!m_application || m_connection_type)
        return false;
    auto connections = m_application->get_connection_manager();
    auto nodes = m_application->get_node_manager();
    if (!connections || !nodes)
        return false;

    auto type = std::make_shared<folder_connection_type>(m_application);
    if (!connections->set_connection_type(type, 1))
        return false;
    m_connection_type = type;

    auto category_type = nodes->find_node_type(L"CATEGORY");
    auto root = nodes->get_root();
    auto category = category_type && root
                        ? category_type->create_node(
                              L"LOCAL", m_application->get_localisation_table()["PLUG_LOCAL_CONNECTION_MY_COMPUTER"],
                              L"", nullptr)
                        : nullptr;
    if (!category || !category->set_parent(root, 1)) {
        // Unregisters the type registered above, so a failed start leaves nothing behind.
        connections->set_connection_type(m_connection_type, 0);
        m_connection_type.reset();
        return false;
    }
    m_category = category;
    m_connection_type->set_category_node(category);

    // The node images follow the database page's scale (16 pixels without a page).
    auto host = find_database_host(m_application);
    // With no database page the scale is 1.0.
    auto node_type = std::make_shared<folder_node_type>(m_application, host ? host->get_page_scale() : 1.0);
    if (!nodes->set_node_type(node_type, 1)) {
        // Undone in reverse order: the category is detached first, then the connection type is
        // unregistered.
        category->set_parent(nullptr, 1);
        m_category.reset();
        connections->set_connection_type(m_connection_type, 0);
        m_connection_type.reset();
        return false;
    }
    m_node_type = node_type;

    const std::wstring media = media_folder_for(executable_path);
    if (!media.empty())
        open_folder(media); // shown whether the folder exists or not

    if (auto page = host) {
        m_menu_item_id = page->add_menu_item(m_application->get_localisation_table()["PLUG_FOLDER_MENU_FIND_FILES"],
                                             [this](const std::shared_ptr<wnd>& w) { on_find_files(w); });
        // Recorded so that stop only asks the page to remove an item that was actually added.
        m_menu_item_added = true;
    }
    return true;
}

void local_sources_plugin::on_find_files(const std::shared_ptr<wnd>& page)
{
    auto connections = m_application ? m_application->get_connection_manager() : nullptr;
    // Does nothing unless the type is still registered with the manager under this name, for
    // example after stop.
    if (!connections || !m_connection_type || !connections->find_connection_type(L"OSFolderConnection"))
        return;
    auto made = m_connection_type->create_connection_interactive(page);
    // Null when the user cancels the folder choice.
    if (!made)
        return;
    connections->set_connection(made, 1);
    select_node_of(made);
}

void local_sources_plugin::select_node_of(const std::shared_ptr<connection>& c)
{
    auto page = find_database_host(m_application);
    auto nodes = m_application->get_node_manager();
    if (!page || !nodes)
        return;
    std::list<std::shared_ptr<node>> found;
    nodes->find_nodes_by_connection(nodes->get_root(), c, 0, found);
    // A selection is only made when the connection has exactly one node; zero or several leave the
    // page's selection as it was.
    if (found.size() == 1)
        page->select_node(found.front());
}

std::shared_ptr<connection> local_sources_plugin::open_folder(const std::wstring& path)
{
    auto connections = m_application ? m_application->get_connection_manager() : nullptr;
    if (!connections || !m_connection_type)
        return nullptr;
    auto made = m_connection_type->create_connection(path);
    if (made) {
        connections->set_connection(made, 1);
        select_node_of(made);
    }
    return made;
}

void local_sources_plugin::stop()
{
    auto connections = m_application ? m_application->get_connection_manager() : nullptr;
    if (m_connection_type && connections) {
        std::list<std::shared_ptr<connection>> all;
        connections->get_connections(all);
        for (auto& c : all)
            if (c->get_type() == m_connection_type)
                if (auto folder = std::dynamic_pointer_cast<folder_connection>(c))
                    folder->stop_all_requests();
        connections->set_connection_type(m_connection_type, 0);
    }
    m_connection_type.reset();
    if (m_node_type) {
        if (auto nodes = m_application->get_node_manager())
            nodes->set_node_type(m_node_type, 0);
        m_node_type.reset();
    }
    // The category is held weakly; if it is already gone there is nothing to detach.
    if (auto category = m_category.lock())
        category->set_parent(nullptr, 1);
    m_category.reset();
    if (m_menu_item_added) {
        if (auto page = find_database_host(m_application))
            page->remove_menu_item(m_menu_item_id);
        m_menu_item_added = false;
        // Back to 0, which get_menu_item_id reports as no item.
        m_menu_item_id = 0;
    }
}

std::shared_ptr<node> local_sources_plugin::get_category_node() const
{
    return m_category.lock();
}

} // namespace vemi
