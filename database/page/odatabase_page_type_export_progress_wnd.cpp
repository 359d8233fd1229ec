/*
 * Runs an export of database entries to a folder as a progress window, with an optional disc burn
 * at the end. set_export queues the entries and options, and start creates an export_media_layout
 * that prepares the output folder. next_entry then sends one "transfer" request per entry to the
 * node serving it, and handle_transfer_reply writes each returned file through the layout,
 * counting written files and collecting failures. end_run writes DICOMDIR and readme through the
 * same layout, reports the outcome, and copies the viewer and burns only when nothing failed and
 * the run was not cancelled.
 */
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
#include "gui/folder_url.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/disc_burn_texts.h"
#include "sources/optical_drive.h"

namespace vemi {

odatabase_page_type_export_progress_wnd::odatabase_page_type_export_progress_wnd(std::shared_ptr<application> app)
    : entry_progress_wnd(std::move(app))
{
    m_info_control = info_text;
    m_after_lookup_key = "DB_EXPORT_PROGRESS_INFO_EXPORT";
    m_series_online_key = true;
}

odatabase_page_type_export_progress_wnd::~odatabase_page_type_export_progress_wnd() = default;

void odatabase_page_type_export_progress_wnd::shell_open(const std::wstring& folder)
{
    open_folder_or_tell(*this, folder);
}

bool odatabase_page_type_export_progress_wnd::burn()
{
    const auto& app = get_application();
    // A missing application, device manager or optical drive counts as a failed burn.
    const auto devices = app ? app->get_device_manager() : nullptr;
    const auto drive = devices ? devices->get_optical_drive() : nullptr;
    return drive && drive->burn();
}

std::wstring odatabase_page_type_export_progress_wnd::data_folder() const
{
    const auto& app = get_application();
    return app ? app->get_data_folder(3) : std::wstring();
}

std::wstring odatabase_page_type_export_progress_wnd::transfer_format(const export_options& options)
{
    // Format 0 gives "dcm" plus one transfer syntax UID for compression 1, plus three for
    // compression 2, and plain "dcm" for any other compression. Formats 1 to 3 give bmp, jpg and
    // png, and every other value gives tif.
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
    // Null entities, and those whose clone_tree yields nothing, are skipped. Entries are appended
    // to m_to_go, so a second call adds to the queue instead of replacing it.
    for (const auto& e : entities)
        if (e)
            if (auto head = e->clone_tree(true, false))
                m_to_go.push_back(head);
}

void odatabase_page_type_export_progress_wnd::on_init()
{
    init_controls(text("DB_EXPORT_PROGRESS_TITLE"), "DB_EXPORT_PROGRESS_STATIC_FAIL");
    set_control_text(folder_button, text("DB_EXPORT_PROGRESS_BUT_FOLDER"));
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
    // The layout may have moved the export into a folder of its own.
    if (have_folder)
        m_options.output_directory = m_layout->output_folder();
    // A DICOM export that asked for DICOMDIR but whose layout is not building one ends at once. It
    // is marked cancelled, gets one failure, and no entry is sent.
    if (m_options.format == 0 && m_options.dicom_dir && have_folder && !m_layout->building_dicom_dir()) {
        m_cancelled = 1;
        add_failure(L"", text("DB_EXPORT_PROGRESS_ERROR_DICOMDIR_CREATE"));
        end_run();
        return;
    }
    // Without a folder the run still goes on, and next_entry then fails each entry with the output
    // error.
    if (!have_folder)
        m_layout.reset();
    // A lookup is needed when any entry sits above series level; for example, one study (level 1)
    // and one image (level 3) give true.
    bool lookup = false;
    for (const auto& e : m_to_go)
        lookup = lookup || entry_level(e) < 2;
    start_entries(lookup, text("DB_EXPORT_PROGRESS_INFO_SERIES"), L"Exporting the images...");
}

bool odatabase_page_type_export_progress_wnd::send_transfer(const std::shared_ptr<node>& n, const record_pointer& head,
                                                            result& r)
{
    // Levels 0 to 3 are patient, study, series and image, and each level present adds its id and
    // sequence number to the request.
    const record_pointer patient = level_record(head, 0);
    const record_pointer study = level_record(head, 1);
    const record_pointer series = level_record(head, 2);
    const record_pointer image = level_record(head, 3);
    const auto study_record = std::dynamic_pointer_cast<db::study_base>(study);
    connection_request_base request(-1);
    request.command = L"transfer";
    auto& p = request.parameters();
    p.set_string(L"source", n->get_source_uid());
    p.set_string(L"owner", n->get_source_key());
    if (patient) {
        p.set_string(L"pid", patient->header().id);
        p.set_int64(L"pseq", patient->header().value);
    }
    if (study) {
        p.set_string(L"study uid", study->header().id);
        p.set_int64(L"study seq", study->header().value);
        // A study whose online_state is -1 passes that -1 on as "online".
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
    // Frame-by-frame is requested only for image formats with all_frames set; a DICOM export
    // ignores all_frames.
    if (m_options.format != 0 && m_options.all_frames)
        p.set_char(L"fbf", 1);
    // The return value tells whether the request went out; r is filled by send_request and checked
    // by next_entry.
    return send_request(n, request, r);
}

void odatabase_page_type_export_progress_wnd::next_entry()
{
    if (!take_next_entry())
        return;
    result r;
    // With no layout, every entry fails with the output error, and an entry refused by begin_entry
    // fails with the folder error, before anything is sent.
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
    if (!n || n->get_source_uid().empty() || !send_transfer(n, m_current, r)) {
        final_result({1, 1, {}});
        return;
    }
    // A zero code leaves the entry open for handle_transfer_reply, which ends it when a reply
    // arrives with a status outside 5 to 7.
    if (r.code != 0)
        final_result(r);
}

void odatabase_page_type_export_progress_wnd::handle_transfer_reply(
    const std::shared_ptr<connection_response_base>& reply)
{
    // Statuses 5 to 7 carry progress for the open entry; any other status ends the entry with the
    // reply's status, code and message.
    if (reply->status < 5 || reply->status > 7) {
        final_result({reply->status, reply->error_code, reply->message});
        return;
    }
    m_done_images = reply->done_count;
    m_failed_images = reply->failed_count;
    m_remaining_images = reply->remaining_count;
    // The images bar spans every image of the entry; for example, 3 done, 1 failed and 6 remaining
    // give a range of 0 to 10 at position 4.
    set_progress_range(images_bar, 0, m_done_images + m_failed_images + m_remaining_images);
    set_progress_pos(images_bar, m_done_images + m_failed_images);
    if (reply->error_code != 0) {
        // An error reply records a failure but leaves the entry open, and the code's text stands
        // in when the reply has no message.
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
        // Without a message from the node, a file-create or file-write failure gets its own text,
        // any other nonzero status gets its code text, and status 0 gets the generic image error.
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
    // The file counts as temporary only when both flags are 1.
    received.temporary = file.first_flag == 1 && file.second_flag == 1;
    received.format = file.kind;
    missing = 0;
    error = 0;
    const int frame_count = values.get_int(L"frame count", error, &missing);
    // An absent or unreadable frame count becomes -1, and an absent frame index becomes 0; error
    // and missing are cleared before each read and checked right after it.
    received.frame_count = error || missing ? -1 : frame_count;
    missing = 0;
    error = 0;
    const int frame_index = values.get_int(L"frame index", error, &missing);
    received.frame_index = error || missing ? 0 : frame_index;
    file_transfer_base<wchar_t> properties;
    missing = 0;
    error = 0;
    values.get_file_transfer(L"series properties", properties, error, &missing);
    // Series properties are optional, and without them the received file carries no properties
    // path.
    if (!error && !missing && !properties.path.empty()) {
        received.properties_path = properties.path;
        received.properties_temporary = properties.first_flag == 1 && properties.second_flag == 1;
    }
    if (!m_layout) {
        add_failure(describe_current(), text("DB_EXPORT_PROGRESS_ERROR_FILEWR"));
        return;
    }
    std::wstring written;
    // Only written and dicom_dir_failed count toward m_files_written, which end_run uses to decide
    // whether anything succeeded.
    switch (m_layout->write_file(received, &written)) {
    case export_media_layout::write_result::written:
        ++m_files_written;
        break;
    case export_media_layout::write_result::file_write_failed:
        add_failure(describe_current(), text("DB_EXPORT_PROGRESS_ERROR_FILEWR"));
        break;
    case export_media_layout::write_result::folder_full:
        // Nothing is overwritten: the file is reported as not written.
        add_failure(describe_current(), text("DB_EXPORT_PROGRESS_ERROR_FILEWR") + L" (IMG9999)");
        break;
    case export_media_layout::write_result::dicom_dir_failed: {
        // The file is on disk but not listed: the failure names it and why.
        ++m_files_written;
        const std::wstring why = m_layout->dicom_dir_refusal();
        add_failure(describe_current(), text("DB_EXPORT_PROGRESS_ERROR_DICOMDIR") + L" (" + written +
                                            (why.empty() ? L"" : L": " + why) + L")");
        break;
    }
    }
}

void odatabase_page_type_export_progress_wnd::end_run()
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
    // For example, 5 files written with one failure show the some-failed text, a newline and the
    // output folder, while 0 written shows only the fail text.
    set_control_text(info_text, m_info);
    if (m_files_written > 0)
        enable_control(folder_button, true);
    enable_control(cancel_button, false);
    enable_control(hide_button, true);
    // DICOMDIR is written once, at the end. The readme is written only for a DICOM burn, and it
    // claims autorun only when preview was asked for and write_autorun succeeded.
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
    // Any failure, including one just added for DICOMDIR or the readme, opens the details and
    // stops before the viewer copy and the burn.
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
        // A failed viewer copy names the file it stopped on, and it also prevents the burn.
        if (!m_layout->copy_viewer(data_folder(), failed_file, local, site)) {
            add_failure(failed_file, text("DB_EXPORT_PROGRESS_ERROR_FILEWR"));
            if (!m_details)
                toggle_details();
            return;
        }
    }
    if (m_options.burn && !burn()) {
        // The files stay staged: the user hears why no burn started and
        // where they are.
        std::wstring failure = text("DB_EXPORT_PROGRESS_ERROR_BURN");
        const auto& app = get_application();
        const auto devices = app ? app->get_device_manager() : nullptr;
        // The drive's reason is appended only when a drive is found, and the window is hidden once
        // the message has been shown.
        if (const auto drive = devices ? devices->get_optical_drive() : nullptr)
            failure += L"\n" + burn_not_started_text(app->get_localisation_table(), *drive);
        ask(failure, L"", text("GEN_OK"), L"");
        hide();
    }
}

void odatabase_page_type_export_progress_wnd::open_folder()
{
    // Opens the output folder, which start may have replaced with the layout's own folder.
    shell_open(m_options.output_directory);
}

} // namespace vemi
