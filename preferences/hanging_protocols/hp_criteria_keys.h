#pragma once

// The criterion keys a hanging protocol or a viewport can test, the rows of
// the criteria selection by mode and the two label tables (the selection
// window's and the protocol editor's grid).

#include <string>
#include <vector>

namespace vemi {

// The keys offered in `mode` (0 study, 1 series, 2 protocol), in row order;
// none for any other mode.
const std::vector<std::wstring>& hp_criteria_keys_for_mode(int mode);
// The label key of the selection window for a criterion key; null when the
// key is not one of the seven.
const char* hp_selection_label_key(const std::wstring& key);
// The label key of the protocol editor's Parameters column; null for an
// unknown key.
const char* hp_grid_label_key(const std::wstring& key);

} // namespace vemi
