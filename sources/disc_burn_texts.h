#pragma once

#include "sources/optical_drive.h"

#include <string>

namespace vemi {

class localisation_table;

// What the user reads when a burn cannot start: the cause `obstacle` names
// ("DB_AREA_BURN_NO_STAGING" followed by the folder's place,
// "DB_AREA_BURN_NO_PROGRAM" or "DB_AREA_BURN_NO_DEVICE"); empty for none.
std::wstring burn_obstacle_text(const localisation_table& texts, optical_drive& drive,
                                optical_drive::burn_obstacle obstacle);

// Where files left staged stay, and what the next Create CD does with them
// ("DB_AREA_BURN_FILES_KEPT" followed by the staging folder's place).
std::wstring files_kept_text(const localisation_table& texts, optical_drive& drive);

// Why a burn of the staged files did not start: "DB_AREA_BURN_RUNNING"
// alone while another burn runs (it burns the staging folder), else the
// obstacle's text ("No recordable device" when none is found) followed by
// where the files stay (files_kept_text).
std::wstring burn_not_started_text(const localisation_table& texts, optical_drive& drive);

} // namespace vemi
