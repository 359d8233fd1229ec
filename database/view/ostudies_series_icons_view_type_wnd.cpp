/*
 * Implements the logic of the studies/series/icons view window. On_init creates the study and
 * series grid columns from the view type, registers for application events and applies the stored
 * preferences. Column widths, positions and split ratios are saved into the view type's group of
 * the application preference set, and every save is announced with event 102. When event 102
 * arrives for this group name, apply_view_preferences rereads the whole group. The window also
 * translates filter choices between grid indexes, texts and stored values, and keeps the study and
 * series row lists behind the grids and the selection queries.
 */
#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/text/localisation_table.h"
#include "database/view/database_view_host.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"

namespace vemi {

namespace {

// Compared with the group name carried by event 102 and looked up by get_view_preferences.
const wchar_t* const view_group_name = L"OSDBTYPE_STUDIES_SERIES_ICONS";

// The filter key of each study column; empty for columns without a filter.
const wchar_t* filter_key(int column_id)
{
    switch (column_id) {
    case STUDY_COL_NAME: return L"name";
    case STUDY_COL_PID: return L"pid";
    case STUDY_COL_BDATE: return L"bdate";
    case STUDY_COL_SEX: return L"sex";
    case STUDY_COL_AGE: return L"age";
    case STUDY_COL_UID: return L"study uid";
    case STUDY_COL_DATE: return L"date";
    case STUDY_COL_MODALITIES: return L"modalities";
    case STUDY_COL_BODY: return L"bodyparts";
    case STUDY_COL_ACCNUM: return L"accnum";
    case STUDY_COL_STUDYID: return L"sid";
    case STUDY_COL_DESC: return L"desc";
    case STUDY_COL_INSTITUTION: return L"institution";
    case STUDY_COL_COMMENT: return L"comment";
    case STUDY_COL_RSTATUS: return L"report status";
    case STUDY_COL_STATION: return L"station";
    case STUDY_COL_DISPO: return L"online";
    default: return L"";
    }
}

// One entry of a filter dropdown: the localisation key of its text and the value stored in the
// filter map.
struct choice
{
    const char* key; // empty: the empty text
    std::int64_t value;
};

// For sex the index equals the value, which lets choice_value_of_index and choice_index_of_value
// compute them directly.
constexpr choice sex_choices[] = {{"", 0}, {"GEN_SEX_MALE", 1}, {"GEN_SEX_FEMALE", 2}, {"GEN_SEX_OTHER", 3}};
// Here the list order differs from the values; for example index 5 holds value 10 and index 8
// holds value 5, so conversions must go through the table.
constexpr choice date_choices[] = {{"", 0},
                                   {"GEN_DATE_TODAY", 1},
                                   {"GEN_DATE_YESTERDAY", 2},
                                   {"GEN_DATE_THIS_WEEK", 3},
                                   {"GEN_DATE_LAST_WEEK", 4},
                                   {"GEN_DATE_PAST_ONE_WEEK", 10},
                                   {"GEN_DATE_PAST_TWO_WEEK", 11},
                                   {"GEN_DATE_PAST_THREE_WEEK", 12},
                                   {"GEN_DATE_THIS_MONTH", 5},
                                   {"GEN_DATE_LAST_MONTH", 6},
                                   {"GEN_DATE_PAST_ONE_MONTH", 13},
                                   {"GEN_DATE_PAST_TWO_MONTH", 14},
                                   {"GEN_DATE_PAST_THREE_MONTH", 15},
                                   {"GEN_DATE_THIS_YEAR", 8},
                                   {"GEN_DATE_CUSTOM", 9}};
// The first entry's value is 100, and value 0 sits at index 1.
constexpr choice online_choices[] = {{"DB_VTDEF_STCOL_ONLINE_FILTER_ANY", 100},
                                     {"DB_VTDEF_STCOL_ONLINE_FILTER_ONLINE", 0},
                                     {"DB_VTDEF_STCOL_ONLINE_FILTER_DELETED", 1},
                                     {"DB_VTDEF_STCOL_ONLINE_FILTER_CONFLICT", -1}};
constexpr choice report_choices[] = {{"", 0},
                                     {"DB_VTDEF_STCOL_RSTATUS_FILTER_NONE", 1},
                                     {"DB_VTDEF_STCOL_RSTATUS_FILTER_EDITING", 2},
                                     {"DB_VTDEF_STCOL_RSTATUS_FILTER_COMPLETE", 3},
                                     {"DB_VTDEF_STCOL_RSTATUS_FILTER_VERIFIED", 4}};

struct choice_list
{
    const choice* entries = nullptr;
    int count = 0;
};

// The counts must match the array sizes above. Columns without a choice list get an entry list of
// null with a count of 0.
choice_list choices_of(int column_id)
{
    switch (column_id) {
    case STUDY_COL_SEX: return {sex_choices, 4};
    case STUDY_COL_DATE: return {date_choices, 15};
    case STUDY_COL_DISPO: return {online_choices, 4};
    case STUDY_COL_RSTATUS: return {report_choices, 5};
    default: return {};
    }
}

// Table 0 selects a study column; any other table value selects a series column.
const std::wstring& column_key(const ostudies_series_icons_view_type& type, int table, int id)
{
    return table == 0 ? type.get_study_columns()[std::size_t(id)].key : type.get_series_columns()[std::size_t(id)].key;
}

// Reads a column's stored layout (the default layout when it is missing),
// changes it and stores it (made as type 20 when missing); a stored value of
// another type is left alone (false).
template <typename Change>
bool update_column_info(property_map_base<wchar_t>& group, const std::wstring& key, Change change)
{
    grid_column_info info;
    if (const auto p = group.get_property(key)) {
        int error = 0;
        info = p->get_grid_column_info(error);
        if (error != 0)
            return false;
    }
    // The change sets a single field, so the other fields keep their stored values, or the
    // defaults when nothing was stored.
    change(info);
    const auto p = group.find_property(key, true, property_type::grid_column);
    return p && p->set_grid_column_info(info);
}

} // namespace

// Filter values live in the map m_filters, created empty when the window is built.
ostudies_series_icons_view_type_wnd::ostudies_series_icons_view_type_wnd(
    const std::shared_ptr<ostudies_series_icons_view_type>& owner)
    : database_view_type_wnd(owner), m_filters(property_map::create(L"", true, -1, 0))
{
}

ostudies_series_icons_view_type_wnd::~ostudies_series_icons_view_type_wnd()
{
    // Listeners are removed only when on_destroy has not already removed them.
    if (m_listening && get_application())
        for (int id : listened_events)
            get_application()->remove_listener(id, this);
}

std::shared_ptr<ostudies_series_icons_view_type> ostudies_series_icons_view_type_wnd::get_view_type() const
{
    return std::dynamic_pointer_cast<ostudies_series_icons_view_type>(get_owner());
}

double ostudies_series_icons_view_type_wnd::get_page_scale() const
{
    return database_view_scale(get_application());
}

std::shared_ptr<database_view_page> ostudies_series_icons_view_type_wnd::get_view_page() const
{
    return find_database_view_page(get_application());
}

// Columns are first created from the type's defaults: hidden where required, then moved and sized.
// Only the last call for each table passes true to set_column_width. The four choice lists and the
// modality list come next, then the event listeners. apply_view_preferences then overrides the
// defaults with the stored group, and the initial sort column, an empty status and the database
// font follow.
void ostudies_series_icons_view_type_wnd::on_init()
{
    if (const auto type = get_view_type()) {
        const auto& studies = type->get_study_columns();
        for (int i = 0; i < study_column_count; ++i) {
            const auto& c = studies[std::size_t(i)];
            // The grid's key for each column id is kept so that find_column_by_grid_key can map
            // grid callbacks back to column ids.
            m_study_column_ids[std::size_t(i)] =
                add_study_column(i, c.caption, c.value_kind, c.editable, c.filter, c.filter_choices);
            // Only hiding is needed here; the column is assumed visible when it has just been
            // added.
            if (c.layout.shown() == 0)
                show_column(0, i, 0, 0);
            move_column(0, i, c.layout.position(), 0);
            set_column_width(0, i, c.layout.width(), i == study_column_count - 1);
        }
        const auto& series = type->get_series_columns();
        for (int j = 0; j < series_column_count; ++j) {
            const auto& c = series[std::size_t(j)];
            m_series_column_ids[std::size_t(j)] = add_series_column(j, c.caption, c.value_kind);
            if (c.layout.shown() == 0)
                show_column(1, j, 0, 0);
            move_column(1, j, c.layout.position(), 0);
            set_column_width(1, j, c.layout.width(), j == series_column_count - 1);
        }
        // Each list is added in array order, so a grid choice index is the same index that
        // choice_value_of_index and choice_text use.
        for (int column : {int(STUDY_COL_SEX), int(STUDY_COL_DATE), int(STUDY_COL_DISPO), int(STUDY_COL_RSTATUS)}) {
            const int key = get_study_column_key(column);
            for (int i = 0; i < choices_of(column).count; ++i)
                add_filter_choice(key, choice_text(column, i));
        }
        fill_modality_choices();
    }
    if (const auto& app = get_application()) {
        for (int id : listened_events)
            app->add_listener(id, this, &on_application_event);
        // Records the registration so that on_destroy and the destructor remove only listeners
        // that were added.
        m_listening = true;
    }
    apply_view_preferences();
    apply_initial_sorting();
    set_status_text(L"", 0);
    apply_database_font();
}

void ostudies_series_icons_view_type_wnd::on_destroy()
{
    if (m_listening && get_application())
        for (int id : listened_events)
            get_application()->remove_listener(id, this);
    // Cleared so that the destructor does not remove the listeners a second time.
    m_listening = false;
    release_emptied_rows(m_released_rows.size());
}

// A static callback whose data argument is the window registered with add_listener. Event 101
// reapplies the preferences. Event 102 reads b as a property group and reacts only to this view's
// group or to "GENERAL", which refills the modality choices. Any other event goes to on_view_event
// together with a and b.
int ostudies_series_icons_view_type_wnd::on_application_event(std::shared_ptr<application>& /*app*/, int event_id,
                                                              void* data, std::intptr_t a, std::intptr_t b)
{
    auto* self = static_cast<ostudies_series_icons_view_type_wnd*>(data);
    if (event_id == 101) {
        self->apply_view_preferences();
    } else if (event_id == 102) {
        // b carries the group pointer, which both announce_group and the preference page's notify
        // pass as their second argument.
        const auto* group = reinterpret_cast<const property_map*>(b);
        if (group && group->get_name() == view_group_name)
            self->apply_view_preferences();
        else if (group && group->get_name() == L"GENERAL")
            self->fill_modality_choices();
    } else {
        self->on_view_event(event_id, a, b);
    }
    return 0;
}

int ostudies_series_icons_view_type_wnd::get_study_column_key(int column_id) const
{
    // An out-of-range id gives 0.
    return column_id >= 0 && column_id < study_column_count ? m_study_column_ids[std::size_t(column_id)] : 0;
}

int ostudies_series_icons_view_type_wnd::get_series_column_key(int column_id) const
{
    return column_id >= 0 && column_id < series_column_count ? m_series_column_ids[std::size_t(column_id)] : 0;
}

// The reverse of the key arrays: table 0 searches the study keys and table 1 the series keys;
// anything else, or an unknown key, gives -1.
int ostudies_series_icons_view_type_wnd::find_column_by_grid_key(int table, int key) const
{
    if (table == 0) {
        for (int i = 0; i < study_column_count; ++i)
            if (m_study_column_ids[std::size_t(i)] == key)
                return i;
    } else if (table == 1) {
        for (int i = 0; i < series_column_count; ++i)
            if (m_series_column_ids[std::size_t(i)] == key)
                return i;
    }
    return -1;
}

std::pair<ostudies_series_icons_view_type_wnd::group_pointer,
          std::shared_ptr<ostudies_series_icons_view_type_wnd::preference_set>>
ostudies_series_icons_view_type_wnd::get_view_preferences() const
{
    const auto& app = get_application();
    const auto set = app ? app->get_preference_set() : nullptr;
    const auto types = set ? set->find_property_set(L"PS_DB_VIEWTYPES") : nullptr;
    const auto group = types ? types->find_group(view_group_name) : nullptr;
    if (!group)
        return {};
    return {group, set};
}

// Uses the same event number and argument order as the preference page's notify, so both reach the
// same branch of on_application_event.
void ostudies_series_icons_view_type_wnd::announce_group(
    const std::pair<group_pointer, std::shared_ptr<preference_set>>& prefs)
{
    if (const auto& app = get_application())
        app->broadcast(102, reinterpret_cast<std::intptr_t>(prefs.second.get()),
                       reinterpret_cast<std::intptr_t>(prefs.first.get()));
}

void ostudies_series_icons_view_type_wnd::fill_modality_choices()
{
    const int key = get_study_column_key(STUDY_COL_MODALITIES);
    // The list is rebuilt from scratch, starting with an empty entry, so refills do not accumulate
    // entries.
    clear_filter_choices(key);
    add_filter_choice(key, L"");
    if (const auto page = get_view_page())
        for (const auto& modality : page->get_modalities())
            add_filter_choice(key, modality);
}

// Modalities are refilled first, even when no type or group exists. Then each grid column property
// whose key find_column resolves applies its shown flag, width and position. Stored widths are
// unscaled, so width 100 at scale 1.5 becomes 150 pixels. Keys that resolve to no column, and
// values that fail to read, are skipped.
void ostudies_series_icons_view_type_wnd::apply_view_preferences()
{
    fill_modality_choices();
    const double scale = get_page_scale();
    const auto type = get_view_type();
    const auto prefs = get_view_preferences();
    if (!type || !prefs.first)
        return;
    const auto& group = *prefs.first;
    // Ratios: a missing key keeps the current ratio (it would read as 0.0
    // and collapse the studies list); a key of another type keeps both.
    {
        const auto h = group.get_property(L"HLAYOUT");
        const auto v = group.get_property(L"VLAYOUT");
        const bool h_ok = !h || h->type() == property_type::float32;
        const bool v_ok = !v || v->type() == property_type::float32;
        // Nothing happens when both keys are missing; when one is missing, its current ratio is
        // kept.
        if (h_ok && v_ok && (h || v)) {
            // The -1 start values mean that, if get_layout leaves a ratio unset and its key is
            // missing, the ratio stays negative and set_layout is skipped.
            float current_h = -1.0f, current_v = -1.0f;
            get_layout(current_h, current_v);
            // One error variable serves both reads and is not checked; the types were already
            // tested.
            int error = 0;
            const float new_h = h ? h->get_float(error) : current_h;
            const float new_v = v ? v->get_float(error) : current_v;
            if (new_h >= 0.0f && new_v >= 0.0f)
                set_layout(new_h, new_v);
        }
    }
    group.for_each([&](const std::wstring& key, const std::shared_ptr<property_base<wchar_t>>& value) {
        if (!value || value->type() != property_type::grid_column)
            return;
        const auto [id, table] = type->find_column(key);
        if (id < 0)
            return;
        int error = 0;
        const grid_column_info info = value->get_grid_column_info(error);
        if (error != 0)
            return;
        show_column(table, id, info.shown() ? 1 : 0, 0);
        // Visibility is tested after show_column, so only a study column that really ended up
        // hidden loses its filter, and a hidden column keeps no active filter.
        if (table == 0 && !is_column_visible(0, id))
            clear_column_filter(id);
        set_column_width(table, id, static_cast<int>(info.width() * scale), 0);
        move_column(table, id, info.position(), 0);
    });
    redraw_lists();
    apply_database_font();
}

// A read error, or no group, leaves the key empty. Only a key that resolves to a study column
// (table 0) becomes the sort column; anything else passes -1.
void ostudies_series_icons_view_type_wnd::apply_initial_sorting()
{
    const auto prefs = get_view_preferences();
    std::wstring key;
    if (prefs.first) {
        int error = 0;
        key = prefs.first->get_string(L"INITIAL_SORTING", error);
        if (error != 0)
            key.clear();
    }
    if (const auto type = get_view_type()) {
        const auto found = type->find_column(key);
        set_sort_column(found.second == 0 ? found.first : -1);
    }
}

void ostudies_series_icons_view_type_wnd::apply_database_font()
{
    const auto& app = get_application();
    if (!app)
        return;
    int size = 0;
    const std::wstring name = app->get_database_font(&size);
    // An empty font name leaves the list font unchanged.
    if (!name.empty())
        set_list_font(name, size);
}

// The grid key is mapped back to a column id, and the width is divided by the page scale before
// storing. For example, 150 pixels at scale 1.5 is stored as 100, the inverse of
// apply_view_preferences. A scale of 0 or less counts as 1, and the result is narrowed to 16 bits.
void ostudies_series_icons_view_type_wnd::save_column_width(int table, int key, int width)
{
    const int id = find_column_by_grid_key(table, key);
    const auto type = get_view_type();
    if (id < 0 || !type)
        return;
    const auto prefs = get_view_preferences();
    if (!prefs.first)
        return;
    const double scale = get_page_scale();
    const auto width_unscaled = static_cast<std::uint16_t>(static_cast<int>(width / (scale > 0 ? scale : 1.0)));
    // The group is announced only when the width was really stored.
    if (update_column_info(*prefs.first, column_key(*type, table, id),
                           [&](grid_column_info& info) { info.set_width(width_unscaled); }))
        announce_group(prefs);
}

// Every position is read before anything is written, and a single negative position aborts the
// save so the stored set is never half updated. Positions are narrowed to 8 bits, and one
// announcement covers the whole table.
void ostudies_series_icons_view_type_wnd::save_column_positions(int table)
{
    const auto type = get_view_type();
    if (!type || (table != 0 && table != 1))
        return;
    const int count = table == 0 ? int(study_column_count) : int(series_column_count);
    std::vector<int> positions(std::size_t(count), -1);
    for (int id = 0; id < count; ++id) {
        positions[std::size_t(id)] = get_column_position(table, id);
        if (positions[std::size_t(id)] < 0)
            return;
    }
    const auto prefs = get_view_preferences();
    if (!prefs.first)
        return;
    for (int id = 0; id < count; ++id) {
        const auto position = static_cast<std::uint8_t>(positions[std::size_t(id)]);
        // Failures are not checked, so a column whose stored value has another type is left alone
        // while the others are still written.
        update_column_info(*prefs.first, column_key(*type, table, id),
                           [&](grid_column_info& info) { info.set_position(position); });
    }
    announce_group(prefs);
}

void ostudies_series_icons_view_type_wnd::save_layout_ratios(float horizontal_ratio, float vertical_ratio)
{
    // Only ratios within 0..1 are saved, and always as a pair.
    if (horizontal_ratio < 0.0f || horizontal_ratio > 1.0f || vertical_ratio < 0.0f || vertical_ratio > 1.0f)
        return;
    const auto prefs = get_view_preferences();
    if (!prefs.first)
        return;
    prefs.first->set_float(L"HLAYOUT", horizontal_ratio);
    prefs.first->set_float(L"VLAYOUT", vertical_ratio);
    announce_group(prefs);
}

// When the group, a registered view type of this name and a readable stored layout all exist, only
// the shown flag is stored and announced. The 102 handler then shows the column through
// apply_view_preferences. In every other case the column is shown directly.
void ostudies_series_icons_view_type_wnd::show_study_column(int column_id)
{
    const auto prefs = get_view_preferences();
    const auto& app = get_application();
    const auto registry = app ? app->get_database_view_type_manager() : nullptr;
    const auto type = get_view_type();
    if (prefs.first && registry && registry->find_by_name(view_group_name) && type && column_id >= 0 &&
        column_id < study_column_count) {
        if (const auto p = prefs.first->get_property(type->get_study_columns()[std::size_t(column_id)].key)) {
            int error = 0;
            grid_column_info info = p->get_grid_column_info(error);
            if (error == 0) {
                info.set_shown(1);
                p->set_grid_column_info(info);
                announce_group(prefs);
                return;
            }
        }
    }
    // The fallback, also reached for an out-of-range id, which show_column receives as it is.
    show_column(0, column_id, 1, 1);
}

// ---- filter row ----

std::wstring ostudies_series_icons_view_type_wnd::choice_text(int column_id, int index) const
{
    // An invalid index, a missing localisation table, or an entry with an empty key all give the
    // empty text.
    const choice_list list = choices_of(column_id);
    if (index < 0 || index >= list.count || !m_localisation)
        return {};
    const char* key = list.entries[index].key;
    return *key ? (*m_localisation)[key] : std::wstring();
}

// Empty text means index 0 for date and sex. Otherwise only entries with a key are compared. An
// unmatched report-status text falls back to index 0, and any other unmatched text gives -1. The
// online list has no empty entry, so empty text there gives -1.
int ostudies_series_icons_view_type_wnd::choice_index_of_text(int column_id, const std::wstring& text) const
{
    const choice_list list = choices_of(column_id);
    if (!list.entries)
        return -1;
    if (text.empty() && (column_id == STUDY_COL_DATE || column_id == STUDY_COL_SEX))
        return 0;
    for (int i = 0; i < list.count; ++i)
        if (*list.entries[i].key && choice_text(column_id, i) == text)
            return i;
    return column_id == STUDY_COL_RSTATUS ? 0 : -1;
}

std::int64_t ostudies_series_icons_view_type_wnd::choice_value_of_index(int column_id, int index) const
{
    switch (column_id) {
    // Sex indexes above 3 become 0 and negative ones become -1; report status passes its index
    // through unchanged.
    case STUDY_COL_SEX: return index < 0 ? -1 : index > 3 ? 0 : index;
    case STUDY_COL_RSTATUS: return index;
    case STUDY_COL_DATE:
    case STUDY_COL_DISPO: {
        const choice_list list = choices_of(column_id);
        // For example, date index 5 gives value 10, and online index 0 gives 100.
        return index >= 0 && index < list.count ? list.entries[index].value : -1;
    }
    default: return -1;
    }
}

int ostudies_series_icons_view_type_wnd::choice_index_of_value(int column_id, std::int64_t value) const
{
    switch (column_id) {
    // The inverse of choice_value_of_index: date value 10 gives index 5, and a date value found in
    // no entry, such as 7, gives -1.
    case STUDY_COL_SEX: return value < 0 ? -1 : value > 3 ? 0 : static_cast<int>(value);
    case STUDY_COL_RSTATUS: return static_cast<int>(value);
    case STUDY_COL_DATE:
    case STUDY_COL_DISPO: {
        const choice_list list = choices_of(column_id);
        for (int i = 0; i < list.count; ++i)
            if (list.entries[i].value == value)
                return i;
        return -1;
    }
    default: return -1;
    }
}

// Resets one study column's filter both in m_filters and in the filter row. The two date columns
// also blank their range strings. Report status and online show the text of whichever entry holds
// value 0: index 0 (empty) for report status, and the DB_VTDEF_STCOL_ONLINE_FILTER_ONLINE entry
// for online. The counter, sequence, source and create-date columns have no filter.
void ostudies_series_icons_view_type_wnd::clear_column_filter(int column_id)
{
    const int key = get_study_column_key(column_id);
    switch (column_id) {
    case STUDY_COL_BDATE:
        m_filters->set_int(L"bdate", 0);
        m_filters->set_string(L"bdate from", L"");
        m_filters->set_string(L"bdate to", L"");
        clear_filter_text(key);
        break;
    case STUDY_COL_DATE:
        m_filters->set_int(L"date", 0);
        m_filters->set_string(L"date from", L"");
        m_filters->set_string(L"date to", L"");
        clear_filter_text(key);
        break;
    case STUDY_COL_SEX:
        m_filters->set_int(L"sex", 0);
        clear_filter_text(key);
        break;
    case STUDY_COL_RSTATUS:
        m_filters->set_int(L"report status", 0);
        set_filter_text(key, choice_text(column_id, choice_index_of_value(column_id, 0)));
        break;
    case STUDY_COL_DISPO:
        // Stored as a 64-bit integer, the same width as the choice values.
        m_filters->set_int64(L"online", 0);
        set_filter_text(key, choice_text(column_id, choice_index_of_value(column_id, 0)));
        break;
    case STUDY_COL_SEQ:
    case STUDY_COL_PSEQ:
    case STUDY_COL_SRC:
    case STUDY_COL_SRCNT:
    case STUDY_COL_IMCNT:
    case STUDY_COL_RTCNT:
    case STUDY_COL_CREATEDATE:
        break;
    default:
        // Out-of-range ids are ignored; the rest clear their string filter under filter_key.
        if (column_id >= 0 && column_id < study_column_count) {
            m_filters->set_string(filter_key(column_id), L"");
            clear_filter_text(key);
        }
        break;
    }
}

// ---- rows and selection ----

std::shared_ptr<database_view_type_wnd::record> ostudies_series_icons_view_type_wnd::study_of_row(
    const patient_pointer& patient)
{
    // A patient row counts only when its first child has kind 1; rows that fail this are dropped
    // by show_patients.
    if (!patient || patient->children().empty())
        return nullptr;
    const auto& first = patient->children().front();
    return first && first->kind() == 1 ? first : nullptr;
}

void ostudies_series_icons_view_type_wnd::show_patients(const std::vector<patient_pointer>& patients)
{
    // Both row lists are emptied. They are refilled only when the first entry is a patient (kind
    // 0), so any other input leaves both grids empty.
    m_study_rows.clear();
    m_series_rows.clear();
    if (!patients.empty() && patients.front() && patients.front()->kind() == 0)
        for (const auto& p : patients)
            if (study_of_row(p))
                m_study_rows.push_back(p);
    refresh_study_rows();
    refresh_series_rows();
    redraw_lists();
}

// Replaces only the series rows and refreshes only the series grid.
void ostudies_series_icons_view_type_wnd::show_series(const std::vector<series_pointer>& series)
{
    m_series_rows = series;
    refresh_series_rows();
}

ostudies_series_icons_view_type_wnd::series_pointer ostudies_series_icons_view_type_wnd::get_series_row(
    int row) const
{
    // Out-of-range rows give null.
    return row >= 0 && row < get_series_row_count() ? m_series_rows[std::size_t(row)] : nullptr;
}

int ostudies_series_icons_view_type_wnd::get_selection_count(int kind)
{
    record_list items;
    get_selection(kind, items);
    return static_cast<int>(items.size());
}

void ostudies_series_icons_view_type_wnd::get_selection(int kind, record_list& out)
{
    // Kind -1 returns the first non-empty selection, searching from the most detailed level:
    // icons, series, studies, patients.
    if (kind == -1) {
        for (int k : {3, 2, 1, 0}) {
            record_list items;
            get_selection(k, items);
            if (!items.empty()) {
                out.splice(out.end(), items);
                return;
            }
        }
        return;
    }
    switch (kind) {
    case 0: {
        record_list studies;
        get_selected_studies(studies);
        // Each selected study adds its parent, so a patient appears once for each of its selected
        // studies.
        for (const auto& s : studies)
            if (auto p = s ? s->get_parent() : nullptr)
                out.push_back(p);
        break;
    }
    case 1: get_selected_studies(out); break;
    case 2: get_selected_series(out); break;
    case 3:
        // Icons count as a selection only in icon mode 1.
        if (get_icon_mode() == 1)
            get_selected_icons(out);
        break;
    default: break;
    }
}

// ---- actions ----

void ostudies_series_icons_view_type_wnd::open_selection(int mode, bool keep_open)
{
    // Needs the parent to be a database_view_host. Unless keep_open is set, a close_patients
    // result of 0 cancels the open.
    const auto host = std::dynamic_pointer_cast<database_view_host>(get_parent());
    if (!host)
        return;
    if (!keep_open) {
        const auto& app = get_application();
        if (app && app->close_patients(nullptr, 0) == 0)
            return;
    }
    host->open_selection(mode);
}

void ostudies_series_icons_view_type_wnd::offer_drop(const record_list& entities, int x, int y, int flag)
{
    const auto& app = get_application();
    if (!app || entities.empty())
        return;
    // The list is copied because the dispatch takes a pointer to a mutable list.
    record_list copy = entities;
    app->dispatch_drag_and_drop({}, x, y, this, &copy, flag);
}

std::wstring ostudies_series_icons_view_type_wnd::source_name(const std::wstring& identifier) const
{
    const auto& app = get_application();
    const auto nodes = app ? app->get_node_manager() : nullptr;
    const auto n = nodes ? nodes->find_node_by_source_uid(identifier, nullptr) : nullptr;
    // Falls back to the identifier itself when no node matches.
    return n ? n->get_name() : identifier;
}

namespace {

// The rows in the order of `order` (old indexes); unchanged unless it names
// every row.
template <typename Row>
void reorder_rows(std::vector<Row>& rows, const std::vector<int>& order)
{
    // Only an order that names every row once is applied (else no row could
    // be lost or doubled); the rows are moved, so that no record's
    // reference count is touched.
    if (order.size() != rows.size())
        return;
    // For example, rows A, B, C with order {2, 0, 1} become C, A, B, while an order such as {0, 0,
    // 1} is rejected at its second 0.
    std::vector<char> named(rows.size(), 0);
    for (int i : order) {
        if (i < 0 || i >= static_cast<int>(rows.size()) || named[std::size_t(i)])
            return;
        named[std::size_t(i)] = 1;
    }
    std::vector<Row> ordered;
    ordered.reserve(rows.size());
    for (int i : order)
        ordered.push_back(std::move(rows[std::size_t(i)]));
    rows = std::move(ordered);
}

} // namespace

void ostudies_series_icons_view_type_wnd::reorder_study_rows(const std::vector<int>& order)
{
    reorder_rows(m_study_rows, order);
}

void ostudies_series_icons_view_type_wnd::reorder_series_rows(const std::vector<int>& order)
{
    reorder_rows(m_series_rows, order);
}

void ostudies_series_icons_view_type_wnd::reset_icons()
{
    clear_icons();
    // The icon owner is reset together with the icons, so no stale owner remains.
    m_icons_owner = 0;
}

void ostudies_series_icons_view_type_wnd::refresh_page_toolbar()
{
    if (const auto page = get_view_page())
        page->refresh_toolbar();
}

void ostudies_series_icons_view_type_wnd::on_icon_selection_changed()
{
    // Outside icon mode 0, icon clicks do not drive the series selection.
    if (get_icon_mode() != 0)
        return;
    record_list icons;
    get_selected_icons(icons);
    select_series(icons);
}

void ostudies_series_icons_view_type_wnd::on_icon_mode_clicked()
{
    // In icon mode 0 with exactly one selected study, the icons are rebuilt for that study. The
    // series selection handler runs in every case.
    if (get_icon_mode() == 0) {
        record_list studies;
        get_selected_studies(studies);
        if (studies.size() == 1) {
            reset_icons();
            show_series_icons(studies.front());
        }
    }
    on_series_selection_changed();
}

} // namespace vemi
