#pragma once

// The responses of one request to a source, collected on the source's worker
// thread: give `callback` as the request's callback and the collector as its
// owner, then wait for the final response.

#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi::test {

struct response_collector
{
    std::mutex lock;
    std::condition_variable done;
    std::vector<std::shared_ptr<connection_response_base>> responses;
    std::function<void(response_collector&)> after_each; // runs on the worker thread
    bool final_seen = false;

    static int callback(const std::shared_ptr<application>&, int, const std::wstring&, const std::weak_ptr<void>& owner,
                        const std::shared_ptr<connection_response_base>& response)
    {
        auto self = std::static_pointer_cast<response_collector>(owner.lock());
        if (!self)
            return 0;
        {
            std::lock_guard guard(self->lock);
            self->responses.push_back(response);
            self->final_seen = self->final_seen || is_final_status(response->status);
        }
        if (self->after_each)
            self->after_each(*self);
        self->done.notify_all();
        return 1;
    }
    // Waits for the final response (a generous guard against a hang).
    bool wait()
    {
        std::unique_lock guard(lock);
        return done.wait_for(guard, std::chrono::seconds(60), [&] { return final_seen; });
    }
    // The responses that carry a part of the answer (status 5).
    std::vector<std::shared_ptr<connection_response_base>> parts() const
    {
        std::vector<std::shared_ptr<connection_response_base>> out;
        for (const auto& r : responses)
            if (r->status == response_part)
                out.push_back(r);
        return out;
    }
    const connection_response_base& last() const { return *responses.back(); }
};

} // namespace vemi::test
