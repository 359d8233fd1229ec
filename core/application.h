#pragma once

#include "core/event_listener.h"
#include "core/object.h"

#include <cstdint>
#include <memory>

namespace vemi {

class monitor_config;

// The hub through which every subsystem reaches the managers, the preference
// sets, the localisation table, the event bus and the opened entities.  Its
// operations are declared here as their subsystems arrive; the one
// implementation is vemi::oapplication.
class application : public object, public std::enable_shared_from_this<application>
{
public:
    application() = default;
    application(const application&) = delete;
    application& operator=(const application&) = delete;
    ~application() override;

    // Event bus (the application holds a vemi::core::event_bus and forwards
    // these to it).  `a` and `b` are machine words: integers or pointers.
    virtual int add_listener(int event_id, void* data, event_listener callback) = 0;
    virtual void remove_listener(int event_id, void* data) = 0;
    virtual int broadcast(int event_id, std::intptr_t a, std::intptr_t b) = 0;

    // The first and the second monitor configuration; either may be empty.
    virtual std::shared_ptr<monitor_config>& get_monitor_config() = 0;
    virtual std::shared_ptr<monitor_config>& get_monitor_config2() = 0;
};

} // namespace vemi
