#pragma once

// The records a source's data reply carries as named custom values.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

template <typename Char>
class property_map_base;
namespace db {
template <typename Char>
class item_base;
}

// The record named `name` in a data reply's values: empty when the values
// have no such name (not a fault), the record when it reads as one of
// `kind` (0 patient, 1 study, 2 series, 3 image, 9 report), else empty with
// `bad` set.  `bad` is only ever set, never cleared, so one flag can gather
// the faults of a whole reply.
std::shared_ptr<db::item_base<wchar_t>> decode_reply_item(const property_map_base<wchar_t>& values,
                                                          const std::wstring& name, int kind, bool& bad);

// Before the values of reply `next` of a long run are decoded: fetches the
// values of the replies after it, those nearer a level deeper
// (property_map_base::fetch_ahead), so that each reply's records are in
// cache by the time its turn comes instead of each read waiting on memory
// in turn.  Changes nothing.
void fetch_reply_values_ahead(const std::vector<const property_map_base<wchar_t>*>& replies, std::size_t next);

} // namespace vemi
