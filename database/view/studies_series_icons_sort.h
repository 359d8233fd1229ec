#pragma once

// The orders of the studies and series lists: each column compares numbers
// (32-bit counts put the smaller first ascending; 64-bit sequences and
// online states the larger first ascending), dates (unset last ascending),
// ordinal texts or texts in natural order (IM2 before IM10).  The sort key
// of every row is computed once per sort and rows with equal keys keep
// their order; no state outlives a call.  GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class localisation_table;
namespace db {
class patient_base;
class series_base;
class study_base;
} // namespace db

// How a column compares: 0 none, 1 32-bit value, 2 64-bit value, 3 date,
// 4 ordinal text, 5 natural order.
int study_column_order_kind(int column_id);
int series_column_order_kind(int column_id);

// The source name shown for a patient's source identifier.
using source_name_function = std::function<std::wstring(const std::wstring&)>;

// The study of each row (its patient's first child when that is a study;
// null otherwise), borrowed from the rows.  The rows' records lie scattered
// over the heap and a long list waits on memory far more than it computes,
// so each step fetches the records of the rows a little ahead of the one it
// reads.
std::vector<const db::study_base*> studies_of_rows(const std::vector<std::shared_ptr<db::patient_base>>& rows);

// Fetches the memory at `address` ahead of its use; no effect otherwise
// (any address, also null, is fine).
inline void fetch_ahead(const void* address)
{
    __builtin_prefetch(address);
}

// The rows a step fetches ahead of the one it reads.
inline constexpr std::size_t fetch_distance = 16;

// The order of `numbers` (their indexes), the smaller first or the larger
// first; equal numbers keep their index order.
std::vector<int> order_of_numbers(const std::vector<std::int64_t>& numbers, bool smaller_first);

// The new order of the study rows (old row indexes) for a study column and
// direction (1 ascending, 0 descending); the identity order for a column
// without comparator.  `texts` gives the sex words; `source_name` the
// Source column's names (each identifier looked up once).
std::vector<int> study_row_order(const std::vector<std::shared_ptr<db::patient_base>>& rows, int column_id,
                                 int ascending, const localisation_table* texts,
                                 const source_name_function& source_name);

// The same for series.
std::vector<int> series_row_order(const std::vector<std::shared_ptr<db::series_base>>& rows, int column_id,
                                  int ascending);

} // namespace vemi
