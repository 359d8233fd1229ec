#pragma once

#include <memory>
#include <string>

namespace vemi {

class application;
class connection;
class folder_connection_type;
class folder_node_type;
class node;

// Registers the folder source at start and takes it away at stop: the
// connection type "OSFolderConnection", the category node "LOCAL" (shown as
// "MY COMPUTER") under the root and the node type "FOLDER", then opens the
// media folder.  A step that fails undoes the earlier ones.  Stopping stops
// every folder connection's requests, then unregisters in reverse order;
// stopping twice does nothing the second time.  GUI thread only.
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

    // The folder above the executable's folder, then "DICOMIMG"; empty when
    // either step up leaves nothing.
    static std::wstring media_folder_for(const std::wstring& executable_path);

private:
    std::shared_ptr<application> m_application;
    std::shared_ptr<folder_connection_type> m_connection_type;
    std::shared_ptr<folder_node_type> m_node_type;
    std::weak_ptr<node> m_category;
};

} // namespace vemi
