// The view window's creation, preference handling and filter-row choices,
// over a host that keeps its lists in plain data.

#include "fake_view_host.h"
#include "view_test_support.h"

#include "database/view/ostudies_series_icons_view_type.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// Builds the type, registers it, and makes a fake host over a page listing CT and MR. With init
// false, a test can change the application before calling on_init itself.
struct window_fixture
{
    std::shared_ptr<view_application> app = std::make_shared<view_application>();
    std::shared_ptr<ostudies_series_icons_view_type> type;
    std::shared_ptr<fake_view_host> w;
    std::shared_ptr<fake_page> page = std::make_shared<fake_page>();

    explicit window_fixture(double scale = 1.0, bool init = true)
    {
        app->registry = create_database_view_type_manager(app, L"");
        type = std::make_shared<ostudies_series_icons_view_type>(app, type_id, L"Studies/Series/Icons",
                                                                 [scale] { return scale; });
        app->registry->set(type, 1);
        w = std::make_shared<fake_view_host>(type);
        w->scale = scale;
        page->modalities = {L"CT", L"MR"};
        w->page = page;
        if (init)
            w->on_init();
    }
    ~window_fixture()
    {
        // The window is destroyed with the fixture, so each test needs no explicit on_destroy.
        if (w)
            w->on_destroy();
    }
    std::shared_ptr<property_map_base<wchar_t>> group()
    {
        return app->defaults->find_property_set(L"PS_DB_VIEWTYPES")->find_group(type_id);
    }
    grid_column_info stored(const wchar_t* key)
    {
        int error = 0;
        // get_property is dereferenced unchecked, so the key must exist in the group.
        return group()->get_property(key)->get_grid_column_info(error);
    }
};

TEST(view_window, init_adds_the_columns_with_their_keys_and_lists)
{
    window_fixture f;
    ASSERT_EQ(f.w->tables[0].size(), 24u);
    ASSERT_EQ(f.w->tables[1].size(), 11u);
    // Grid keys are 100 + index for studies and 200 + index for series.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(f.w->get_study_column_key(i), 100 + i);
    for (int j = 0; j < 11; ++j)
        EXPECT_EQ(f.w->get_series_column_key(j), 200 + j);
    EXPECT_EQ(f.w->find_column_by_grid_key(0, 109), 9);
    EXPECT_EQ(f.w->find_column_by_grid_key(1, 210), 10);
    // The lookup stays within one table, so a study key in the series table gives -1.
    EXPECT_EQ(f.w->find_column_by_grid_key(1, 109), -1);
    auto* name = f.w->find(0, STUDY_COL_NAME);
    EXPECT_EQ(name->caption, L"Patient Name");
    EXPECT_EQ(name->width, 300);
    EXPECT_EQ(name->filter, 1);
    EXPECT_EQ(f.w->find(0, STUDY_COL_SEQ)->visible, 0);
    EXPECT_EQ(f.w->find(1, SERIES_COL_CREATEDATE)->visible, 0);
    EXPECT_EQ(f.w->find(0, STUDY_COL_RSTATUS)->kind, 8);
    // Choice lists: 4, 15, 4, 5 entries; modalities = empty + the page's list.
    EXPECT_EQ(f.w->find(0, STUDY_COL_SEX)->choice_texts.size(), 4u);
    EXPECT_EQ(f.w->find(0, STUDY_COL_DATE)->choice_texts.size(), 15u);
    EXPECT_EQ(f.w->find(0, STUDY_COL_DISPO)->choice_texts.size(), 4u);
    EXPECT_EQ(f.w->find(0, STUDY_COL_RSTATUS)->choice_texts.size(), 5u);
    EXPECT_EQ(f.w->find(0, STUDY_COL_DATE)->choice_texts[5], L"Last 7 days");
    EXPECT_EQ(f.w->find(0, STUDY_COL_MODALITIES)->choice_texts,
              (std::vector<std::wstring>{L"", L"CT", L"MR"}));
    // The sort column comes from the INITIAL_SORTING default, STUDY_COL_DATE.
    EXPECT_EQ(f.w->sort_column, STUDY_COL_DATE) << "initial sorting";
}

TEST(view_window, preferences_apply_at_scale_one_and_a_half)
{
    // At scale 1.5 the name is 300 × 1.5 = 450 wide, and the image count 55 × 1.5 = 82.5 shown as
    // 82.
    window_fixture f(1.5);
    EXPECT_EQ(f.w->find(0, STUDY_COL_NAME)->width, 450);
    EXPECT_EQ(f.w->find(1, SERIES_COL_IMCNT)->width, 82);
    // A resize to 451 stores 300 and announces the group once.
    event_recorder log(f.app, {102});
    // 451 / 1.5 = 300.67 is stored as 300. The one event 102 carries the group pointer in b, and
    // the reapplied 300 × 1.5 snaps the column back to 450.
    f.w->save_column_width(0, f.w->get_study_column_key(STUDY_COL_NAME), 451);
    EXPECT_EQ(f.stored(L"STUDY_COL_NAME").width(), 300);
    ASSERT_EQ(count_events(log, 102), 1);
    EXPECT_EQ(log.events[0].b, reinterpret_cast<std::intptr_t>(f.group().get()));
    EXPECT_EQ(f.w->find(0, STUDY_COL_NAME)->width, 450) << "applied back from the event";
    // Key 9999 matches no column, so nothing is stored and no event is sent.
    f.w->save_column_width(0, 9999, 10);
    EXPECT_EQ(count_events(log, 102), 1) << "an unknown key stores nothing";
}

TEST(view_window, layout_ratios)
{
    window_fixture f;
    event_recorder log(f.app, {102});
    // Ratios of 1.2 and -0.1 are rejected without an event. The first argument sets horizontal and
    // the second vertical.
    f.w->save_layout_ratios(1.2f, 0.5f);
    f.w->save_layout_ratios(0.5f, -0.1f);
    EXPECT_EQ(count_events(log, 102), 0);
    f.w->save_layout_ratios(0.25f, 0.75f);
    EXPECT_EQ(count_events(log, 102), 1);
    EXPECT_EQ(f.w->horizontal, 0.25f);
    EXPECT_EQ(f.w->vertical, 0.75f);

    // A missing "VLAYOUT" keeps the current vertical ratio.
    f.group()->remove_property(L"VLAYOUT");
    f.group()->set_float(L"HLAYOUT", 0.4f);
    f.w->apply_view_preferences();
    EXPECT_EQ(f.w->horizontal, 0.4f);
    EXPECT_EQ(f.w->vertical, 0.75f);
    // A "VLAYOUT" of another type keeps both, and the columns still apply.
    f.group()->set_string(L"VLAYOUT", L"0.1");
    f.group()->set_float(L"HLAYOUT", 0.9f);
    grid_column_info pid = f.stored(L"STUDY_COL_PID");
    pid.set_width(123);
    f.group()->get_property(L"STUDY_COL_PID")->set_grid_column_info(pid);
    f.w->apply_view_preferences();
    EXPECT_EQ(f.w->horizontal, 0.4f);
    EXPECT_EQ(f.w->find(0, STUDY_COL_PID)->width, 123);
}

TEST(view_window, a_hidden_name_column_clears_its_filter)
{
    window_fixture f;
    std::wstring text = L"SMITH";
    // A return of 1 shows the text filter was accepted before the column is hidden.
    ASSERT_EQ(f.w->on_text_filter(f.w->get_study_column_key(STUDY_COL_NAME), text), 1);
    f.w->set_filter_text(f.w->get_study_column_key(STUDY_COL_NAME), L"SMITH");
    grid_column_info name = f.stored(L"STUDY_COL_NAME");
    name.set_shown(0);
    f.group()->get_property(L"STUDY_COL_NAME")->set_grid_column_info(name);
    // Hiding the name column through the preferences clears both the "name" entry of the filters
    // and the cell text.
    f.w->apply_view_preferences();
    EXPECT_EQ(f.w->find(0, STUDY_COL_NAME)->visible, 0);
    int error = 0;
    EXPECT_EQ(f.w->get_filters().get_string(L"name", error), L"");
    EXPECT_EQ(f.w->find(0, STUDY_COL_NAME)->filter_text, L"");
}

TEST(view_window, column_positions_are_saved_all_or_nothing)
{
    window_fixture f;
    f.w->move_column(1, SERIES_COL_MOD, 7, 0);
    f.w->move_column(1, SERIES_COL_STATION, 2, 0);
    event_recorder log(f.app, {102});
    f.w->save_column_positions(1);
    EXPECT_EQ(f.stored(L"SERIES_COL_MOD").position(), 7);
    EXPECT_EQ(f.stored(L"SERIES_COL_STATION").position(), 2);
    EXPECT_EQ(count_events(log, 102), 1);
    // After the grid loses a column, the save writes none of the positions: SERIES_COL_MOD stays
    // at 7 and no event is sent.
    f.w->tables[1].pop_back(); // a column the grid no longer has
    f.w->move_column(1, SERIES_COL_MOD, 3, 0);
    f.w->save_column_positions(1);
    EXPECT_EQ(f.stored(L"SERIES_COL_MOD").position(), 7);
    EXPECT_EQ(count_events(log, 102), 1);
}

TEST(view_window, position_beyond_the_count_and_mistyped_entries)
{
    window_fixture f;
    grid_column_info info = f.stored(L"STUDY_COL_PID");
    // A position of 200 lies past the column count; it is passed to the grid unchanged.
    info.set_position(200);
    f.group()->get_property(L"STUDY_COL_PID")->set_grid_column_info(info);
    f.group()->remove_property(L"STUDY_COL_SEX");
    // A string stored under a column key is skipped on apply, so the width of 77 set on the host
    // stays.
    f.group()->set_string(L"STUDY_COL_SEX", L"not a column");
    f.w->find(0, STUDY_COL_SEX)->width = 77;
    f.w->apply_view_preferences();
    EXPECT_EQ(f.w->find(0, STUDY_COL_PID)->position, 200) << "handed on; the grid puts it last";
    EXPECT_EQ(f.w->find(0, STUDY_COL_SEX)->width, 77) << "a mistyped entry is skipped";
}

TEST(view_window, show_study_column_through_the_preferences)
{
    window_fixture f;
    ASSERT_EQ(f.w->find(0, STUDY_COL_UID)->visible, 0);
    event_recorder log(f.app, {102});
    // The column is shown by storing shown 1 and sending the group event, and the event then makes
    // the column visible.
    f.w->show_study_column(STUDY_COL_UID);
    EXPECT_EQ(count_events(log, 102), 1);
    EXPECT_EQ(f.stored(L"STUDY_COL_UID").shown(), 1);
    EXPECT_EQ(f.w->find(0, STUDY_COL_UID)->visible, 1);
}

TEST(view_window, two_windows_follow_one_drag)
{
    window_fixture f;
    // Both hosts share one type, so a save from one window updates the other through the group
    // event.
    auto other = std::make_shared<fake_view_host>(f.type);
    other->on_init();
    f.w->save_layout_ratios(0.3f, 0.6f);
    EXPECT_EQ(other->horizontal, 0.3f);
    EXPECT_EQ(other->vertical, 0.6f);
    other->on_destroy();
}

TEST(view_window, database_font_goes_to_the_lists)
{
    // Not initialised yet, so the font is set before on_init reads it.
    window_fixture f(1.0, false);
    f.app->database_font = L"IPAGothic";
    f.app->database_font_size = 9;
    f.w->on_init();
    EXPECT_EQ(f.w->font_face, L"IPAGothic");
    EXPECT_EQ(f.w->font_size, 9);
}

TEST(view_window, choices_of_the_filter_row)
{
    window_fixture f;
    auto& w = *f.w;
    struct row
    {
        int column;
        std::wstring text;
        int index;
        std::int64_t value;
    };
    const row rows[] = {
        {STUDY_COL_SEX, L"", 0, 0},           {STUDY_COL_SEX, L"Female", 2, 2},
        {STUDY_COL_SEX, L"Nobody", -1, -1},   {STUDY_COL_DATE, L"", 0, 0},
        {STUDY_COL_DATE, L"Last 7 days", 5, 10}, {STUDY_COL_DATE, L"Custom", 14, 9},
        {STUDY_COL_DATE, L"Someday", -1, -1}, {STUDY_COL_DISPO, L"Any", 0, 100},
        {STUDY_COL_DISPO, L"Online", 1, 0},   {STUDY_COL_DISPO, L"In conflict", 3, -1},
        {STUDY_COL_DISPO, L"", -1, -1},       {STUDY_COL_RSTATUS, L"Verified", 4, 4},
        {STUDY_COL_RSTATUS, L"nothing", 0, 0}, {STUDY_COL_NAME, L"x", -1, -1},
    };
    for (const row& r : rows) {
        // choice_index_of_text gives -1 for text not in the list, and choice_value_of_index maps
        // -1 to -1. For disposition, "In conflict" has the real value -1 at index 3, and an empty
        // text is not an entry.
        const int index = w.choice_index_of_text(r.column, r.text);
        EXPECT_EQ(index, r.index) << r.column;
        EXPECT_EQ(w.choice_value_of_index(r.column, index), r.value) << r.column;
    }
    // Date value 7 has no entry, and sex value 9 maps to index 0.
    EXPECT_EQ(w.choice_index_of_value(STUDY_COL_DATE, 7), -1) << "last three months has no entry";
    EXPECT_EQ(w.choice_index_of_value(STUDY_COL_SEX, 9), 0);
    // Clearing the disposition filter sets it to "Online" with value 0, not to an empty text.
    w.clear_column_filter(STUDY_COL_DISPO);
    EXPECT_EQ(w.find(0, STUDY_COL_DISPO)->filter_text, L"Online");
    int error = 0;
    EXPECT_EQ(w.get_filters().get_int64(L"online", error, nullptr), 0);
}

TEST(view_window, rows_need_a_study_as_first_child)
{
    window_fixture f;
    auto p1 = db::patient_base::create();
    auto s1 = db::study_base::create();
    s1->set_parent(p1);
    auto p2 = db::patient_base::create(); // no study
    // p2 has no study, so of the two patients only p1 gives a row.
    f.w->show_patients({p1, p2});
    EXPECT_EQ(f.w->get_study_row_count(), 1);
    auto study = db::study_base::create();
    f.w->show_patients({});
    EXPECT_EQ(f.w->get_study_row_count(), 0);
}

TEST(view_window, open_closes_first_unless_kept)
{
    struct area final : public fake_view_host, public database_view_host
    {
        using fake_view_host::fake_view_host;
        std::shared_ptr<node> get_node() override { return nullptr; }
        void open_selection(int mode) override { opened.push_back(mode); }
        std::vector<int> opened;
    };
    window_fixture f;
    // The area is any logic window that is a database_view_host; a second
    // fake host serves as one here.
    auto parent = std::make_shared<area>(f.type);
    struct child final : public fake_view_host
    {
        using fake_view_host::fake_view_host;
        // This sets the protected parent directly, since no area window is created here.
        void set_parent_window(const std::shared_ptr<base_wnd>& p) { m_parent = p; }
    };
    auto w = std::make_shared<child>(f.type);
    // Without a parent, nothing happens. With an area parent, the application's close is called
    // and then the area opens the mode.
    w->open_selection(1, false);
    EXPECT_EQ(f.app->close_calls, 0) << "no area, nothing happens";
    w->set_parent_window(parent);
    w->open_selection(1, false);
    EXPECT_EQ(f.app->close_calls, 1);
    EXPECT_EQ(parent->opened, (std::vector<int>{1}));
    f.app->close_answer = 0;
    // close_answer 0 refuses the close, so the open is cancelled, although close_calls has reached
    // 2.
    w->open_selection(2, false);
    EXPECT_EQ(parent->opened.size(), 1u) << "a refusal to close cancels the open";
    // With keep true, no close is attempted, so close_calls stays at 2 and mode 2 opens.
    w->open_selection(2, true);
    EXPECT_EQ(f.app->close_calls, 2);
    EXPECT_EQ(parent->opened, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace vemi::test
