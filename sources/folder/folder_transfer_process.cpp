/*
 * Carries out the folder source's side of a transfer on top of transfer_process. The node is
 * looked up by the "source" uid, and the source session counts as open only when that node has a
 * session. The session's patient tree is walked to find the chosen series (and optionally one
 * image), and transfer_image items are built that point at the files in place. Responses go back
 * through the weak worker pointer, and files need no preparation.
 */
#include "sources/folder/folder_transfer_process.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/status_codes.h"
#include "core/text/localisation_table.h"
#include "db/items/records.h"
#include "sources/folder/folder_session_info.h"
#include "sources/folder/folder_thread.h"
#include "sources/transfer_items.h"

namespace vemi {

namespace {

// Null when the application, its node manager or the source uid is missing, so callers treat all
// three the same as an unknown node.
std::shared_ptr<node> node_of(const std::shared_ptr<application>& app, const std::wstring& source)
{
    if (!app || source.empty())
        return nullptr;
    auto manager = app->get_node_manager();
    return manager ? manager->find_node_by_source_uid(source, nullptr) : nullptr;
}

} // namespace

folder_transfer_process::folder_transfer_process(std::shared_ptr<application> app, std::weak_ptr<folder_thread> worker)
    : transfer_process(std::move(app)), m_worker(std::move(worker))
{
}

void folder_transfer_process::cancel()
{
    cancel_remaining();
}

void folder_transfer_process::open_session(int side)
{
    operation_result result;
    auto n = node_of(get_application(), source);
    if (n && n->get_session()) {
        std::lock_guard guard(m_lock);
        // The session id is written under the base class's lock because this is state the base
        // shares.
        source_session_id = L"1";
    } else {
        // Status 1 with the session error; session_result is then called with value 0 either way.
        result = {1, GEN_ERR_INVALID_SESSION, {}};
    }
    session_result(side, 0, result);
}

void folder_transfer_process::continue_after_session(int side, int /*value*/)
{
    // The value from the session step is ignored, and the sequence continues with an empty result.
    continue_sequence(side, {});
}

void folder_transfer_process::prepare_images()
{
    std::vector<std::shared_ptr<transfer_image>> items;
    std::wstring properties;
    operation_result result;
    auto n = node_of(get_application(), source);
    if (!n) {
        // Without a node, the failure result and no items are handed on at once.
        result = {1, GEN_ERR_PARAM, {}};
        return set_prepared_items({}, result, {});
    }
    auto session = std::dynamic_pointer_cast<folder_session_info>(n->get_session());
    std::shared_ptr<db::series_base> series;
    if (session)
        for (const auto& patient : session->patients()) {
            // Only each patient's first child is compared with study_seq. The first patient that
            // matches ends the search, even when none of its series matches series_seq, in which
            // case no items are prepared.
            if (patient->children().empty() || patient->children().front()->header().value != study_seq)
                continue;
            for (const auto& child : patient->children().front()->children())
                if (child->header().value == series_seq) {
                    series = std::dynamic_pointer_cast<db::series_base>(child);
                    break;
                }
            break;
        }
    if (series) {
        // Properties are only sent when the caller asked for them and the series records that it
        // has some.
        if (include_properties && series->has_properties != 0)
            properties = series->properties_file;
        const auto app = get_application();
        const std::wstring invalid =
            app ? app->get_localisation_table()["PLUG_FOLDER_THREAD_ERR_PATH_INVALID"] : std::wstring();
        for (const auto& child : series->children()) {
            auto record = std::dynamic_pointer_cast<db::image_base>(child);
            // An image_seq of -1 takes every image child. Otherwise only the matching one is
            // taken, and the loop stops after it.
            if (!record || (image_seq != -1 && record->header().value != image_seq))
                continue;
            auto item = std::make_shared<transfer_image>();
            // The index is the item's position in the list, not the record's sequence value. For
            // example, the third image kept gets index 2.
            item->image_index = static_cast<std::int32_t>(items.size());
            // A file that has left the folder since the scan fails like a
            // missing path, instead of being handed over as a success.
            if (record->file_path.empty() || !path_exists(record->file_path)) {
                // The item still goes into the list, carrying its own failure and the localised
                // text, so the other images are still sent.
                item->result = {1, 525, invalid};
            } else {
                item->file_path = record->file_path;
                item->format = L"dcm";
            }
            items.push_back(std::move(item));
            if (image_seq != -1)
                break;
        }
    }
    set_prepared_items(std::move(items), result, properties);
}

std::wstring folder_transfer_process::get_temporary_file_path(operation_result& result)
{
    auto app = get_application();
    // Opening the temporary file reserves a unique name; the file is closed so the transfer can
    // write to the path. The base class's path is used when no file can be opened.
    auto f = app ? app->open_temporary_file() : nullptr;
    if (!f)
        return transfer_process::get_temporary_file_path(result);
    const std::wstring path = f->get_path();
    f->close();
    return path;
}

void folder_transfer_process::send_response(const std::shared_ptr<connection_response_base>& response)
{
    if (auto worker = m_worker.lock())
        worker->deliver_transfer_response(response);
}

bool folder_transfer_process::prepare_file(const std::wstring& /*path*/, const std::wstring& /*format*/,
                                           int& out_value)
{
    // Files are used as they are, so preparation always succeeds with value 0.
    out_value = 0;
    return true;
}

} // namespace vemi
