#include "database/page/odatabase_page_type_export_progress_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/device_manager.h"
#include "core/managers/node.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "core/values/file_transfer_base.h"
#include "core/values/unknown_custom_property_value.h"
#include "database/page/export_media_layout.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"
#include "platform/shell.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/optical_drive.h"

namespace vemi {

namespace {

using record_pointer = odatabase_page_type_export_progress_wnd::record_pointer;

bool is_data_reply(int state)
{
    return state == 5 || state == 6 || state == 7;
}

// The record of `kind` along the first children from `head`; null when the
// chain is shorter.
record_pointer level_record(const record_pointer& head, int kind)
{
    record_pointer r = head;
    for (int k = 0; r && k < kind; ++k)
        r = r->children().empty() ? nullptr : r->children().front();
    return r && r->kind() == kind ? r : nullptr;
}

} // namespace

odatabase_page_type_export_progress_wnd::odatabase_page_type_export_progress_wnd(std::shared_ptr<application> app)
    : database_progress_wnd(std::move(app))
{
}

odatabase_page_type_export_progress_wnd::~odatabase_page_type_export_progress_wnd()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_replies.clear();
}

std::wstring odatabase_page_type_export_progress_wnd::text(const char* key) const
{
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

std::wstring odatabase_page_type_export_progress_wnd::code_text(int code) const
{
    const auto& app = get_application();
    return app ? format_error_message(code, *app) : std::wstring();
}

int odatabase_page_type_export_progress_wnd::ask(const std::wstring& message, const std::wstring& details,
                                                 const std::wstring& button1, const std::wstring& button2)
{
    if (details.empty())
        return show_message(message, 0, button1, button2, L"");
    return show_message_with_details(message, details, 0, button1, button2, L"");
}

void odatabase_page_type_export_progress_wnd::shell_open(const std::wstring& folder)
{
    platform::shell::open_url(L"file://" + folder);
}

bool odatabase_page_type_export_progress_wnd::burn()
{
    const auto& app = get_application();
    const auto devices = app ? app->get_device_manager() : nullptr;
    const auto drive = devices ? devices->get_optical_drive() : nullptr;
    return drive && drive->burn();
}

std::wstring odatabase_page_type_export_progress_wnd::data_folder() const
{
    const auto& app = get_application();
    return app ? app->get_data_folder(3) : std::wstring();
}

int odatabase_page_type_export_progress_wnd::entry_level(const record_pointer& head)
{
    if (!head || head->kind() != 0)
        return -1;
    int level = 0;
    for (record_pointer r = head; !r->children().empty() && level < 3; ++level)
        r = r->children().front();
    return level;
}

std::wstring odatabase_page_type_export_progress_wnd::transfer_format(const export_options& options)
{
    switch (options.format) {
    case 0:
        if (options.compression == 1)
            return L"dcm|1.2.840.10008.1.2.4.70";
        if (options.compression == 2)
            return L"dcm|1.2.840.10008.1.2|1.2.840.10008.1.2.1|1.2.840.10008.1.2.2";
        return L"dcm";
    case 1:
        return L"bmp";
    case 2:
        return L"jpg";
    case 3:
        return L"png";
    default:
        return L"tif";
    }
}

void odatabase_page_type_export_progress_wnd::set_export(const std::shared_ptr<node>& n,
                                                         const std::list<record_pointer>& entities,
                                                         const export_options& options)
{
    m_node = n;
    m_options = options;
    for (const auto& e : entities)
        if (e)
            if (auto head = e->clone_tree(true, false))
                m_to_go.push_back(head);
}

void odatabase_page_type_export_progress_wnd::on_init()
{
    m_details = 1;
    toggle_details();
    set_text(text("DB_EXPORT_PROGRESS_TITLE"));
    m_info.clear();
    set_control_text(info_text, L"");
    set_control_text(details_button, text("GEN_DETAILS"));
    set_control_text(hide_button, text("GEN_HIDE"));
    set_control_text(cancel_button, text("GEN_CANCEL"));
    set_control_text(folder_button, text("DB_EXPORT_PROGRESS_BUT_FOLDER"));
    set_control_text(failed_label, text("DB_EXPORT_PROGRESS_STATIC_FAIL"));
    set_progress_range(images_bar, 0, 32);
    set_progress_pos(images_bar, 0);
    set_control_text(failed_count, L"0");
    m_error_column = add_list_column(text("DB_EXPORT_PROGRESS_COL_ERROR"), 300);
    m_entity_column = add_list_column(text("DB_EXPORT_PROGRESS_COL_ENTITY"), 800);
}

void odatabase_page_type_export_progress_wnd::add_failure(const std::wstring& entity, const std::wstring& error)
{
    m_failures.push_back({entity, error});
    set_control_text(failed_count, std::to_wstring(m_failures.size()));
    refresh_list();
}

std::wstring odatabase_page_type_export_progress_wnd::cell_text(int row, int column) const
{
    if (row < 0 || row >= int(m_failures.size()))
        return {};
    return column == m_error_column ? m_failures[row].error : m_failures[row].entity;
}

std::wstring odatabase_page_type_export_progress_wnd::describe_current() const
{
    return m_current ? db::describe_entity(m_current, true) : std::wstring();
}

std::shared_ptr<node> odatabase_page_type_export_progress_wnd::node_of_entry(const record_pointer& head) const
{
    const auto n = m_node.lock();
    return db::find_source_node_of_entity(get_application(), n ? n->get_source_key() : std::wstring(), head);
}

void odatabase_page_type_export_progress_wnd::start()
{
    m_entry_count = int(m_to_go.size());
    set_progress_range(entries_bar, 0, m_entry_count);
    m_running = 1;
    m_layout = std::make_unique<export_media_layout>(
        get_application() ? get_application()->get_dicom_manager() : nullptr, m_options,
        get_application() ? get_application()->get_temporary_folder() : std::wstring());
    const bool have_folder = m_layout->begin();
    if (m_options.format == 0 && m_options.dicom_dir && have_folder && !m_layout->building_dicom_dir()) {
        m_cancelled = 1;
        add_failure(L"", text("DB_EXPORT_PROGRESS_ERROR_DICOMDIR_CREATE"));
        end_export();
        return;
    }
    if (!have_folder)
        m_layout.reset();
    bool lookup = false;
    for (const auto& e : m_to_go)
        lookup = lookup || entry_level(e) < 2;
    if (lookup) {
        m_info = text("DB_EXPORT_PROGRESS_INFO_SERIES");
        set_control_text(info_text, m_info);
        series_lookup();
    } else {
        m_info = L"Exporting the images...";
        set_control_text(info_text, m_info);
        next_entry();
    }
}

bool odatabase_page_type_export_progress_wnd::send(const std::shared_ptr<node>& n, const std::wstring& command,
                                                   const record_pointer& head, result& r)
{
    const auto conn = n ? n->get_connection() : nullptr;
    if (!conn)
        return false;
    const record_pointer patient = level_record(head, 0);
    const record_pointer study = level_record(head, 1);
    const record_pointer series = level_record(head, 2);
    const record_pointer image = level_record(head, 3);
    const auto study_record = std::dynamic_pointer_cast<db::study_base>(study);
    connection_request_base request(-1);
    request.source_key = n->get_source_key();
    request.session_id = n->get_session_id();
    request.command = command;
    request.callback = &odatabase_page_type_export_progress_wnd::on_transfer_reply;
    request.owner = std::weak_ptr<void>(std::static_pointer_cast<void>(shared_from_this()));
    auto& p = request.parameters();
    if (command == L"get series") {
        p.set_string(L"pid", patient->header().id);
        if (patient->header().value != -1)
            p.set_int64(L"pseq", patient->header().value);
        p.set_string(L"source", patient->header().pair1_text);
        if (patient->header().pair1_value != -1)
            p.set_int64(L"source seq", patient->header().pair1_value);
        p.set_string(L"study uid", study->header().id);
        if (study->header().value != -1)
            p.set_int64(L"study seq", study->header().value);
        if (study_record && study_record->online_state == -1)
            p.set_int64(L"online", -1);
    } else {
        p.set_string(L"source", n->get_source_uid());
        p.set_string(L"owner", n->get_source_key());
        if (patient) {
            p.set_string(L"pid", patient->header().id);
            p.set_int64(L"pseq", patient->header().value);
        }
        if (study) {
            p.set_string(L"study uid", study->header().id);
            p.set_int64(L"study seq", study->header().value);
            if (study_record && study_record->online_state == -1)
                p.set_int64(L"online", -1);
        }
        if (series) {
            p.set_string(L"series uid", series->header().id);
            p.set_int64(L"series seq", series->header().value);
        }
        if (image) {
            p.set_string(L"sop", image->header().id);
            p.set_int64(L"sop seq", image->header().value);
        }
        if (m_options.copy_annotations)
            p.set_uchar(L"include properties", 1);
        p.set_string(L"format", transfer_format(m_options));
        if (m_options.format != 0 && m_options.all_frames)
            p.set_char(L"fbf", 1);
    }
    m_request_node = n;
    m_session_id = n->get_session_id();
    operation_result sent{0, 0, {}};
    int request_id = 0;
    {
        // The reply may come before send_request returns: the pending id is
        // set under the same lock the callback takes.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        conn->send_request(&request_id, request, sent);
        m_pending_request = sent.status == 0 ? request_id : 0;
    }
    r = {sent.state, sent.status, sent.message};
    return true;
}

void odatabase_page_type_export_progress_wnd::series_lookup()
{
    if (m_cancelled) {
        end_export();
        return;
    }
    if (m_series_failed) {
        add_failure(L"", L"Failed to retrieve the series information.");
        end_export();
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_series_pending = 0;
    }
    while (!m_to_go.empty()) {
        record_pointer entry = m_to_go.front();
        m_to_go.pop_front();
        if (entry_level(entry) == 1) {
            result r;
            if (send(node_of_entry(entry), L"get series", entry, r) && r.code == 0) {
                m_current = entry;
                m_current_got_series = false;
                std::lock_guard<std::recursive_mutex> hold(m_lock);
                m_series_pending = 1;
                return;
            }
        }
        m_resolved.push_back(entry);
        set_progress_pos(entries_bar, m_entry_count - int(m_to_go.size()));
    }
    m_to_go.swap(m_resolved);
    m_resolved.clear();
    m_current.reset();
    m_entry_count = int(m_to_go.size());
    set_progress_range(entries_bar, 0, m_entry_count);
    set_progress_pos(entries_bar, 0);
    m_info = text("DB_EXPORT_PROGRESS_INFO_EXPORT");
    set_control_text(info_text, m_info);
    if (!m_to_go.empty() && !m_cancelled)
        next_entry();
    else
        end_export();
}

void odatabase_page_type_export_progress_wnd::next_entry()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_series_pending = 0;
    }
    if (m_total_work == 0)
        m_total_work = 1000 * int(m_to_go.size());
    if (m_to_go.empty())
        return;
    m_remaining_images = m_failed_images = m_done_images = 0;
    m_current = m_to_go.front();
    m_to_go.pop_front();
    result r;
    if (!m_layout) {
        r = {1, 1, text("DB_EXPORT_PROGRESS_ERROR_OUTPOUT")};
    } else if (!m_layout->begin_entry(entry_level(m_current))) {
        r = {1, 1, text("DB_EXPORT_PROGRESS_ERROR_DIR")};
    }
    if (r.code != 0) {
        final_result(r);
        return;
    }
    const auto n = node_of_entry(m_current);
    // An entry that no node serves fails like one without a connection
    // rather than leaving the export waiting.
    if (!n || n->get_source_uid().empty() || !send(n, L"transfer", m_current, r)) {
        final_result({1, 1, {}});
        return;
    }
    if (r.code != 0)
        final_result(r);
}

int odatabase_page_type_export_progress_wnd::on_transfer_reply(
    const std::shared_ptr<application>& /*app*/, int request_id, const std::wstring& /*text*/,
    const std::weak_ptr<void>& owner, const std::shared_ptr<connection_response_base>& response)
{
    const auto held = owner.lock();
    if (!held || !response)
        return 1;
    auto* self = dynamic_cast<odatabase_page_type_export_progress_wnd*>(static_cast<base_wnd*>(held.get()));
    if (!self)
        return 1;
    int message = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(self->m_lock);
        if (request_id == 0 || request_id != self->m_pending_request)
            return 1;
        self->m_replies.push_back(response);
        message = self->m_series_pending ? series_message : transfer_message;
    }
    self->post(message, 0);
    return 1;
}

std::shared_ptr<connection_response_base> odatabase_page_type_export_progress_wnd::take_reply()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_replies.empty())
        return nullptr;
    auto r = m_replies.front();
    m_replies.pop_front();
    return r;
}

void odatabase_page_type_export_progress_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    if (wparam != series_message && wparam != transfer_message)
        return;
    const auto reply = take_reply();
    if (!reply)
        return;
    if (wparam == series_message)
        handle_series_reply(reply);
    else
        handle_transfer_reply(reply);
}

void odatabase_page_type_export_progress_wnd::handle_series_reply(
    const std::shared_ptr<connection_response_base>& reply)
{
    if (is_data_reply(reply->status)) {
        if (reply->error_code != 0) {
            m_series_failed = 1;
            return;
        }
        const auto& values = reply->parameters();
        if (!values.get_property(L"series"))
            return;
        record_pointer series;
        int error = 0;
        if (const auto unknown = values.get_unknown_custom_value(L"series", error); unknown && !error) {
            if (const auto& content = unknown->content()) {
                content->seek_read(0);
                series = db::read_entity_record(*content);
            }
        } else {
            error = 0;
            if (const auto value = values.get_custom_value(L"series", error); value && !error)
                series = db::read_entity_record(value);
        }
        if (!series || series->kind() != 2 || !m_current) {
            m_series_failed = 1;
            return;
        }
        const record_pointer copy = m_current->clone_tree(false, true);
        const record_pointer study = level_record(copy, 1);
        if (study && !level_record(copy, 2) && series->set_parent(study)) {
            m_resolved.push_back(copy);
            m_current_got_series = true;
        } else {
            m_series_failed = 1;
        }
        return;
    }
    set_progress_pos(entries_bar, m_entry_count - int(m_to_go.size()));
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_pending_request = 0;
    }
    if (reply->status != 0) {
        if (reply->error_code == GEN_ERR_INVALID_SESSION) {
            if (renew_session(reply->error_code)) {
                if (m_current)
                    m_to_go.push_front(m_current);
                m_current.reset();
            } else {
                m_series_failed = 1;
            }
        } else {
            m_series_failed = 1;
        }
    } else if (m_current && !m_current_got_series) {
        // A study without any series would otherwise drop out unseen.
        add_failure(describe_current(), L"No series was found for the study.");
    }
    if (reply->status == 0 || m_series_failed)
        m_current.reset();
    series_lookup();
}

void odatabase_page_type_export_progress_wnd::handle_transfer_reply(
    const std::shared_ptr<connection_response_base>& reply)
{
    if (!is_data_reply(reply->status)) {
        final_result({reply->status, reply->error_code, reply->message});
        return;
    }
    m_done_images = reply->done_count;
    m_failed_images = reply->failed_count;
    m_remaining_images = reply->remaining_count;
    set_progress_range(images_bar, 0, m_done_images + m_failed_images + m_remaining_images);
    set_progress_pos(images_bar, m_done_images + m_failed_images);
    if (reply->error_code != 0) {
        add_failure(describe_current(), reply->message.empty() ? code_text(reply->error_code) : reply->message);
        return;
    }
    const auto& values = reply->parameters();
    file_transfer_base<wchar_t> file;
    int error = 0;
    int missing = 0;
    values.get_file_transfer(L"file", file, error, &missing);
    if (error || missing || file.path.empty()) {
        std::wstring message = file.message;
        if (message.empty()) {
            if (file.status == GEN_ERR_FILE_CREATE)
                message = text("DB_EXPORT_PROGRESS_ERROR_TMPCR");
            else if (file.status == GEN_ERR_FILE_WRITE)
                message = text("DB_EXPORT_PROGRESS_ERROR_TMPWR");
            else if (file.status != 0)
                message = code_text(file.status);
            else
                message = text("DB_EXPORT_PROGRESS_ERROR_IMG");
        }
        add_failure(describe_current(), message);
        return;
    }
    export_received_file received;
    received.path = file.path;
    received.temporary = file.first_flag == 1 && file.second_flag == 1;
    received.format = file.kind;
    missing = 0;
    error = 0;
    const int frame_count = values.get_int(L"frame count", error, &missing);
    received.frame_count = error || missing ? -1 : frame_count;
    missing = 0;
    error = 0;
    const int frame_index = values.get_int(L"frame index", error, &missing);
    received.frame_index = error || missing ? 0 : frame_index;
    file_transfer_base<wchar_t> properties;
    missing = 0;
    error = 0;
    values.get_file_transfer(L"series properties", properties, error, &missing);
    if (!error && !missing && !properties.path.empty()) {
        received.properties_path = properties.path;
        received.properties_temporary = properties.first_flag == 1 && properties.second_flag == 1;
    }
    if (!m_layout) {
        add_failure(describe_current(), text("DB_EXPORT_PROGRESS_ERROR_FILEWR"));
        return;
    }
    switch (m_layout->write_file(received)) {
    case export_media_layout::write_result::written:
        ++m_files_written;
        break;
    case export_media_layout::write_result::file_write_failed:
        add_failure(describe_current(), text("DB_EXPORT_PROGRESS_ERROR_FILEWR"));
        break;
    case export_media_layout::write_result::dicom_dir_failed:
        ++m_files_written;
        add_failure(describe_current(), text("DB_EXPORT_PROGRESS_ERROR_DICOMDIR"));
        break;
    }
}

void odatabase_page_type_export_progress_wnd::final_result(const result& r)
{
    if (r.code == GEN_ERR_NETWORK_CONNECTION || r.code == 32 || r.code == 42)
        m_cancelled = 1;
    if (r.code == GEN_ERR_INVALID_SESSION || r.code == 504) {
        if (renew_session(r.code)) {
            if (m_current)
                m_to_go.push_front(m_current);
            m_current.reset();
            {
                std::lock_guard<std::recursive_mutex> hold(m_lock);
                m_pending_request = 0;
            }
            if (!m_to_go.empty() && !m_cancelled)
                next_entry();
            else
                end_export();
            return;
        }
        m_cancelled = 1;
    }
    ++m_finished;
    set_progress_pos(entries_bar, m_finished);
    if (r.code != 0)
        add_failure(describe_current(), r.message.empty() ? code_text(r.code) : r.message);
    set_control_text(failed_count, std::to_wstring(m_failures.size()));
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_pending_request = 0;
    }
    if (!m_to_go.empty() && !m_cancelled)
        next_entry();
    else
        end_export();
}

bool odatabase_page_type_export_progress_wnd::renew_session(int code)
{
    if (code == 504)
        return false;
    const auto n = m_request_node.lock();
    if (!n || n->get_session_id() != m_session_id)
        return false;
    std::wstring message = text("DB_EXPORT_PROGRESS_EXPIRED_SESSION");
    if (const auto at = message.find(L"%s"); at != std::wstring::npos)
        message.replace(at, 2, n->get_name());
    if (ask(message, L"", text("GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"), text("GEN_CANCEL")) != 1)
        return false;
    for (;;) {
        const operation_result r = n->get_result_a(reinterpret_cast<std::intptr_t>(this), 1);
        if (r.state == 0) {
            m_session_id = n->get_session_id();
            return true;
        }
        if (r.state == 4)
            return false;
        const std::wstring details = r.message.empty() ? code_text(r.status) : r.message;
        if (ask(text("GEN_DIAL_SESSION_EXPIRED_MSG_FAIL"), details, text("GEN_TRY_AGAIN"), text("GEN_CANCEL")) != 1)
            return false;
    }
}

void odatabase_page_type_export_progress_wnd::end_export()
{
    m_running = 0;
    // The text follows what reached the folder: nothing written is no
    // success, whatever the entries' results were.
    if (m_files_written < 1)
        m_info = text("DB_EXPORT_PROGRESS_INFO_FAIL");
    else
        m_info = text(m_cancelled || !m_failures.empty() ? "DB_EXPORT_PROGRESS_INFO_SOME_FAIL"
                                                         : "DB_EXPORT_PROGRESS_INFO_SUCCESS") +
                 L"\n" + m_options.output_directory;
    set_control_text(info_text, m_info);
    if (m_files_written > 0)
        enable_control(folder_button, true);
    enable_control(cancel_button, false);
    enable_control(hide_button, true);
    if (m_layout) {
        if (!m_layout->write_dicom_dir())
            add_failure(L"", text("DB_EXPORT_PROGRESS_ERROR_DICOMDIRWR"));
        if (m_options.burn && m_options.format == 0) {
            const bool autorun = m_options.add_preview && m_layout->write_autorun();
            const auto& app = get_application();
            if (!m_layout->write_readme(app ? app->get_application_name() : L"VEMI 3.0", autorun))
                add_failure(L"", text("DB_EXPORT_PROGRESS_ERROR_README"));
        }
    }
    show(true, false);
    if (!m_failures.empty()) {
        if (!m_details)
            toggle_details();
        return;
    }
    if (m_cancelled)
        return;
    if (m_layout) {
        std::wstring failed_file;
        std::shared_ptr<application::preference_set> local, site;
        if (const auto& app = get_application())
            local = app->get_preference_set(&site);
        if (!m_layout->copy_viewer(data_folder(), failed_file, local, site)) {
            add_failure(failed_file, text("DB_EXPORT_PROGRESS_ERROR_FILEWR"));
            if (!m_details)
                toggle_details();
            return;
        }
    }
    if (m_options.burn && !burn()) {
        ask(text("DB_EXPORT_PROGRESS_ERROR_BURN"), L"", text("GEN_OK"), L"");
        hide();
    }
}

void odatabase_page_type_export_progress_wnd::toggle_details()
{
    m_details = m_details ? 0 : 1;
    set_control_text(details_button, text("GEN_DETAILS") + (m_details ? L" <<" : L" >>"));
    relayout();
}

void odatabase_page_type_export_progress_wnd::hide()
{
    int pending = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        pending = m_pending_request;
    }
    if (pending) {
        show(false, false);
        return;
    }
    destroy_window();
    m_failures.clear();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_replies.clear();
}

void odatabase_page_type_export_progress_wnd::press_cancel()
{
    enable_control(cancel_button, false);
    enable_control(hide_button, true);
    cancel();
}

void odatabase_page_type_export_progress_wnd::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = 1;
    int pending = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        pending = m_pending_request;
    }
    if (!pending)
        return;
    if (const auto n = m_request_node.lock())
        if (const auto conn = n->get_connection())
            conn->cancel_request(pending, 0);
}

void odatabase_page_type_export_progress_wnd::open_folder()
{
    shell_open(m_options.output_directory);
}

} // namespace vemi
