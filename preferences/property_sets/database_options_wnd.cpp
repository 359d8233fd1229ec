/*
 * Binds the database options to a property set. The general page reads the "MODALITIES",
 * "AUTOREFRESH" and "LIMIT" properties of group "GENERAL" into its controls through the abstract
 * control operations. It writes each user change straight back, and announces modality and refresh
 * changes with event 102 when the notify flag is set. The modality property is a '|'-separated
 * list: pieces without a space drive the check boxes, pieces with a space are filters in the
 * filter list, and "ALL" checks every box. The window builds the general page first, then one page
 * per view type, and later rebinds pages or forwards group changes to them.
 */
#include "preferences/property_sets/database_options_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/property_base.h"
#include "database/view/database_view_type.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/database_view_type_preference_wnd.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "preferences/property_sets/general_options_wnd.h"

#include <algorithm>

namespace vemi {

namespace {

// Indexed by modality index less one, through modality_code. The dialog side's
// modality_control_ids follows the same order to attach each index to its check box, so the two
// tables must stay parallel.
constexpr const wchar_t* modality_codes[modality_count] = {
    L"AS", L"BI", L"BMD", L"CD", L"CF", L"CP", L"CR", L"CS", L"CT", L"DD", L"DF", L"DG", L"DM",
    L"DR", L"DS", L"DX", L"EC", L"ECG", L"ES", L"FA", L"FS", L"LP", L"LS", L"MA", L"MG", L"MR",
    L"MS", L"NM", L"OT", L"PT", L"RF", L"RG", L"SC", L"ST", L"TG", L"US", L"VF", L"XA", L"XC"};

// Seconds of each refresh choice, paired by index with refresh_keys; 0 is the "never" choice.
constexpr int refresh_values[6] = {0, 60, 300, 600, 1800, 3600};
constexpr const char* refresh_keys[6] = {"PREF_DATABASE_REFRESH_NEVER", "PREF_DATABASE_REFRESH_60",
                                         "PREF_DATABASE_REFRESH_300",   "PREF_DATABASE_REFRESH_600",
                                         "PREF_DATABASE_REFRESH_1800",  "PREF_DATABASE_REFRESH_3600"};
// Limits from 1 to 249 are raised to this value; 0 passes through unchanged in both shown_limit
// and commit_limit.
constexpr int minimum_limit = 250;
constexpr int options_event_item_changed = 102;

// Without an application every localised text is empty.
std::wstring localised(const std::shared_ptr<application>& app, const char* key)
{
    return app ? app->get_localisation_table()[key] : std::wstring();
}

// A stored limit as the edit shows it: a non-zero value below the minimum
// reads as the minimum.
int shown_limit(int value)
{
    // For example 100 reads as 250, 0 stays 0 and 500 stays 500. A negative value is also below
    // the minimum, so -5 reads as 250.
    return value != 0 && value < minimum_limit ? minimum_limit : value;
}

} // namespace

// ---- general page ----

database_options_general_wnd::database_options_general_wnd(std::shared_ptr<application> app, const set_pointer& set,
                                                           int notify_flag)
    : wnd(std::move(app)), notify(notify_flag), m_set(set)
{
}

database_options_general_wnd::~database_options_general_wnd() = default;

std::wstring database_options_general_wnd::modality_code(int index)
{
    // For example index 1 gives modality_codes[0]; 0 or 40 give an empty code.
    return index >= 1 && index <= modality_count ? modality_codes[index - 1] : std::wstring();
}

std::wstring database_options_general_wnd::refresh_text(int choice) const
{
    return choice >= 0 && choice < 6 ? localised(get_application(), refresh_keys[choice]) : std::wstring();
}

int database_options_general_wnd::refresh_seconds(int choice)
{
    // The -1 lets on_refresh_choice ignore any pick outside 0 to 5.
    return choice >= 0 && choice < 6 ? refresh_values[choice] : -1;
}

std::wstring database_options_general_wnd::text(const char* key) const
{
    return localised(get_application(), key);
}

std::shared_ptr<property_base<wchar_t>> database_options_general_wnd::find(const wchar_t* key) const
{
    // m_set is weak: once the property set is released, find returns null and every read and write
    // below skips its property.
    const auto set = m_set.lock();
    return set ? set->get_property(L"GENERAL", key) : nullptr;
}

std::wstring database_options_general_wnd::filter_text(int row) const
{
    return row >= 0 && row < filter_count() ? m_filters[std::size_t(row)] : std::wstring();
}

void database_options_general_wnd::set_property_set(const set_pointer& set, int notify_flag)
{
    m_set = set;
    notify = notify_flag;
    // Safe to call before on_init, because load_values returns at once while initialised is 0.
    load_values();
}

void database_options_general_wnd::on_init()
{
    for (const auto& [id, key] : {std::pair{int(modalities_group), "PREF_DATABASE_GRP_MOD"},
                                  std::pair{int(others_group), "PREF_DATABASE_GRP_OTHERS"},
                                  std::pair{int(refresh_label), "PREF_DATABASE_STATIC_REFRESH"},
                                  std::pair{int(filters_label), "PREF_DATABASE_GRP_MULT_MOD_STATIC_INFO"},
                                  std::pair{int(limit_label), "PREF_DATABASE_STATIC_MAX_LINES"}})
        set_control_text(id, text(key));
    // Set before load_values because load_values and notify_change both return early while it is
    // 0.
    initialised = 1;
    // Choices are added in index order, so a position in the chooser equals the refresh choice
    // index.
    for (int choice = 0; choice < 6; ++choice)
        add_control_choice(refresh, refresh_text(choice));
    load_values();
}

void database_options_general_wnd::load_values()
{
    if (!initialised)
        return;
    int error = 0;
    // When the property is missing or unreadable, m_singles and m_filters keep their previous
    // content and the boxes below reflect that.
    if (const auto p = find(L"MODALITIES")) {
        const std::wstring value = p->get_string(error);
        if (!error) {
            m_singles.clear();
            m_filters.clear();
            // Only the exact text "ALL" checks every box; it leaves no filters.
            m_all = value == L"ALL" ? 1 : 0;
            if (!m_all) {
                std::size_t start = 0;
                // The condition uses <= so the piece after the last bar is read too. For example
                // "CT|MR US|" gives "CT" (a single), then "MR US" (a filter); the empty tail after
                // the final bar is skipped.
                while (start <= value.size()) {
                    const std::size_t bar = std::min(value.find(L'|', start), value.size());
                    std::wstring piece = value.substr(start, bar - start);
                    if (!piece.empty())
                        (piece.find(L' ') == std::wstring::npos ? m_singles : m_filters).push_back(std::move(piece));
                    start = bar + 1;
                }
            }
        }
    }
    // A stored single code that is not in the table gets no box. Because build_modalities_text
    // rebuilds from the boxes alone, such a code is dropped at the next save.
    for (int i = 1; i <= modality_count; ++i) {
        const bool single = std::find(m_singles.begin(), m_singles.end(), modality_code(i)) != m_singles.end();
        set_control_value(i, m_all || single ? 1 : 0);
    }
    refresh_list(filters);
    // Reset before each read, since only a non-zero error is checked.
    error = 0;
    if (const auto p = find(L"AUTOREFRESH")) {
        const int seconds = p->get_int(error);
        // A stored number of seconds that matches no choice leaves the chooser as it was.
        if (!error)
            for (int choice = 0; choice < 6; ++choice)
                if (refresh_values[choice] == seconds)
                    set_control_value(refresh, choice);
    }
    error = 0;
    if (const auto p = find(L"LIMIT")) {
        const int value = p->get_int(error);
        if (!error)
            set_control_text(limit, std::to_wstring(shown_limit(value)));
    }
}

// Checked boxes are joined by '|' in table order, then the filters follow. For example CT and MR
// checked with filter "MR US" give "CT|MR|MR US". Nothing checked and no filters give an empty
// text.
std::wstring database_options_general_wnd::build_modalities_text()
{
    std::wstring out;
    int checked = 0;
    for (int i = 1; i <= modality_count; ++i) {
        if (get_control_value(i) != 1)
            continue;
        ++checked;
        if (!out.empty())
            out += L'|';
        out += modality_code(i);
    }
    for (const auto& filter : m_filters) {
        if (!out.empty())
            out += L'|';
        out += filter;
    }
    // "ALL" only when all 39 boxes are checked and there are no filters; with any filter present,
    // the full list is written out.
    if (checked == modality_count && m_filters.empty())
        return L"ALL";
    return out;
}

void database_options_general_wnd::save_modalities()
{
    const std::wstring value = build_modalities_text();
    // Written only when the property exists with string type; notify_change is called either way
    // and makes its own checks.
    if (const auto p = find(L"MODALITIES"); p && p->type() == property_type::string)
        p->set_string(value);
    notify_change();
}

void database_options_general_wnd::notify_change() const
{
    const auto set = m_set.lock();
    if (!initialised || !notify || !set)
        return;
    const auto group = set->find_group(L"GENERAL");
    const auto& app = get_application();
    if (!group || !app)
        return;
    // Event 102 passes items and groups as their root classes.
    const db::item_base<wchar_t>* item = set.get();
    // Called while `set` and `group` still hold their objects.
    app->broadcast(options_event_item_changed, reinterpret_cast<std::intptr_t>(item),
                   reinterpret_cast<std::intptr_t>(group.get()));
}

void database_options_general_wnd::on_modality_check(int id)
{
    // The click has already changed the box, so save_modalities reads the new state.
    if (id >= 1 && id <= modality_count)
        save_modalities();
}

void database_options_general_wnd::add_modality_filter()
{
    const std::vector<std::wstring> codes = select_modalities();
    // A filter needs at least two codes; a cancelled selection yields none, so it adds nothing.
    if (codes.size() < 2)
        return;
    std::wstring filter;
    for (const auto& code : codes)
        filter += (filter.empty() ? L"" : L" ") + code;
    // A duplicate filter is ignored and nothing is saved.
    if (std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
        return;
    m_filters.push_back(std::move(filter));
    refresh_list(filters);
    save_modalities();
}

void database_options_general_wnd::remove_modality_filters()
{
    std::vector<int> rows;
    get_list_selection(filters, rows);
    if (rows.empty())
        return;
    const char* question = rows.size() == 1 ? "PREF_DATABASE_GRP_MULT_MOD_DEL_CONFIRM_SINGLE"
                                            : "PREF_DATABASE_GRP_MULT_MOD_DEL_CONFIRM_MULT";
    // Any answer other than 1 leaves the filters as they are.
    if (show_message(text(question), 1, text("GEN_DELETE"), text("GEN_NO"), L"") != 1)
        return;
    // Rows are erased from the highest down, so an erase does not shift rows still waiting. For
    // example rows {3, 1} are sorted, then row 3 is erased before row 1.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < filter_count())
            m_filters.erase(m_filters.begin() + *it);
    refresh_list(filters);
    save_modalities();
}

void database_options_general_wnd::on_refresh_choice(int choice)
{
    const int seconds = refresh_seconds(choice);
    if (seconds < 0)
        return;
    // The choice is shown even when the property is missing or not int32.
    set_control_value(refresh, choice);
    if (const auto p = find(L"AUTOREFRESH"); p && p->type() == property_type::int32)
        p->set_int(seconds);
    notify_change();
}

void database_options_general_wnd::commit_limit()
{
    const auto p = find(L"LIMIT");
    std::wstring restore;
    int error = 0;
    if (p) {
        const int v = p->get_int(error);
        if (!error)
            restore = std::to_wstring(shown_limit(v));
    }
    // Digits beyond 32 bits are refused like any other bad text.
    const auto value = parse_edit_integer(get_control_text(limit));
    // Unparsable text puts the stored value back in the edit and stores nothing.
    if (!value) {
        set_control_text(limit, restore);
        return;
    }
    int accepted = *value;
    // For example "100" is stored and shown as 250, and "-5" also becomes 250, while "0" is stored
    // as 0.
    if (accepted != 0 && accepted < minimum_limit) {
        accepted = minimum_limit;
        set_control_text(limit, std::to_wstring(accepted));
    }
    // The limit is not announced: the views read it when they list again.
    if (p && p->type() == property_type::int32)
        p->set_int(accepted);
}

// ---- modality selection ----

database_options_general_select_modalities_wnd::~database_options_general_select_modalities_wnd() = default;

std::wstring database_options_general_select_modalities_wnd::code_text(int row) const
{
    return row >= 0 && row < code_count() ? m_codes[std::size_t(row)] : std::wstring();
}

void database_options_general_select_modalities_wnd::on_init()
{
    set_text(localised(get_application(), "PREF_DATABASE_SELECT_MODALITIES_TITLE"));
    column_key = add_column(L"Modalities");
    m_codes.clear();
    for (int i = 1; i <= modality_count; ++i)
        m_codes.push_back(database_options_general_wnd::modality_code(i));
    refresh_list();
}

void database_options_general_select_modalities_wnd::accept()
{
    std::vector<int> rows;
    get_list_selection(rows);
    std::sort(rows.begin(), rows.end());
    result.clear();
    for (const int row : rows)
        if (row >= 0 && row < code_count())
            result.push_back(m_codes[std::size_t(row)]);
    end_modal(1);
}

// ---- window ----

database_options_wnd::~database_options_wnd() = default;

void database_options_wnd::on_init()
{
    // The base runs first, before the pages are built.
    property_set_wnd::on_init();
    const auto& app = get_application();
    set_text(localised(app, "PREF_DATABASE_TITLE"));
    // Cleared so a second on_init does not duplicate the pages.
    m_pages.clear();
    if (auto general = create_general_page())
        m_pages.push_back({general, localised(app, "PREF_DATABASE_GENERAL")});
    if (const auto types = app ? app->get_database_view_type_manager() : nullptr) {
        // Looked up once and shared by every view type's page.
        const auto preferences = page_preference_set(get_property_set());
        for (const auto& type : types->get_items())
            if (type)
                if (auto page = type->create_preference_window(preferences, notify))
                    m_pages.push_back({page, type->get_name()});
    }
    // Pages are added only after the list is complete, so tabs follow the list order: general
    // first, then the types in registry order.
    for (const auto& p : m_pages)
        add_page(p.title, p.window);
}

std::shared_ptr<db::preference_set_base<wchar_t>> database_options_wnd::page_preference_set(const set_pointer& set)
{
    // A null set gives a null preference set.
    if (!set)
        return nullptr;
    // The current set (asked for with null) is tried before the default set; the first whose
    // "PS_DB_VIEWTYPES" is `set` is used.
    if (const auto& app = get_application())
        for (const auto& candidate : {app->get_preference_set(nullptr), app->get_default_preference_set()})
            if (candidate && candidate->find_property_set(L"PS_DB_VIEWTYPES") == set)
                return candidate;
    // The own set is reused only while it still finds `set`; otherwise a fresh one is made that
    // holds `set` under group "PS".
    if (!m_own_preference_set || m_own_preference_set->find_property_set(L"PS_DB_VIEWTYPES") != set) {
        m_own_preference_set = db::preference_set_base<wchar_t>::create();
        m_own_preference_set->groups[L"PS"].push_back(set);
    }
    return m_own_preference_set;
}

void database_options_wnd::set_property_set(set_pointer set, int notify_flag)
{
    // The base stores the set and flag before the pages are rebound.
    property_set_wnd::set_property_set(set, notify_flag);
    std::shared_ptr<db::preference_set_base<wchar_t>> preferences;
    for (const auto& p : m_pages) {
        if (const auto general = std::dynamic_pointer_cast<database_options_general_wnd>(p.window)) {
            // The general page takes the property set itself, not a preference set.
            general->set_property_set(set, notify_flag);
        } else if (const auto view_page = std::dynamic_pointer_cast<database_view_type_preference_wnd>(p.window)) {
            // Looked up lazily, and only once, when at least one view type's page exists.
            if (!preferences)
                preferences = page_preference_set(set);
            view_page->set_property_set(preferences, notify_flag);
        }
    }
}

void database_options_wnd::on_property_set_changed(const std::shared_ptr<property_map_base<wchar_t>>& part)
{
    // The general page gets no group change; only view type pages are told.
    for (const auto& p : m_pages)
        if (const auto view_page = std::dynamic_pointer_cast<database_view_type_preference_wnd>(p.window))
            view_page->on_group_changed(part);
}

} // namespace vemi
