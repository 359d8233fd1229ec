/*
 * Scripted fakes that let the attach wizard run without a real connection or real windows. A
 * request made through the application's connection task goes to `run_connection_task_ex`, which
 * hands it to `recording_connection::answer`; that stores a copy of the request in `sent`, then
 * returns whatever the test's `script` gives back for it. Every fake window created by one fixture
 * holds the same `user_script`, so messages and charset confirmations from the wizard and all its
 * pages pile up in one place, in the order they happened. Tests build records with the `make_*`
 * helpers, call `attach_fixture::open`, and then read the fakes' item, enable and check maps.
 */
#pragma once

// Fakes for the attach wizard's tests: an application whose modal
// connection task hands each request to a recording connection (which
// answers from the test's script), a source node whose sign-ins the test
// scripts, the wizard and its seven pages over item maps, and the messages
// and confirmations of all of them gathered in one script.

#include "modify_test_support.h"

#include "database/page/odatabase_page_type_attach_create_page_wnd.h"
#include "database/page/odatabase_page_type_attach_main_wnd.h"
#include "database/page/odatabase_page_type_attach_select_patient_wnd.h"

#include <functional>

namespace vemi::page_testing {

using response_list = std::list<std::shared_ptr<connection_response_base>>;

// Records every request and answers it with what the script returns for it.
class recording_connection : public connection
{
public:
    using script_type = std::function<response_list(const sent_request&)>;

    explicit recording_connection(std::shared_ptr<application> app) : connection(std::move(app)) {}
    std::wstring get_name() const override { return L"recording"; }
    std::shared_ptr<connection_type> get_type() const override { return nullptr; }
    void set_in_tree(int) override {}

    // The parameters are copied into a new property map, so the stored record shows them as they
    // were when sent. The script receives the entry just stored in `sent`; with no script set, the
    // answer is an empty response list.
    response_list answer(const connection_request_base& request)
    {
        auto copy = property_map_base<wchar_t>::create(L"", false, 2, 0);
        request.parameters().copy_to(*copy);
        sent.push_back({request.command, request.session_id, copy});
        return script ? script(sent.back()) : response_list{};
    }
    // The requests of one command.
    std::vector<sent_request> of(const wchar_t* command) const
    {
        // Keeps the order in which the requests were sent; a command that was never sent gives an
        // empty vector.
        std::vector<sent_request> out;
        for (const auto& r : sent)
            if (r.command == command)
                out.push_back(r);
        return out;
    }

    // Unset means every request gets an empty response list.
    script_type script;
    std::vector<sent_request> sent;
};

class attach_application : public page_application
{
public:
    // Only a `recording_connection` is served. Any other connection returns -1 and records
    // nothing. Otherwise the call returns 0 whatever statuses the scripted responses carry; the
    // window and the last argument are ignored.
    int run_connection_task_ex(const std::shared_ptr<connection>& conn, connection_request_base& request,
                               const std::shared_ptr<wnd>&, response_list& responses, int) override
    {
        auto recording = std::dynamic_pointer_cast<recording_connection>(conn);
        if (!recording)
            return -1;
        // This assigns rather than appends, so `responses` holds only this request's answers.
        responses = recording->answer(request);
        return 0;
    }
};

// A source node on a recording connection whose sign-ins the test scripts;
// a successful one gives the session the identifier `renewed_id`.
class signing_node : public test_node
{
public:
    using test_node::test_node;
    // Each call counts as one sign-in and uses up one scripted result. Once the queue is empty,
    // the default result has state 4, which is not 0, so it never renews the session.
    operation_result get_result_a(std::intptr_t, std::intptr_t) override
    {
        ++sign_in_calls;
        operation_result r{4, 0, {}};
        if (!sign_ins.empty()) {
            r = sign_ins.front();
            sign_ins.pop_front();
        }
        // Only a result with state 0 changes the held session's id. For example, the fixture's
        // "S1" becomes "S2" after the first successful sign-in; later successes keep setting
        // `renewed_id`.
        if (r.state == 0 && held_session)
            held_session->id = renewed_id;
        return r;
    }
    // The held pointer itself is returned, so a test that changes `held_session` is changing what
    // the wizard sees.
    std::shared_ptr<session> get_session() override { return held_session; }
    std::deque<operation_result> sign_ins;
    std::shared_ptr<id_session> held_session;
    std::wstring renewed_id = L"S2";
    int sign_in_calls = 0;
};

// What every window of one wizard showed, and the answers it gets.
struct user_script
{
    std::deque<int> answers; // message buttons (default 1)
    std::vector<shown_message> messages;
    // Every `confirm_charset` call returns this same value, and it is null unless the test sets
    // it.
    const dicom_charset* confirm_answer = nullptr;
    std::vector<std::pair<std::wstring, std::list<std::wstring>>> confirmations; // info1, values
    // This is filled in step with `confirmations`, so index i of both belongs to the same call.
    std::vector<const dicom_charset*> suggestions;
};

// The message and confirmation of a window go to the script.
template <class Window>
class scripted : public Window
{
public:
    // The script is the first argument, and the rest go to the window's constructor. The `Window`
    // base is built before `script` is set, so the overrides can rely on the script only after
    // construction.
    template <class... Args>
    explicit scripted(std::shared_ptr<user_script> s, Args&&... args)
        : Window(std::forward<Args>(args)...), script(std::move(s))
    {
    }
    // Records the message, its details and the first button's text; the second button is ignored.
    // Each call takes the next scripted answer and returns 1 once the answers run out.
    int ask(const std::wstring& message, const std::wstring& details, const std::wstring& button1,
            const std::wstring&) override
    {
        script->messages.push_back({message, details, button1});
        if (script->answers.empty())
            return 1;
        const int a = script->answers.front();
        script->answers.pop_front();
        return a;
    }
    // Records `info1`, the values and the suggested charset, whatever the answer; the answer
    // itself is always `confirm_answer`.
    const dicom_charset* confirm_charset(const std::wstring&, const std::wstring& info1, const std::wstring&,
                                         const std::wstring&, const std::list<std::wstring>& values,
                                         const dicom_charset* suggested) override
    {
        script->confirmations.push_back({info1, values});
        script->suggestions.push_back(suggested);
        return script->confirm_answer;
    }
    // Only records visibility; no window is shown.
    void show(bool show, bool) override { visible = show; }

    std::shared_ptr<user_script> script;
    bool visible = false;
};

// A create page whose controls are maps keyed by item. Reading an item that was never set gives
// empty text, a has-value of -1 (not 0, so "never set" can be told apart from "set to zero"), or a
// default date_time.
template <class Logic>
class fake_create_page : public scripted<Logic>
{
public:
    using scripted<Logic>::scripted;
    void set_item_text(int item, const std::wstring& text) override { items[item] = text; }
    std::wstring get_item_text(int item) override { return items.count(item) ? items[item] : std::wstring(); }
    void focus_item(int item) override { focus = item; }
    void set_item_has_value(int item, int value) override { has[item] = value; }
    int get_item_has_value(int item) override { return has.count(item) ? has[item] : -1; }
    void set_item_value(int item, const core::date_time& value) override { values[item] = value; }
    core::date_time get_item_value(int item) override { return values.count(item) ? values[item] : core::date_time(); }
    void enable_item(int item, bool enable) override { enabled[item] = enable; }

    std::map<int, std::wstring> items;
    std::map<int, int> has;
    std::map<int, core::date_time> values;
    std::map<int, bool> enabled;
    int focus = -1;
};

// The final page only needs item texts, stored like the other pages' items.
class fake_final_page : public scripted<odatabase_page_type_attach_final_wnd>
{
public:
    using scripted::scripted;
    void set_item_text(int item, const std::wstring& text) override { items[item] = text; }
    std::wstring get_item_text(int item) override { return items.count(item) ? items[item] : std::wstring(); }
    std::map<int, std::wstring> items;
};

template <class Logic>
class fake_select_page : public scripted<Logic>
{
public:
    using scripted<Logic>::scripted;
    // Each column records its title, width and filterability, and gets the key `columns so far ×
    // 10`: the first column added is 10, the third is 30.
    int add_list_column(const std::wstring& title, int width, bool filterable, int) override
    {
        titles.push_back(title);
        widths.push_back(width);
        filterable_columns.push_back(filterable);
        return int(titles.size()) * 10;
    }
    void sync_list(int) override { ++syncs; }
    int get_selected_row() override { return selected; }
    void select_row(int row) override { selected = row; }
    void set_item_text(int item, const std::wstring& text) override { items[item] = text; }
    std::wstring get_item_text(int item) override { return items.count(item) ? items[item] : std::wstring(); }
    void set_item_focus(int item) override { focus = item; }
    void set_item_check(int item, int state) override { checks[item] = state; }
    int get_item_check(int item) override { return checks.count(item) ? checks[item] : -1; }
    void enable_item(int item, bool enable) override { enabled[item] = enable; }
    void show_item(int item, bool show) override { shown[item] = show; }
    // A `sort_key` of 0 means the list is unsorted. The call then returns 0 and leaves `key` and
    // `ascending` untouched.
    int get_sort_state(int& key, int& ascending) override
    {
        if (!sort_key)
            return 0;
        key = sort_key;
        ascending = sort_ascending;
        return 1;
    }
    // The texts of one column, row by row.
    std::vector<std::wstring> column(int key) const
    {
        std::vector<std::wstring> out;
        for (int r = 0; r < int(this->rows().size()); ++r)
            out.push_back(this->cell_text(r, key));
        return out;
    }

    std::vector<std::wstring> titles;
    std::vector<int> widths;
    std::vector<bool> filterable_columns;
    int syncs = 0;
    // -1 means no row is selected.
    int selected = -1;
    std::map<int, std::wstring> items;
    std::map<int, int> checks;
    std::map<int, bool> enabled;
    std::map<int, bool> shown;
    int focus = -1;
    int sort_key = 0;
    int sort_ascending = 1;
};

class fake_select_patient : public fake_select_page<odatabase_page_type_attach_select_patient_wnd>
{
public:
    using fake_select_page::fake_select_page;
    // Only the id and name columns have filter text; every other key reads as empty.
    std::wstring get_filter_text(int key) override
    {
        return key == id_column ? m_id_filter : key == name_column ? m_name_filter : std::wstring();
    }
    void set_filter_text(int key, const std::wstring& text) override
    {
        // `band` records every write, including writes to keys other than the two filter columns,
        // so tests can see them all.
        band[key] = text;
        if (key == id_column)
            m_id_filter = text;
        else if (key == name_column)
            m_name_filter = text;
    }
    std::map<int, std::wstring> band;
};

using fake_select_study = fake_select_page<odatabase_page_type_attach_select_study_wnd>;
using fake_select_series = fake_select_page<odatabase_page_type_attach_select_series_wnd>;
using fake_create_patient = fake_create_page<odatabase_page_type_attach_create_patient_wnd>;
using fake_create_study = fake_create_page<odatabase_page_type_attach_create_study_wnd>;
using fake_create_series = fake_create_page<odatabase_page_type_attach_create_series_wnd>;

// The wizard with fake pages; its buttons are item maps.
class fake_wizard : public scripted<odatabase_page_type_attach_main_wnd>
{
public:
    using scripted::scripted;
    void set_item_text(int item, const std::wstring& text) override { items[item] = text; }
    std::wstring get_item_text(int item) override { return items.count(item) ? items[item] : std::wstring(); }
    void enable_item(int item, bool enable) override { enabled[item] = enable; }
    void end_modal(int result) override { ended = result; }
    void set_text(const std::wstring& text) override { title = text; }

    // The static casts hold because `make_pages` fills these members with exactly these fake
    // types.
    std::shared_ptr<fake_select_patient> patient_page() const
    {
        return std::static_pointer_cast<fake_select_patient>(select_patient);
    }
    std::shared_ptr<fake_select_study> study_page() const
    {
        return std::static_pointer_cast<fake_select_study>(select_study);
    }
    std::shared_ptr<fake_select_series> series_page() const
    {
        return std::static_pointer_cast<fake_select_series>(select_series);
    }
    std::shared_ptr<fake_create_patient> new_patient_page() const
    {
        return std::static_pointer_cast<fake_create_patient>(create_patient);
    }
    std::shared_ptr<fake_create_study> new_study_page() const
    {
        return std::static_pointer_cast<fake_create_study>(create_study);
    }
    std::shared_ptr<fake_create_series> new_series_page() const
    {
        return std::static_pointer_cast<fake_create_series>(create_series);
    }
    std::shared_ptr<fake_final_page> final_page_window() const
    {
        return std::static_pointer_cast<fake_final_page>(final);
    }

    std::map<int, std::wstring> items;
    std::map<int, bool> enabled;
    std::wstring title;
    // Stays -1 until `end_modal` is called.
    int ended = -1;

protected:
    // Every page gets the wizard's shared script, the application and the wizard itself.
    // `shared_from_this` requires the wizard to be owned by a `shared_ptr` already, so this must
    // not run from the constructor. Each of the `page_count` pages is then initialised in index
    // order.
    void make_pages() override
    {
        const auto& app = get_application();
        const auto self = std::dynamic_pointer_cast<odatabase_page_type_attach_main_wnd>(shared_from_this());
        select_patient = std::make_shared<fake_select_patient>(script, app, self);
        select_study = std::make_shared<fake_select_study>(script, app, self);
        select_series = std::make_shared<fake_select_series>(script, app, self);
        create_patient = std::make_shared<fake_create_patient>(script, app, self);
        create_study = std::make_shared<fake_create_study>(script, app, self);
        create_series = std::make_shared<fake_create_series>(script, app, self);
        final = std::make_shared<fake_final_page>(script, app, self);
        for (int i = 0; i < page_count; ++i)
            page(i)->on_init();
    }
};

// A record value of a response.
inline std::shared_ptr<connection_response_base> record_reply(const wchar_t* name,
                                                              std::shared_ptr<db::item_base<wchar_t>> rec,
                                                              int status = 0)
{
    // A null record gives a response that carries only the status, which lets a script answer a
    // lookup with no value.
    auto r = std::make_shared<connection_response_base>(-1);
    r->status = status;
    if (rec)
        r->parameters().set_custom_value(name, rec);
    return r;
}

// The header's id and value hold the identifier and sequence number; the name and sex default to
// empty text.
inline std::shared_ptr<db::patient_base> make_patient(const wchar_t* id, std::int64_t seq,
                                                      const wchar_t* name = L"", const wchar_t* sex = L"")
{
    auto p = db::patient_base::create();
    p->header().id = id;
    p->header().value = seq;
    p->name_alphabetic = name;
    p->sex = sex;
    return p;
}

inline std::shared_ptr<db::study_base> make_study(const wchar_t* uid, std::int64_t seq,
                                                  const std::shared_ptr<db::item_base<wchar_t>>& parent = {})
{
    auto s = db::study_base::create();
    s->header().id = uid;
    s->header().value = seq;
    // The parent is optional here; `make_image` always sets it.
    if (parent)
        s->set_parent(parent);
    return s;
}

inline std::shared_ptr<db::series_base> make_series(const wchar_t* uid, std::int64_t seq,
                                                    const std::shared_ptr<db::item_base<wchar_t>>& parent = {})
{
    auto s = db::series_base::create();
    s->header().id = uid;
    s->header().value = seq;
    if (parent)
        s->set_parent(parent);
    return s;
}

inline std::shared_ptr<db::image_base> make_image(const wchar_t* uid, std::int64_t seq,
                                                  const std::shared_ptr<db::item_base<wchar_t>>& parent)
{
    auto s = db::image_base::create();
    s->header().id = uid;
    s->header().value = seq;
    s->set_parent(parent);
    return s;
}

// A source with session "S1" on a recording connection, and a wizard over
// the given records.
struct attach_fixture
{
    // Members are built in declaration order, so the application is created and started before
    // `type` and `conn` are constructed from it.
    std::shared_ptr<attach_application> app = [] {
        auto a = std::make_shared<attach_application>();
        a->start();
        return a;
    }();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    std::shared_ptr<recording_connection> conn = std::make_shared<recording_connection>(app);
    std::shared_ptr<signing_node> source;
    std::shared_ptr<user_script> script = std::make_shared<user_script>();

    // The DICOM manager is set before the source node is created. The source is put under the node
    // tree's root and starts with session "S1".
    attach_fixture()
    {
        app->dicom = create_dicom_manager(app);
        source = std::make_shared<signing_node>(app, type, L"Archive", conn);
        source->set_parent(app->nodes->get_root(), 1);
        source->held_session = std::make_shared<id_session>(L"S1");
    }

    // A wizard (initialised, on page 0) over `items`.
    std::shared_ptr<fake_wizard> open(const std::list<std::shared_ptr<db::item_base<wchar_t>>>& items,
                                      int study_root = 1, int notify = 1)
    {
        // Every wizard opened from one fixture shares `script`, so messages from several `open`
        // calls accumulate together.
        auto w = std::make_shared<fake_wizard>(script, app, items, source, study_root, notify);
        w->on_init();
        return w;
    }

    // Looks up a charset by its id, for comparing with the recorded suggestions or setting
    // `confirm_answer`.
    const dicom_charset* charset(const wchar_t* id) const { return app->dicom->find_charset(id); }
};

} // namespace vemi::page_testing
