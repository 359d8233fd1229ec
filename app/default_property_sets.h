#pragma once

#include "core/values/property_base.h"
#include "core/values/shortcut_base.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class application;
class oapplication;
template <typename Char>
class property_map_base;

namespace db {
template <typename Char>
class property_set_base;
}
namespace graphics {
class annotation_action;
class container_action;
class container_support_set;
class container_tool;
} // namespace graphics

// The built-in property sets of the default preference set and the shortcut
// categories of the tools and actions.  GUI thread.
//
//   "PS_GENERAL", "PS_DB_VIEWTYPES", "PS_FONTS_COLORS": groups in sorted mode.
//   "PS_SHORTCUTS": groups in ordered mode, because a position in "GENERAL"
//   is a command id (48500 + position): "GENERAL" (NAME, MAP, QUIT,
//   SYSTEM_PREF, USER_PREF, INFOBOX, TOOLBAR, HISTORY), "IMGTOOL",
//   "IMGACTION", "ANNOTACTION" (NAME, then one entry per object id).
// A shortcut entry (type 19) carries its title in the shortcut's id text;
// titles are taken from the texts of the language loaded at creation.

// register_default_shortcuts, then the three general sets, each completing
// the set of its id the local user preferences (read once, at the start)
// put in the default set without changing its values, then the accelerators
// rebuilt.
void create_default_property_sets(oapplication& app);

// Creates "PS_SHORTCUTS" (when there is a default set) and listens to 1850,
// 2760, 2761, 2770, 2771, 2790, 2791, 2750 and 2751 with the application as
// data.
void register_default_shortcuts(oapplication& app);

// Removes the nine listener records of register_default_shortcuts.
void remove_shortcut_listeners(oapplication& app);

// The listener of register_default_shortcuts.  1850 (a: const std::wstring*
// of the shortcut's name) shows the preference windows for "SYSTEM_PREF" and
// "USER_PREF"; 2750/2751 (a: the container support set), 2760/2761 (b: the
// tool), 2770/2771 (b: the container action), 2790/2791 (b: the annotation
// action) keep the categories in step.  Always answers 0.
int on_shortcut_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                      std::intptr_t b);

// A new ordered group of that name added to the set; null when the set
// refuses it (the name is taken).
std::shared_ptr<property_map_base<wchar_t>> add_shortcut_group(db::property_set_base<wchar_t>& set,
                                                               const std::wstring& name);
// An unbound shortcut titled `title` under `name`.
void add_general_shortcut(property_map_base<wchar_t>& group, const std::wstring& name, const std::wstring& title);
// Find or create the named property (type 19 / 18) and store the value; 0
// when an existing property of that name has another type.
int put_shortcut(property_map_base<wchar_t>& group, const std::wstring& name, const shortcut_base<wchar_t>& value);
int put_color(property_map_base<wchar_t>& group, const std::wstring& name, color value);

// Add (1): each object's entry is created or, when the user bound it, keeps
// its keys and only takes the current title (a new tool entry takes the
// tool's own shortcut).  Remove (0): the entry goes unless another registered
// support set still offers an object of that id.
void sync_support_set_shortcuts(oapplication& app, const graphics::container_support_set& set, int add);
void sync_tool_shortcut(oapplication& app, const graphics::container_support_set& set,
                        const graphics::container_tool& tool, int add);
void sync_action_shortcut(oapplication& app, const graphics::container_support_set& set,
                          const graphics::container_action& action, int add);
void sync_annotation_action_shortcut(oapplication& app, const graphics::container_support_set& set,
                                     const graphics::annotation_action& action, int add);

} // namespace vemi
