/*
 * Provides a test application and its parts for the database page's tests. page_application must
 * be made through make_application, because start() needs shared_from_this to build the node and
 * connection managers. It logs every broadcast in events, counts session changes and
 * close_patients calls, and returns whatever dicom, settings, preferences and mode a test stores.
 * Helpers build categories, source nodes with named connections, settings documents written to a
 * file and reloaded, preference sets, and patient > study > series chains. parent_wnd hosts real
 * dialogs at a chosen scale, while fake_progress_wnd and fake_progress_makers replace the progress
 * windows with scripted ones for a test's lifetime.
 */
#pragma once

// A small application for the database page's tests: an event bus, a node
// tree, connections, a settings document, a preference set and the built-in
// English texts; nodes and connections that answer what a test sets; and a
// parent window for the page's real dialogs, drawn offscreen.

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node_base.h"
#include "core/managers/node_category.h"
#include "core/managers/node_manager.h"
#include "core/managers/node_type.h"
#include "core/menu/menu.h"
#include "core/runtime/event_bus.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "core/values/date_time.h"
#include "database/page/database_progress_wnd.h"
#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/xml/xml_pdoc.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dialog_template.h"
#include "support/message_pump.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi::page_testing {

class page_application : public application
{
public:
    // Loads the built-in English table here and leaves the managers to start().
    page_application() : table(core::load_builtin_localisation_table(L"EN")) {}

    // Called once the application is held by a shared pointer.
    void start()
    {
        // start must follow make_shared, because shared_from_this needs an owning shared pointer.
        nodes = std::make_shared<onode_manager>(shared_from_this());
        connections = create_connection_manager(shared_from_this());
    }

    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    int add_listener(int id, void* data, event_listener callback) override
    {
        return bus.add_listener(id, data, callback);
    }
    void remove_listener(int id, void* data) override { bus.remove_listener(id, data); }
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        // Logs the id and the first argument before dispatching, so any broadcasts made by
        // listeners land after this entry in events.
        events.push_back({id, a});
        return bus.broadcast(shared_from_this(), id, a, b);
    }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }
    std::shared_ptr<monitor_config> get_monitor_config() override { return monitors; }
    std::shared_ptr<connection_manager> get_connection_manager() const override { return connections; }
    std::shared_ptr<xml::pdoc> get_system_settings() const override { return settings; }
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site = nullptr) const override
    {
        // Clears the caller's site pointer and returns the shared preferences in every case.
        if (site)
            site->reset();
        return preferences;
    }
    int get_preference_set_mode() const override { return mode; }
    // Held weakly, so the current session becomes null once the test drops its last pointer to it.
    std::shared_ptr<session> get_current_session() const override { return current.lock(); }
    int set_current_session(const std::shared_ptr<session>& s) override
    {
        // Broadcasts 100 before storing the session and 101 after it, so listeners of the second
        // broadcast see the new session. Each call adds two entries to events and returns the
        // result of the second broadcast.
        broadcast(100, 0, 0);
        current = s;
        ++session_changes;
        return broadcast(101, 0, 0);
    }
    // Counts the call and returns close_answer (1 by default), whatever patients are passed.
    int close_patients(const std::list<std::shared_ptr<opened_patient>>*, int) override
    {
        ++close_calls;
        return close_answer;
    }
    std::shared_ptr<menu> create_menu(const std::wstring& id, const std::wstring& text) override
    {
        return vemi::create_menu(shared_from_this(), id, text);
    }
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command,
                                                int separator, const std::shared_ptr<menu>& sub) override
    {
        return vemi::create_menu_item(id, text, command, separator, sub);
    }
    void register_drag_and_drop_handler(drag_and_drop_callback cb, void* data, int add) override
    {
        // A nonzero add appends the handler. Zero removes every entry matching both the callback
        // and the data, so a pair registered twice is removed in one call.
        if (add)
            drop_handlers.push_back({cb, data});
        else
            drop_handlers.remove_if([&](const auto& h) { return h.first == cb && h.second == data; });
    }

    // Counts the logged broadcasts with this id; for example, one set_current_session gives
    // count(100) == 1 and count(101) == 1.
    int count(int id) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.first == id ? 1 : 0;
        return n;
    }

    localisation_table table;
    core::event_bus bus;
    std::shared_ptr<node_manager> nodes;
    std::shared_ptr<connection_manager> connections;
    std::shared_ptr<dicom_manager> dicom;
    std::shared_ptr<monitor_config> monitors;
    std::shared_ptr<xml::pdoc> settings;
    std::shared_ptr<preference_set> preferences;
    int mode = 0;
    std::weak_ptr<session> current;
    int session_changes = 0;
    int close_calls = 0;
    int close_answer = 1;
    std::vector<std::pair<int, std::intptr_t>> events;
    std::list<std::pair<drag_and_drop_callback, void*>> drop_handlers;
};

// 0xRRGGBB of a pixel of a locked 32-bit picture.
inline std::uint32_t pixel_rgb(const platform::bitmap& image, int x, int y)
{
    // Rows are stride bytes apart and each pixel takes four bytes read low to high as blue, green,
    // red, so the bytes 0x10, 0x20, 0x30 give 0x302010.
    const std::uint8_t* p = image.bits() + std::size_t(y) * std::size_t(image.stride()) + std::size_t(x) * 4;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// The application with the program's dark theme, for tests that look at
// the windows' pixels.
class themed_application : public page_application
{
public:
    gui_theme* get_current_theme() const override { return theme.get(); }
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

inline std::shared_ptr<page_application> make_application()
{
    // start runs straight after make_shared, once shared_from_this has an owner.
    auto app = std::make_shared<page_application>();
    app->start();
    return app;
}

// A connection with a name and nothing else.
class named_connection : public connection
{
public:
    named_connection(std::shared_ptr<application> app, std::wstring name) : connection(std::move(app)), m_name(name)
    {
    }
    std::wstring get_name() const override { return m_name; }
    // The connection has no type, and set_in_tree does nothing.
    std::shared_ptr<connection_type> get_type() const override { return nullptr; }
    void set_in_tree(int) override {}

private:
    std::wstring m_name;
};

// A source node whose answers a test sets.
class test_node : public node_base
{
public:
    // Each node gets the id "S" plus a count shared by all test nodes and never reset, so ids keep
    // growing across the tests of one run. keep holds the connection alongside the base.
    test_node(std::shared_ptr<application> app, std::weak_ptr<node_type> type, std::wstring name,
              std::shared_ptr<connection> conn)
        : node_base(std::move(app), std::move(type), L"", std::move(name), L"S" + std::to_wstring(++counter()), conn),
          keep(std::move(conn))
    {
    }
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    // An operation is supported when its code is a key in operations, whatever value is stored
    // under it.
    int supports_operation(int code) override { return operations.count(code) ? 1 : 0; }
    // query_i and query_b return the fields unchanged; query_b ignores its argument.
    int query_i() override { return session_test; }
    int query_b(std::intptr_t) override { return accepts_drops; }
    std::shared_ptr<node_area> get_area() override { return area; }
    void set_area(const std::shared_ptr<node_area>& a) override { area = a; }
    std::shared_ptr<session> get_session() override { return own_session; }

    std::shared_ptr<connection> keep;
    std::map<int, int> operations;
    int session_test = 0;
    int accepts_drops = 0;
    std::shared_ptr<node_area> area;
    std::shared_ptr<session> own_session;
};

class test_node_type : public node_type
{
public:
    explicit test_node_type(std::shared_ptr<application> app, std::wstring id = L"TEST")
        : node_type(std::move(app), id, id, L"1.0")
    {
    }
};

// A category below `parent` (the root when empty).
inline std::shared_ptr<node> add_category(page_application& app, const std::wstring& name,
                                          std::shared_ptr<node> parent = nullptr)
{
    // Uses the node manager's CATEGORY type; a null parent attaches the category under the root.
    const auto type = app.nodes->find_node_type(L"CATEGORY");
    auto n = type->create_node(L"", name, L"", nullptr);
    n->set_parent(parent ? parent : app.nodes->get_root(), 1);
    return n;
}

// A source node with a connection named `connection_name`.
inline std::shared_ptr<test_node> add_source(page_application& app, const std::shared_ptr<node_type>& type,
                                             const std::wstring& name, const std::shared_ptr<node>& parent,
                                             const std::wstring& connection_name = L"")
{
    // An empty connection_name falls back to the node's name.
    auto conn = std::make_shared<named_connection>(app.shared_from_this(),
                                                   connection_name.empty() ? name : connection_name);
    auto n = std::make_shared<test_node>(app.shared_from_this(), type, name, conn);
    n->set_parent(parent, 1);
    return n;
}

// A settings document from XML text.
inline std::shared_ptr<xml::pdoc> settings_from(const std::string& body, const std::string& path)
{
    {
        // Writes the body, wrapped in an XML declaration and a root element, to path. The file is
        // closed before loading so the parser reads the whole text, and it stays on disk. Returns
        // null when the file can't be opened or the load fails.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return nullptr;
        const std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n<root>" + body + "</root>\n";
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    auto doc = xml::create_pdoc(nullptr);
    if (!doc || !doc->load(std::wstring(path.begin(), path.end())))
        return nullptr;
    return doc;
}

// A preference set whose "PS_DB_VIEWTYPES" / "GENERAL" holds "MODALITIES"
// (none when `modalities` is null).
inline std::shared_ptr<db::preference_set_base<wchar_t>> preferences_with(const wchar_t* modalities)
{
    // Builds one property set with the group GENERAL, stored under the key PS; MODALITIES is set
    // only when modalities is non-null.
    auto set = db::preference_set_base<wchar_t>::create();
    auto ps = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_DB_VIEWTYPES", L"");
    auto group = property_map_base<wchar_t>::create(L"GENERAL", true, 2, 0);
    if (modalities)
        group->set_string(L"MODALITIES", modalities);
    ps->add_group(group);
    set->groups[L"PS"].push_back(ps);
    return set;
}

// A study `study_uid` (seq 11) under patient `patient_id` (seq 7) of the
// source `source_uid`, with a series `series_uid` (seq 13) below it when
// given; the deepest record.  Children hold their parents weakly: `heads`
// keeps the patient.
inline std::shared_ptr<db::item_base<wchar_t>> study_record(std::vector<std::shared_ptr<db::item_base<wchar_t>>>& heads,
                                                            const std::wstring& source_uid, const wchar_t* patient_id,
                                                            const wchar_t* study_uid,
                                                            const wchar_t* series_uid = nullptr)
{
    // The patient's pair1_text carries the source uid. Each call appends a new patient to heads,
    // so the caller's vector keeps every chain alive.
    auto p = db::patient_base::create();
    p->header().id = patient_id;
    p->header().value = 7;
    p->header().pair1_text = source_uid;
    heads.push_back(p);
    auto s = db::study_base::create();
    s->header().id = study_uid;
    s->header().value = 11;
    s->set_parent(p);
    if (!series_uid)
        return s;
    auto r = db::series_base::create();
    r->header().id = series_uid;
    r->header().value = 13;
    r->set_parent(s);
    return r;
}

// A top-level window for the page's dialogs, at a display scale of the
// test's choosing.
class parent_wnd : public wnd
{
public:
    parent_wnd(std::shared_ptr<application> app, double scale) : wnd(std::move(app)), m_scale(scale) {}
    double get_scale() const override { return m_scale; }
    int get_font_size() const override { return 8; }

    // Creates a 10 by 10 popup dialog and attaches it. It then moves it to the origin, sizes it to
    // width by height and shows it without activating. Returns false when either the creation or
    // the attach fails.
    bool open(int width, int height)
    {
        auto d = std::make_unique<gui_dialog>();
        platform::dialog_template t;
        t.style = platform::ws::popup | platform::ws::clip_children;
        t.cx = 10;
        t.cy = 10;
        if (!d->create_indirect(t, {}))
            return false;
        // The raw pointer is taken before attach takes ownership of d.
        gui_dialog* raw = d.get();
        if (!attach(nullptr, std::move(d), 0, false))
            return false;
        raw->set_position(0, 0, width, height, platform::swp_no_zorder);
        raw->show(platform::sw_show_na);
        return true;
    }

private:
    double m_scale;
};

// A progress window without a dialog whose state and counters a test sets.
class fake_progress_wnd : public database_progress_wnd
{
public:
    using database_progress_wnd::database_progress_wnd;
    // Creation succeeds only while creatable is true.
    int create_window(const std::shared_ptr<base_wnd>&) override { return creatable ? 1 : 0; }
    void start() override { running = true; }
    // Only counts the calls and leaves running set, so the test decides when the window stops.
    void cancel() override { ++cancels; }
    bool is_running() const override { return running; }
    std::shared_ptr<node> get_node() const override { return source; }
    std::shared_ptr<node> get_target_node() const override { return target; }
    int get_processed_files() const override { return processed; }
    int get_pending_files() const override { return pending; }
    int get_item_count() const override { return items; }
    int get_finished_items() const override { return finished; }
    int get_images_done() const override { return done; }
    int get_images_failed() const override { return failed; }
    int get_images_remaining() const override { return remaining; }
    // Keeps the node and the file list and ignores the text argument; set_transfer and set_export
    // likewise keep only their nodes.
    void set_import(const std::shared_ptr<node>& n, const std::wstring&, std::list<std::wstring> f) override
    {
        source = n;
        files = std::move(f);
    }
    void set_transfer(const std::shared_ptr<node>& s, const std::wstring&, const std::shared_ptr<node>& t,
                      const std::wstring&, const std::list<std::shared_ptr<db::item_base<wchar_t>>>&) override
    {
        source = s;
        target = t;
    }
    void set_export(const std::shared_ptr<node>& n, const std::list<std::shared_ptr<db::item_base<wchar_t>>>&,
                    const export_options&) override
    {
        source = n;
    }
    // Reports a window until destroy_window runs.
    bool is_window() const override { return !destroyed; }
    void destroy_window() override { destroyed = true; }
    // Counts only the shows that activate.
    void show(bool, bool activate) override { shown += activate ? 1 : 0; }

    bool creatable = true;
    bool running = false;
    bool destroyed = false;
    int cancels = 0;
    int shown = 0;
    std::shared_ptr<node> source;
    std::shared_ptr<node> target;
    std::list<std::wstring> files;
    int processed = 0, pending = 0, items = 0, finished = 0, done = 0, failed = 0, remaining = 0;
};

// Installs makers of fake progress windows for the test's life and keeps
// every window made.
struct fake_progress_makers
{
    std::vector<std::shared_ptr<fake_progress_wnd>> made;
    bool next_fails = false;
    fake_progress_makers()
    {
        // Each window is creatable unless next_fails is set when it is made; next_fails stays as
        // set, so it affects every window made after it.
        auto make = [this](const std::shared_ptr<application>& app) {
            auto w = std::make_shared<fake_progress_wnd>(app);
            w->creatable = !next_fails;
            made.push_back(w);
            return w;
        };
        // The same maker fills all three slots. The destructor empties them so that later tests
        // don't get these fakes.
        progress_factories() = {make, make, make};
    }
    ~fake_progress_makers() { progress_factories() = {}; }
};

// A date_time set to the day y-m-d.
inline core::date_time day(int y, int m, int d)
{
    // Only the date is set; the rest stays as a default date_time holds it.
    core::date_time t;
    t.set_date(y, m, d);
    return t;
}

} // namespace vemi::page_testing
