#pragma once

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/graphic_manager.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

// An application for the graphic manager and image item tests: records its
// broadcasts, holds system settings, a graphic manager and a DICOM manager.
namespace vemi::graphics::testing {

// An object's address as an event carries it.
inline std::intptr_t ptr(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

class recording_application : public application
{
public:
    using event = std::tuple<int, std::intptr_t, std::intptr_t>;

    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        events.emplace_back(id, a, b);
        if (on_broadcast)
            on_broadcast(id, a, b);
        return 0;
    }
    std::shared_ptr<xml::pdoc> get_system_settings() const override { return settings; }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }
    std::thread::id get_main_thread_id() const override { return gui_thread; }

    // The events of one id, in order.
    std::vector<event> of(int id) const
    {
        std::vector<event> out;
        for (const event& e : events)
            if (std::get<0>(e) == id)
                out.push_back(e);
        return out;
    }

    std::vector<event> events;
    std::function<void(int, std::intptr_t, std::intptr_t)> on_broadcast;
    std::shared_ptr<xml::pdoc> settings;
    std::shared_ptr<graphic_manager> manager;
    std::shared_ptr<dicom_manager> dicom;
    std::thread::id gui_thread = std::this_thread::get_id();

private:
    localisation_table m_table{localisation_table::map_type{}};
};

} // namespace vemi::graphics::testing
