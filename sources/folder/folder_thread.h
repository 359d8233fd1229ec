#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vemi {

class application;
class connection_request_base;
class connection_response_base;
class folder_connection;
class folder_transfer_process;

// The worker of one request to a folder source, on a thread of its own:
// answers "get study", "get series" and "get image" from the node's session,
// "get icon" with a thumbnail, "transfer" through a transfer process, and
// every other command with one failure 104, delivers the responses to
// the request's callback (nothing after the final one; a cancel seen after a
// record response ends the request with status 4) and then tells its
// connection it has finished.
class folder_thread : public std::enable_shared_from_this<folder_thread>
{
public:
    // Takes ownership of `request` (the connection's copy).
    folder_thread(std::shared_ptr<application> app, connection_request_base* request, int request_id,
                  std::weak_ptr<folder_connection> conn);
    ~folder_thread();
    folder_thread(const folder_thread&) = delete;
    folder_thread& operator=(const folder_thread&) = delete;

    // Starts the thread; false when it could not start.
    bool start();
    // Waits for the thread to end (never from the thread itself).
    void join();
    int get_request_id() const { return m_request_id; }
    // Thread-safe: looked at after each delivered response.
    void cancel();
    // Keeps `request` (owned) as the waiting update of its command, replacing
    // an earlier one; updates have no effect on a folder source.
    void add_update_request(connection_request_base* request);

    // The answers, for the tests and the thread body.
    void run();

    // A response of the worker's transfer: delivered at once (a cancel seen
    // afterwards cancels the transfer); the transfer's next turn follows
    // after 5 ms on this thread.  Worker thread only.
    void deliver_transfer_response(const std::shared_ptr<connection_response_base>& response);

    // The text filter: `pattern` with "*" (any run) and "?" (one character)
    // against the whole `text`, both upper-cased; an empty pattern passes.
    // Linear in practice, never exponential.
    static bool match_text(const std::wstring& pattern, const std::wstring& text);
    // Tokens of `text` (cut at "," and " ") against the alternatives of
    // `filter` (cut at "|"); an empty filter passes.
    static bool match_list(const std::wstring& filter, const std::wstring& text);

private:
    void get_study();
    void get_series();
    void get_image();
    void get_icon();
    void transfer();
    void queue(std::shared_ptr<connection_response_base> response);
    template <typename Record>
    void queue_records(const wchar_t* key, const std::vector<std::shared_ptr<Record>>& records);
    void queue_final(int status, int error_code, const std::wstring& message, const std::wstring& source);
    void parameter_error();
    void deliver_responses();
    void finished();

    std::shared_ptr<application> m_application;
    std::unique_ptr<connection_request_base> m_request;
    const int m_request_id;
    std::weak_ptr<folder_connection> m_connection;
    std::vector<std::shared_ptr<connection_response_base>> m_queue; // worker thread only
    bool m_finished = false;                                           // worker thread only
    std::mutex m_lock;
    bool m_cancel = false;                                            // guarded by m_lock
    std::list<std::unique_ptr<connection_request_base>> m_updates;   // guarded by m_lock
    std::thread m_thread;
    std::shared_ptr<folder_transfer_process> m_transfer; // worker thread only
    bool m_transfer_turn = false;                         // worker thread only
};

} // namespace vemi
