#pragma once

#include "gui/wnd.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class node;
namespace db {
template <typename Char>
class item_base;
}

// The settings of one export (the options window owns their meaning); the
// page keeps the last used copy and its page settings store them.
struct export_options
{
    int format = 0; // 0 DICOM, 1 BMP, 2 JPEG, 3 PNG, 4 TIFF
    int all_frames = 0;
    int compression = 0; // 0 to 2
    int root_folder = 1;
    int dicom_dir = 0;
    std::wstring output_directory;
    int add_preview = 0;
    int copy_preferences = 0;
    int copy_annotations = 0;
    int copy_reports = 0;
    int burn = 0;
};

// What the database page needs of a progress window of an import, a
// transfer or an export: its state, its node(s) and the counters of its
// progress, and the commands to start and stop it.  The counters and the
// running flag change on the GUI thread only (when the window handles the
// replies posted to it), so the page reads them without a lock.
class database_progress_wnd : public wnd
{
public:
    using wnd::wnd;
    ~database_progress_wnd() override;

    // Creates the window's dialog over `parent` (not shown); 0 on failure.
    virtual int create_window(const std::shared_ptr<base_wnd>& parent) = 0;
    // Starts the work after the parameters were given.
    virtual void start() = 0;
    // Stops the work (cancels its request or process).
    virtual void cancel() = 0;
    virtual bool is_running() const = 0;
    // The node worked on (a transfer's source node).
    virtual std::shared_ptr<node> get_node() const = 0;
    // A transfer's target node; empty for the other kinds.
    virtual std::shared_ptr<node> get_target_node() const { return nullptr; }

    // Imports: files processed (imported plus failed) and files pending.
    virtual int get_processed_files() const { return 0; }
    virtual int get_pending_files() const { return 0; }
    // Exports and transfers: items (entities) in all and finished, and for
    // the item in progress its images done, failed and remaining.
    virtual int get_item_count() const { return 0; }
    virtual int get_finished_items() const { return 0; }
    virtual int get_images_done() const { return 0; }
    virtual int get_images_failed() const { return 0; }
    virtual int get_images_remaining() const { return 0; }

    // Parameters, given before start; each kind takes its own.  `files` is
    // handed over (the window owns the list from then on).
    virtual void set_import(const std::shared_ptr<node>& /*n*/, const std::wstring& /*session_id*/,
                            std::list<std::wstring> /*files*/)
    {
    }
    virtual void set_transfer(const std::shared_ptr<node>& /*source*/, const std::wstring& /*source_session*/,
                              const std::shared_ptr<node>& /*target*/, const std::wstring& /*target_session*/,
                              const std::list<std::shared_ptr<db::item_base<wchar_t>>>& /*records*/)
    {
    }
    virtual void set_export(const std::shared_ptr<node>& /*n*/,
                            const std::list<std::shared_ptr<db::item_base<wchar_t>>>& /*entities*/,
                            const export_options& /*options*/)
    {
    }
};

// The makers of the three kinds of progress window.  An empty maker makes
// nothing (the start then fails and answers empty).
struct database_progress_factories
{
    using maker = std::function<std::shared_ptr<database_progress_wnd>(const std::shared_ptr<application>&)>;
    maker import_window;
    maker transfer_window;
    maker export_window;
};

// The process-wide makers the database page uses; the import, transfer and
// export windows register theirs here.  GUI thread only.
database_progress_factories& progress_factories();

} // namespace vemi
