#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class application;
class menu_item;
namespace db {
template <typename Char>
class preference_item_base;
template <typename Char>
class preference_set_base;
} // namespace db
namespace graphics {
class container_wnd;
}

// The rows of a preset menu (window levels, colour LUTs, opacity tables,
// convolution filters), shared by the IMAGE menu's preset sub-menus and the
// preset widgets' popups.  In order: the reset row, separator 1; for the
// site set then the user set (each when it exists) a disabled heading and
// one row per active preset of the kind ("CPRESET|<id>" and "UPRESET|<id>");
// separator 2 when a preset was listed; the two Memorize rows (optional);
// separator 3 and "MANUALLY" (optional); "EDITOR".  Headings are shown, and
// preset captions indented by four spaces, unless the user set is the
// application's default set and there is no site set.  GUI thread only.

using preset_item_ptr = std::shared_ptr<db::preference_item_base<wchar_t>>;
using preset_set_ptr = std::shared_ptr<db::preference_set_base<wchar_t>>;

// What a preset menu lists and how it names its rows.  Every id is
// `id_prefix` followed by the row's name; captions are already localised.
struct preset_menu_layout
{
    std::wstring kind;            // "WL", "CL", "OT" or "CF"
    std::wstring id_prefix;       // "IMAGE|WINDOW_LEVELS|", or empty
    std::wstring reset_id;        // "RESET_WL", "RESET_CL", ...
    std::wstring site_heading_id; // "FROM_CONNECTION" or "FROM_SITE"
    bool memorize = false;        // the "CEDITOR" and "UEDITOR" rows
    bool manually = false;        // "SEPARATOR3" and "MANUALLY"
    // The reset row is checked only when the container also has an image
    // box its commands act on.
    bool reset_check_needs_image_box = false;
    // The reset row is never checked (window levels in the IMAGE menu).
    bool reset_never_checked = false;

    std::wstring reset_text;    // Original, None, Linear
    std::wstring presets_text;  // Presets
    std::wstring personal_text; // Personal
    std::wstring local_text;    // Local
    std::wstring memorize_text; // Memorize
    std::wstring manually_text; // Set Manually
    std::wstring editor_text;   // Editor...
};

// The two preference sets and the label naming where the site's presets
// come from.
struct preset_menu_sets
{
    preset_set_ptr user;
    preset_set_ptr site;
    bool user_is_default = false;
    // The name of the current session's node and " (<parent name>)" when it
    // has a parent; "Local" (`local_text`) when the user set is the default
    // set or no node holds a session.  Never empty: the site's heading and
    // Memorize row always name their set, and the user's say "Personal".
    // Menu text: every "&" of the names doubled.
    std::wstring origin;
};

// Reads the application's sets and makes the label.
preset_menu_sets read_preset_menu_sets(application& app, const std::wstring& local_text);

enum class preset_menu_row
{
    reset,
    separator,
    site_heading,
    user_heading,
    site_preset,
    user_preset,
    site_memorize,
    user_memorize,
    manually,
    editor,
};

struct preset_menu_entry
{
    std::wstring id;
    std::wstring text;
    preset_menu_row row = preset_menu_row::separator;
    preset_item_ptr preset; // preset rows only
    int key = -1;           // the preset's shortcut (preset rows)
    std::uint8_t modifiers = 0;
    int kind() const { return row == preset_menu_row::separator ? 1 : 0; }
};

// The rows for the sets as they are now.
std::vector<preset_menu_entry> build_preset_menu_entries(const preset_menu_layout& layout,
                                                         const preset_menu_sets& sets);

// Makes one item per entry through `add` (id, text, kind 0 or 1; it may
// answer empty) and shows the preset rows' shortcuts.
using preset_menu_adder =
    std::function<std::shared_ptr<menu_item>(const std::wstring& id, const std::wstring& text, int kind)>;
void fill_preset_menu(const std::vector<preset_menu_entry>& entries, const preset_menu_adder& add);

// The active presets of `kind` in `set`, in the set's order (none without
// a set).
std::vector<preset_item_ptr> active_presets(const preset_set_ptr& set, const std::wstring& kind);

// The row an id names, and for preset rows the preset (site set first,
// then user set, active presets only): false for ids the layout does not
// make; a preset id whose preset is gone answers its row and no preset.
bool classify_preset_menu_id(const preset_menu_layout& layout, const preset_menu_sets& sets, const std::wstring& id,
                             preset_menu_row& row, preset_item_ptr& preset);
// The preset a row id names ("CPRESET|" in the site set first, then
// "UPRESET|" in the user set), or empty.
preset_item_ptr find_preset_by_menu_id(const preset_menu_layout& layout, const preset_menu_sets& sets,
                                       const std::wstring& id);

// What a container says about the kind, read once per update.
struct preset_menu_state
{
    bool container = false;
    bool supported = false;  // supports_property (1, kind)
    preset_item_ptr current; // the common preset (when supported)
    bool mixed = false;
    bool image_box = false;     // get_current_image_box
    bool has_image_box = false; // has_current_image_box
};
preset_menu_state read_preset_menu_state(const std::shared_ptr<graphics::container_wnd>& container,
                                         const std::wstring& kind);

// Enabled and checked of a row (a preset row whose preset is gone is
// disabled).  Without a container only "EDITOR" is enabled.
struct preset_menu_look
{
    bool enabled = false;
    bool checked = false;
};
preset_menu_look preset_menu_entry_look(const preset_menu_layout& layout, preset_menu_row row,
                                        const preset_item_ptr& preset, const preset_menu_state& state);

// The container's selected images of the kind take `preset` (empty: none)
// with notify, redraw and propagate set; nothing without a container or
// when the preset is of another kind.
void apply_preset(const std::shared_ptr<graphics::container_wnd>& container, const std::wstring& kind,
                  const preset_item_ptr& preset);

// What differs between the IMAGE menu's and the widgets' commands.
struct preset_command_rules
{
    int user_memorize_second = 0; // the request's second number for "UEDITOR"
    bool show_position = false;   // the container shows its position again after applying
};
// Runs the command of `row` (and `preset` for preset rows): the editor
// needs no container; the others do nothing without one.  "CEDITOR" files
// the new preset in the site set (4).
void run_preset_menu_row(application& app, const std::shared_ptr<graphics::container_wnd>& container,
                         const std::wstring& kind, preset_menu_row row, const preset_item_ptr& preset,
                         const preset_command_rules& rules);

// The preference window page of a kind ("WINDOW LEVELS", "COLOR LUTS",
// "OPACITY TABLES", "CONVOLUTION FILTERS"; empty for others).
std::wstring preset_editor_page(const std::wstring& kind);
// Opens the preference window at the kind's page (-1, -1, 0, nothing).
void open_preset_editor(application& app, const std::wstring& kind);
// Memorize: a new window-level preset from the application set to the
// window all selected images show (else centre 50, width 200), handed to
// the preference window's "WINDOW LEVELS" page with the numbers 1,
// `second`, 1.  Nothing without a container or a new preset.
void memorize_window_level(application& app, const std::shared_ptr<graphics::container_wnd>& container, int second);

} // namespace vemi
