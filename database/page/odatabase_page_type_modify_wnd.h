#pragma once

#include "database/page/attach_exchange.h"
#include "gui/wnd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class connection_request_base;
class connection_response_base;
class node;
struct field_window;
namespace core {
class date_time;
}
template <typename Char>
class property_map_base;
namespace db {
template <typename Char>
class item_base;
}

// What the four modify windows (patient, study, series, image) share: the
// record as the caller holds it (never changed), the record the source sent
// back, the source node and the notify flag; the item operations their
// hosts implement on the dialogs; the date and time controls with their
// checked flags; the character-set confirmation; and the sending of the
// one request with the session-expiry loop, the result and event 2635.  A
// run ends with 1 only after a successful reply.  The messages, the
// confirmation and the request's run are the attach wizard's.  GUI thread
// only.
class odatabase_page_type_modify_wnd : public wnd, public attach_exchange
{
public:
    using record = db::item_base<wchar_t>;

    // Application event: entities modified (a: the entity inside a fresh
    // copy of its ancestor chain, b: an updated copy of the record).
    static constexpr int modified_event = 2635;

    odatabase_page_type_modify_wnd(std::shared_ptr<application> app, std::shared_ptr<record> rec,
                                   const std::shared_ptr<node>& source, std::int32_t notify);
    ~odatabase_page_type_modify_wnd() override;

    // ---- item operations (the host's) ----
    virtual void set_item_text(int item, const std::wstring& text) = 0;
    virtual std::wstring get_item_text(int item) = 0;
    // Focus; an edit box also gets all its text selected.
    virtual void focus_item(int item) = 0;
    // The checked flag of a date or time control; other items are left
    // alone and read -1.
    virtual void set_item_check(int /*item*/, int /*value*/) {}
    virtual int get_item_check(int /*item*/) { return -1; }
    // The date of a date control or the time of day of a time control (a
    // time on 1899-12-30); other items do nothing and read unset.
    virtual void set_item_value(int /*item*/, const core::date_time& /*value*/) {}
    virtual core::date_time get_item_value(int item);
    virtual void enable_item(int /*item*/, bool /*enable*/) {}

    // A value without a date unchecks both controls; otherwise the date
    // control is checked with the date, and the time control checked with
    // the time when the value has one, else unchecked.
    void set_item_date_time(int date_item, int time_item, const core::date_time& value);
    // Unchecked date: unset; checked date and time: both; checked date
    // alone: the date without time.
    core::date_time get_item_date_time(int date_item, int time_item);

    // The Modify button: validates, settles character sets and sends.
    virtual void modify() = 0;

    const std::shared_ptr<record>& get_record() const { return m_record; }
    const std::shared_ptr<record>& get_result() const { return m_result; }
    std::shared_ptr<node> get_source() const { return m_source.lock(); }
    std::int32_t get_notify() const { return m_notify; }

    // The localised text of a key (empty without one).
    std::wstring text(const char* key) const;

    wnd& exchange_window() override { return *this; }

protected:
    // The shared sending: checks the node, its session and connection, builds
    // the request with `fill` (the parameters; called again after a new
    // session), sends it and handles the reply.  `fail_key` is the dialog's
    // failure title, `reply_item` and `kind` the record the reply carries.
    void send(const std::wstring& command, const std::function<void(connection_request_base&)>& fill,
              const char* fail_key, const wchar_t* reply_item, std::int32_t kind);

    // The records above the window's record, patient first, `levels` of them
    // (1 the patient; 2 the patient and the study; 3 down to the series).
    // Empty, after the failure title with the message of code 1, when the
    // record is not linked that far up.
    std::vector<std::shared_ptr<record>> ancestors_or_tell(int levels, const char* fail_key);
    // "source" and the keys of the ancestors: "pid" and "pseq", then "study
    // uid" and "study seq", then "series uid" and "series seq".
    static void put_source_and_ancestors(connection_request_base& request, const std::shared_ptr<node>& n,
                                         const std::vector<std::shared_ptr<record>>& ancestors);

    // The request of a study, series or image (`kind` 1 to 3): "source", the
    // keys of its ancestors, the record's `uid_key` and `seq_key`, then what
    // `fill` adds, sent as `send` sends.  Nothing without a source; the
    // failure title alone when the record is not linked up to its patient.
    void send_with_ancestors(const std::wstring& command, const wchar_t* uid_key, const wchar_t* seq_key,
                             const std::function<void(property_map_base<wchar_t>&)>& fill, const char* fail_key,
                             const wchar_t* reply_item, std::int32_t kind);

    // Message type 0 with one "OK": the text and details of two keys.
    void tell(const char* key, const char* details_key);
    // This window for the shared field rules.
    field_window fields();

private:
    void take_reply(const std::shared_ptr<connection_response_base>& response, const wchar_t* reply_item,
                    std::int32_t kind);

    std::shared_ptr<record> m_record;
    std::shared_ptr<record> m_result;
    std::weak_ptr<node> m_source;
    std::int32_t m_notify = 0;
};

} // namespace vemi
