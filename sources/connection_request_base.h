#pragma once

#include "sources/connection_base_com.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class application;
class connection_response_base;

// Called by the source for every response of a request, on the source's
// worker thread: the application, the request identifier, the request's
// additional text, its owner (possibly expired: then drop the response) and
// the response.  The answer is ignored.
using connection_callback = int (*)(const std::shared_ptr<application>& app, int request_id,
                                    const std::wstring& additional_text, const std::weak_ptr<void>& owner,
                                    const std::shared_ptr<connection_response_base>& response);

// A named request to a source, with its keyed parameters and the means to
// answer it.  Senders make it with version -1; the source works on a clone.
class connection_request_base : public connection_base_com
{
public:
    explicit connection_request_base(std::int32_t version) : connection_base_com(version) {}

    // A new request with the same fields and a deep copy of the parameters;
    // the caller owns it.
    connection_request_base* clone() const;

    // Delivers `response` to the callback unless a final response was
    // delivered already: a request ends with its first final response.
    // False when the response was dropped.  Thread-safe.
    bool deliver(const std::shared_ptr<application>& app, int request_id,
                 const std::shared_ptr<connection_response_base>& response);
    bool is_finished() const { return m_finished.load(); }

    std::wstring source_key;
    std::wstring session_id;
    std::wstring command;
    connection_callback callback = nullptr;
    std::weak_ptr<void> owner;
    std::wstring additional_text;

private:
    std::atomic<bool> m_finished{false};
};

} // namespace vemi
