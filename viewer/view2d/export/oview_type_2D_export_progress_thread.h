#pragma once

// The worker of a 2D export: writes one shown image per request as BMP,
// JPEG, PNG or a DICOM Secondary Capture into the export's folders.
//
// Threads: the owner window (GUI thread) sets the settings and the target
// folder before the first request and the next request only after it
// consumed the reply to the last one, so the worker and the window never
// touch the fields at the same time and no lock guards them.  The worker
// stores each result in the window's record (view_type_2D_export_owner)
// and posts (1234, 0) to it; once the window is gone it does neither.

#include "core/runtime/operation_result.h"
#include "core/runtime/thread.h"

#include <memory>
#include <string>

namespace vemi {

class dicom_dir;
class view_type_2D_export_info;
class wnd;
struct view_type_2D_export_request;

// What the window that drives the worker offers it: the record that
// receives each request's result.
class view_type_2D_export_owner
{
public:
    virtual ~view_type_2D_export_owner();
    virtual operation_result& get_export_result() = 0;
};

class oview_type_2D_export_progress_thread : public core::thread
{
public:
    static constexpr int request_message = 10;
    static constexpr int request_value = 1234;
    static constexpr int reply_value = 1234;

    // `owner` must also be a view_type_2D_export_owner.
    oview_type_2D_export_progress_thread(std::shared_ptr<application> app, std::weak_ptr<wnd> owner);
    ~oview_type_2D_export_progress_thread() override;

    // Owner side, while no request is pending.
    void set_settings(std::shared_ptr<const view_type_2D_export_info> settings);
    void set_target_folder(const std::wstring& folder);
    void set_current_request(std::shared_ptr<const view_type_2D_export_request> request);
    // After the last reply, while the worker is idle.
    std::wstring get_root_folder() const;
    std::shared_ptr<dicom_dir> get_dicomdir() const;

    // Value 1234 exports the current request; other values are ignored.
    void on_message(int id, std::intptr_t wparam, std::intptr_t lparam) override;

private:
    struct impl;
    std::unique_ptr<impl> m_impl;
};

std::shared_ptr<oview_type_2D_export_progress_thread>
create_view_type_2D_export_progress_thread(std::shared_ptr<application> app, std::weak_ptr<wnd> owner);

} // namespace vemi
