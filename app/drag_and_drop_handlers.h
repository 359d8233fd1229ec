#pragma once

#include "core/application.h"

#include <vector>

namespace vemi {

// The application's drag-and-drop handlers, in registration order: windows
// that drag entities offer them through dispatch to whatever window lies
// under the pointer.  GUI thread.
class drag_and_drop_handlers
{
public:
    // `add` not 0: appends the handler unless the same (callback, data) pair
    // is registered already; 0: removes it (nothing when absent).
    void register_handler(drag_and_drop_callback callback, void* data, int add);
    // Calls the handlers in order with the window under (x, y) and stops at
    // the first non-zero answer, which it returns; 0 when none takes it.
    int dispatch(application& app, int x, int y, void* object, void* entities, int drop) const;
    void clear() { m_handlers.clear(); }
    std::size_t size() const { return m_handlers.size(); }

private:
    struct handler
    {
        void* data;
        drag_and_drop_callback callback;
    };
    std::vector<handler> m_handlers;
};

} // namespace vemi
