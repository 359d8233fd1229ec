/*
 * Handles one command file from the watched folder, from its bytes to the action it asks for. run
 * opens the file relative to a folder descriptor copied from the worker, checks its type, owner
 * and size, parses it and hands "Open exam" or "Disconnect" to a handler. open_exam finds the
 * target node, logging in along the way, and sends a "get study" request. Its responses are
 * gathered under m_lock and handled by study_results on a posted task. Paths end in finish, which
 * runs once, deletes the file when asked and removes this command from the shared control state;
 * the destructor then posts the worker's next-file message.
 */
#include "sources/xml_control_process.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/managers/node_area.h"
#include "core/managers/node_manager.h"
#include "core/managers/node_type.h"
#include "core/pages/database_page_host.h"
#include "core/runtime/logger.h"
#include "core/runtime/status_codes.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "db/xml/xml_pdoc.h"
#include "sources/command_file_host.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/control_password.h"
#include "sources/database_session_wnd.h"
#include "sources/xml_command_fields.h"
#include "sources/xml_control_thread.h"

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi {

namespace {

// Matches the folder rules' size limit; the read buffer holds one byte more so that growth can be
// detected.
constexpr std::size_t max_file_bytes = 64 * 1024;
// Bounds the login passes of resolve, so repeated progress cannot loop forever.
constexpr int max_target_passes = 8;

// holder keeps the area alive while the raw pointer is used. The result is null for a null node or
// for an area of another type.
command_file_area* area_of(const std::shared_ptr<node>& n, std::shared_ptr<node_area>& holder)
{
    holder = n ? n->get_area() : nullptr;
    return dynamic_cast<command_file_area*>(holder.get());
}

// Sort field 1: greater accession numbers first, digit runs by value.
int compare_accession(const std::wstring& a, const std::wstring& b)
{
    // A negative result means a ranks first. An empty value ranks before any non-empty one.
    if (a.empty())
        return b.empty() ? 0 : -1;
    if (b.empty())
        return 1;
    std::size_t i = 0, j = 0;
    // run takes the longest run of digits or non-digits starting at k and moves k past it. Callers
    // only call it with k inside the string.
    auto run = [](const std::wstring& s, std::size_t& k, bool& digits) {
        const std::size_t start = k;
        digits = std::iswdigit(static_cast<wint_t>(s[k])) != 0;
        while (k < s.size() && (std::iswdigit(static_cast<wint_t>(s[k])) != 0) == digits)
            ++k;
        return s.substr(start, k - start);
    };
    while (i < a.size() && j < b.size()) {
        bool da = false, db_ = false;
        const std::wstring ra = run(a, i, da), rb = run(b, j, db_);
        if (da && db_) {
            // Digit runs compare by value, so "A10" ranks before "A9" because 10 > 9. Runs beyond
            // the unsigned long long range all read as its maximum and tie.
            const unsigned long long na = std::wcstoull(ra.c_str(), nullptr, 10);
            const unsigned long long nb = std::wcstoull(rb.c_str(), nullptr, 10);
            if (na != nb)
                return na > nb ? -1 : 1;
        } else {
            // Text runs, and a digit run against a text run, compare case-insensitively with the
            // greater text first: "b" against "A" gives -1.
            std::wstring ua = ra, ub = rb;
            for (auto& c : ua)
                c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
            for (auto& c : ub)
                c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
            const int c = ub.compare(ua);
            if (c != 0)
                return c < 0 ? -1 : 1;
        }
    }
    // When one side runs out and all runs so far were equal, the longer value ranks first, so
    // "A1X" comes before "A1".
    if (i < a.size())
        return -1;
    if (j < b.size())
        return 1;
    return 0;
}

int compare_dates(const core::date_time& a, const core::date_time& b)
{
    // Invalid dates rank after valid ones and tie among themselves.
    const bool va = a.is_valid(), vb = b.is_valid();
    if (!va || !vb)
        return va == vb ? 0 : (va ? -1 : 1);
    // Fields compare from the most significant down, so the earlier moment gives -1.
    const int fa[] = {a.year(), a.month(), a.day(), a.hour(), a.minute(), a.second()};
    const int fb[] = {b.year(), b.month(), b.day(), b.hour(), b.minute(), b.second()};
    for (int k = 0; k < 6; ++k)
        if (fa[k] != fb[k])
            return fa[k] < fb[k] ? -1 : 1;
    return 0;
}

} // namespace

xml_control_process::xml_control_process(std::shared_ptr<application> app,
                                         const std::shared_ptr<xml_control_thread>& worker, std::string name)
    : base(std::move(app)), m_worker(worker), m_name(std::move(name))
{
    if (worker) {
        // The folder descriptor is duplicated with close-on-exec, so this command keeps its own
        // handle on the folder apart from the worker's.
        m_folder_fd = ::fcntl(worker->folder_fd(), F_DUPFD_CLOEXEC, 0);
        m_password = worker->control_password();
    }
}

xml_control_process::~xml_control_process()
{
    wipe_secret_text(m_password);
    wipe_secret_text(m_login_password);
    if (m_folder_fd >= 0)
        ::close(m_folder_fd);
    // The worker is copied under the control lock and messaged only after the lock is released.
    auto& state = control_state();
    std::shared_ptr<xml_control_thread> worker;
    {
        std::lock_guard guard(state.lock);
        worker = state.worker;
    }
    if (worker)
        worker->post_message(xml_control_thread::message_kind, xml_control_thread::next_file_message, 0);
}

void xml_control_process::drop(const std::wstring& reason)
{
    // The log line needs a live worker, but the file is deleted either way.
    if (auto worker = m_worker.lock())
        worker->log(log_level_warning, L"command file " + from_utf8(m_name) + L" dropped: " + reason);
    finish(true);
}

void xml_control_process::finish(bool delete_file)
{
    // Runs once; later calls return at once.
    if (m_finished)
        return;
    m_finished = true;
    m_request.reset();
    // Holding self keeps this object alive while state.command is reset below, since that pointer
    // may own it.
    auto self = shared_from_this(); // the last reference may be the state's
    auto& state = control_state();
    std::lock_guard guard(state.lock);
    if (delete_file && m_folder_fd >= 0)
        ::unlinkat(m_folder_fd, m_name.c_str(), 0);
    // Only the front entry is removed, and only when it names this file.
    if (!state.pending.empty() && state.pending.front().name == m_name)
        state.pending.pop_front();
    if (state.command.get() == this)
        state.command.reset();
}

void xml_control_process::run()
{
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open of a FIFO
    // from blocking. The fstat checks below apply to the object actually opened.
    const int fd = ::openat(m_folder_fd, m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return drop(L"a symbolic link");
        return finish(false); // gone, or not readable yet: retried later
    }
    struct stat st
    {
    };
    std::string bytes;
    std::wstring refusal;
    if (::fstat(fd, &st) != 0)
        refusal = L"cannot be examined";
    else if (!S_ISREG(st.st_mode))
        refusal = L"not a regular file";
    else if (st.st_uid != ::geteuid())
        refusal = L"owned by another user";
    else if (static_cast<std::uint64_t>(st.st_size) > max_file_bytes)
        refusal = L"larger than 64 KiB";
    else {
        // Asking for one byte over the limit catches a file that grew after fstat: if 65537 bytes
        // are read, the file is too large.
        bytes.resize(max_file_bytes + 1);
        std::size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // Interrupted reads are retried. End of file or any other error ends the loop with
            // whatever was read.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
            if (got == bytes.size())
                break;
        }
        bytes.resize(got);
        if (got > max_file_bytes)
            refusal = L"larger than 64 KiB";
    }
    ::close(fd);
    if (!refusal.empty())
        return drop(refusal);
    m_document = xml::create_pdoc(get_application());
    if (!m_document || !m_document->load_bytes(bytes))
        return drop(L"not a property document");
    // The operation string is read here only to choose the handler; the handlers read it again
    // through read_xml_command_fields.
    const std::wstring operation = m_document->get_string(L"Operation");
    if (operation == L"Open exam")
        return open_exam();
    if (operation == L"Disconnect")
        return disconnect();
    drop(L"unknown operation");
}

std::shared_ptr<node> xml_control_process::resolve(const std::vector<std::wstring>& names, bool login)
{
    auto app = get_application();
    auto manager = app ? app->get_node_manager() : nullptr;
    if (!manager)
        return nullptr;
    // Each pass walks from the root, matching one name per level exactly against the children's
    // names and taking the first match. An empty name list returns the root.
    for (int pass = 0; pass < max_target_passes; ++pass) {
        auto current = manager->get_root();
        if (!current)
            return nullptr;
        std::size_t matched = 0;
        for (; matched < names.size(); ++matched) {
            std::shared_ptr<node> next;
            for (const auto& child : current->get_children())
                if (child && child->get_name() == names[matched]) {
                    next = child;
                    break;
                }
            if (!next)
                break;
            current = next;
        }
        if (matched == names.size())
            return current;
        // Without login, a partial match is a failure.
        if (!login)
            return nullptr;
        std::shared_ptr<node_area> holder;
        auto* area = area_of(current, holder);
        auto session_window = area ? area->get_session_window() : nullptr;
        // Logging in needs the deepest matched node to have a connection and a session window.
        if (!current->get_connection() || !session_window)
            return nullptr;
        bool progress = false;
        auto owner = session_window->get_owner_node();
        if (owner && owner->query_c() == 1) {
            // The address of the first unmatched name is passed as an integer, so the string must
            // stay alive for the call.
            session_window->session_query_b(reinterpret_cast<std::intptr_t>(&names[matched]), 0, 0, 0, 0, 0);
            progress = true;
        }
        const std::wstring empty;
        // User and password are passed by address in the same way, with a local empty string as
        // the third value.
        if (session_window->refresh_session(reinterpret_cast<std::intptr_t>(&m_user),
                                            reinterpret_cast<std::intptr_t>(&m_login_password),
                                            reinterpret_cast<std::intptr_t>(&empty), 0))
            progress = true;
        // A pass that changed nothing ends the search. Otherwise the walk restarts from the root
        // to look for the new children.
        if (!progress)
            return nullptr;
    }
    return nullptr;
}

void xml_control_process::open_exam()
{
    auto host = m_worker.lock() ? m_worker.lock()->host() : nullptr;
    // A busy application drops the command before any field is read, so the window is not shown.
    if (host && host->is_busy())
        return drop(L"the application is busy");
    // Every field is read before anything is done with them; the window is
    // shown also for a command then dropped.
    xml_command_fields fields = read_xml_command_fields(*m_document, m_password);
    if (host && !fields.window.empty())
        host->show_main_window(fields.window);
    m_sort_field = fields.sort_field;
    m_ascending = fields.ascending;
    m_user = std::move(fields.user);
    m_login_password = std::move(fields.login_password);
    wipe_secret_text(fields.login_password);
    if (!fields.refusal.empty())
        return drop(fields.refusal);
    // Login is allowed here, so resolve may sign in to sources along the path.
    auto target_node = resolve(fields.target, true);
    if (!target_node)
        return drop(L"the target was not found");
    auto page = find_database_host(get_application());
    if (!page)
        return drop(L"no database page");

    auto request = std::make_unique<connection_request_base>(-1);
    request->command = L"get study";
    request->source_key = target_node->get_source_key();
    request->callback = &xml_control_process::on_study_response;
    // on_study_response casts this owner back to xml_control_process.
    request->owner = shared_from_this();
    auto& p = request->parameters();
    p.set_char(L"study root", 1);
    p.set_string(L"source", target_node->get_source_uid());
    p.set_char(L"conflict", 1);
    for (const auto& [name, value] : fields.criteria)
        p.set_string(name, value);
    // Each date is searched on a single day: its " from" and " to" bounds get the same eight-digit
    // value.
    for (const auto& [name, value] : fields.dates) {
        p.set_int(name, 9);
        p.set_string(name + L" from", value);
        p.set_string(name + L" to", value);
    }
    m_protocol_where = std::move(fields.protocol_where);
    m_protocol_name = std::move(fields.protocol_name);
    m_layout_name = std::move(fields.layout_name);
    // m_target and m_request must be set before send, which reads both.
    m_target = target_node;
    m_request = std::move(request);
    if (!send())
        return drop(L"the request could not be sent");
    // The page selects the target only after the request has gone out, and the area then takes
    // over the request's criteria.
    page->select_node(target_node);
    std::shared_ptr<node_area> holder;
    if (auto* area = area_of(target_node, holder))
        area->adopt_request_criteria(*m_request);
}

bool xml_control_process::send()
{
    auto target = m_target.lock();
    auto conn = target ? target->get_connection() : nullptr;
    if (!conn || !m_request)
        return false;
    // The session id is read at each send, so a resend after renew_session carries the renewed
    // session.
    m_request->session_id = target->get_session_id();
    operation_result result;
    conn->send_request(&m_request_id, *m_request, result);
    return result.state == 0;
}

int xml_control_process::on_study_response(const std::shared_ptr<application>& app, int, const std::wstring&,
                                           const std::weak_ptr<void>& owner,
                                           const std::shared_ptr<connection_response_base>& response)
{
    // Returns 0 when the command is gone or no response came, and 1 once the response is kept.
    auto self = std::static_pointer_cast<xml_control_process>(owner.lock());
    if (!self || !response)
        return 0;
    {
        std::lock_guard guard(self->m_lock);
        // Responses are appended under m_lock and read by study_results under the same lock.
        self->m_responses.push_back(response);
    }
    // Only a final status schedules study_results; earlier responses just accumulate.
    if (is_final_status(response->status) && app)
        app->post_task(&xml_control_process::on_study_results, self, nullptr, 0, 0);
    return 1;
}

void xml_control_process::on_study_results(std::shared_ptr<application>&, std::weak_ptr<void>& target, void*, int)
{
    // A command that has already finished, for example by being dropped, ignores late results.
    if (auto self = std::static_pointer_cast<xml_control_process>(target.lock()); self && !self->m_finished)
        self->study_results();
}

void xml_control_process::study_results()
{
    std::vector<std::shared_ptr<db::patient_base>> patients;
    std::vector<std::shared_ptr<db::study_base>> studies;
    std::shared_ptr<connection_response_base> deciding;
    {
        std::lock_guard guard(m_lock);
        // Each collected response adds a patient and study pair when it carries both; a response
        // lacking either adds nothing.
        for (const auto& r : m_responses) {
            int error = 0;
            auto record = [&](const wchar_t* key) -> std::shared_ptr<db::item_base<wchar_t>> {
                error = 0;
                auto value = r->parameters().get_custom_value(key, error);
                if (!value)
                    return nullptr;
                // Records travel as custom values (a folder source) or in
                // their stored form.
                if (auto item = std::dynamic_pointer_cast<db::item_base<wchar_t>>(value))
                    return item;
                return db::read_entity_record(value);
            };
            auto patient = std::dynamic_pointer_cast<db::patient_base>(record(L"patient"));
            auto study = std::dynamic_pointer_cast<db::study_base>(record(L"study"));
            if (patient && study) {
                study->set_parent(patient);
                patients.push_back(patient);
                studies.push_back(study);
            }
        }
        // Only the first response decides whether the search failed on the session.
        if (!m_responses.empty())
            deciding = m_responses.front();
    }
    if (deciding && deciding->status == response_failure_session) {
        // An invalid session is renewed and the search is sent again; any other session failure
        // drops the command.
        if (deciding->error_code == GEN_ERR_INVALID_SESSION)
            return renew_session();
        return drop(L"the source refused the search");
    }
    if (studies.size() >= 2) {
        // Studies are stable-sorted by the chosen comparator, and the whole list is reversed
        // unless Ascending is 1. With dates, ascending gives the oldest first and otherwise the
        // newest first.
        std::stable_sort(studies.begin(), studies.end(), [&](const auto& a, const auto& b) {
            return (m_sort_field == 1 ? compare_accession(a->accession_number, b->accession_number)
                                      : compare_dates(a->study_date, b->study_date)) < 0;
        });
        if (m_ascending != 1)
            std::reverse(studies.begin(), studies.end());
    }
    auto target = m_target.lock();
    auto host = m_worker.lock() ? m_worker.lock()->host() : nullptr;
    std::shared_ptr<node_area> holder;
    auto* area = area_of(target, holder);
    // Results are shown whenever the page and target exist, even when no study is opened
    // afterwards.
    if (auto page = find_database_host(get_application()); page && target) {
        page->select_node(target);
        if (area)
            area->show_results(patients);
    }
    if (studies.empty()) {
        if (host)
            host->close_entities(1);
        return finish(true);
    }
    auto study = studies.front();
    auto patient = std::dynamic_pointer_cast<db::patient_base>(study->get_parent());
    auto session_window = area ? area->get_session_window() : nullptr;
    // The first study after sorting is opened unless the target or area is gone or the session
    // window still needs a session. Each of these cases ends the command with the file deleted.
    if (!target || !area || (session_window && session_window->needs_session()))
        return finish(true);
    // If the host refuses to close its entities, the study is not opened.
    if (host && !host->close_entities(0))
        return finish(true);
    area->open_study(patient, study, m_protocol_where, m_protocol_name, m_layout_name);
    finish(true);
}

void xml_control_process::renew_session()
{
    auto target = m_target.lock();
    std::shared_ptr<node_area> holder;
    auto* area = area_of(target, holder);
    // Renewal needs a live target with an area and an existing session.
    if (!target || !area || !target->get_session())
        return drop(L"the session could not be renewed");
    const operation_result renewed = target->get_result_a(reinterpret_cast<std::intptr_t>(holder.get()), 1);
    if (renewed.state != 0) {
        if (auto host = m_worker.lock() ? m_worker.lock()->host() : nullptr)
            host->close_entities(1);
        return drop(L"the session could not be renewed");
    }
    {
        std::lock_guard guard(m_lock);
        // Old responses are cleared so that the stale session failure does not decide the resent
        // search.
        m_responses.clear();
    }
    if (!send())
        drop(L"the request could not be sent again");
}

void xml_control_process::disconnect()
{
    auto host = m_worker.lock() ? m_worker.lock()->host() : nullptr;
    if (host && host->is_busy())
        return drop(L"the application is busy");
    const xml_command_fields fields = read_xml_command_fields(*m_document, m_password);
    if (host && !fields.window.empty())
        host->show_main_window(fields.window);
    if (!fields.refusal.empty())
        return drop(fields.refusal);
    auto app = get_application();
    auto manager = app ? app->get_node_manager() : nullptr;
    // Without a named target, every connected gateway is closed; with one, only that node is.
    if (!fields.named_target) {
        // One connected gateway a pass, until a pass finds none (bounded).
        std::function<bool(const std::shared_ptr<node>&)> visit = [&](const std::shared_ptr<node>& n) -> bool {
            const int kind = n->query_c();
            auto type = n->get_type();
            const bool gateway = type && type->get_identifier() == L"GATEWAY";
            if ((kind == 2 || kind == 3) && !gateway)
                return false;
            if ((kind == 2 || kind == 3) && gateway && n->get_connection()) {
                std::shared_ptr<node_area> holder;
                auto* area = area_of(n, holder);
                auto window = area ? area->get_session_window() : nullptr;
                if (area && window && !window->needs_session()) {
                    area->disconnect();
                    return true;
                }
            }
            for (const auto& child : n->get_children())
                if (child && visit(child))
                    return true;
            return false;
        };
        auto root = manager ? manager->get_root() : nullptr;
        // Each pass restarts at the root and closes at most one gateway. Passes stop at the first
        // one that closes none, or after 1000.
        for (int pass = 0; root && pass < 1000; ++pass) {
            bool any = false;
            for (const auto& child : root->get_children())
                if (child && visit(child)) {
                    any = true;
                    break;
                }
            if (!any)
                break;
        }
        return finish(true);
    }
    // No login is attempted, so a path that cannot be walked now disconnects nothing.
    auto n = resolve(fields.target, false);
    std::shared_ptr<node_area> holder;
    auto* area = area_of(n, holder);
    if (n && n->get_connection() && area) {
        auto window = area->get_session_window();
        // A node without a session window is disconnected; one whose window still needs a session
        // is left alone.
        if (!window || !window->needs_session())
            area->disconnect();
    }
    // The file is deleted whether or not anything was disconnected.
    finish(true);
}

} // namespace vemi
