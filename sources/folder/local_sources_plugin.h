#pragma once

#include <memory>
#include <string>

namespace vemi {

class application;
class connection;
class folder_connection_type;
class folder_node_type;
class node;
class wnd;

// Registers the folder source at start and takes it away at stop: the
// connection type "OSFolderConnection", the category node "LOCAL" (shown as
// "MY COMPUTER") under the root and the node type "FOLDER", then opens the
// media folder.  A step that fails undoes the earlier ones.  Stopping stops
// every folder connection's requests, then unregisters in reverse order;
// stopping twice does nothing the second time.  GUI thread only.
//
// With a database page, start adds the menu item "Find DICOM Files from a
// folder" (stop removes it); the item asks for a folder, opens it and selects
// its node, whose session window then scans it.  An opened media folder's
// node is selected the same way.
//
// The texts (merge_local_texts, merge_folder_texts) are merged by the
// application while it builds its localisation table.
class local_sources_plugin
{
public:
    explicit local_sources_plugin(std::shared_ptr<application> app);
    ~local_sources_plugin();
    local_sources_plugin(const local_sources_plugin&) = delete;
    local_sources_plugin& operator=(const local_sources_plugin&) = delete;

    // True when everything was registered.
    bool start(const std::wstring& executable_path);
    void stop();

    std::shared_ptr<node> get_category_node() const;
    // Registers a folder connection for `path` (its node appears under the
    // category); the connection, or empty.
    std::shared_ptr<connection> open_folder(const std::wstring& path);
    // The menu item's work: asks for a folder over `page`, opens it and has
    // the database page select its node.  Nothing when the user cancels.
    void on_find_files(const std::shared_ptr<wnd>& page);
    // The database page's identifier of the menu item; 0 when none was added.
    int get_menu_item_id() const { return m_menu_item_id; }

    // The folder above the executable's folder, then "DICOMIMG"; empty when
    // either step up leaves nothing.
    static std::wstring media_folder_for(const std::wstring& executable_path);

private:
    // Has the database page select the one node of `c`, when there is one.
    void select_node_of(const std::shared_ptr<connection>& c);

    std::shared_ptr<application> m_application;
    std::shared_ptr<folder_connection_type> m_connection_type;
    std::shared_ptr<folder_node_type> m_node_type;
    std::weak_ptr<node> m_category;
    int m_menu_item_id = 0;
    bool m_menu_item_added = false;
};

} // namespace vemi
