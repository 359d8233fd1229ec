/*
 * Provides test doubles for the database view tests. The view_application routes listener and
 * broadcast calls to a real core::event_bus. Its preference, settings, view type registry, node
 * manager and font getters return public fields that the test fills in beforehand, and it records
 * close requests and drag-and-drop dispatches for later checks. count_events tallies recorded
 * broadcasts by id. capability_node answers supports_operation from a plain list of operation
 * codes.
 */
#pragma once

// An application for the database view tests: the real event bus, the
// English texts, a default and a current preference set holding
// "PS_DB_VIEWTYPES", optional system settings, the view type registry and a
// node manager of the test's choosing.

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/runtime/event_bus.h"
#include "core/test_event_fake_application.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "database/view/database_view_type_manager.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "db/xml/xml_pdoc.h"

#include <memory>
#include <vector>

namespace vemi::test {

using preference_set = db::preference_set_base<wchar_t>;

// The studies/series/icons view type's id.
inline const wchar_t* const type_id = L"OSDBTYPE_STUDIES_SERIES_ICONS";

// A set holding an empty "PS_DB_VIEWTYPES" property set.
inline std::shared_ptr<preference_set> make_view_preference_set()
{
    // The property set is appended to group "PS" of the set's groups map, so a new set holds
    // exactly one property set in that group.
    auto set = preference_set::create();
    auto ps = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_DB_VIEWTYPES",
                                                               L"Database View types");
    set->groups[L"PS"].push_back(ps);
    return set;
}

class view_application : public application
{
public:
    // Texts come from the built-in "EN" table at construction, so localisation lookups in the
    // tests see the English strings.
    view_application() : texts(core::load_builtin_localisation_table(L"EN")) {}

    int add_listener(int event_id, void* data, event_listener callback) override
    {
        return bus.add_listener(event_id, data, callback);
    }
    void remove_listener(int event_id, void* data) override { bus.remove_listener(event_id, data); }
    // shared_from_this requires that the application is already owned by a std::shared_ptr when
    // broadcast is called, so tests must create it with std::make_shared.
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        return bus.broadcast(shared_from_this(), event_id, a, b);
    }
    const localisation_table& get_localisation_table() const override { return texts; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<preference_set> get_default_preference_set() const override { return defaults; }
    // The site set is handed out only when the caller passes a pointer. The returned set is
    // current when a test has set it, and defaults otherwise, so leaving current null falls back
    // to the default set.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            *site = site_set;
        return current ? current : defaults;
    }
    std::shared_ptr<xml::pdoc> get_system_settings() const override { return settings; }
    std::shared_ptr<database_view_type_manager> get_database_view_type_manager() const override
    {
        return registry;
    }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    // Counts each call and returns close_answer, which is 1 unless the test changes it, so a test
    // can make closing the patients fail.
    int close_patients(const std::list<std::shared_ptr<opened_patient>>*, int) override
    {
        ++close_calls;
        return close_answer;
    }
    // Each dispatch is appended to drops in call order, and the call always returns 0.
    int dispatch_drag_and_drop(platform::window_handle, int x, int y, void*, void* entities, int drop) override
    {
        drops.push_back({x, y, drop, entities});
        return 0;
    }
    // The size is written only through a non-null pointer. By default the font name is empty and
    // the size is 0.
    std::wstring get_database_font(int* size) override
    {
        if (size)
            *size = database_font_size;
        return database_font;
    }

    struct drop
    {
        int x, y, flag;
        void* entities;
    };

    core::event_bus bus;
    localisation_table texts;
    // Each application builds its own default set, so tests never share preference state.
    std::shared_ptr<preference_set> defaults = make_view_preference_set();
    std::shared_ptr<preference_set> current;
    std::shared_ptr<preference_set> site_set;
    std::shared_ptr<xml::pdoc> settings;
    std::shared_ptr<database_view_type_manager> registry;
    std::shared_ptr<node_manager> nodes;
    std::wstring database_font;
    int database_font_size = 0;
    int close_calls = 0;
    int close_answer = 1;
    std::vector<drop> drops;
};

// How many of the recorded broadcasts carry `id`.
inline int count_events(const event_recorder& log, int id)
{
    // Each matching event adds 1 through the bool conversion: ids 3, 5, 3 give 2 for id 3.
    int n = 0;
    for (const auto& e : log.events)
        n += e.id == id;
    return n;
}

// A source node that supports the operations it is given.
class capability_node final : public node
{
public:
    capability_node(std::shared_ptr<application> app, std::vector<int> operations, std::wstring name = L"Node")
        : node(std::move(app)), ops(std::move(operations)), title(std::move(name))
    {
    }
    void lock() override {}
    void unlock() override {}
    std::wstring get_identifier() override { return title; }
    std::wstring get_name() override { return title; }
    std::vector<std::shared_ptr<node>> get_children() override { return {}; }
    std::shared_ptr<node_type> get_type() override { return nullptr; }
    int get_number() override { return 0; }
    // uid starts empty, and a test assigns it when the source identifier matters.
    std::wstring get_source_uid() override { return uid; }
    std::shared_ptr<connection> get_connection() override { return nullptr; }
    std::shared_ptr<session> get_session() override { return nullptr; }
    std::shared_ptr<node> get_parent() override { return nullptr; }
    int set_parent(const std::shared_ptr<node>&, int) override { return 0; }
    void add_child(const std::shared_ptr<node>&) override {}
    void remove_child(const node*) override {}
    // Linear search over ops. Duplicates are harmless, and an empty list supports no operation.
    int supports_operation(int code) override
    {
        for (int op : ops)
            if (op == code)
                return 1;
        return 0;
    }

    std::vector<int> ops;
    std::wstring title;
    std::wstring uid;
};

} // namespace vemi::test
