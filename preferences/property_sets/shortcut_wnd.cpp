/*
 * Keeps the logic of the shortcuts editor apart from its dialog: it builds one row per named
 * shortcut from the edited set's groups, held as parallel vectors of category and entry, and
 * serves cell texts, conflict marks and choice lists to the dialog side through its pure virtual
 * control operations. on_init fills the choice lists and sets loaded, which gates load_values and
 * notify_change. Every row edit goes through change_selected: the selected shortcut is read,
 * altered, written back to its entry, conflicts are recomputed, the grid refreshed and the change
 * announced.
 */
#include "preferences/property_sets/shortcut_wnd.h"

#include "core/application.h"
#include "core/text/key_names.h"
#include "core/text/localisation_table.h"
#include "core/values/property_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/containers/shortcut_rules.h"

#include <algorithm>
#include <array>

namespace vemi {

namespace {

// The value each choice index of the Modifier and Mouse columns stands for.
constexpr std::array<std::uint8_t, 8> modifier_choices = {0, 4, 2, 1, 6, 3, 5, 7};
// Index 0 holds 0 in both arrays and pairs with the empty first choice that on_init adds, so a
// choice index from the dialog indexes these arrays directly.
constexpr std::array<std::uint8_t, 8> mouse_choices = {0, 1, 2, 4, 3, 6, 5, 7};

bool holds_shortcut(const shortcut_wnd::entry_pointer& entry)
{
    // Rows and edits touch only entries of shortcut type; an empty pointer counts as none.
    return entry && entry->type() == property_type::shortcut;
}

// Keeps m_conflicts free of duplicates when one row collides with several others.
void add_if_absent(std::vector<int>& list, int row)
{
    if (std::find(list.begin(), list.end(), row) == list.end())
        list.push_back(row);
}

} // namespace

shortcut_wnd::shortcut_wnd(std::shared_ptr<application> app, set_pointer set, int notify_flag)
    : property_set_wnd(std::move(app), set, notify_flag)
{
    // Rows exist from construction, so row_count and get_cell_text answer before any dialog is
    // made.
    build_rows(set);
}

shortcut_wnd::~shortcut_wnd() = default;

std::wstring shortcut_wnd::text(const char* key) const
{
    const auto& app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void shortcut_wnd::build_rows(const set_pointer& set)
{
    // Before rows are read, the default preference set's "PS_SHORTCUTS" is merged into set through
    // merge_shortcut_sets, unless that default is set itself.
    if (const auto& app = get_application(); app && set)
        if (const auto defaults = app->get_default_preference_set())
            if (const auto default_shortcuts = defaults->find_property_set(L"PS_SHORTCUTS");
                default_shortcuts && default_shortcuts != set)
                db::merge_shortcut_sets(*set, *default_shortcuts);
    // Cleared also for an empty set, so an editor switched to no set shows no rows.
    m_categories.clear();
    m_entries.clear();
    m_conflicts.clear();
    if (!set)
        return;
    std::list<category_pointer> groups;
    set->list_groups(groups);
    for (const auto& group : groups) {
        if (!group)
            continue;
        group->for_each([&](const std::wstring&, const entry_pointer& entry) {
            if (!holds_shortcut(entry))
                return;
            int error = 0;
            // A shortcut with an empty id or a read error gets no row, so row numbers count only
            // shown shortcuts.
            if (entry->get_shortcut(error).id.empty() || error != 0)
                return;
            // Pushed together, keeping m_categories and m_entries the same length with row i at
            // index i of both.
            m_categories.push_back(group);
            m_entries.push_back(entry);
        });
    }
}

void shortcut_wnd::set_property_set(set_pointer set, int notify_flag)
{
    property_set_wnd::set_property_set(set, notify_flag);
    // The base stores the new set first so load_values reads that set's MAP flag; load_values does
    // nothing before on_init.
    build_rows(set);
    load_values();
}

void shortcut_wnd::on_init()
{
    property_set_wnd::on_init();
    set_text(text("PREF_SHORTCUTS_TITLE"));
    set_control_text(info_text, text("PREF_SHORTCUTS_STATIC_INFO"));
    set_control_text(map_check, text("PREF_SHORTCUTS_CHECK_MAP"));
    // The empty first entry is choice 0, so choice i of the Modifier list stands for
    // modifier_choices[i].
    add_modifier_choice(std::wstring());
    for (std::size_t i = 1; i < modifier_choices.size(); ++i)
        add_modifier_choice(modifier_keys_name(modifier_choices[i]));
    add_mouse_choice(std::wstring());
    for (std::size_t i = 1; i < mouse_choices.size(); ++i)
        add_mouse_choice(mouse_buttons_text(mouse_choices[i]));
    m_keys.clear();
    // m_keys keeps the key codes; set_row_key turns choice k into m_keys[k - 1].
    list_shortcut_keys(m_keys);
    add_key_choice(std::wstring());
    for (const int key : m_keys)
        if (const std::wstring name = virtual_key_name(key); !name.empty())
            add_key_choice(name);
    // Set before load_values, which returns early while loaded is 0.
    loaded = 1;
    load_values();
}

void shortcut_wnd::load_values()
{
    if (!loaded)
        return;
    // Conflicts are computed before the refresh so the grid draws the current "!" marks.
    find_conflicts();
    refresh_list();
    set_control_value(map_check, graphics::get_shortcut_map_flag(get_property_set()) ? 1 : 0);
}

shortcut_wnd::entry_pointer shortcut_wnd::get_row(int row, category_pointer& category) const
{
    category.reset();
    // Out-of-range rows, including -1 for no selection, give an empty entry and category.
    if (row < 0 || row >= row_count())
        return nullptr;
    category = m_categories[std::size_t(row)];
    return m_entries[std::size_t(row)];
}

std::wstring shortcut_wnd::get_cell_text(int row, int column) const
{
    category_pointer category;
    const entry_pointer entry = get_row(row, category);
    if (!holds_shortcut(entry))
        return {};
    int error = 0;
    const auto shortcut = entry->get_shortcut(error);
    if (error != 0)
        return {};
    switch (column) {
    case conflict_column:
        return std::find(m_conflicts.begin(), m_conflicts.end(), row) != m_conflicts.end() ? L"!" : L"";
    case name_column: return shortcut.id;
    case category_column: return category ? graphics::get_shortcut_category_name(category) : std::wstring();
    case modifier_column: return modifier_keys_name(shortcut.modifiers);
    case key_column: return virtual_key_name(shortcut.key);
    case mouse_column: return mouse_buttons_text(shortcut.mouse_buttons);
    default: return {};
    }
}

template <typename Change>
void shortcut_wnd::change_selected(Change&& change)
{
    entry_pointer entry;
    category_pointer category;
    get_selected_row(entry, category);
    if (!holds_shortcut(entry))
        return;
    int error = 0;
    auto shortcut = entry->get_shortcut(error);
    if (error != 0)
        return;
    // change answers false to leave the entry unwritten; recomputing, refreshing and announcing
    // follow either way.
    if (change(shortcut, category))
        entry->set_shortcut(shortcut);
    find_conflicts();
    refresh_list();
    notify_change(category);
}

void shortcut_wnd::set_row_modifiers(int choice)
{
    // An out-of-range choice changes and announces nothing.
    if (choice < 0 || choice >= int(modifier_choices.size()))
        return;
    change_selected([&](shortcut_base<wchar_t>& s, const category_pointer&) {
        s.modifiers = modifier_choices[std::size_t(choice)];
        return true;
    });
}

void shortcut_wnd::set_row_key(int choice)
{
    change_selected([&](shortcut_base<wchar_t>& s, const category_pointer&) {
        // Choice 0 (the empty entry) and any index past m_keys store -1. Example: with m_keys {65,
        // 66}, choice 2 stores 66, choice 0 or 3 stores -1.
        s.key = choice >= 1 && choice <= int(m_keys.size()) ? m_keys[std::size_t(choice - 1)] : -1;
        return true;
    });
}

void shortcut_wnd::set_row_mouse(int choice)
{
    if (choice < 0 || choice >= int(mouse_choices.size()))
        return;
    // Only a category that accepts mouse buttons takes them; the grid is
    // refreshed and the change announced either way.
    change_selected([&](shortcut_base<wchar_t>& s, const category_pointer& category) {
        if (!graphics::shortcut_is_mouse(category))
            return false;
        s.mouse_buttons = mouse_choices[std::size_t(choice)];
        return true;
    });
}

void shortcut_wnd::find_conflicts()
{
    m_conflicts.clear();
    // Example: with rows A, B and C where only A and C collide, m_conflicts becomes {0, 2} and B
    // shows no mark.
    const int rows = row_count();
    // Every pair is compared, so a row is marked whatever its position.
    for (int i = 0; i < rows; ++i) {
        for (int j = i + 1; j < rows; ++j)
            if (graphics::shortcuts_conflict(m_categories[std::size_t(i)], m_entries[std::size_t(i)],
                                             m_categories[std::size_t(j)], m_entries[std::size_t(j)])) {
                add_if_absent(m_conflicts, i);
                add_if_absent(m_conflicts, j);
            }
    }
}

std::wstring shortcut_wnd::mouse_buttons_text(int flags) const
{
    static constexpr const char* keys[8] = {nullptr,
                                            "PREF_SHORTCUTS_MOUSE_L",
                                            "PREF_SHORTCUTS_MOUSE_R",
                                            "PREF_SHORTCUTS_MOUSE_LR",
                                            "PREF_SHORTCUTS_MOUSE_M",
                                            "PREF_SHORTCUTS_MOUSE_LM",
                                            "PREF_SHORTCUTS_MOUSE_RM",
                                            "PREF_SHORTCUTS_MOUSE_LMR"};
    // Flags outside 1 to 7 give an empty text, so a shortcut with mouse value 0 shows an empty
    // cell.
    return flags >= 1 && flags <= 7 ? text(keys[flags]) : std::wstring();
}

void shortcut_wnd::notify_change(const category_pointer& category)
{
    // Nothing is announced before on_init, without notify, or once the set is gone.
    if (!notify || !loaded || !get_property_set())
        return;
    // The category's address is the group value that on_application_event turns back into a shared
    // pointer.
    const property_map_base<wchar_t>* group = category.get();
    announce_change(group);
}

void shortcut_wnd::store_map_flag()
{
    if (const auto set = get_property_set())
        graphics::set_shortcut_map_flag(set, get_control_value(map_check) == 1 ? 1 : 0);
}

} // namespace vemi
