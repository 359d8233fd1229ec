// The studies/series/icons preference page: loading the boxes and choosers
// from the edited set, clicks writing into it, and event 102.

#include "view_screen_support.h"
#include "view_test_support.h"

#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_preference_wnd.h"
#include "database/view/ostudies_series_icons_view_type_preference_wnd_mfc.h"
#include "db/preferences/property_map_base.h"

#include <gtest/gtest.h>

#include <map>

namespace vemi::test {
namespace {

// A page whose controls are plain values; the popup answers `next_choice`.
class fake_preference_page final : public ostudies_series_icons_view_type_preference_wnd
{
public:
    using ostudies_series_icons_view_type_preference_wnd::ostudies_series_icons_view_type_preference_wnd;
    // For the two chooser codes, a value outside the chooser's entries is dropped and the old
    // value kept: a chooser of 11 entries takes 0 to 10, while -1 or 11 leave it as it was. Every
    // other code stores any value.
    void set_value(int code, int value) override
    {
        if (code == sorting_code || code == focus_code) {
            if (value >= 0 && value < int(chooser_entries(code).size()))
                values[code] = value;
            return;
        }
        values[code] = value;
    }
    int get_value(int code) override
    {
        auto it = values.find(code);
        // A code never set reads -1, which the tests below take as nothing chosen or no control.
        return it == values.end() ? -1 : it->second;
    }
    void set_text(int code, const std::wstring& text) override { texts[code] = text; }
    // Keeps the captions shown so a test can check them, and answers next_choice; at -1 the tests
    // treat the popup as cancelled.
    int choose_entry(int, const std::vector<std::wstring>& captions) override
    {
        shown = captions;
        return next_choice;
    }
    std::map<int, int> values;
    std::map<int, std::wstring> texts;
    std::vector<std::wstring> shown;
    int next_choice = -1;
};

// Builds the view type and an edited set whose view-type group is a clone of the default group, so
// writes made by the page land in the copy and leave the defaults as they were. `notify` goes to
// the page as its notify flag.
struct page_fixture
{
    std::shared_ptr<view_application> app = std::make_shared<view_application>();
    std::shared_ptr<ostudies_series_icons_view_type> type;
    std::shared_ptr<view_application::preference_set> edited = make_view_preference_set();
    std::shared_ptr<fake_preference_page> page;

    explicit page_fixture(int notify = 1)
    {
        type = std::make_shared<ostudies_series_icons_view_type>(app, type_id, L"Studies/Series/Icons",
                                                                 [] { return 1.0; });
        // The edited set holds a copy of the defaults.
        auto copy = app->defaults->find_property_set(L"PS_DB_VIEWTYPES")->find_group(type_id)->clone();
        edited->find_property_set(L"PS_DB_VIEWTYPES")->add_group(copy);
        page = std::make_shared<fake_preference_page>(type, edited, notify);
        // on_init fills `values` and `texts` from the edited group, which the tests read straight
        // after construction.
        page->on_init();
    }
    std::shared_ptr<property_map_base<wchar_t>> group()
    {
        return edited->find_property_set(L"PS_DB_VIEWTYPES")->find_group(type_id);
    }
    // Reads a column property of the edited group back as grid_column_info; the error code it gets
    // is not checked.
    grid_column_info stored(const wchar_t* key)
    {
        int error = 0;
        return group()->get_property(key)->get_grid_column_info(error);
    }
};

TEST(preference_page, loads_boxes_texts_and_choosers)
{
    page_fixture f;
    EXPECT_EQ(f.page->values[4], 1) << "patient ID shown";
    EXPECT_EQ(f.page->values[0], 0) << "sequence hidden";
    EXPECT_EQ(f.page->values[59], 0) << "series import date hidden";
    // Box 58 gets a caption but no value, since no column stands behind it.
    EXPECT_EQ(f.page->values.count(58), 0u) << "the series report box has no column";
    EXPECT_EQ(f.page->texts[22], L"Online");
    EXPECT_EQ(f.page->texts[58], f.app->texts["DB_VTDEF_SRCOL_REPORTCNT"]);
    EXPECT_EQ(f.page->texts[70], f.app->texts["DB_VTDEF_PREF_GRP_STUDY"]);
    EXPECT_EQ(f.page->get_value(100), 2) << "STUDY_COL_DATE is the third sorting entry";
    EXPECT_EQ(f.page->get_value(101), 1) << "STUDY_COL_PID is the second focus entry";
}

// Unchecking a box clears only the column's shown flag, keeps its width, and broadcasts event 102
// once with the edited group's address as its second value. Clicking box 58, which has no column,
// writes nothing and broadcasts nothing.
TEST(preference_page, unchecking_patient_id_keeps_the_width_and_notifies_once)
{
    page_fixture f;
    event_recorder log(f.app, {102});
    const auto before = f.stored(L"STUDY_COL_PID");
    f.page->values[4] = 0;
    f.page->on_box_clicked(4);
    EXPECT_EQ(f.stored(L"STUDY_COL_PID").shown(), 0);
    EXPECT_EQ(f.stored(L"STUDY_COL_PID").width(), before.width());
    EXPECT_EQ(count_events(log, 102), 1);
    EXPECT_EQ(log.events[0].b, reinterpret_cast<std::intptr_t>(f.group().get()));
    // The default set is not touched.
    int error = 0;
    EXPECT_EQ(f.app->defaults->find_property_set(L"PS_DB_VIEWTYPES")
                  ->find_group(type_id)
                  ->get_property(L"STUDY_COL_PID")
                  ->get_grid_column_info(error)
                  .shown(),
              1);
    f.page->on_box_clicked(58);
    EXPECT_EQ(count_events(log, 102), 1) << "the series report box stores nothing";
}

TEST(preference_page, without_notify_flag_nothing_is_broadcast)
{
    // With notify flag 0 the click is still stored in the edited set; only the broadcast is left
    // out.
    page_fixture f(0);
    event_recorder log(f.app, {102});
    f.page->values[3] = 0;
    f.page->on_box_clicked(3);
    EXPECT_EQ(f.stored(L"STUDY_COL_NAME").shown(), 0);
    EXPECT_EQ(count_events(log, 102), 0);
}

TEST(preference_page, choosers)
{
    page_fixture f;
    f.group()->set_string(L"INITIAL_SORTING", L"STUDY_COL_SEX");
    // Erasing the value first makes get_value show only what load sets: a sorting key that is not
    // among the chooser's entries leaves it at -1.
    f.page->values.erase(100);
    f.page->load();
    EXPECT_EQ(f.page->get_value(100), -1) << "a column outside the list chooses nothing";

    f.page->next_choice = 2;
    // Picking entry 2 stores that entry's column key; the third caption, Date, stands for
    // STUDY_COL_DATE, and reloading selects entry 2 again.
    f.page->on_chooser_clicked(100);
    ASSERT_EQ(f.page->shown.size(), 11u);
    EXPECT_EQ(f.page->shown[2], L"Date");
    int error = 0;
    EXPECT_EQ(f.group()->get_string(L"INITIAL_SORTING", error), L"STUDY_COL_DATE");
    f.page->values.erase(100);
    f.page->load();
    EXPECT_EQ(f.page->get_value(100), 2);

    // Without "INITIAL_FOCUS" the chooser keeps its state and nothing is stored.
    f.group()->remove_property(L"INITIAL_FOCUS");
    f.page->values.erase(101);
    f.page->load();
    EXPECT_EQ(f.page->get_value(101), -1);
    f.page->next_choice = 0;
    f.page->on_chooser_clicked(101);
    EXPECT_EQ(f.group()->get_property(L"INITIAL_FOCUS"), nullptr) << "the page never creates a property";
    EXPECT_EQ(f.page->get_value(101), 0);
    // A cancelled popup changes nothing.
    f.page->next_choice = -1;
    f.page->on_chooser_clicked(100);
    EXPECT_EQ(f.group()->get_string(L"INITIAL_SORTING", error), L"STUDY_COL_DATE");
}

TEST(preference_page, codes_and_controls)
{
    // The dialog page maps codes to control ids and back: a control with no code gives -1, and a
    // code with no box gives 0, as 26 of codes 0 to 61 do.
    EXPECT_EQ(ostudies_series_icons_view_type_preference_wnd_mfc::control_of_code(4), 2211);
    EXPECT_EQ(ostudies_series_icons_view_type_preference_wnd_mfc::control_of_code(101), 2050);
    EXPECT_EQ(ostudies_series_icons_view_type_preference_wnd_mfc::control_of_code(100), 2051);
    EXPECT_EQ(ostudies_series_icons_view_type_preference_wnd_mfc::code_of_control(2457), 15);
    EXPECT_EQ(ostudies_series_icons_view_type_preference_wnd_mfc::code_of_control(9999), -1);
    page_fixture f;
    int boxes = 0;
    for (int code = 0; code < 62; ++code)
        boxes += ostudies_series_icons_view_type_preference_wnd_mfc::control_of_code(code) != 0;
    EXPECT_EQ(boxes, 36);
    // Code 58 has no column behind it, while codes 18 and 23 map to their study columns.
    EXPECT_EQ(f.page->column_of_code(58), nullptr);
    EXPECT_EQ(f.page->column_of_code(23)->key, L"STUDY_COL_STATION");
    EXPECT_EQ(f.page->column_of_code(18)->key, L"STUDY_COL_SRCNT");
}

TEST(preference_page, made_by_the_view_type)
{
    page_fixture f;
    // The view type makes its page with the edited set, the notify flag and itself as owner,
    // exactly as passed.
    auto made = f.type->create_preference_window(f.edited, 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->get_notify_flag(), 1);
    EXPECT_EQ(made->get_property_set(), f.edited);
    EXPECT_EQ(made->get_owner(), f.type);
}

TEST(preference_page, on_its_dialog)
{
    // The dialog page on resource 1226 loads the same values as the fake page and writes a click
    // through to the edited set with one broadcast; the page is destroyed before the host that
    // holds it.
    page_fixture f;
    auto host = std::make_shared<wnd>(f.app);
    ASSERT_EQ(host->create(nullptr, std::make_unique<gui_dialog>(1226), 0, true, resource_module(nullptr), 1226, L"",
                           0, 1.0),
              1);
    auto page = std::make_shared<ostudies_series_icons_view_type_preference_wnd_mfc>(f.type, f.edited, 1);
    ASSERT_EQ(page->create_page(host, true), 1);
    EXPECT_EQ(page->get_value(4), 1);
    EXPECT_EQ(page->get_value(0), 0);
    EXPECT_EQ(page->get_value(100), 2);
    EXPECT_EQ(page->get_value(72), -1);
    event_recorder log(f.app, {102});
    page->set_value(4, 0);
    page->on_box_clicked(4);
    EXPECT_EQ(f.stored(L"STUDY_COL_PID").shown(), 0);
    EXPECT_EQ(count_events(log, 102), 1);
    page->destroy_window();
    host->destroy_window();
}

} // namespace
} // namespace vemi::test
