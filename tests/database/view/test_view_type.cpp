// The studies/series/icons view type: its column tables at several display
// scales, its default preference group, find_column, the filter memos and
// the "Node Filters" entry of the database page's settings.

#include "view_test_support.h"

#include "database/view/ostudies_series_icons_filter_memo.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "db/preferences/property_map_base.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vemi::test {
namespace {

// Each call builds a new view type whose scale callback always returns the given value. Building
// it fills the application's defaults, which the helpers below read.
std::shared_ptr<ostudies_series_icons_view_type> make_type(const std::shared_ptr<view_application>& app,
                                                           double scale)
{
    return std::make_shared<ostudies_series_icons_view_type>(app, type_id, L"Studies/Series/Icons",
                                                             [scale] { return scale; });
}

std::shared_ptr<property_map_base<wchar_t>> view_group(const std::shared_ptr<view_application>& app)
{
    // find_property_set is dereferenced unchecked, so call this only after a type has been made
    // for the same application.
    return app->defaults->find_property_set(L"PS_DB_VIEWTYPES")->find_group(type_id);
}

grid_column_info stored(const std::shared_ptr<view_application>& app, const wchar_t* key)
{
    // The error code is discarded. A missing key gives a zero info, so the checks fail instead of
    // dereferencing null.
    int error = 0;
    auto p = view_group(app)->get_property(key);
    return p ? p->get_grid_column_info(error) : grid_column_info{0};
}

// Each row's stored width is the shown width divided by the scale, rounded down. For example, 55 ×
// 1.25 = 68.75 is shown as 68, and 75 × 1.5 = 112.5 is shown as 112. The defaults group keeps the
// width at scale 1.
TEST(studies_series_icons_view_type, widths_scale_on_screen_and_store_unscaled)
{
    struct row
    {
        double scale;
        const wchar_t* key;
        int table; // 0 studies, 1 series
        int id;
        int shown_width;
        int stored_width;
    };
    const row rows[] = {
        {1.0, L"STUDY_COL_NAME", 0, STUDY_COL_NAME, 300, 300},
        {1.5, L"STUDY_COL_NAME", 0, STUDY_COL_NAME, 450, 300},
        {1.25, L"STUDY_COL_SRCNT", 0, STUDY_COL_SRCNT, 68, 55},
        {1.25, L"SERIES_COL_IMCNT", 1, SERIES_COL_IMCNT, 68, 55},
        {1.5, L"SERIES_COL_MOD", 1, SERIES_COL_MOD, 112, 75},
    };
    for (const row& r : rows) {
        // A fresh application per row keeps the widths stored at one scale out of the next row.
        auto app = std::make_shared<view_application>();
        auto type = make_type(app, r.scale);
        // The column id is the index into its table, so STUDY_COL_NAME selects the study table's
        // entry at that id.
        const auto& column = r.table == 0 ? type->get_study_columns()[std::size_t(r.id)]
                                          : type->get_series_columns()[std::size_t(r.id)];
        EXPECT_EQ(column.layout.width(), r.shown_width) << r.scale;
        EXPECT_EQ(stored(app, r.key).width(), r.stored_width) << r.scale;
        // The stored position equals the column id, so the default order follows id order.
        EXPECT_EQ(stored(app, r.key).position(), r.id);
    }
}

TEST(studies_series_icons_view_type, default_group_content)
{
    auto app = std::make_shared<view_application>();
    auto type = make_type(app, 1.0);
    auto group = view_group(app);
    ASSERT_TRUE(group);
    int columns = 0;
    // Adding the bool counts only the grid-column entries. The 35 match the 24 study and 11 series
    // columns the window test counts.
    group->for_each([&](const std::wstring&, const std::shared_ptr<property_base<wchar_t>>& p) {
        columns += p->type() == property_type::grid_column;
    });
    EXPECT_EQ(columns, 35);
    // The four entries that are not columns are the two initial keys and the two layout ratios
    // read below.
    EXPECT_EQ(group->count(), 39u);
    int error = 0;
    EXPECT_EQ(group->get_string(L"INITIAL_SORTING", error), L"STUDY_COL_DATE");
    EXPECT_EQ(group->get_string(L"INITIAL_FOCUS", error), L"STUDY_COL_PID");
    EXPECT_EQ(group->get_property(L"VLAYOUT")->get_float(error), 0.5f);
    EXPECT_EQ(group->get_property(L"HLAYOUT")->get_float(error), 0.5f);
    // One error variable is shared by the four reads, so a zero here means none of them failed.
    EXPECT_EQ(error, 0);
    // The sequence column and the series creation date start hidden, while disposition starts
    // shown.
    EXPECT_EQ(stored(app, L"STUDY_COL_SEQ").shown(), 0);
    EXPECT_EQ(stored(app, L"STUDY_COL_DISPO").shown(), 1);
    EXPECT_EQ(stored(app, L"SERIES_COL_CREATEDATE").shown(), 0);
    // Columns and captions.
    const auto& date = type->get_study_columns()[STUDY_COL_DATE];
    // The caption comes from the application's text table, not from the key itself.
    EXPECT_EQ(date.caption, app->texts["DB_VTDEF_STCOL_DATE"]);
    EXPECT_EQ(date.filter_choices, 1);
    EXPECT_EQ(type->get_study_columns()[STUDY_COL_RSTATUS].value_kind, 8);
    EXPECT_EQ(type->get_study_columns()[STUDY_COL_COMMENT].editable, 1);
}

// A second type built over the same application leaves an INITIAL_SORTING already changed in the
// group as it was.
TEST(studies_series_icons_view_type, a_second_type_keeps_the_users_values)
{
    auto app = std::make_shared<view_application>();
    make_type(app, 1.0);
    view_group(app)->set_string(L"INITIAL_SORTING", L"STUDY_COL_NAME");
    make_type(app, 1.0);
    int error = 0;
    EXPECT_EQ(view_group(app)->get_string(L"INITIAL_SORTING", error), L"STUDY_COL_NAME");
}

TEST(studies_series_icons_view_type, find_column)
{
    auto app = std::make_shared<view_application>();
    auto type = make_type(app, 1.0);
    struct row
    {
        const wchar_t* key;
        int id;
        int table;
    };
    // find_column returns (id, table): table 0 is studies, 1 is series, and (-1, -1) means no
    // match. The match is case-sensitive, so "study_col_seq" misses. Both SEQ keys have id 0 and
    // differ only in the table.
    const row rows[] = {{L"SERIES_COL_DISPO", 10, 1}, {L"STUDY_COL_SEQ", 0, 0},       {L"STUDY_COL_RSTATUS", 17, 0},
                        {L"STUDY_COL_STATION", 18, 0}, {L"STUDY_COL_DISPO", 23, 0},  {L"study_col_seq", -1, -1},
                        {L"NOTHING", -1, -1},          {L"", -1, -1},                {L"SERIES_COL_SEQ", 0, 1}};
    for (const row& r : rows) {
        const auto found = type->find_column(r.key);
        // The wide key is narrowed char by char for the failure message, which reads well only for
        // ASCII keys.
        EXPECT_EQ(found.first, r.id) << std::string(r.key, r.key + wcslen(r.key));
        EXPECT_EQ(found.second, r.table);
    }
}

TEST(studies_series_icons_view_type, filter_memos)
{
    auto app = std::make_shared<view_application>();
    auto type = make_type(app, 1.0);
    // A null node gives the shared memo with any_node set. Each live node gets its own memo with
    // any_node 0, cached per node.
    auto any = type->get_filter_memo(nullptr);
    EXPECT_EQ(any->any_node, 1);
    EXPECT_EQ(type->get_filter_memo(nullptr), any);
    auto n1 = std::make_shared<capability_node>(app, std::vector<int>{});
    auto n2 = std::make_shared<capability_node>(app, std::vector<int>{});
    auto m1 = type->get_filter_memo(n1);
    auto m2 = type->get_filter_memo(n2);
    EXPECT_EQ(m1->any_node, 0);
    EXPECT_NE(m1, m2);
    EXPECT_EQ(type->get_filter_memo(n1), m1);
    // Three memos: the any-node one plus one for each of n1 and n2.
    EXPECT_EQ(type->get_filter_memos().size(), 3u);
    // The test holds the only owning references to the nodes. Once they are released, their two
    // memos count as dead.
    n1.reset();
    n2.reset();
    // Each lookup purges at most one dead memo, so two calls take the count from 3 to 2 to 1.
    type->get_filter_memo(nullptr);
    EXPECT_EQ(type->get_filter_memos().size(), 2u) << "one dead memo is purged per call";
    type->get_filter_memo(nullptr);
    EXPECT_EQ(type->get_filter_memos().size(), 1u);
}

// "Node Filters" with a fixed clock at noon of 31 March 2026.
struct node_filters_fixture
{
    std::shared_ptr<view_application> app = std::make_shared<view_application>();
    std::shared_ptr<ostudies_series_icons_view_type> type;
    std::shared_ptr<xml::pdoc> doc = xml::create_pdoc(nullptr);
    std::shared_ptr<xml::dictionary> group;

    // save_filters becomes "Save DB Filters" under "System": 1 lets load and save work, and 2
    // makes both do nothing.
    explicit node_filters_fixture(int save_filters)
    {
        app->settings = xml::create_pdoc(nullptr);
        app->settings->create_default();
        auto system = app->settings->new_dictionary();
        system->set_integer(L"Save DB Filters", save_filters);
        app->settings->set_dictionary(L"System", system);
        app->registry = create_database_view_type_manager(app, L"");
        type = make_type(app, 1.0);
        // The fixed clock makes the age checks and the "today" date for new entries repeatable.
        type->set_clock([] { return clock_at(2026, 3, 31, 12); });
        doc->create_default();
        group = doc->new_dictionary();
    }

    // The month is 1-based here and 0-based in tm, and the year counts from 1900. tm_isdst -1 lets
    // mktime choose daylight saving, and noon keeps an hour's shift from changing the date.
    static std::time_t clock_at(int year, int month, int day, int hour)
    {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }

    // An entry carries the two keys the loader reads, the title and a yyyymmdd time string, e.g.
    // "20260302".
    std::shared_ptr<xml::dictionary> element(const std::wstring& title, const std::wstring& time)
    {
        auto e = doc->new_dictionary();
        e->set_string(L"node title", title);
        e->set_string(L"node time", time);
        return e;
    }

    // Each call replaces the whole "Node Filters" array in the group.
    void store(const std::vector<std::shared_ptr<xml::dictionary>>& elements)
    {
        auto a = doc->new_array();
        for (const auto& e : elements)
            a->append_dictionary(e);
        group->set_array(L"Node Filters", a);
    }

    // The titles of the saved sets, in order.
    std::vector<std::wstring> titles() const
    {
        std::vector<std::wstring> out;
        for (const auto& m : type->get_saved_node_filters()) {
            int error = 0;
            out.push_back(m->get_string(L"node title", error));
        }
        return out;
    }
};

// Against 31 March, an entry 30 or more days old is dropped and 29 days is kept. "2026-03-30"
// (dashes) and "2026033" (seven digits) are dropped as malformed, and a future date is kept.
TEST(studies_series_icons_node_filters, age_decides_what_is_loaded)
{
    node_filters_fixture f(1);
    // 1 March is 30 days before 31 March; 2 March 29 days.
    f.store({f.element(L"29 days", L"20260302"), f.element(L"30 days", L"20260301"),
             f.element(L"dash", L"2026-03-30"), f.element(L"future", L"20270101"), f.element(L"short", L"2026033")});
    f.type->load_node_filters(*f.group);
    EXPECT_EQ(f.titles(), (std::vector<std::wstring>{L"29 days", L"future"}));

    // Written back with the time of the first save.
    auto out = f.doc->new_dictionary();
    // The saved times are the loaded ones, not today's date, so kept entries do not age from the
    // load.
    f.type->save_node_filters(*f.doc, *out);
    auto a = out->get_array(L"Node Filters");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->count(), 2);
    EXPECT_EQ(a->get_dictionary(0)->get_string(L"node time"), L"20260302");
    EXPECT_EQ(a->get_dictionary(1)->get_string(L"node time"), L"20270101");
}

// When titles repeat, the earlier entry is removed and the later one is placed last, giving Other
// then Same. The values keep their stored widths: "online" is int64, "sex" int32.
TEST(studies_series_icons_node_filters, a_later_equal_title_wins_and_values_keep_their_types)
{
    node_filters_fixture f(1);
    auto first = f.element(L"Same", L"20260330");
    first->set_string(L"name", L"FIRST");
    auto other = f.element(L"Other", L"20260330");
    auto second = f.element(L"Same", L"20260330");
    second->set_string(L"name", L"SECOND");
    second->set_integer(L"online", -1);
    second->set_integer(L"sex", 2);
    f.store({first, other, second});
    f.type->load_node_filters(*f.group);
    ASSERT_EQ(f.titles(), (std::vector<std::wstring>{L"Other", L"Same"}));
    const auto& same = f.type->get_saved_node_filters().back();
    int error = 0;
    EXPECT_EQ(same->get_string(L"name", error), L"SECOND");
    EXPECT_EQ(same->get_property(L"online")->type(), property_type::int64);
    EXPECT_EQ(same->get_int64(L"online", error, nullptr), -1);
    EXPECT_EQ(same->get_property(L"sex")->type(), property_type::int32);

    // A save and a load keep the conflict value as an int64 -1.
    auto out = f.doc->new_dictionary();
    f.type->save_node_filters(*f.doc, *out);
    // Loading the saved dictionary again gives two sets, not four, so a load replaces the list
    // instead of adding to it.
    f.type->load_node_filters(*out);
    ASSERT_EQ(f.titles().size(), 2u);
    EXPECT_EQ(f.type->get_saved_node_filters().back()->get_int64(L"online", error, nullptr), -1);
    EXPECT_EQ(error, 0);
}

// An empty list writes no key at all. A set with an empty title is also not written. A new entry
// gets today's date, and the float value is left out while the string value is kept.
TEST(studies_series_icons_node_filters, nothing_to_save_writes_no_key)
{
    node_filters_fixture f(1);
    f.type->save_node_filters(*f.doc, *f.group);
    EXPECT_FALSE(f.group->has_key(L"Node Filters"));

    auto filters = property_map_base<wchar_t>::create(L"", true, -1, 0);
    filters->set_string(L"pid", L"123");
    filters->set_float(L"skipped", 1.0f);
    f.type->set_node_filter(L"", *filters);
    f.type->save_node_filters(*f.doc, *f.group);
    EXPECT_FALSE(f.group->has_key(L"Node Filters")) << "an empty title is not written";

    f.type->set_node_filter(L"Source A", *filters);
    f.type->save_node_filters(*f.doc, *f.group);
    auto a = f.group->get_array(L"Node Filters");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->count(), 1);
    auto e = a->get_dictionary(0);
    EXPECT_EQ(e->get_string(L"node time"), L"20260331") << "today's date for a new entry";
    EXPECT_EQ(e->get_string(L"pid"), L"123");
    EXPECT_FALSE(e->has_key(L"skipped"));
}

// Non-dictionary elements and a dictionary without a time are skipped. In a good entry, a nested
// array value is dropped while its other keys load.
TEST(studies_series_icons_node_filters, bad_elements_are_skipped)
{
    node_filters_fixture f(1);
    auto a = f.doc->new_array();
    a->append_string(L"not a dictionary");
    a->append_integer(7);
    auto no_time = f.doc->new_dictionary();
    no_time->set_string(L"node title", L"No time");
    a->append_dictionary(no_time);
    auto good = f.element(L"Good", L"20260330");
    good->set_string(L"pid", L"42");
    auto nested = f.doc->new_array();
    good->set_array(L"skipped", nested);
    a->append_dictionary(good);
    f.group->set_array(L"Node Filters", a);
    f.type->load_node_filters(*f.group);
    ASSERT_EQ(f.titles(), (std::vector<std::wstring>{L"Good"}));
    EXPECT_EQ(f.type->get_saved_node_filters().front()->get_property(L"skipped"), nullptr);
    int error = 0;
    EXPECT_EQ(f.type->get_saved_node_filters().front()->get_string(L"pid", error), L"42");
}

TEST(studies_series_icons_node_filters, switch_off_loads_and_saves_nothing)
{
    // A value of 2 turns saved node filters off: stored entries are not loaded, and a set filter
    // is not written.
    node_filters_fixture f(2);
    f.store({f.element(L"Kept", L"20260330")});
    f.type->load_node_filters(*f.group);
    EXPECT_TRUE(f.titles().empty());
    auto filters = property_map_base<wchar_t>::create(L"", true, -1, 0);
    f.type->set_node_filter(L"A", *filters);
    auto out = f.doc->new_dictionary();
    f.type->save_node_filters(*f.doc, *out);
    EXPECT_FALSE(out->has_key(L"Node Filters"));
}

} // namespace
} // namespace vemi::test
