/*
 * Forwards listener registration and broadcasts to one owned event bus, and answers localisation
 * and theme queries from members built with the object. Page tests thus reach real subscribers,
 * English texts and theme colours through the ordinary application interface.
 */
#pragma once

#include "../containers/container_test_app.h"

#include "core/runtime/event_bus.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dark_black_theme.h"

#include <memory>

// The application of the information box page's tests: the real event bus,
// English texts and the dark theme.
namespace vemi::graphics::testing {

class info_page_test_app : public container_test_app
{
public:
    int add_listener(int event_id, void* data, event_listener callback) override
    {
        return bus.add_listener(event_id, data, callback);
    }
    void remove_listener(int event_id, void* data) override { bus.remove_listener(event_id, data); }
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        // The bus is handed this application through shared_from_this, so the object must already
        // be owned by a shared_ptr when anything broadcasts.
        return bus.broadcast(shared_from_this(), event_id, a, b);
    }
    const localisation_table& get_localisation_table() const override { return table; }
    gui_theme* get_current_theme() const override { return theme.get(); }

    core::event_bus bus;
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

} // namespace vemi::graphics::testing
