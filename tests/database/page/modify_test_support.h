/*
 * Scripts the surroundings of the modify windows for tests. fake_modify replaces a window Logic's
 * item accessors with maps. It also replaces the Logic's ask, charset-confirmation, request and
 * sign-in hooks with queues that a test fills beforehand and records that it reads afterwards.
 * modify_fixture builds an application with a DICOM manager, one source node owning session S1,
 * and a linked patient, study, series and image. Its open() wraps a record in fake_modify, ties
 * the session so that a successful scripted sign-in renews its identifier, and then calls on_init.
 * one_reply builds the single-response lists that replies holds, and sent_request exposes the
 * parameters of each captured request.
 */
#pragma once

// Fakes for the modify windows' tests: a window over item maps whose
// messages, confirmations, requests and sign-ins a test scripts, a node with
// a session whose identifier a test changes, and records linked patient >
// study > series > image.

#include "page_test_support.h"

#include "core/managers/session.h"
#include "core/runtime/operation_result.h"
#include "core/values/date_time.h"
#include "database/page/odatabase_page_type_modify_wnd.h"
#include "db/items/records.h"
#include "dicom/dicom_charset.h"
#include "dicom/dicom_manager.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi::page_testing {

// A session whose identifier is a public field, so a test or open_session can change it after the
// node has handed the session out.
class id_session : public session
{
public:
    explicit id_session(std::wstring id) : id(std::move(id)) {}
    std::wstring get_identifier() const override { return id; }
    std::wstring id;
};

// A sent request as the test reads it.
struct sent_request
{
    std::wstring command;
    std::wstring session_id;
    std::shared_ptr<property_map_base<wchar_t>> parameters;

    // Reads a string parameter and drops the error code from get_string; use has() to check
    // whether the key is present.
    std::wstring text(const wchar_t* key) const
    {
        int error = 0;
        return parameters->get_string(key, error);
    }
    bool has(const wchar_t* key) const { return parameters->get_property(key) != nullptr; }
    std::vector<std::wstring> keys() const
    {
        std::vector<std::wstring> out;
        // Collects the parameter names in the order for_each visits them.
        parameters->for_each([&](const std::wstring& name, const auto&) { out.push_back(name); });
        return out;
    }
    // True when the date-time parameter equals `expected`.
    bool date_is(const wchar_t* key, const core::date_time& expected) const
    {
        // Returns false when the key is missing or holds another type. Otherwise it builds a
        // scratch map with a date-time property under the same key, set to expected, and compares
        // the two properties with equals.
        const auto p = parameters->get_property(key);
        if (!p || p->type() != property_type::date_time)
            return false;
        auto other = property_map_base<wchar_t>::create(L"", true, 2, 0);
        auto q = other->find_property(key, true, property_type::date_time);
        q->set_date_time(expected);
        return p->equals(*q);
    }
};

// A message the window showed.
struct shown_message
{
    std::wstring text;
    std::wstring details;
    std::wstring button1;
};

// Derives from the window logic under test, inheriting its constructors, and overrides its window
// and I/O hooks with scripted ones.
template <class Logic>
class fake_modify : public Logic
{
public:
    using Logic::Logic;

    // Each item setter writes into a map keyed by item id. The getters fall back for unset items:
    // empty text, a check of -1 or a default date_time.
    void set_item_text(int item, const std::wstring& text) override { items[item] = text; }
    std::wstring get_item_text(int item) override { return items.count(item) ? items[item] : std::wstring(); }
    void focus_item(int item) override { focus = item; }
    void set_item_check(int item, int value) override { checks[item] = value; }
    int get_item_check(int item) override { return checks.count(item) ? checks[item] : -1; }
    void set_item_value(int item, const core::date_time& value) override { values[item] = value; }
    core::date_time get_item_value(int item) override { return values.count(item) ? values[item] : core::date_time(); }
    void enable_item(int item, bool enable) override { enabled[item] = enable; }
    void set_text(const std::wstring& text) override { title = text; }
    void end_modal(int result) override { ended = result; }

    std::map<int, std::wstring> items;
    std::map<int, int> checks;
    std::map<int, core::date_time> values;
    std::map<int, bool> enabled;
    std::wstring title;
    // focus and ended stay at -1 until focus_item or end_modal runs.
    int focus = -1;
    int ended = -1;

    // Scripted answers.
    std::deque<int> answers;            // message buttons (default 1)
    std::vector<shown_message> messages;
    // Returned by every confirm_charset call; it is null unless a test sets it.
    const dicom_charset* confirm_answer = nullptr;
    struct confirmation
    {
        std::wstring heading, info1, info2, info3;
        std::list<std::wstring> values;
        const dicom_charset* suggested = nullptr;
    };
    std::vector<confirmation> confirmations;
    // Each run_request consumes one list from the front. When the queue is empty, responses is
    // left as the caller passed it.
    std::deque<std::list<std::shared_ptr<connection_response_base>>> replies;
    std::vector<sent_request> sent;
    // Each open_session consumes one result from the front.
    std::deque<operation_result> sign_ins;
    std::shared_ptr<id_session> session_to_renew; // gets `renewed_id` on a successful sign-in
    std::wstring renewed_id;

protected:
    int ask(const std::wstring& message, const std::wstring& details, const std::wstring& button1,
            const std::wstring&) override
    {
        // Records the message before answering, so messages holds every call, even when answers is
        // empty and the default 1 is returned.
        messages.push_back({message, details, button1});
        if (answers.empty())
            return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    const dicom_charset* confirm_charset(const std::wstring& heading, const std::wstring& info1,
                                         const std::wstring& info2, const std::wstring& info3,
                                         const std::list<std::wstring>& texts, const dicom_charset* suggested) override
    {
        confirmations.push_back({heading, info1, info2, info3, texts, suggested});
        return confirm_answer;
    }
    void run_request(const std::shared_ptr<node>&, connection_request_base& request,
                     std::list<std::shared_ptr<connection_response_base>>& responses) override
    {
        // Stores the parameters in a map that the record owns, not a reference to the request
        // object.
        auto copy = property_map_base<wchar_t>::create(L"", true, 2, 0);
        request.parameters().copy_to(*copy);
        sent.push_back({request.command, request.session_id, copy});
        if (!replies.empty()) {
            responses = replies.front();
            replies.pop_front();
        }
    }
    operation_result open_session(const std::shared_ptr<node>&) override
    {
        // Without a scripted sign-in the result has state 4. Only state 0 renews the identifier:
        // scripting state 0 with renewed_id L"S2" turns the fixture's S1 into S2.
        operation_result r{4, 0, {}};
        if (!sign_ins.empty()) {
            r = sign_ins.front();
            sign_ins.pop_front();
        }
        if (r.state == 0 && session_to_renew)
            session_to_renew->id = renewed_id;
        return r;
    }
};

// The one reply to a request: a status, an error code and, when given, the record.
inline std::list<std::shared_ptr<connection_response_base>> one_reply(int status, int code = 0,
                                                                      const wchar_t* item = nullptr,
                                                                      std::shared_ptr<db::item_base<wchar_t>> rec = {})
{
    // The record is stored as a custom value under the key item only when both item and rec are
    // given; passing only one of them adds nothing.
    auto r = std::make_shared<connection_response_base>(-1);
    r->status = status;
    r->error_code = code;
    if (item && rec)
        r->parameters().set_custom_value(item, rec);
    return {r};
}

// A source node with a session "S1" and a connection.
struct modify_fixture
{
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    std::shared_ptr<test_node> source;
    std::shared_ptr<id_session> sess = std::make_shared<id_session>(L"S1");
    // The fixture keeps all four records, so every parent stays alive for the whole test.
    std::shared_ptr<db::patient_base> patient = db::patient_base::create();
    std::shared_ptr<db::study_base> study = db::study_base::create();
    std::shared_ptr<db::series_base> series = db::series_base::create();
    std::shared_ptr<db::image_base> image = db::image_base::create();

    // Installs the DICOM manager before the source is built. It gives the headers ids and the
    // values 70 to 73 from the patient down, then links the parents top down.
    modify_fixture()
    {
        app->dicom = create_dicom_manager(app);
        source = add_source(*app, type, L"Archive", app->nodes->get_root());
        source->own_session = sess;
        patient->header().id = L"PID7";
        patient->header().value = 70;
        study->header().id = L"1.2.3";
        study->header().value = 71;
        series->header().id = L"1.2.3.4";
        series->header().value = 72;
        image->header().id = L"1.2.3.4.5";
        image->header().value = 73;
        study->set_parent(patient);
        series->set_parent(study);
        image->set_parent(series);
    }

    template <class Logic>
    std::shared_ptr<fake_modify<Logic>> open(const std::shared_ptr<db::item_base<wchar_t>>& rec, int notify = 1)
    {
        // session_to_renew is set before on_init, so any sign-in made during init already renews
        // sess.
        auto w = std::make_shared<fake_modify<Logic>>(app, rec, source, notify);
        w->session_to_renew = sess;
        w->on_init();
        return w;
    }

    // Looks a charset up by id, for use as confirm_answer or to compare with a confirmation's
    // suggested value.
    const dicom_charset* charset(const wchar_t* id) const { return app->dicom->find_charset(id); }
};

} // namespace vemi::page_testing
