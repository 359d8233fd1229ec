/*
 * Tests of the request and response objects: a fresh response's defaults, the mapping of version
 * -1 to 2, that clone copies every field into an independent parameter map, and that deliver
 * passes responses on until a final status arrives. The shared callback `record` casts the
 * request's weak owner back to a vector of ints and appends id * 100 + status. It returns 1 when
 * it keeps a response and 0 when the owner has expired, so dropping a response is the callback's
 * decision.
 */
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vemi::test {
namespace {

TEST(requests, fresh_response)
{
    // A new response has index -1, every counter at 0, an empty message, a sorted parameter map
    // and user value 0.
    connection_response_base r(1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error_code, 0);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(r.step_count, 0);
    EXPECT_EQ(r.done_count, 0);
    EXPECT_EQ(r.failed_count, 0);
    EXPECT_EQ(r.remaining_count, 0);
    EXPECT_EQ(r.get_version(), 1);
    EXPECT_TRUE(r.parameters().is_sorted());
    EXPECT_EQ(r.parameters().user_value(), 0u);
}

TEST(requests, version_minus_one_is_two)
{
    connection_request_base r(-1);
    EXPECT_EQ(r.get_version(), 2);
    EXPECT_EQ(r.parameters().version(), 2);
}

int record(const std::shared_ptr<application>&, int id, const std::wstring& text, const std::weak_ptr<void>& owner,
           const std::shared_ptr<connection_response_base>& response)
{
    // The owner is held as a weak_ptr<void>, so it must be cast back to the type the test stored
    // there.
    auto list = std::static_pointer_cast<std::vector<int>>(owner.lock());
    if (!list)
        return 0; // the owner has gone: drop the response
    list->push_back(id * 100 + response->status);
    EXPECT_EQ(text, L"extra");
    return 1;
}

TEST(requests, clone_is_deep)
{
    auto owner = std::make_shared<std::vector<int>>();
    connection_request_base r(-1);
    r.source_key = L"key";
    r.session_id = L"S";
    r.command = L"get study";
    r.callback = &record;
    r.owner = owner;
    r.additional_text = L"extra";
    r.parameters().set_string(L"source", L"F1");
    r.parameters().set_int64(L"study seq", 7);
    // clone returns a raw pointer, which the unique_ptr takes over.
    std::unique_ptr<connection_request_base> copy(r.clone());
    EXPECT_EQ(copy->get_version(), 2);
    EXPECT_EQ(copy->source_key, L"key");
    EXPECT_EQ(copy->session_id, L"S");
    EXPECT_EQ(copy->command, L"get study");
    EXPECT_EQ(copy->callback, &record);
    EXPECT_EQ(copy->owner.lock(), owner);
    EXPECT_EQ(copy->additional_text, L"extra");
    // The maps compare equal right after cloning. The writes that follow must leave the original
    // untouched, which shows the copy does not share its map.
    EXPECT_FALSE(copy->parameters().is_different(r.parameters()));
    copy->parameters().set_string(L"source", L"F2");
    copy->parameters().set_int64(L"study seq", 8);
    int error = 0;
    EXPECT_EQ(r.parameters().get_string(L"source", error), L"F1");
    EXPECT_EQ(r.parameters().get_int64(L"study seq", error, nullptr), 7);
    // The error stays 0 only if both keys were still found in the original.
    EXPECT_EQ(error, 0);
}

TEST(requests, nothing_after_a_final_response)
{
    auto owner = std::make_shared<std::vector<int>>();
    connection_request_base r(-1);
    r.callback = &record;
    r.owner = owner;
    r.additional_text = L"extra";
    struct step
    {
        int status;
        bool delivered;
    };
    // Statuses 5, 6 and 7 are not final, so each is delivered; status 0 is final and is delivered
    // as the last one. Everything after it is refused, final or not. With id 3 the owner collects
    // 305, 306, 307 and 300.
    const step steps[] = {{5, true}, {6, true}, {7, true}, {0, true}, {5, false}, {1, false}, {4, false}};
    for (const auto& s : steps) {
        auto response = std::make_shared<connection_response_base>(1);
        response->status = s.status;
        EXPECT_EQ(r.deliver(nullptr, 3, response), s.delivered) << s.status;
    }
    EXPECT_EQ(*owner, (std::vector<int>{305, 306, 307, 300}));
    EXPECT_TRUE(r.is_finished());
    // Statuses 0 to 4 count as final and 5 to 7 do not.
    for (int status = 0; status <= 7; ++status)
        EXPECT_EQ(is_final_status(status), status <= 4) << status;
}

TEST(requests, expired_owner_drops_the_response)
{
    connection_request_base r(-1);
    r.callback = &record;
    {
        auto owner = std::make_shared<std::vector<int>>();
        r.owner = owner;
    }
    auto response = std::make_shared<connection_response_base>(1);
    EXPECT_TRUE(r.deliver(nullptr, 1, response)); // handed to the callback, which drops it
    // A direct call shows the callback's answer for the expired owner: 0, that is, dropped.
    EXPECT_EQ(record(nullptr, 1, L"extra", r.owner, response), 0);
}

} // namespace
} // namespace vemi::test
