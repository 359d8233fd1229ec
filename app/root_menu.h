#pragma once

#include "core/application.h"

#include <memory>

namespace vemi {

class accelerator_table;
class menu;

// The application's root menu: "ROOT" > "VEMI" > "VEMI|ABOUT", "VEMI|SEP1",
// "VEMI|USER_PREF", "VEMI|SEP2", "VEMI|QUIT", with the texts of the loaded
// language.  The entries' command: About runs the application's about
// handler, User Preferences shows the user preference window, Quit posts
// WM_CLOSE to the main window.  GUI thread.
std::shared_ptr<menu> make_root_menu(application& app);

// The accelerators of "PS_SHORTCUTS"/"GENERAL" in `set`: every property whose
// value reads as a shortcut with a key gets an entry with command 48500 +
// its position (every property counts) and shows its keys on the root menu
// item "VEMI|<name>" when `root` has one.  Null when the set, the property
// set, the group or every valid shortcut is missing.
std::unique_ptr<accelerator_table> build_general_accelerators(
    const std::shared_ptr<application::preference_set>& set, menu* root);

} // namespace vemi
