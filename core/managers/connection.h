#pragma once

#include "core/object.h"
#include "core/runtime/operation_result.h"
#include "core/runtime/status_codes.h"

#include <memory>
#include <string>

namespace vemi {

class connection_request_base;
class connection_type;
class node;
class session;

// A configured source connection.  What the application core uses of it;
// the sources subsystem implements it.
class connection : public base
{
public:
    using base::base;
    // The key of the connection manager's order and finds.
    virtual std::wstring get_name() const = 0;
    // The connection's type (kept weakly), or empty when it has gone.
    virtual std::shared_ptr<connection_type> get_type() const = 0;
    // 1: creates the connection's source node and puts it into the tree;
    // 0: takes that node out of the tree.
    virtual void set_in_tree(int in_tree) = 0;

    // The node that set_in_tree made (empty when none or gone).
    virtual std::shared_ptr<node> get_node() const { return nullptr; }

    // The sessions open on the source, keyed by their identifiers.  Add:
    // false for an empty identifier or one listed already.  Remove: false
    // when the identifier is empty or not listed.  Thread-safe.
    virtual bool add_session(const std::shared_ptr<session>& /*s*/) { return false; }
    virtual bool remove_session(const std::wstring& /*identifier*/) { return false; }
    virtual std::shared_ptr<session> find_session(const std::wstring& /*identifier*/) const { return nullptr; }
    // Closes the session at the source.
    virtual operation_result close_session(const std::shared_ptr<session>& /*s*/, int /*value*/) { return {}; }

    // Hands `request` to the source; the source works on its own copy.  With
    // `result` already holding an error (status not 0) nothing is sent.
    // Sets `*request_id` (when given) to the request's identifier.  A
    // connection that serves no requests answers identifier 0 and, unless an
    // error is already set, failure 104.
    virtual void send_request(int* request_id, const connection_request_base& /*request*/,
                              operation_result& result)
    {
        if (request_id)
            *request_id = 0;
        if (result.status == 0)
            result = {1, GEN_ERR_NOSUPPORT, {}};
    }
    // Cancels the work under way for `request_id`; false when there is none.
    virtual bool cancel_request(int /*request_id*/, int /*argument*/) { return false; }
    // Hands a further request to the work under way for `request_id`.
    virtual bool update_request(int /*request_id*/, const connection_request_base& /*request*/, int /*value*/)
    {
        return false;
    }
};

} // namespace vemi
