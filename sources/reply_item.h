#pragma once

// The records a source's data reply carries as named custom values.

#include <memory>
#include <string>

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

} // namespace vemi
