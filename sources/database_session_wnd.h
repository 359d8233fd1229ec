#pragma once

#include "gui/wnd.h"

#include <cstdint>
#include <memory>

namespace vemi {

class node;
class object;

// The owner of a session window: the database-page area that shows a node.
// Its own owner is that node.
class session_window_owner
{
public:
    virtual ~session_window_owner();
    virtual std::shared_ptr<node> get_owner() = 0;
};

// The base of the windows a node gives its area (node::create_session_window)
// for opening the node's session.  It never keeps its owner alive: once the
// area is gone get_owner and get_owner_node answer empty and the window does
// nothing that needs them.  GUI thread.
class database_session_wnd : public wnd
{
public:
    // Built with the owner's application (none when the owner has none).
    explicit database_session_wnd(const std::shared_ptr<object>& owner);
    ~database_session_wnd() override;

    // The area that made the window, or empty when it is gone.
    virtual std::shared_ptr<object> get_owner() const;
    // The owner's own owner: the node the area shows, or empty.
    virtual std::shared_ptr<node> get_owner_node() const;
    // True while the node still needs a session opened.
    virtual bool needs_session() = 0;
    virtual int session_query_a() { return 0; }
    virtual int refresh_session(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d) = 0;
    virtual int session_query_b(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d,
                                std::intptr_t e, std::intptr_t f) = 0;
    // The area's refresh: a source whose session is a snapshot of its
    // content (a scanned folder) reads it again and answers true; false
    // (the default) leaves the refresh to the area's view.
    virtual bool rescan() { return false; }

private:
    std::weak_ptr<object> m_owner;
};

} // namespace vemi
