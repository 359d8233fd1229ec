#pragma once

#include "platform/geometry.h"

#include <string>
#include <vector>

namespace vemi {

class mfc_dialog;

// The choice list of a chooser button: `entries` as an owner-drawn popup
// whose right edge is on the control's right edge and which is centred on
// the control's middle.  Entry i carries command 46000 + i; an entry
// "SEPARATOR" is drawn as a separator line and keeps its number, so the
// positions of the entries after it stay those of the list.  Answers the
// chosen position, -1 when the popup was dismissed (or cannot be shown).
// `control` is the chooser's rectangle in screen coordinates.  GUI thread.
// `first_command` is the command of entry 0 (46000 in the editors, 45000 in
// the print windows).
inline constexpr int first_choice_popup_command = 46000;
int track_choice_popup(mfc_dialog* owner, const platform::rect& control, const std::vector<std::wstring>& entries,
                       int first_command = first_choice_popup_command);

} // namespace vemi
