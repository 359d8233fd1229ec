/*
 * Answers one request against a folder node's session, the records its scan found, on a thread of
 * its own. run picks a handler by command: the query handlers read the request's parameters, keep
 * the patients, studies, series or images that pass case-insensitive wildcard filters, and queue
 * one part response per record followed by a final one; deliver_responses then hands the queue to
 * the request's callback, stopping early with a cancelled response if cancel was called. A
 * transfer is handed to a folder_transfer_process instead, and run gives it another turn each time
 * deliver_transfer_response has passed one of its responses on. Every path ends in finished, which
 * tells the connection, if it still exists, that this request is done.
 */
#include "sources/folder/folder_thread.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/runtime/status_codes.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "core/values/binary_property_value.h"
#include "core/values/date_time.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "platform/bitmap.h"
#include "db/items/records.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/folder/folder_connection.h"
#include "sources/folder/folder_session_info.h"
#include "sources/folder/folder_transfer_process.h"

#include <chrono>
#include <cwctype>
#include <cwchar>
#include <system_error>

namespace vemi {

namespace {

// Upper-cases each wchar_t with std::towupper, which depends on the C locale, so that the matchers
// can compare without regard to case.
std::wstring upper(const std::wstring& text)
{
    std::wstring out(text);
    for (auto& c : out)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

// "*" any run, "?" one character, the rest literally; the whole text.  The
// usual two-position scan with one remembered star: a later star replaces
// the earlier one, so the work is bounded by pattern x text, never
// exponential.  Same results as trying every split.
bool wildcard(const std::wstring& pattern, const std::wstring& text)
{
    // Example: pattern "A*C" against "ABBC". A matches, the star is remembered with resume 1, then
    // C fails against each B and the text restarts one later each time, until C matches C at the
    // end and the match succeeds.
    std::size_t p = 0, t = 0, star = std::wstring::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the pattern match the empty rest, so "AB*" matches "AB".
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

std::vector<std::wstring> split(const std::wstring& text, const wchar_t* separators)
{
    std::vector<std::wstring> out;
    split_wstring(out, separators, text);
    return out;
}

// Writes the date as zero-padded year, month and day (4, 2 and 2 digits), so comparing these
// strings orders them the same way as the dates.
std::wstring written_date(const core::date_time& value)
{
    int y = 0, m = 0, d = 0;
    value.get_date(y, m, d);
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d%02d%02d", y, m, d);
    return text;
}

// An empty bound is open on that side. Both bounds compare as strings against the 8-character
// written date, and an equal date passes.
bool date_passes(const std::wstring& from, const std::wstring& to, const core::date_time& value)
{
    if (from.empty() && to.empty())
        return true;
    const std::wstring written = written_date(value);
    if (!from.empty() && written < from)
        return false;
    if (!to.empty() && written > to)
        return false;
    return true;
}

// A filter: absent or of another type counts as empty.
std::wstring filter(const property_map_base<wchar_t>& p, const wchar_t* key)
{
    // Any read error turns the filter into an empty one, and an empty filter lets every record
    // through.
    int error = 0;
    std::wstring value = p.get_string(key, error);
    return error ? std::wstring() : value;
}

// Responses carry the result of clone_tree rather than the session's own records, which workers
// share without a lock.
std::shared_ptr<custom_property_value> copy_of(const db::item_base<wchar_t>& item)
{
    return item.clone_tree(false, false);
}

template <typename T>
std::shared_ptr<T> first_child_of(const db::item_base<wchar_t>& item)
{
    // Null when the item has no children or its first child is not a T. Each patient in a folder
    // session holds its study as its first child.
    return item.children().empty() ? nullptr : std::dynamic_pointer_cast<T>(item.children().front());
}

} // namespace

// The connection is held weakly: once it is gone, run stops driving a transfer and finished has no
// one to notify.
folder_thread::folder_thread(std::shared_ptr<application> app, connection_request_base* request, int request_id,
                             std::weak_ptr<folder_connection> conn)
    : m_application(std::move(app)), m_request(request), m_request_id(request_id), m_connection(std::move(conn))
{
}

folder_thread::~folder_thread()
{
    // The last reference can drop on the worker thread itself, for example inside
    // request_finished, and joining oneself throws std::system_error, so that case detaches
    // instead.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

bool folder_thread::start()
{
    try {
        // The lambda captures a raw this, so the object must outlive the thread. The destructor
        // joins it for that reason. std::thread throws std::system_error when no thread can be
        // started, and start then reports false.
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void folder_thread::join()
{
    // Skips a self-join, which would throw when called from the worker.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void folder_thread::cancel()
{
    std::lock_guard guard(m_lock);
    // Only sets the flag. deliver_responses and deliver_transfer_response read it under the same
    // lock after each response they deliver.
    m_cancel = true;
}

void folder_thread::add_update_request(connection_request_base* request)
{
    // Takes ownership of the request at once. A pending update with the same command is replaced,
    // so at most one update per command is kept.
    std::unique_ptr<connection_request_base> owned(request);
    std::lock_guard guard(m_lock);
    for (auto& u : m_updates)
        if (u->command == owned->command) {
            u = std::move(owned);
            return;
        }
    m_updates.push_back(std::move(owned));
}

bool folder_thread::match_text(const std::wstring& pattern, const std::wstring& text)
{
    // An empty pattern matches anything. Both sides are upper-cased, so "mr*" matches "MRI".
    return pattern.empty() || wildcard(upper(pattern), upper(text));
}

bool folder_thread::match_list(const std::wstring& filter_text, const std::wstring& text)
{
    // The filter's alternatives are separated by "|" and the record's text is split at ", ". The
    // text passes if any alternative matches any token: "CT|MR" against "MR, PT" passes on MR.
    if (filter_text.empty())
        return true;
    const auto wanted = split(filter_text, L"|");
    const auto tokens = split(text, L", ");
    for (const auto& w : wanted)
        for (const auto& t : tokens)
            if (wildcard(upper(w), upper(t)))
                return true;
    return false;
}

void folder_thread::run()
{
    // The handlers either fill m_queue or, for "transfer", create m_transfer. An unknown command
    // queues a single failure response.
    const std::wstring& command = m_request->command;
    if (command == L"get study")
        get_study();
    else if (command == L"get series")
        get_series();
    else if (command == L"get image")
        get_image();
    else if (command == L"get icon")
        get_icon();
    else if (command == L"transfer")
        transfer();
    else
        queue_final(response_failure, GEN_ERR_NOSUPPORT, {}, {});
    if (m_transfer) {
        // Each delivered response of the transfer gives it its next turn.
        while (m_transfer_turn && !m_finished && m_connection.lock()) {
            m_transfer_turn = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_transfer->process_pending();
        }
        // A transfer that stopped without a final response is cancelled before it is released.
        if (!m_finished)
            m_transfer->cancel();
        m_transfer.reset();
    } else {
        deliver_responses();
    }
    // Guarantees that the connection hears of the end exactly once, including when nothing was
    // delivered (no callback, or an empty queue).
    if (!m_finished)
        finished();
}

void folder_thread::deliver_transfer_response(const std::shared_ptr<connection_response_base>& response)
{
    // Delivers one transfer response. A final status ends the request; otherwise a pending cancel
    // is passed on to the transfer, and the transfer is given another turn.
    if (m_finished || !m_request->callback || !response)
        return;
    m_request->deliver(m_application, m_request_id, response);
    if (is_final_status(response->status)) {
        finished();
        return;
    }
    bool cancelled;
    {
        std::lock_guard guard(m_lock);
        cancelled = m_cancel;
    }
    if (cancelled && m_transfer)
        m_transfer->cancel();
    m_transfer_turn = true;
}

void folder_thread::queue(std::shared_ptr<connection_response_base> response)
{
    // Every response counts as one step, numbered 0.
    response->index = 0;
    response->step_count = 1;
    m_queue.push_back(std::move(response));
}

void folder_thread::queue_final(int status, int error_code, const std::wstring& message, const std::wstring& source)
{
    auto r = std::make_shared<connection_response_base>(1);
    r->status = status;
    r->error_code = error_code;
    r->message = message;
    // A success counts one done item, and any other status counts one failed item. The source key
    // is set only when a source is given, as get_study does.
    if (status == response_success)
        r->done_count = 1;
    else
        r->failed_count = 1;
    if (!source.empty())
        r->parameters().set_string(L"source", source);
    queue(std::move(r));
}

void folder_thread::parameter_error()
{
    // Drops any queued responses so that the client receives only this failure. The message comes
    // from the localisation table and is empty without an application.
    m_queue.clear();
    queue_final(response_failure, GEN_ERR_PARAM,
                m_application ? m_application->get_localisation_table()["PLUG_FOLDER_THREAD_ERR_RQ_PARAM"]
                              : std::wstring(),
                {});
}

void folder_thread::deliver_responses()
{
    if (m_finished || !m_request->callback) {
        return;
    }
    for (const auto& r : m_queue) {
        m_request->deliver(m_application, m_request_id, r);
        bool cancelled;
        {
            std::lock_guard guard(m_lock);
            cancelled = m_cancel;
        }
        // On cancel, a non-final response is followed by a cancelled one carrying its counts
        // forward. For example, done 3, remaining 5 and error 0 give done 4 and remaining 4.
        // Delivery then stops.
        if (cancelled && !is_final_status(r->status)) {
            auto c = std::make_shared<connection_response_base>(1);
            c->status = response_cancelled;
            c->index = 0;
            c->step_count = 1;
            c->done_count = r->done_count;
            c->failed_count = r->failed_count;
            c->remaining_count = r->remaining_count - 1;
            if (r->error_code == 0)
                ++c->done_count;
            else
                ++c->failed_count;
            m_request->deliver(m_application, m_request_id, c);
            finished();
            return;
        }
    }
    // Ends the request only if the last queued response is final. Otherwise run calls finished
    // once this returns.
    if (!m_queue.empty() && is_final_status(m_queue.back()->status))
        finished();
}

void folder_thread::finished()
{
    m_finished = true;
    // shared_from_this requires that this object is owned by a shared_ptr.
    if (auto conn = m_connection.lock())
        conn->request_finished(shared_from_this());
}

namespace {

// Null unless the node with that source UID exists and its session is a folder session.
std::shared_ptr<folder_session_info> session_of(const std::shared_ptr<application>& app, const std::wstring& source)
{
    if (!app || source.empty())
        return nullptr;
    auto manager = app->get_node_manager();
    auto n = manager ? manager->find_node_by_source_uid(source, nullptr) : nullptr;
    return n ? std::dynamic_pointer_cast<folder_session_info>(n->get_session()) : nullptr;
}

} // namespace

void folder_thread::get_study()
{
    const auto& p = m_request->parameters();
    // All keys are read with one shared error indicator. Any failed read, or an empty source,
    // fails the whole request as a parameter error.
    int error = 0;
    p.get_uint(L"patient flags", error, nullptr);
    p.get_uint(L"study flags", error, nullptr);
    const int study_root = p.get_char(L"study root", error, nullptr);
    const std::wstring source = p.get_string(L"source", error);
    p.get_int64(L"source seq", error, nullptr);
    p.get_string(L"pid", error);
    p.get_int64(L"pseq", error, nullptr);
    const int include_series = p.get_char(L"include series", error, nullptr);
    if (error || source.empty())
        return parameter_error();
    auto session = session_of(m_application, source);
    if (!session)
        return parameter_error();

    const std::wstring pid = filter(p, L"pid"), name = filter(p, L"name"), sid = filter(p, L"sid"),
                       accnum = filter(p, L"accnum"), age = filter(p, L"age"), desc = filter(p, L"desc"),
                       institution = filter(p, L"institution"), modalities = filter(p, L"modalities"),
                       bodyparts = filter(p, L"bodyparts"), station = filter(p, L"station"),
                       date_from = filter(p, L"date from"), bdate_from = filter(p, L"bdate from"),
                       bdate_to = filter(p, L"bdate to");
    // An 8-character date gets " 235959" appended. Written dates have 8 characters, and a prefix
    // sorts before its longer forms, so a study on that day still passes.
    std::wstring date_to = filter(p, L"date to");
    if (date_to.size() == 8)
        date_to += L" 235959";
    int sex_error = 0;
    const int sex = p.get_int(L"sex", sex_error, nullptr);
    // 1, 2 and 3 map to M, F and O. Any other value, or a failed read, gives an empty pattern,
    // which matches every sex.
    const wchar_t* sex_pattern = sex_error ? L"" : sex == 1 ? L"M" : sex == 2 ? L"F" : sex == 3 ? L"O" : L"";

    std::vector<std::pair<std::shared_ptr<db::patient_base>, std::shared_ptr<db::study_base>>> passing;
    for (const auto& patient : session->patients()) {
        auto study = first_child_of<db::study_base>(*patient);
        if (!study)
            continue;
        // The name filter passes if it matches any of the three name forms. Every other filter
        // must pass as well.
        const bool passes =
            match_text(pid, patient->header().id) &&
            (name.empty() || match_text(name, patient->name_alphabetic) ||
             match_text(name, patient->name_ideographic) || match_text(name, patient->name_phonetic)) &&
            match_text(sid, study->study_id) && match_text(sex_pattern, patient->sex) &&
            match_text(accnum, study->accession_number) && match_text(age, study->patient_age) &&
            match_text(desc, study->description) && match_text(institution, study->institution) &&
            match_list(modalities, study->modalities) && match_list(bodyparts, study->body_parts) &&
            match_list(station, study->station_names) && date_passes(date_from, date_to, study->study_date) &&
            date_passes(bdate_from, bdate_to, patient->birth_date);
        if (passes)
            passing.emplace_back(patient, study);
    }
    const int n = static_cast<int>(passing.size());
    // Response d of n reports done d and remaining n - d. For example, 3 passing studies give done
    // 1, 2, 3 with remaining 2, 1, 0, followed by the final success carrying the source.
    for (int d = 1; d <= n; ++d) {
        const auto& [patient, study] = passing[d - 1];
        auto r = std::make_shared<connection_response_base>(1);
        r->status = response_part;
        r->done_count = d;
        r->remaining_count = n - d;
        // The patient record is included only when the study root flag is 1.
        if (study_root == 1)
            r->parameters().set_custom_value(L"patient", copy_of(*patient));
        r->parameters().set_custom_value(L"study", copy_of(*study));
        if (include_series) {
            const auto& series = study->children();
            r->parameters().set_int(L"series count", static_cast<int>(series.size()));
            // Series are stored under "series 0" to "series k-1", with their number in "series
            // count".
            for (std::size_t i = 0; i < series.size(); ++i)
                r->parameters().set_custom_value(L"series " + std::to_wstring(i), copy_of(*series[i]));
        }
        queue(std::move(r));
    }
    queue_final(response_success, 0, {}, source);
}

namespace {

// The keys that "get series" and "get image" share, read with one error
// indicator; an absent "study seq" reads as -1.
struct study_keys
{
    std::wstring source;
    std::wstring study_uid;
    // -1 stands for an absent "study seq".
    std::int64_t study_seq = -1;
};

study_keys read_study_keys(const property_map_base<wchar_t>& p, int& error)
{
    study_keys keys;
    p.get_uint(L"flags", error, nullptr);
    keys.source = p.get_string(L"source", error);
    p.get_int64(L"source seq", error, nullptr);
    p.get_string(L"pid", error);
    p.get_int64(L"pseq", error, nullptr);
    keys.study_uid = p.get_string(L"study uid", error);
    int missing = 0;
    // Passing &missing lets an absent key be told apart. It then reads as -1.
    keys.study_seq = p.get_int64(L"study seq", error, &missing);
    if (missing)
        keys.study_seq = -1;
    return keys;
}

// The first patient's study with that sequence number.
std::shared_ptr<db::study_base> find_study(const folder_session_info& session, std::int64_t seq)
{
    // Looks the study up by its sequence number in header().value, not by UID. The first match
    // wins.
    for (const auto& patient : session.patients())
        if (auto study = first_child_of<db::study_base>(*patient))
            if (study->header().value == seq)
                return study;
    return nullptr;
}

// The series with that sequence number in the first patient's study with
// `study_seq`.
std::shared_ptr<db::series_base> find_series(const std::shared_ptr<folder_session_info>& session,
                                             std::int64_t study_seq, std::int64_t series_seq)
{
    auto study = session ? find_study(*session, study_seq) : nullptr;
    if (study)
        for (const auto& child : study->children())
            if (child->header().value == series_seq)
                return std::dynamic_pointer_cast<db::series_base>(child);
    return nullptr;
}

} // namespace

// One record response per item under `key` (copies), counted d of n, then
// the final success.
template <typename Record>
void folder_thread::queue_records(const wchar_t* key, const std::vector<std::shared_ptr<Record>>& records)
{
    const int n = static_cast<int>(records.size());
    for (int d = 1; d <= n; ++d) {
        auto r = std::make_shared<connection_response_base>(1);
        r->status = response_part;
        r->done_count = d;
        r->remaining_count = n - d;
        r->parameters().set_custom_value(key, copy_of(*records[d - 1]));
        queue(std::move(r));
    }
    queue_final(response_success, 0, {}, {});
}

void folder_thread::get_series()
{
    const auto& p = m_request->parameters();
    int error = 0;
    const study_keys keys = read_study_keys(p, error);
    const std::wstring& source = keys.source;
    const std::wstring& study_uid = keys.study_uid;
    const std::int64_t study_seq = keys.study_seq;
    // Requires a source and a study UID. The study itself is then found by sequence number only.
    if (error || source.empty() || study_uid.empty())
        return parameter_error();
    auto session = session_of(m_application, source);
    auto study = session ? find_study(*session, study_seq) : nullptr;
    if (!study)
        return parameter_error();
    // Each filter defaults to empty, so an absent key lets every series through.
    const std::wstring modality = filter(p, L"modality"), series_uid = filter(p, L"series uid"),
                       snum = filter(p, L"snum"), desc = filter(p, L"desc"), from = filter(p, L"date from"),
                       to = filter(p, L"date to");
    std::vector<std::shared_ptr<db::series_base>> passing;
    for (const auto& child : study->children()) {
        auto series = std::dynamic_pointer_cast<db::series_base>(child);
        if (series && match_text(modality, series->modality) && match_text(series_uid, series->header().id) &&
            match_text(snum, series->series_number) && match_text(desc, series->description) &&
            date_passes(from, to, series->series_date))
            passing.push_back(series);
    }
    queue_records(L"series", passing);
}

void folder_thread::get_image()
{
    const auto& p = m_request->parameters();
    int error = 0;
    const study_keys keys = read_study_keys(p, error);
    const std::wstring& source = keys.source;
    const std::wstring& study_uid = keys.study_uid;
    const std::int64_t study_seq = keys.study_seq;
    const std::wstring series_uid = p.get_string(L"series uid", error);
    int missing = 0;
    std::int64_t series_seq = p.get_int64(L"series seq", error, &missing);
    if (missing)
        series_seq = -1;
    if (error || source.empty() || study_uid.empty() || series_uid.empty())
        return parameter_error();
    auto series = find_series(session_of(m_application, source), study_seq, series_seq);
    if (!series)
        return parameter_error();
    const std::wstring sop = filter(p, L"sop"), sop_class = filter(p, L"class"), instance = filter(p, L"instance"),
                       acqnum = filter(p, L"acqnum");
    std::vector<std::shared_ptr<db::image_base>> passing;
    for (const auto& child : series->children()) {
        auto image = std::dynamic_pointer_cast<db::image_base>(child);
        // Acquisition and instance numbers are compared as integers after wstring_to_int, with no
        // wildcards. The SOP UID and class use wildcard matching.
        if (image && match_text(sop, image->header().id) && match_text(sop_class, image->sop_class_uid) &&
            (acqnum.empty() || wstring_to_int(acqnum) == image->acquisition_number) &&
            (instance.empty() || wstring_to_int(instance) == image->instance_number))
            passing.push_back(image);
    }
    queue_records(L"image", passing);
}

} // namespace vemi

namespace vemi {

namespace {

// The JPEG bytes of a thumbnail of frame 0 of the file at `path`, long side
// 100; empty when any step fails or the JPEG has 100,000 bytes or more.
std::vector<std::uint8_t> icon_bytes(const std::shared_ptr<application>& app, const std::wstring& path)
{
    // Loads the file, builds frame 0 into a bitmap, shrinks it and encodes it. Every step that
    // yields nothing makes the result empty.
    auto manager = app ? app->get_dicom_manager() : nullptr;
    auto file = manager ? manager->create_file() : nullptr;
    if (!file || !file->load(path, 0, 0))
        return {};
    auto image = create_dicom_image(file, 0, nullptr);
    auto picture = image ? image->make_bitmap(32, 0, nullptr) : nullptr;
    if (!picture || picture->is_null())
        return {};
    const int w = picture->width(), h = picture->height();
    int tw = 100, th = 100;
    // Scales the long side to 100 and keeps the aspect ratio. For example, 400x300 gives 100x75
    // and 300x400 gives 75x100. A zero or negative size keeps 100x100.
    if (w > 0 && h > 0) {
        if (w > h)
            th = h * 100 / w;
        else
            tw = w * 100 / h;
    }
    if (!picture->make_thumbnail(tw, th))
        return {};
    auto bytes = picture->encode(platform::image_file_type::jpeg, 100);
    // Encodings of 100000 bytes or more are dropped, and the response then goes out without an
    // icon.
    if (bytes.size() >= 100000)
        return {};
    return bytes;
}

} // namespace

void folder_thread::get_icon()
{
    const auto& p = m_request->parameters();
    int error = 0, missing = 0;
    const std::wstring source = p.get_string(L"source", error);
    p.get_int64(L"source seq", error, nullptr);
    p.get_int64(L"pseq", error, nullptr);
    const std::wstring pid = p.get_string(L"pid", error);
    const std::wstring study_uid = p.get_string(L"study uid", error);
    const std::wstring series_uid = p.get_string(L"series uid", error);
    std::int64_t study_seq = p.get_int64(L"study seq", error, &missing);
    if (missing)
        study_seq = -1;
    missing = 0;
    std::int64_t series_seq = p.get_int64(L"series seq", error, &missing);
    if (missing)
        series_seq = -1;
    p.get_string(L"image uid", error);
    missing = 0;
    std::int64_t image_seq = p.get_int64(L"image seq", error, &missing);
    if (missing)
        image_seq = -1;
    // Unlike get_series, this also requires a non-empty patient id and series UID. Studies and
    // series are still found by sequence number.
    if (error || source.empty() || pid.empty() || study_uid.empty() || series_uid.empty())
        return parameter_error();
    auto series = find_series(session_of(m_application, source), study_seq, series_seq);
    std::shared_ptr<db::image_base> image;
    if (series)
        for (const auto& child : series->children())
            if (image_seq == -1 || child->header().value == image_seq) {
                image = std::dynamic_pointer_cast<db::image_base>(child);
                break;
            }
    if (!image)
        return parameter_error();
    // The response is a success even when the image has no path or no icon could be made. In that
    // case it simply has no "icon" key.
    auto r = std::make_shared<connection_response_base>(1);
    r->status = response_success;
    r->done_count = 1;
    if (!image->file_path.empty()) {
        auto bytes = icon_bytes(m_application, image->file_path);
        if (!bytes.empty()) {
            auto value = std::make_shared<binary_property_value>();
            value->bytes() = std::move(bytes);
            r->parameters().set_binary_value(L"icon", value);
        }
    }
    queue(std::move(r));
}

void folder_thread::transfer()
{
    // The process holds this thread weakly and reaches it through deliver_transfer_response. run
    // then drives it in turns once t.run returns.
    m_transfer = std::make_shared<folder_transfer_process>(m_application, weak_from_this());
    auto& t = *m_transfer;
    const auto& p = m_request->parameters();
    int error = 0;
    // Absent numeric keys take the fallback, while the reads still share the one error indicator.
    auto int64_or = [&](const wchar_t* key, std::int64_t fallback) {
        int missing = 0;
        const std::int64_t value = p.get_int64(key, error, &missing);
        return missing ? fallback : value;
    };
    t.owner = p.get_string(L"owner", error);
    t.source = p.get_string(L"source", error);
    t.source_seq = int64_or(L"source seq", -1);
    t.source_session_id = p.get_string(L"source session id", error);
    t.target_owner = p.get_string(L"target owner", error);
    t.target_source = p.get_string(L"target source", error);
    t.target_source_seq = int64_or(L"target source seq", -1);
    t.target_session_id = p.get_string(L"target session id", error);
    t.patient_id = p.get_string(L"pid", error);
    t.patient_seq = int64_or(L"pseq", -1);
    t.study_uid = p.get_string(L"study uid", error);
    t.study_seq = int64_or(L"study seq", -1);
    t.series_uid = p.get_string(L"series uid", error);
    t.series_seq = int64_or(L"series seq", -1);
    t.sop_instance_uid = p.get_string(L"sop", error);
    t.image_seq = int64_or(L"sop seq", -1);
    t.output_format = p.get_string(L"format", error);
    int missing = 0;
    const std::int32_t min_res = p.get_int(L"min res", error, &missing);
    // An absent minimum resolution defaults to 64.
    t.minimum_resolution = missing ? 64 : min_res;
    t.mpeg_output_format = p.get_string(L"mpeg format", error);
    t.include_properties = p.get_uchar(L"include properties", error, nullptr) == 1;
    t.frame_by_frame = p.get_char(L"fbf", error, nullptr) == 1;
    // Order matters: the source session is filled from the request first, so a missing target
    // session inherits it too.
    if (t.source_session_id.empty())
        t.source_session_id = m_request->session_id;
    if (t.target_session_id.empty())
        t.target_session_id = t.source_session_id;
    // On a failed read, the transfer is released before replying, so run delivers the queued
    // failure instead of driving a transfer.
    if (error) {
        m_transfer.reset();
        return parameter_error();
    }
    t.run();
}

} // namespace vemi
