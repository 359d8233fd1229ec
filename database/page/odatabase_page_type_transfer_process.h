#pragma once

#include "sources/transfer_process.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class connection_response_base;
class node;

// What a transfer process needs of the window that runs it: the source node
// of the current entry (the request node), the target node the process was
// started for, and a queue for the process's responses (appended under the
// window's lock, then message 8425 posted to it).
class transfer_process_owner
{
public:
    virtual ~transfer_process_owner();
    virtual std::shared_ptr<node> get_request_node() = 0;
    virtual std::shared_ptr<node> get_process_target_node() = 0;
    // Any thread: queues `response` and posts 8425; nothing else.
    virtual void queue_process_response(const std::shared_ptr<connection_response_base>& response) = 0;
};

// Copies one entity from one source to another for the database page.
// Direct when both nodes use one connection object: a "transfer" request
// with the target keys, the source copies the images itself and this
// process only relays its responses.  Otherwise a "transfer" request
// without them: the generic process receives the images into temporary
// files and this class stores each one in the target with an "import"
// request.  Every progress and final response goes to the owner.
//
// Threads: on_process_reply runs on the connections' worker threads;
// send_response on whichever thread the generic process works on.  Neither
// touches a window: the owner only gets the queued response and the post.
class odatabase_page_type_transfer_process : public transfer_process
{
public:
    odatabase_page_type_transfer_process(std::shared_ptr<application> app, std::weak_ptr<transfer_process_owner> owner);
    ~odatabase_page_type_transfer_process() override;

    // Sets the cancelled mark once (the images not yet stored count as
    // failed and no further one is taken), then cancels the "transfer"
    // request.  A second call does nothing.
    void cancel() override;
    // The sessions count as valid: a source or target that finds one expired
    // answers 502 or 504.
    int is_source_session_open() override { return 1; }
    int is_target_session_open() override { return 1; }
    // Direct: the owner's request node and target node have one connection.
    int can_forward_to_source() override;
    // The "transfer" request with the target keys.
    void forward_to_source() override;
    // The "transfer" request without them.
    void request_images() override;
    void cancel_source() override;
    // Hands the response to the owner, then lets the process go on.
    void send_response(const std::shared_ptr<connection_response_base>& response) override;
    // One "import" request to the target for the received image.
    void store_item(const std::shared_ptr<transfer_image>& image, const std::shared_ptr<transfer_frame>& frame) override;

    static int on_process_reply(const std::shared_ptr<application>& app, int request_id, const std::wstring& text,
                                const std::weak_ptr<void>& owner,
                                const std::shared_ptr<connection_response_base>& response);

    bool is_cancelled() const;
    int get_transfer_request() const;

private:
    friend std::shared_ptr<odatabase_page_type_transfer_process> create_transfer_process(
        const std::shared_ptr<application>& app, const std::weak_ptr<transfer_process_owner>& owner);

    void send_transfer_request(bool with_target);
    std::wstring text(const char* key) const;

    std::weak_ptr<odatabase_page_type_transfer_process> m_self;
    std::weak_ptr<transfer_process_owner> m_owner;
    // Guarded by the process's lock:
    std::int32_t m_transfer_request = 0;
    std::int32_t m_import_request = 0;
    bool m_cancelled = false;
};

// A new process with its owner; the owner fills the request fields
// (`output_format` empty, frame by frame off) and calls run().
std::shared_ptr<odatabase_page_type_transfer_process> create_transfer_process(
    const std::shared_ptr<application>& app, const std::weak_ptr<transfer_process_owner>& owner);

} // namespace vemi
