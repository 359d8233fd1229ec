#pragma once

namespace vemi {

class application;

// The last step of closing: for every connection type of the connection
// manager, the nodes of that type's connections (below the node manager's
// root) are signed out of their sessions, once per distinct non-empty
// session identifier (the first such node).  Nothing without both
// managers.  GUI thread.
void sign_out_source_sessions(application& app);

} // namespace vemi
