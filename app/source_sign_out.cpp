/*
 * Builds the list of nodes to sign out per connection type, filtering duplicates by session
 * identifier, then clears the session of each kept node that still holds one.
 */
#include "app/source_sign_out.h"

#include "core/application.h"
#include "core/managers/connection_manager.h"
#include "core/managers/connection_type.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/session.h"

#include <set>
#include <string>

namespace vemi {

void sign_out_source_sessions(application& app)
{
    const std::shared_ptr<connection_manager> connections = app.get_connection_manager();
    const std::shared_ptr<node_manager> nodes = app.get_node_manager();
    if (!connections || !nodes)
        return;
    std::list<std::shared_ptr<connection_type>> types;
    connections->get_connection_types(types);
    for (const auto& type : types) {
        std::list<std::shared_ptr<node>> found;
        nodes->find_nodes_by_connection_type(nullptr, type, 0, found);
        // The set lives inside the type loop, so one session identifier shared by nodes of two
        // types is signed out once for each type.
        std::set<std::wstring> seen;
        std::list<std::shared_ptr<node>> retained;
        for (const auto& n : found) {
            const std::wstring name = n->get_session_id();
            // insert reports true only the first time a name is added, so the later nodes of the
            // same session are skipped.
            if (!name.empty() && seen.insert(name).second)
                retained.push_back(n);
        }
        // Nodes whose session is already gone are left untouched.
        for (const auto& n : retained)
            if (n->get_session())
                n->set_session(nullptr, 0);
    }
}

} // namespace vemi
