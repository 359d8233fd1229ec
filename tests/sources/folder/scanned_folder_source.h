#pragma once

// A folder source as the tests use it: its connection registered under the
// root of a node manager, its folder scanned once and the scan's patients
// opened as the node's session.

#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_node.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace vemi::test {

struct scanned_folder_source
{
    std::shared_ptr<folder_connection_type> type;
    std::shared_ptr<vemi::node_type> node_type;
    std::shared_ptr<folder_connection> conn;
    std::shared_ptr<node> folder_node;
    std::wstring source;
    folder_scan_result scan;

    // `nodes` gets a new node manager of `app`; `manager` reads the files.
    // False when the connection made no node.
    bool open(const std::shared_ptr<application>& app, std::shared_ptr<node_manager>& nodes,
              const std::shared_ptr<dicom_manager>& manager, const std::filesystem::path& folder)
    {
        nodes = std::make_shared<onode_manager>(app);
        type = std::make_shared<folder_connection_type>(app);
        node_type = std::make_shared<folder_node_type>(app);
        nodes->set_node_type(node_type, 1);
        conn = std::static_pointer_cast<folder_connection>(type->create_connection(folder.wstring()));
        conn->set_parent_node(nodes->get_root());
        conn->set_in_tree(1);
        folder_node = conn->get_node();
        if (!folder_node)
            return false;
        source = folder_node->get_source_uid();
        folder_scan scanner(manager, source);
        std::atomic<bool> cancel{false};
        scan = scanner.run(folder.wstring(), cancel);
        folder_node->set_session(std::make_shared<folder_session_info>(source, scan.patients), 0);
        return true;
    }
    // Stops the connection's workers and lets it go.
    void close()
    {
        if (conn)
            conn->stop_all_requests();
        conn.reset();
    }
};

} // namespace vemi::test
