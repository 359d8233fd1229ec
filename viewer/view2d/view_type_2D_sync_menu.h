#pragma once

#include <memory>
#include <string>

namespace vemi {

class application;
class menu;
class menu_item;
namespace graphics {
class container_synchro_item;
class container_wnd;
} // namespace graphics

// The SYNCHRO menu of the 2D view: the active container's synchronization
// group, its mode ("SYNCHRO|SYNCHROPARAM" holding "SYNCHRO|SYNCPARAM|POSABS",
// "POSOFF", "IDABS", "IDOFF" and "LIMIT"), membership ("SYNCHRO|
// SYNCHRONIZE"), reference ("SYNCHRO|SYNCREF") and offset (the sub-menu
// "SYNCHRO|SYNCOFFSET", refilled at each update with "SYNCHRO|SYNCOFFSET|
// <n>" for the fixed offsets and "SYNCHRO|SYNCOFFSET|CUSTOM").  The
// synchronization widget follows the same rules.  GUI thread only.

// The fixed offsets offered, compared with the stored offset exactly.
inline constexpr int sync_fixed_offsets[] = {0, 1, 2, 3, 5, 7, 10};
// The offset passed when a command gives none.
inline constexpr double sync_offset_not_set = 1.7976931348623157e+308;

// Builds the menu and appends its opening item "SYNCHRO" to `root`.
void build_sync_menu(const std::shared_ptr<menu>& root);

// The handlers (the container is found from the context).
void update_sync_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
void execute_sync_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);

// The same for a container already found (may be empty; a container
// without group counts as no group).
void update_sync_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                            const std::shared_ptr<graphics::container_wnd>& container);
void execute_sync_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                             const std::shared_ptr<graphics::container_wnd>& container);

// The caption of the custom offset item for `mode` and `offset`: empty in
// modes other than 2 and 4; `custom_text` alone when the offset (mode 4:
// truncated, clamped to the int range) is a fixed one; else followed by
// " (%0.3lf mm)" (mode 2) or " (%d)" (mode 4).
std::wstring sync_custom_offset_caption(const std::wstring& custom_text, int mode, double offset);

// What the menu and the synchronization widget read of a container's group:
// the group (empty when the container is missing or has none), its mode, and
// the container's membership, resolution, reference role and offset.
struct sync_state
{
    std::shared_ptr<graphics::container_synchro_item> group;
    int mode = 0;
    bool member = false;
    bool resolved = false;
    bool reference = false;
    double offset = 0.0;
};
sync_state read_sync_state(const std::shared_ptr<graphics::container_wnd>& container);

// Whether `offset` is one of the fixed offsets (exact comparison).
bool sync_is_fixed_offset(double offset);

// The enabled and checked state of the item `id` ("SYNCHRO|SYNCPARAM|...",
// "SYNCHRO|SYNCHRONIZE", "SYNCHRO|SYNCREF", "SYNCHRO|SYNCOFFSET|<n>" or
// "...|CUSTOM"); a disabled item is never checked.  False for any other id.
bool sync_item_state(const std::wstring& id, const sync_state& state, bool& enabled, bool& checked);

// Puts the container into its group, or takes it out when it is a member;
// with `update_after` the group then follows the container when it is a
// member.  Every container the change touched shows its position again.
void toggle_sync_membership(const std::shared_ptr<graphics::container_synchro_item>& group,
                            const std::shared_ptr<graphics::container_wnd>& container, bool update_after);

// The container (a member) becomes its group's reference and the group
// follows it; nothing for a container that is no member.
void sync_make_reference(const std::shared_ptr<graphics::container_synchro_item>& group,
                         const std::shared_ptr<graphics::container_wnd>& container);
// Gives the container `offset` from its reference; with `follow_reference`
// the group then follows the reference the container's entry names.
void sync_set_offset(const std::shared_ptr<graphics::container_synchro_item>& group,
                     const std::shared_ptr<graphics::container_wnd>& container, double offset, bool follow_reference);

// The custom offset: the offset window (whole slices in modes 3 and 4) runs
// modally over the container's window; a confirmed value becomes the
// container's offset and the group follows its reference.  Nothing without
// a group or when cancelled.
void run_custom_sync_offset(application& app, const std::shared_ptr<graphics::container_wnd>& container);

// The offset as a whole number of slices: truncated, clamped to the int
// range (NaN gives 0).
int sync_offset_as_int(double offset);

} // namespace vemi
