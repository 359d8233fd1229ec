/*
 * Fakes for tests of the viewer page type's series-state saving and hanging-protocol handling,
 * built around a `viewer_world` that owns the application, graphic manager, monitor config and
 * page types. `add_monitor` makes a monitor with its frame, a database page and optionally a
 * viewer page whose window wraps a real 1×1 view layout; that layout's factory makes
 * `recording_cell`s. `view_in` asks a cell for a view of a registered `number_view_type`, which
 * makes `recording_view`s whose saved states are set by the test and whose applied states are
 * recorded. Connection requests, sign-ins and message boxes are not performed but recorded. Their
 * outcomes come from queues the test fills beforehand (`replies`, `answers`, `sign_ins`,
 * `read_answers`), each consumed front first.
 */
#pragma once

// Fakes for the viewer page type's series states and hanging protocols: an
// application that records its requests and main-frame messages, monitors
// with their windows and viewer pages, page windows over real view layouts
// whose cells make recording views, a view type with its own states and
// viewports, containers, a source node and its connection.

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node_base.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "db/items/records.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "entities/image_state.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "entities/series_state.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/ographic_manager.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "gui/wnd.h"
#include "platform/dc.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/viewer_page_wnd.h"

#include "viewer_page_menu_fakes.h"

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi::series_testing {

// ---- the application ----

// What one request carried.
struct sent_request
{
    std::wstring command;
    std::wstring source_key;
    std::wstring session_id;
    // A map made here and filled by `copy_to` from the request's parameters, so it is a separate
    // object from the request's own map.
    std::shared_ptr<property_map_base<wchar_t>> parameters;
    // Bytes of the "data" binary parameter; stays empty when the request has none.
    std::vector<std::uint8_t> data;
    // The parent window the task was run with; null when the caller passed none.
    std::shared_ptr<wnd> parent;
};

// A message box shown: the text (details after "|" when any), the focused
// button and the captions joined by "/".
struct shown_message
{
    std::wstring text;
    int focus = -1;
    std::wstring buttons;
    std::wstring owner; // "main frame" or the window's name
};

// An application whose connection tasks and main-frame message boxes are scripted: each request is
// appended to `sent` and answered with the next list from `replies`, and each message box is
// appended to `messages` and answered from `answers`.
class state_app : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int status) const override { return L"status " + std::to_wstring(status); }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    std::shared_ptr<monitor_config> get_monitor_config() override { return config; }
    // The site pointer, when given, is always reset, so callers only ever get the user set and
    // never a site set.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            site->reset();
        return user_set;
    }
    int is_closing() const override { return closing; }
    // Returns 0 whatever reply is queued; the outcome a test wants is carried by the statuses in
    // the queued responses.
    int run_connection_task_ex(const std::shared_ptr<connection>&, connection_request_base& request,
                               const std::shared_ptr<wnd>& parent,
                               std::list<std::shared_ptr<connection_response_base>>& responses, int) override
    {
        sent_request r;
        r.command = request.command;
        r.source_key = request.source_key;
        r.session_id = request.session_id;
        r.parameters = property_map_base<wchar_t>::create(L"", true, 2, 0);
        request.parameters().copy_to(*r.parameters);
        int error = 0;
        // `error` is not checked; only a non-null binary value is copied, so a missing parameter
        // leaves `data` empty.
        if (const auto data = request.parameters().get_binary_value(L"data", error, nullptr))
            r.data = data->bytes();
        r.parent = parent;
        sent.push_back(r);
        // With the queue empty, `responses` is left exactly as the caller passed it.
        if (!replies.empty()) {
            responses = replies.front();
            replies.pop_front();
        }
        return 0;
    }
    // Buttons are joined even when empty, so captions "Save", "Cancel" and "" are recorded as
    // "Save/Cancel/".
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring& b1,
                         const std::wstring& b2, const std::wstring& b3, int focus) override
    {
        messages.push_back({text, focus, b1 + L"/" + b2 + L"/" + b3, L"main frame"});
        return next_answer();
    }
    // Shared with the monitor frames; an unscripted message box answers 0.
    int next_answer()
    {
        if (answers.empty())
            return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    // Texts for the save-series prompts and the session-expired sign-in, so the recorded
    // `messages` carry readable text.
    localisation_table table{localisation_table::map_type{
        {"PG_VIEWER_SAVE_SERIES_MODIF_CONFIRM", L"This series has been modified.\nDo you want to save the modifications?"},
        {"PG_VIEWER_SAVE_SERIES_CANCEL", L"Don't save"},
        {"PG_VIEWER_SAVE_SERIES_MANUALLY", L"Save Manually"},
        {"PG_VIEWER_SAVE_SERIES_ERR", L"Failed to save the series."},
        {"PG_VIEWER_SAVE_SERIES_TIMEOUT", L"The series may not have been saved."},
        {"PG_VIEWER_SAVE_SERIES_MULTI_VERSION", L"There is several versions of this series."},
        {"PG_VIEWER_SAVE_SERIES_NO_SUPPORT", L"Series properties cannot be saved on this source."},
        {"GEN_SAVE", L"Save"},
        {"GEN_CANCEL", L"Cancel"},
        {"GEN_TRY_AGAIN", L"Try Again"},
        {"GEN_DIAL_SESSION_EXPIRED_INFO", L"Your session has expired and you need to sign in again."},
        {"GEN_DIAL_SESSION_EXPIRED_BUT_SIGN", L"Sign in"},
        {"GEN_DIAL_SESSION_EXPIRED_MSG_FAIL", L"Failed to open a new session."},
    }};
    std::shared_ptr<graphic_manager> manager;
    std::shared_ptr<monitor_config> config;
    std::shared_ptr<preference_set> user_set;
    int closing = 0;
    // Each entry is the whole response list for one request, consumed in request order.
    std::deque<std::list<std::shared_ptr<connection_response_base>>> replies;
    std::vector<sent_request> sent;
    // Button answers for message boxes from both the main frame and the monitor frames, consumed
    // in the order the boxes are shown.
    std::deque<int> answers;
    std::vector<shown_message> messages;
};

// A one-response list for `replies`; for example `reply(0)` gives status 0, error code 0 and an
// empty message.
inline std::list<std::shared_ptr<connection_response_base>> reply(int status, int code = 0,
                                                                  const std::wstring& message = {})
{
    auto r = std::make_shared<connection_response_base>(-1);
    r->status = status;
    r->error_code = code;
    r->message = message;
    return {r};
}

// ---- states of the test view type ----

// A view's state of one image: a number, 0 being empty.
class number_image_state final : public image_state
{
public:
    number_image_state(const std::wstring& name, const std::shared_ptr<opened_image>& owner, int value)
        : image_state(name, owner), value(value)
    {
    }
    // Equal only to another `number_image_state` holding the same number: 3 against 3 gives 1, any
    // other state type gives 0; the flags are ignored.
    int is_equal(const std::shared_ptr<image_state>& other, std::uint32_t) const override
    {
        const auto o = std::dynamic_pointer_cast<number_image_state>(other);
        return o && o->value == value ? 1 : 0;
    }
    // A value of 0 counts as the default state; the argument is ignored.
    int is_default(int) const override { return value == 0 ? 1 : 0; }
    int value;
};

class number_series_state final : public series_state
{
public:
    number_series_state(const std::wstring& name, const std::shared_ptr<opened_series>& owner, int value)
        : series_state(name, owner), value(value)
    {
    }
    // Same rule as the image state: equal only to another `number_series_state` with the same
    // number, flags ignored.
    int is_equal(const std::shared_ptr<series_state>& other, std::uint32_t) const override
    {
        const auto o = std::dynamic_pointer_cast<number_series_state>(other);
        return o && o->value == value ? 1 : 0;
    }
    int is_default(int) const override { return value == 0 ? 1 : 0; }
    int value;
};

// ---- views, cells, containers ----

class number_view_type;

// The menus' container, with its controller made, per-view items and a
// count of refreshes.
class recording_container final : public page_menu_testing::fake_container
{
public:
    // The controller is made here because `shows_series` and `show` read its `series` list without
    // checking it for null.
    explicit recording_container(std::shared_ptr<application> app) : fake_container(std::move(app))
    {
        controller = std::make_shared<page_menu_testing::fake_controller>();
    }
    // Hands out whatever the test stored, which may be null.
    void get_synchro_item(std::shared_ptr<graphics::container_synchro_item>& out) override { out = synchro; }
    void get_propagate_item(std::shared_ptr<graphics::container_propagate_item>& out) override { out = propagate; }
    // Only counts refreshes so a test can assert how many happened.
    void refresh() override { ++refreshed; }

    std::shared_ptr<graphics::container_synchro_item> synchro;
    std::shared_ptr<graphics::container_propagate_item> propagate;
    int refreshed = 0;
};

// A view with one container; the states it answers are set by the test.
class recording_view final : public graphics::view_wnd
{
public:
    // Each view owns one container made here; `get_active_container` and `get_containers` both
    // hand out that same container.
    recording_view(std::shared_ptr<application> app, std::shared_ptr<graphics::view_type> type)
        : view_wnd(app), type(std::move(type)), container(std::make_shared<recording_container>(app))
    {
    }
    // Always the type given at construction; the flag is ignored.
    void get_view_type(std::shared_ptr<graphics::view_type>& out, int) override { out = type; }
    // Appends without clearing `out`.
    void get_containers(container_list& out) override { out.push_back(container); }
    void activate() override {}
    void notify_shown(int) override {}
    void release_content() override {}
    int has_content() override { return 0; }
    void get_content(content_list&) override {}
    void set_content(content_list&) override {}
    void clear_content() override {}
    void set_current(int) override {}
    std::shared_ptr<graphics::container_wnd> get_active_container() const override { return container; }

    // Set by `number_view_type::create_view` to "VIEWER_" plus the type id.
    std::wstring get_state_key() const override { return key; }
    // Matches by pointer identity against the series shown in the container, not by series
    // content.
    bool shows_series(const std::shared_ptr<opened_series>& s) override
    {
        for (const auto& shown : container->controller->series)
            if (shown == s)
                return true;
        return false;
    }
    // Records the flag and returns `series` only for a series this view shows; otherwise null.
    std::shared_ptr<series_state> get_saved_series_state(const std::shared_ptr<opened_series>& s, int flag) override
    {
        asked_flags.push_back(flag);
        return shows_series(s) ? series : nullptr;
    }
    // Appends `images` only for a shown series, and never clears `out`, so states from several
    // views can accumulate in one list.
    void get_saved_image_states(const std::shared_ptr<opened_series>& s, std::list<std::shared_ptr<image_state>>& out,
                                int flag) override
    {
        asked_flags.push_back(flag);
        if (shows_series(s))
            out.insert(out.end(), images.begin(), images.end());
    }
    // Records what was applied without changing `series` or `images`, so what the view reports
    // stays what the test set.
    void apply_saved_states(const std::shared_ptr<opened_series>&, const std::shared_ptr<series_state>& s,
                            const std::list<std::shared_ptr<image_state>>& list) override
    {
        applied.push_back({s, list});
    }
    // Shows `s` in the view's container.
    void show(const std::shared_ptr<opened_series>& s) { container->controller->series.push_back(s); }

    std::shared_ptr<graphics::view_type> type;
    std::shared_ptr<recording_container> container;
    std::wstring key;
    std::shared_ptr<series_state> series;
    std::list<std::shared_ptr<image_state>> images;
    // Flags from both saved-state getters, in call order.
    std::vector<int> asked_flags;
    struct applied_states
    {
        std::shared_ptr<series_state> series;
        std::list<std::shared_ptr<image_state>> images;
    };
    std::vector<applied_states> applied;
};

// A hanging-protocol viewport of the test type: its data is one int32
// number; it records where it was applied and synchronized.
class number_viewport final : public db::hp_viewport_base<wchar_t>
{
public:
    // Copies the type name and number only; the copy gets a fresh `log` and empty records, so it
    // no longer logs into the view type's shared list.
    std::shared_ptr<hp_viewport_base> clone() const override
    {
        auto copy = std::make_shared<number_viewport>();
        copy->type_name = type_name;
        copy->number = number;
        return copy;
    }
    // Always exactly four bytes; the version argument is ignored.
    void write(core::blob& b, std::int32_t) const override { b.write_int32(number); }
    // Fails when reading fails or the declared size is not 4; for example a size of 8 returns
    // false even though four bytes were read, and `number` keeps its old value.
    bool read(core::blob& b, std::uint32_t size, std::int32_t) override
    {
        int error = 0;
        const std::int32_t v = b.read_int32(error);
        if (error || size != 4)
            return false;
        number = v;
        return true;
    }
    void apply(const std::shared_ptr<application>&, const std::shared_ptr<opened_study>& study, int limit,
               graphics::view_wnd& view) override
    {
        // Writes, for example, "apply 7 flag 2 study" for number 7, limit 2 and a non-null study.
        log->push_back(L"apply " + std::to_wstring(number) + L" flag " + std::to_wstring(limit) +
                       (study ? L" study" : L" no study"));
        applied_to.push_back(&view);
    }
    void synchronize(const std::shared_ptr<application>&, graphics::view_wnd& view, int pass) override
    {
        // Writes, for example, "sync 7 pass 1", so the shared log shows the order of applies and
        // passes across viewports.
        log->push_back(L"sync " + std::to_wstring(number) + L" pass " + std::to_wstring(pass));
        synchronized.push_back({&view, pass});
    }

    std::int32_t number = 0;
    // Replaced by the view type's log in `create_hp_viewport`, so all viewports made by one type
    // write into one list.
    std::shared_ptr<std::vector<std::wstring>> log = std::make_shared<std::vector<std::wstring>>();
    std::vector<graphics::view_wnd*> applied_to;
    std::vector<std::pair<graphics::view_wnd*, int>> synchronized;
};

// A view type whose records are an int32 count and the numbers of its image
// states; it makes recording views and number viewports.
class number_view_type final : public graphics::view_type
{
public:
    number_view_type(std::shared_ptr<application> app, std::wstring id) : view_type(std::move(app)), id(std::move(id))
    {
    }
    void get_id(std::wstring& out) override { out = id; }
    // Always 1, whatever the view.
    int get_flag() override { return 1; }
    void get_name(std::wstring& out, int) override { out = id; }
    void get_display_name(std::wstring& out) override { out = id; }
    // Each view is bound to this type and keyed "VIEWER_" plus the id (id "2D" gives "VIEWER_2D");
    // `prepare` can set its states before it is handed out, and `made` keeps every view alive.
    void create_view(std::shared_ptr<graphics::view_wnd>& out, const std::shared_ptr<wnd>&, int) override
    {
        auto v = std::make_shared<recording_view>(get_application(), shared_from_this());
        v->key = L"VIEWER_" + id;
        if (prepare)
            prepare(*v);
        made.push_back(v);
        out = v;
    }
    // Each viewport shares this type's `log`.
    void create_hp_viewport(std::shared_ptr<db::hp_viewport_base<wchar_t>>& out) override
    {
        auto v = std::make_shared<number_viewport>();
        v->type_name = id;
        v->log = log;
        out = v;
    }
    // Writes the series value (-1 when it is not a `number_series_state`), then the count of all
    // images, then the values of number image states only; series 5 with images 1 and 2 gives 5,
    // 2, 1, 2. Returns `write_answer` whatever was written.
    bool write_series_state(const std::wstring& key, core::blob& b, const std::shared_ptr<series_state>& s,
                            const std::list<std::shared_ptr<image_state>>& images) override
    {
        written_keys.push_back(key);
        const auto own = std::dynamic_pointer_cast<number_series_state>(s);
        b.write_int32(own ? own->value : -1);
        b.write_int32(static_cast<std::int32_t>(images.size()));
        for (const auto& i : images)
            if (const auto n = std::dynamic_pointer_cast<number_image_state>(i))
                b.write_int32(n->value);
        return write_answer;
    }
    // Takes every remaining byte and records it with its key; the answer comes from
    // `read_answers`, and is false once that queue is empty. The opened series is never changed.
    bool read_series_state(opened_series&, const std::wstring& key, core::blob& b) override
    {
        std::vector<std::uint8_t> bytes(b.remaining());
        int error = 0;
        if (!bytes.empty())
            b.read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()), error);
        reads.push_back({key, bytes});
        if (read_answers.empty())
            return false;
        const bool a = read_answers.front();
        read_answers.pop_front();
        return a;
    }

    std::wstring id;
    bool write_answer = true;
    std::deque<bool> read_answers;
    std::vector<std::wstring> written_keys;
    std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> reads;
    std::vector<std::shared_ptr<recording_view>> made;
    // Runs on every view made (before it is handed out).
    std::function<void(recording_view&)> prepare;
    std::shared_ptr<std::vector<std::wstring>> log = std::make_shared<std::vector<std::wstring>>();
};

// A layout cell: the view of each type it was asked for, made once.
class recording_cell final : public graphics::view_layout_node_wnd
{
public:
    using view_layout_node_wnd::view_layout_node_wnd;
    void show(bool, bool) override {}
    // The stored rectangle is what `get_window_rect` returns, always with result 1.
    void set_position(double x, double y, double cx, double cy) override { rect = {x, y, cx, cy}; }
    int get_window_rect(wnd_rect& out) const override
    {
        out = rect;
        return 1;
    }
    void destroy_window() override {}
    // Every request is recorded in `set_types`; an existing view of the same type is reused,
    // otherwise the type makes one with no parent. A null type leaves the cell with no current
    // view, and views are never removed.
    void set_view_type(const std::shared_ptr<graphics::view_type>& type, int flag) override
    {
        set_types.push_back(type);
        current.reset();
        for (const auto& v : views) {
            std::shared_ptr<graphics::view_type> t;
            v->get_view_type(t, 0);
            if (t == type)
                current = v;
        }
        if (!current && type) {
            type->create_view(current, nullptr, flag);
            if (current)
                views.push_back(current);
        }
    }
    // Empty when the cell has no current view.
    void get_view_type(std::shared_ptr<graphics::view_type>& out, int flag) override
    {
        out.reset();
        if (current)
            current->get_view_type(out, flag);
    }
    void get_view(std::shared_ptr<graphics::view_wnd>& out) override { out = current; }
    view_list& get_views() override { return views; }
    void release_views_content() override {}
    int has_content() override { return 0; }
    void activate_node() override {}

    std::shared_ptr<graphics::view_wnd> current;
    // Every view the cell has made, one per type asked for.
    view_list views;
    // Each type passed to `set_view_type`, in call order, including repeats.
    std::vector<std::shared_ptr<graphics::view_type>> set_types;
    wnd_rect rect;
};

// ---- pages and monitors ----

class recording_page_wnd final : public viewer_page_wnd
{
public:
    // Reports success without creating a window.
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    void get_view_layout(std::shared_ptr<graphics::view_layout>& out) override { out = layout; }
    int is_toolbar_visible() override { return toolbar; }
    int is_info_box_visible() override { return info_box; }
    int is_history_bar_visible() override { return history; }
    // Each call is recorded as, for example, "toolbar 0 1" for show 0 and update 1, and the stored
    // flag takes `show`.
    void show_toolbar(int show, int update) override { set(L"toolbar", toolbar, show, update); }
    void show_info_box(int show, int update) override { set(L"info box", info_box, show, update); }
    void show_history_bar(int show, int update) override { set(L"history", history, show, update); }

    std::shared_ptr<graphics::view_layout> layout;
    // All three parts start visible.
    int toolbar = 1, info_box = 1, history = 1;
    std::vector<std::wstring> calls;

private:
    void set(const wchar_t* part, int& value, int show, int update)
    {
        calls.push_back(std::wstring(part) + L" " + std::to_wstring(show) + L" " + std::to_wstring(update));
        value = show;
    }
};

class simple_page final : public page
{
public:
    // The base page gets an empty third argument; type and window are kept here to answer the
    // overrides.
    simple_page(std::shared_ptr<application> app, std::shared_ptr<page_type> t, std::shared_ptr<page_window> w)
        : page(std::move(app), t, {}), type(std::move(t)), window(std::move(w))
    {
    }
    std::shared_ptr<page_type> get_type() override { return type; }
    std::shared_ptr<page_window> get_main_window() override { return window; }
    std::shared_ptr<page_type> type;
    std::shared_ptr<page_window> window;
};

class other_page_type final : public page_type
{
public:
    // A page type with id "DATABASE", so `find_page(L"DATABASE")` finds the pages made from it.
    explicit other_page_type(std::shared_ptr<application> app) : page_type(std::move(app), L"DATABASE", L"Database", 1, 1)
    {
    }
    // Never makes a window; the pages hold their windows directly.
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        out.reset();
    }
};

class test_monitor;

// A monitor frame: its pages by type id, the one shown, and the messages
// shown over it (answered from the application's script).
class recording_monitor_wnd final : public wnd, public monitor_wnd
{
public:
    // Keeps the concrete app so messages land in its `messages` list and take answers from its
    // queue.
    recording_monitor_wnd(std::shared_ptr<state_app> app, std::wstring name) : wnd(app), app(app), name(std::move(name))
    {
    }
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    // Null for an id with no page.
    std::shared_ptr<page> find_page(const std::wstring& id) override
    {
        const auto it = pages.find(id);
        return it == pages.end() ? nullptr : it->second;
    }
    // Records, for example, "VIEWER 0", then makes the found page current; an unknown id leaves no
    // current page.
    std::shared_ptr<page> show_page(const std::wstring& id, int argument) override
    {
        shown_pages.push_back(id + L" " + std::to_wstring(argument));
        current = find_page(id);
        return current;
    }
    std::shared_ptr<page> get_current_page() override { return current; }
    std::shared_ptr<monitor> get_monitor() override;
    // The owner recorded is this frame's name, and the answer comes from the same queue as
    // main-frame boxes, so both kinds interleave in one list.
    int show_message(const std::wstring& text, int focus, const std::wstring& b1, const std::wstring& b2,
                     const std::wstring& b3) override
    {
        app->messages.push_back({text, focus, b1 + L"/" + b2 + L"/" + b3, name});
        return app->next_answer();
    }
    // Text and details are joined with "|", so "Failed" with details "timeout" is recorded as
    // "Failed|timeout".
    int show_message_with_details(const std::wstring& text, const std::wstring& details, int focus,
                                  const std::wstring& b1, const std::wstring& b2, const std::wstring& b3) override
    {
        return show_message(text + L"|" + details, focus, b1, b2, b3);
    }

    std::shared_ptr<state_app> app;
    std::wstring name;
    std::map<std::wstring, std::shared_ptr<page>> pages;
    std::shared_ptr<page> current;
    // Weak because the monitor holds this frame strongly; `get_monitor` gives null once the
    // monitor is gone.
    std::weak_ptr<monitor> owner;
    std::vector<std::wstring> shown_pages;
};

class test_monitor final : public monitor
{
public:
    std::shared_ptr<monitor_wnd> get_window() override { return window; }
    int get_label_index() const override { return label; }
    std::shared_ptr<recording_monitor_wnd> window;
    int label = 0;
};

// Null when the owning monitor has been released.
inline std::shared_ptr<monitor> recording_monitor_wnd::get_monitor()
{
    return owner.lock();
}

// `add_monitor` fills `monitors` but never `current`; a test sets that itself.
class test_config final : public monitor_config
{
public:
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return monitors; }
    void assign_page_types() override {}
    std::shared_ptr<monitor> get_current_monitor() override { return current; }
    std::vector<std::shared_ptr<monitor>> monitors;
    std::shared_ptr<monitor> current;
};

// ---- the source ----

class test_connection final : public connection
{
public:
    using connection::connection;
    std::wstring get_name() const override { return L"test"; }
    // No connection type; callers get null.
    std::shared_ptr<connection_type> get_type() const override { return nullptr; }
    void set_in_tree(int) override {}
};

// A source node: its capabilities, request identity, session and scripted
// sign-ins (a successful one switches to `renewed_session`).
class test_node final : public node_base
{
public:
    test_node(std::shared_ptr<application> app, std::shared_ptr<connection> conn)
        : node_base(app, {}, L"NODE", L"Archive", L"SRC-1", conn), conn(std::move(conn))
    {
    }
    // Only operation 8 is answered, with `keeps_states`; every other code is reported unsupported.
    int supports_operation(int code) override { return code == 8 ? keeps_states : 0; }
    std::wstring get_source_key() override { return L"IDENTITY"; }
    std::wstring get_session_id() override { return session; }
    std::shared_ptr<connection> get_connection() override { return conn; }
    // Each sign-in records its owner and takes the next scripted result, or {4, 0, {}} when none
    // is left; a result with state 0 switches `session` to `renewed_session`, so "S1" becomes
    // "S2".
    operation_result get_result_a(std::intptr_t owner, std::intptr_t) override
    {
        sign_in_owners.push_back(owner);
        operation_result r{4, 0, {}};
        if (!sign_ins.empty()) {
            r = sign_ins.front();
            sign_ins.pop_front();
        }
        if (r.state == 0)
            session = renewed_session;
        return r;
    }

    std::shared_ptr<connection> conn;
    int keeps_states = 1;
    std::wstring session = L"S1";
    std::wstring renewed_session = L"S2";
    std::deque<operation_result> sign_ins;
    std::vector<std::intptr_t> sign_in_owners;
};

// ---- the page type ----

class test_viewer_type final : public oviewer_page_type
{
public:
    // A viewer page type with id "VIEWER"; its windows are built by `add_monitor`, so
    // `create_main_window` never makes one.
    explicit test_viewer_type(std::shared_ptr<application> app)
        : oviewer_page_type(std::move(app), L"VIEWER", L"Viewer", 0, 1)
    {
    }
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        out.reset();
    }
};

// ---- a whole set-up ----

// One monitor: its frame, its viewer page window over a real layout.
struct monitor_set
{
    std::shared_ptr<test_monitor> monitor;
    std::shared_ptr<recording_monitor_wnd> window;
    std::shared_ptr<recording_page_wnd> page_window;
    std::shared_ptr<graphics::view_layout> layout;
    std::shared_ptr<page> viewer_page;
    std::shared_ptr<page> database_page;
};

// Owns a whole viewer set-up; monitors added to it are also listed in the config.
struct viewer_world
{
    std::shared_ptr<state_app> app = std::make_shared<state_app>();
    std::shared_ptr<ographic_manager> manager;
    std::shared_ptr<test_config> config = std::make_shared<test_config>();
    std::shared_ptr<test_viewer_type> type;
    std::shared_ptr<other_page_type> database_type;
    std::vector<monitor_set> monitors;

    // The manager needs the app, and the app's manager and config are set before the page types
    // are made.
    viewer_world()
    {
        manager = std::make_shared<ographic_manager>(app, graphic_manager_factories{});
        app->manager = manager;
        app->config = config;
        type = std::make_shared<test_viewer_type>(app);
        database_type = std::make_shared<other_page_type>(app);
    }
    // Monitors go first, then the app's links to the manager and config are dropped, so those
    // objects are not kept alive through the app after the world ends.
    ~viewer_world()
    {
        monitors.clear();
        app->manager.reset();
        app->config.reset();
    }

    // Registers the type with the manager, with argument 1.
    std::shared_ptr<number_view_type> add_view_type(const std::wstring& id)
    {
        auto t = std::make_shared<number_view_type>(app, id);
        manager->register_view_type(t, 1);
        return t;
    }

    // A monitor with label `label`; with `viewer` it holds a viewer page
    // (shown unless `database_shown`), else only a database page.
    monitor_set& add_monitor(int label, bool viewer = true, bool database_shown = false)
    {
        monitor_set m;
        m.monitor = std::make_shared<test_monitor>();
        m.monitor->label = label;
        // Frames are named by position, so the first is "monitor 0", and message owners can be
        // told apart.
        m.window = std::make_shared<recording_monitor_wnd>(app, L"monitor " + std::to_wstring(monitors.size()));
        m.window->owner = m.monitor;
        m.monitor->window = m.window;
        // Every monitor has a database page, current unless a viewer page replaces it.
        m.database_page = std::make_shared<simple_page>(app, database_type, nullptr);
        m.window->pages[L"DATABASE"] = m.database_page;
        m.window->current = m.database_page;
        if (viewer) {
            m.page_window = std::make_shared<recording_page_wnd>();
            auto app_copy = app;
            // A real layout whose cell factory makes `recording_cell`s, given a 1000×800 rectangle
            // and a 1×1 grid, so cell (0, 0) is its only cell.
            m.layout = graphics::make_view_layout(
                app, nullptr,
                [app_copy](const std::shared_ptr<graphics::view_layout>&, const std::shared_ptr<graphics::view_layout_node>&) {
                    return std::make_shared<recording_cell>(app_copy);
                },
                nullptr, nullptr, nullptr);
            m.layout->set_rect({0, 0, 1000, 800});
            m.layout->set_grid(1, 1);
            m.page_window->layout = m.layout;
            m.viewer_page = std::make_shared<simple_page>(app, type, m.page_window);
            m.window->pages[L"VIEWER"] = m.viewer_page;
            // The database page stays current only when `database_shown` is set.
            if (!database_shown)
                m.window->current = m.viewer_page;
        }
        config->monitors.push_back(m.monitor);
        monitors.push_back(m);
        // The reference points into `monitors` and can be invalidated by the next `add_monitor`,
        // since `push_back` may reallocate the vector.
        return monitors.back();
    }

    // The cell at (row, column) of monitor `index`'s layout (row 0 lowest).
    std::shared_ptr<recording_cell> cell(std::size_t index, int row, int column)
    {
        std::shared_ptr<graphics::view_layout_node_wnd> w;
        monitors[index].layout->get_window_at(w, row, column);
        // Null when there is no window at that place or it is not a `recording_cell`.
        return std::dynamic_pointer_cast<recording_cell>(w);
    }
    // The view of type `t` the cell shows (made when needed).
    std::shared_ptr<recording_view> view_in(const std::shared_ptr<recording_cell>& c,
                                            const std::shared_ptr<graphics::view_type>& t)
    {
        // `set_types` is cleared afterwards so this helper's own call does not show up among the
        // requests a test checks.
        c->set_view_type(t, 0);
        c->set_types.clear();
        return std::dynamic_pointer_cast<recording_view>(c->current);
    }
};

} // namespace vemi::series_testing
