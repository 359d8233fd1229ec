/*
 * Test application whose listener and broadcast calls go straight to a real core::event_bus.
 * Monitor configurations and a localisation table sit in public fields the test fills.
 * event_recorder registers for a list of event ids when built and unregisters when destroyed,
 * keeping each broadcast as (id, a, b) in arrival order. broadcast passes shared_from_this(), so
 * the application must already be owned by a std::shared_ptr when anything is broadcast.
 */
#pragma once

// An application for the core tests: the real event bus behind the
// application interface, and monitor configurations and a localisation table
// the test may fill.

#include "core/application.h"
#include "core/runtime/event_bus.h"
#include "core/text/localisation_table.h"
#include "core/pages/monitor_config.h"

#include <memory>

namespace vemi::test {

class fake_application : public application
{
public:
    int add_listener(int event_id, void* data, event_listener callback) override
    {
        return bus.add_listener(event_id, data, callback);
    }
    void remove_listener(int event_id, void* data) override { bus.remove_listener(event_id, data); }
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        return bus.broadcast(shared_from_this(), event_id, a, b);
    }
    std::shared_ptr<monitor_config> get_monitor_config() override { return config1; }
    std::shared_ptr<monitor_config> get_monitor_config2() override { return config2; }
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }

    core::event_bus bus;
    localisation_table table;
    std::shared_ptr<monitor_config> config1;
    std::shared_ptr<monitor_config> config2;
};

// Records every broadcast of the given ids as (id, a, b), in order.
class event_recorder
{
public:
    struct entry
    {
        int id;
        std::intptr_t a;
        std::intptr_t b;
        bool operator==(const entry&) const = default;
    };

    // The recorder's own address is the listener data. It is how on_event finds the recorder again
    // and how the destructor's remove_listener calls match the registrations, which is why copying
    // is deleted.
    event_recorder(std::shared_ptr<application> app, std::initializer_list<int> ids)
        : m_app(std::move(app)), m_ids(ids)
    {
        for (int id : m_ids)
            m_app->add_listener(id, this, &on_event);
    }
    ~event_recorder()
    {
        for (int id : m_ids)
            m_app->remove_listener(id, this);
    }
    event_recorder(const event_recorder&) = delete;
    event_recorder& operator=(const event_recorder&) = delete;

    std::vector<entry> events;

private:
    // Answers 0 for every event, and only appends.
    static int on_event(std::shared_ptr<application>&, int id, void* data, std::intptr_t a,
                        std::intptr_t b)
    {
        static_cast<event_recorder*>(data)->events.push_back({id, a, b});
        return 0;
    }

    std::shared_ptr<application> m_app;
    std::vector<int> m_ids;
};

} // namespace vemi::test
