#include "platform/window_registry.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace vemi::platform {
namespace {

// Live hosts by handle value.  Read from any thread (post, send, is_window);
// the hosts themselves are touched on the GUI thread only, which is also the
// only thread that adds and removes them.
std::mutex g_registry_mutex;
std::unordered_map<std::uint64_t, host_widget*> g_hosts; // guarded by g_registry_mutex
std::uint64_t g_next_handle = 1;                         // guarded by g_registry_mutex

int g_dispatch_depth = 0; // GUI thread

} // namespace

window_handle register_host(host_widget* host)
{
    std::lock_guard lock(g_registry_mutex);
    const window_handle h{g_next_handle++};
    g_hosts.emplace(h.value, host);
    return h;
}

void unregister_host(window_handle h)
{
    std::lock_guard lock(g_registry_mutex);
    g_hosts.erase(h.value);
}

host_widget* find_host(window_handle h)
{
    if (!h)
        return nullptr;
    std::lock_guard lock(g_registry_mutex);
    const auto it = g_hosts.find(h.value);
    return it == g_hosts.end() ? nullptr : it->second;
}

bool host_alive(window_handle h)
{
    return find_host(h) != nullptr;
}

int dispatch_depth()
{
    return g_dispatch_depth;
}

dispatch_scope::dispatch_scope()
{
    ++g_dispatch_depth;
}

dispatch_scope::~dispatch_scope()
{
    --g_dispatch_depth;
}

} // namespace vemi::platform
