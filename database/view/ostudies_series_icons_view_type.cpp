/*
 * Builds the studies and series column tables of this view type from fixed rows, scaled by the
 * display scale and captioned from the application's localisation table. It writes the default
 * preference group from those tables, and it maps a column key back to its column id and table. It
 * also keeps the per-source filter sets as property maps, each tagged with "node title",
 * persisting them as date-stamped dictionaries under "Node Filters" and dropping stale ones on
 * load. Both persistence directions do nothing unless the view type manager's save_filters switch
 * is 1. The filter memos are looked up per node, made on demand, and pruned of memos whose node
 * has gone.
 */
#include "database/view/ostudies_series_icons_view_type.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/text/localisation_table.h"
#include "database/view/database_view_host.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/ostudies_series_icons_filter_memo.h"
#include "db/preferences/property_map_base.h"
#include "db/xml/xml_pdoc.h"

#include <cstdio>
#include <cwctype>

namespace vemi {

namespace {

// One fixed column row; fill_table copies each field into the database_view_column field of the
// same role.
struct column_row
{
    const wchar_t* key;
    const char* caption_key;
    std::uint16_t width;
    std::uint8_t visible;
    std::int32_t value_kind;
    std::int32_t filter;
    std::int32_t choices;
    std::int32_t editable;
};

// Rows must stay in study_column order: fill_table gives each row its index as the column id and
// initial position.
constexpr column_row study_table[study_column_count] = {
    {L"STUDY_COL_SEQ", "DB_VTDEF_STCOL_SEQ", 100, 0, 1, 0, 0, 0},
    {L"STUDY_COL_PSEQ", "DB_VTDEF_STCOL_PSEQ", 100, 0, 1, 0, 0, 0},
    {L"STUDY_COL_SRC", "DB_VTDEF_STCOL_SRC", 100, 1, 0, 0, 0, 0},
    {L"STUDY_COL_NAME", "DB_VTDEF_STCOL_NAME", 300, 1, 0, 1, 0, 0},
    {L"STUDY_COL_PID", "DB_VTDEF_STCOL_PID", 150, 1, 0, 1, 0, 0},
    {L"STUDY_COL_BDATE", "DB_VTDEF_STCOL_BIRTH", 150, 1, 0, 1, 0, 0},
    {L"STUDY_COL_SEX", "DB_VTDEF_STCOL_SEX", 50, 1, 0, 1, 1, 0},
    {L"STUDY_COL_AGE", "DB_VTDEF_STCOL_AGE", 50, 1, 1, 1, 0, 0},
    {L"STUDY_COL_UID", "DB_VTDEF_STCOL_UID", 200, 0, 0, 1, 0, 0},
    {L"STUDY_COL_DATE", "DB_VTDEF_STCOL_DATE", 150, 1, 0, 1, 1, 0},
    {L"STUDY_COL_MODALITIES", "DB_VTDEF_STCOL_MOD", 150, 1, 0, 1, 1, 0},
    {L"STUDY_COL_BODY", "DB_VTDEF_STCOL_BODY", 150, 1, 0, 1, 0, 0},
    {L"STUDY_COL_ACCNUM", "DB_VTDEF_STCOL_ACCNUM", 150, 1, 0, 1, 0, 0},
    {L"STUDY_COL_STUDYID", "DB_VTDEF_STCOL_ID", 150, 1, 0, 1, 0, 0},
    {L"STUDY_COL_DESC", "DB_VTDEF_STCOL_DESC", 250, 1, 0, 1, 0, 0},
    {L"STUDY_COL_INSTITUTION", "DB_VTDEF_STCOL_INSTITUTION", 190, 1, 0, 1, 0, 0},
    {L"STUDY_COL_COMMENT", "DB_VTDEF_STCOL_COMMENT", 250, 1, 0, 1, 0, 1},
    {L"STUDY_COL_RSTATUS", "DB_VTDEF_STCOL_RSTATUS", 70, 1, 8, 1, 1, 0},
    {L"STUDY_COL_STATION", "DB_VTDEF_STCOL_STATION", 150, 1, 0, 1, 0, 0},
    {L"STUDY_COL_SRCNT", "DB_VTDEF_STCOL_SRCNT", 55, 1, 1, 0, 0, 0},
    {L"STUDY_COL_IMCNT", "DB_VTDEF_STCOL_IMGCNT", 55, 1, 1, 0, 0, 0},
    {L"STUDY_COL_RTCNT", "DB_VTDEF_STCOL_REPORTCNT", 55, 1, 1, 0, 0, 0},
    {L"STUDY_COL_CREATEDATE", "DB_VTDEF_STCOL_IMPORT_DATE", 150, 0, 0, 0, 0, 0},
    {L"STUDY_COL_DISPO", "DB_VTDEF_STCOL_ONLINE", 70, 1, 0, 1, 1, 0},
};

constexpr column_row series_table[series_column_count] = {
    {L"SERIES_COL_SEQ", "DB_VTDEF_SRCOL_SEQ", 100, 0, 1, 0, 0, 0},
    {L"SERIES_COL_UID", "DB_VTDEF_SRCOL_UID", 100, 0, 0, 0, 0, 0},
    {L"SERIES_COL_MOD", "DB_VTDEF_SRCOL_MOD", 75, 1, 0, 0, 0, 0},
    {L"SERIES_COL_NUM", "DB_VTDEF_SRCOL_NUM", 150, 1, 0, 0, 0, 0},
    {L"SERIES_COL_BODY", "DB_VTDEF_SRCOL_BODY", 150, 1, 0, 0, 0, 0},
    {L"SERIES_COL_DESC", "DB_VTDEF_SRCOL_DESC", 250, 1, 0, 0, 0, 0},
    {L"SERIES_COL_DATE", "DB_VTDEF_SRCOL_DATE", 150, 1, 0, 0, 0, 0},
    {L"SERIES_COL_STATION", "DB_VTDEF_SRCOL_STATION", 150, 1, 0, 0, 0, 0},
    {L"SERIES_COL_IMCNT", "DB_VTDEF_SRCOL_IMGCNT", 55, 1, 1, 0, 0, 0},
    {L"SERIES_COL_CREATEDATE", "DB_VTDEF_SRCOL_IMPORT_DATE", 150, 0, 0, 0, 0, 0},
    {L"SERIES_COL_DISPO", "DB_VTDEF_SRCOL_ONLINE", 70, 1, 0, 0, 0, 0},
};

// The order in which find_column walks the study keys.
constexpr int study_search_order[study_column_count] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                        12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 17, 18};

template <std::size_t N>
void fill_table(std::array<database_view_column, N>& out, const column_row (&rows)[N], double scale,
                const localisation_table* texts)
{
    for (std::size_t i = 0; i < N; ++i) {
        const column_row& r = rows[i];
        database_view_column& c = out[i];
        c.id = static_cast<std::int32_t>(i);
        c.caption_key = r.caption_key;
        c.caption = texts ? (*texts)[r.caption_key] : std::wstring();
        c.value_kind = r.value_kind;
        c.editable = r.editable;
        c.filter = r.filter;
        c.filter_choices = r.choices;
        c.key = r.key;
        c.table_width = r.width;
        // The shown width is truncated after scaling (55 at 1.25 gives 68), while table_width
        // keeps the unscaled table value.
        c.layout.set_width(static_cast<std::uint16_t>(static_cast<unsigned>(r.width * scale)));
        c.layout.set_position(static_cast<std::uint8_t>(i));
        c.layout.set_shown(r.visible);
    }
}

// Year, month and day from the first 8 characters of `text`; false unless
// they are all digits.
bool read_yyyymmdd(const std::wstring& text, int& year, int& month, int& day)
{
    // Characters after the eighth are ignored; month and day are not range-checked here.
    if (text.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!std::iswdigit(text[std::size_t(i)]))
            return false;
    auto number = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + (text[std::size_t(i)] - L'0');
        return v;
    };
    year = number(0, 4);
    month = number(4, 2);
    day = number(6, 2);
    return true;
}

constexpr double filter_lifetime_seconds = 2592000.0; // 30 days

} // namespace

ostudies_series_icons_view_type::ostudies_series_icons_view_type(std::shared_ptr<application> app, std::wstring id,
                                                                 std::wstring name, scale_source scale)
    : database_view_type(std::move(app), std::move(id), std::move(name)), m_scale(std::move(scale))
{
    // Columns are built before the default preferences are registered, since
    // fill_default_preferences reads them.
    fill_columns();
    register_default_preferences();
}

ostudies_series_icons_view_type::~ostudies_series_icons_view_type() = default;

double ostudies_series_icons_view_type::get_display_scale() const
{
    // An injected scale source takes precedence over the database page's scale.
    return m_scale ? m_scale() : database_view_scale(get_application());
}

void ostudies_series_icons_view_type::fill_columns()
{
    const double scale = get_display_scale();
    const auto& app = get_application();
    // Without an application the captions stay empty, while the caption keys are still set.
    const localisation_table* texts = app ? &app->get_localisation_table() : nullptr;
    fill_table(m_study_columns, study_table, scale, texts);
    fill_table(m_series_columns, series_table, scale, texts);
}

bool ostudies_series_icons_view_type::fill_default_preferences(property_map& group)
{
    // The table widths themselves are stored: a width scaled up and divided
    // back would drift (55 at 1.25 is 68 on screen, and 68 / 1.25 is 54).
    auto put = [&](const database_view_column& c) {
        grid_column_info info = c.layout;
        info.set_width(c.table_width);
        // Only columns for which the group yields a property receive a layout.
        if (auto p = group.find_property(c.key, true, property_type::grid_column))
            p->set_grid_column_info(info);
    };
    for (const auto& c : m_study_columns)
        put(c);
    for (const auto& c : m_series_columns)
        put(c);
    group.set_string(L"INITIAL_SORTING", L"STUDY_COL_DATE");
    group.set_string(L"INITIAL_FOCUS", L"STUDY_COL_PID");
    group.set_float(L"VLAYOUT", 0.5f);
    group.set_float(L"HLAYOUT", 0.5f);
    return true;
}

std::pair<int, int> ostudies_series_icons_view_type::find_column(const std::wstring& key) const
{
    // Returns the first match, with study columns searched before series columns.
    for (int id : study_search_order)
        if (m_study_columns[std::size_t(id)].key == key)
            return {id, 0};
    for (const auto& c : m_series_columns)
        if (c.key == key)
            return {c.id, 1};
    return {-1, -1};
}

void ostudies_series_icons_view_type::set_node_filter(const std::wstring& title, const property_map& filters)
{
    // If cloning fails, nothing is stored and any earlier set of this title stays.
    auto copy = filters.clone();
    if (!copy)
        return;
    copy->set_string(L"node title", title);
    for (auto it = m_saved_node_filters.begin(); it != m_saved_node_filters.end(); ++it) {
        int error = 0;
        // A set whose title cannot be read (error set) never matches, so it is never replaced.
        if ((*it)->get_string(L"node title", error) == title && error == 0) {
            // Erasing invalidates the iterator, hence the immediate break; the new copy then goes
            // to the end of the list.
            m_saved_node_filters.erase(it);
            break;
        }
    }
    m_saved_node_filters.push_back(std::move(copy));
}

std::shared_ptr<ostudies_series_icons_filter_memo> ostudies_series_icons_view_type::get_filter_memo(
    const std::shared_ptr<node>& n)
{
    for (auto it = m_filter_memos.begin(); it != m_filter_memos.end(); ++it) {
        // Unbound memos are never pruned.
        if ((*it)->any_node == 1)
            continue;
        if ((*it)->bound_node.expired()) {
            m_filter_memos.erase(it);
            break;
        }
    }
    for (const auto& memo : m_filter_memos) {
        // An empty node matches only the unbound memo; a node matches only a bound memo whose
        // locked pointer is that node.
        if (!n && memo->any_node == 1)
            return memo;
        if (n && memo->any_node == 0 && memo->bound_node.lock() == n)
            return memo;
    }
    auto memo = std::make_shared<ostudies_series_icons_filter_memo>();
    // A new memo for an empty node is the unbound one (any_node 1) and holds an empty weak
    // pointer.
    memo->any_node = n ? 0 : 1;
    memo->bound_node = n;
    m_filter_memos.push_back(memo);
    return memo;
}

int ostudies_series_icons_view_type::save_filters_switch() const
{
    const auto& app = get_application();
    const auto registry = app ? app->get_database_view_type_manager() : nullptr;
    // With no application or no view type manager, the switch reads as 0, so filters are neither
    // saved nor loaded.
    return registry ? registry->get_save_filters() : 0;
}

bool ostudies_series_icons_view_type::load_node_settings(const std::shared_ptr<xml::pdoc>& /*settings*/,
                                                         const std::shared_ptr<xml::dictionary>& group)
{
    // The settings document is not needed for loading; both hooks report success even when they do
    // nothing.
    if (group)
        load_node_filters(*group);
    return true;
}

bool ostudies_series_icons_view_type::save_node_settings(const std::shared_ptr<xml::pdoc>& settings,
                                                         const std::shared_ptr<xml::dictionary>& group)
{
    if (settings && group)
        save_node_filters(*settings, *group);
    return true;
}

void ostudies_series_icons_view_type::save_node_filters(xml::pdoc& settings, xml::dictionary& group) const
{
    if (save_filters_switch() != 1)
        return;
    std::shared_ptr<xml::array> entries;
    int written = 0;
    // The injected clock, when set, replaces the system time, so the stored stamp is testable.
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t today[16];
    // The stamp is the local date as eight digits, year, month and day, which is the format
    // read_yyyymmdd parses back.
    std::swprintf(today, 16, L"%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    for (const auto& filters : m_saved_node_filters) {
        int error = 0;
        const std::wstring title = filters->get_string(L"node title", error);
        // Sets without a readable, non-empty title are skipped, and the array is created only once
        // a titled set is found, so nothing is written when none qualify.
        if (error != 0 || title.empty())
            continue;
        if (!entries)
            entries = settings.new_array();
        auto entry = settings.new_dictionary();
        // If either allocation fails, the function returns before writing "Node Filters" into the
        // group.
        if (!entries || !entry)
            return;
        entry->set_string(L"node title", title);
        entry->set_string(L"node time", today);
        filters->for_each([&](const std::wstring& key, const std::shared_ptr<property_base<wchar_t>>& value) {
            if (!value)
                return;
            int e = 0;
            switch (value->type()) {
            case property_type::string:
                entry->set_string(key, value->get_string(e));
                break;
            case property_type::int32:
                entry->set_integer(key, value->get_int(e));
                break;
            case property_type::int64:
                entry->set_integer(key, static_cast<std::int32_t>(value->get_int64(e)));
                break;
            // Values of any other property type are not written.
            default:
                break;
            }
        });
        entries->append_dictionary(entry);
        ++written;
    }
    if (written > 0)
        group.set_array(L"Node Filters", entries);
}

void ostudies_series_icons_view_type::load_node_filters(const xml::dictionary& group)
{
    // The saved sets are cleared before the switch is checked, so with the switch off the list
    // ends up empty.
    m_saved_node_filters.clear();
    if (save_filters_switch() != 1)
        return;
    const auto entries = group.get_array(L"Node Filters");
    if (!entries)
        return;
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    for (std::int32_t i = 0; i < entries->count(); ++i) {
        const auto entry = entries->get_dictionary(i);
        if (!entry)
            continue;
        const std::wstring title = entry->get_string(L"node title");
        const std::wstring time = entry->get_string(L"node time");
        int year = 0, month = 0, day = 0;
        if (!read_yyyymmdd(time, year, month, day))
            continue;
        std::tm saved{};
        saved.tm_year = year - 1900;
        saved.tm_mon = month - 1;
        saved.tm_mday = day;
        // A negative tm_isdst lets mktime decide whether daylight saving applies, so the stamp
        // maps to local midnight of its day.
        saved.tm_isdst = -1;
        const std::time_t then = std::mktime(&saved);
        if (then == static_cast<std::time_t>(-1))
            continue;
        // Age is measured from local midnight of the stamped day; an entry is dropped once 2592000
        // seconds (30 days) have passed since then.
        if (std::difftime(now, then) >= filter_lifetime_seconds)
            continue;
        auto filters = property_map::create(L"", true, -1, 0);
        std::list<std::wstring> keys;
        entry->get_keys(keys);
        for (const auto& key : keys) {
            const std::wstring type = entry->get_type(key);
            if (type == L"string")
                filters->set_string(key, entry->get_string(key));
            else if (type == L"integer" && key == L"online")
                filters->set_int64(key, entry->get_integer(key));
            else if (type == L"integer")
                filters->set_int(key, entry->get_integer(key));
        }
        // Routing through set_node_filter means a later entry with the same title replaces an
        // earlier one.
        set_node_filter(title, *filters);
    }
}

std::shared_ptr<ostudies_series_icons_view_type> create_studies_series_icons_view_type(
    std::shared_ptr<application> app, std::wstring id, std::wstring name)
{
    // No scale source is passed, so the view uses the database page's display scale.
    return std::make_shared<ostudies_series_icons_view_type>(std::move(app), std::move(id), std::move(name));
}

} // namespace vemi
