#pragma once

#include "sources/transfer_process.h"

#include <memory>

namespace vemi {

class folder_thread;

// The folder source's transfer: the images of one series (or one image) of
// the folder node's session, sent through the worker that made the process.
// The items point at the user's files and never own them.
class folder_transfer_process final : public transfer_process,
                                      public std::enable_shared_from_this<folder_transfer_process>
{
public:
    folder_transfer_process(std::shared_ptr<application> app, std::weak_ptr<folder_thread> worker);

    // Every image not yet sent counts as failed; the result becomes state 4.
    void cancel() override;
    int is_source_session_open() override { return 0; }
    int is_target_session_open() override { return 1; }
    int can_forward_to_source() override { return 0; }
    // Side 0: the node of "source" must have a session (else 502).
    void open_session(int side) override;
    void continue_after_session(int side, int value) override;
    // The items of the chosen series or image, in child order.
    void prepare_images() override;
    // A new, exclusively created file in the application's temporary folder.
    std::wstring get_temporary_file_path(operation_result& result) override;
    // Through the worker; dropped when the worker has gone.
    void send_response(const std::shared_ptr<connection_response_base>& response) override;
    bool prepare_file(const std::wstring& path, const std::wstring& format, int& out_value) override;

private:
    std::weak_ptr<folder_thread> m_worker;
};

} // namespace vemi
