#pragma once

// The worker of a 2D export: writes one shown image per request as BMP,
// JPEG, PNG or a DICOM Secondary Capture into the export's folders.
//
// Threads: the owner window (GUI thread) sets the settings and the target
// folder before the first request.  It queues each request and posts the
// message that asks for it; the worker takes the oldest queued request for
// each such message, so that the owner can queue the next image while the
// worker still writes the last one and the worker never waits for the GUI
// thread between two images.  The queue is guarded by the worker's lock.
// The worker hands each result to the owner (view_type_2D_export_owner,
// which keeps them in order) and then posts (1234, 0) to it; once the window
// is gone it does neither.  The root folder and the DICOMDIR are the
// worker's until every request sent was answered or taken back.  Once they
// are, the owner may post (request_message, write_dicomdir_value): the
// worker writes the export's DICOMDIR (the toolkit's write and its reading
// back, tens of milliseconds that would hold the GUI thread) and posts
// (dicomdir_reply_value, 1 written or 0 failed) to the owner.

#include "core/runtime/operation_result.h"
#include "core/runtime/thread.h"

#include <memory>
#include <string>

namespace vemi {

class dicom_dir;
class view_type_2D_export_info;
class wnd;
struct view_type_2D_export_request;

// What the window that drives the worker offers it: the place that receives
// each request's result, on the worker thread, before the reply is posted;
// one result per reply, in the order of the requests.
class view_type_2D_export_owner
{
public:
    virtual ~view_type_2D_export_owner();
    virtual void add_export_result(operation_result result) = 0;
};

class oview_type_2D_export_progress_thread : public core::thread
{
public:
    static constexpr int request_message = 10;
    static constexpr int request_value = 1234;
    static constexpr int reply_value = 1234;
    static constexpr int write_dicomdir_value = 1235;
    static constexpr int dicomdir_reply_value = 1235;

    // `owner` must also be a view_type_2D_export_owner.
    oview_type_2D_export_progress_thread(std::shared_ptr<application> app, std::weak_ptr<wnd> owner);
    ~oview_type_2D_export_progress_thread() override;

    // Owner side, before the first request.
    void set_settings(std::shared_ptr<const view_type_2D_export_info> settings);
    void set_target_folder(const std::wstring& folder);
    // Owner side, any time: appends a request to the queue; the message
    // (request_message, request_value) then asks for it.
    void queue_request(std::shared_ptr<const view_type_2D_export_request> request);
    // Owner side: takes back the queued requests the worker has not begun,
    // but the oldest of those the owner still waits for: `unanswered` is the
    // number of requests the owner sent whose replies it has not handled.
    // So the image in hand, or the one asked for first when none is, is
    // still written and answered, and no other; with 0 every queued request
    // comes back.  Answers how many were taken back; their messages find
    // nothing and are not answered.
    int take_back_requests(int unanswered);
    // After the last reply, while the worker is idle.
    std::wstring get_root_folder() const;
    std::shared_ptr<dicom_dir> get_dicomdir() const;

    // Value 1234 exports the oldest queued request (none: nothing, and no
    // reply); value 1235 writes the DICOMDIR (none: answered as written);
    // other values are ignored.
    void on_message(int id, std::intptr_t wparam, std::intptr_t lparam) override;

private:
    struct impl;
    std::unique_ptr<impl> m_impl;
};

std::shared_ptr<oview_type_2D_export_progress_thread>
create_view_type_2D_export_progress_thread(std::shared_ptr<application> app, std::weak_ptr<wnd> owner);

} // namespace vemi
