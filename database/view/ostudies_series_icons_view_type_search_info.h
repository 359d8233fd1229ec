#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class connection_request_base;
class connection_response_base;
namespace db {
template <typename Char>
class item_base;
}

// One request of the studies/series/icons view window, from its queueing
// to its final reply.  Guarded by the window's request lock.
struct ostudies_series_icons_view_type_search_info
{
    ostudies_series_icons_view_type_search_info();
    ~ostudies_series_icons_view_type_search_info();

    // Deleted with the record; empty once it moved to a new record.
    std::unique_ptr<connection_request_base> request;
    // Given by the connection when the request starts; 0 before.
    std::int32_t request_id = 0;
    std::int32_t started = 0;
    // Cancelled, or its final reply handled: its replies are dropped.
    std::int32_t done = 0;
    // The study a background series request of the refresh was sent for.
    std::weak_ptr<db::item_base<wchar_t>> subject;
    // Replies stored by the completion callback, not yet decoded.
    std::list<std::shared_ptr<connection_response_base>> replies;
};

// One message of the status line.
struct ostudies_series_icons_view_type_search_find_error
{
    std::wstring source_uid;
    std::wstring source_name;
    std::int32_t state = 0;
    std::int32_t code = 0;
    std::wstring message;
};

} // namespace vemi
