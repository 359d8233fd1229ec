// Dropping opened studies and series on a container: the order of a
// study's series by the "SORTSR" preference, the refill, and the drop
// target's reading of dragged tokens.
#include "order_fixture.h"

#include "../host_fixture.h"

#include "core/values/date_time.h"
#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "entities/opened_study.h"
#include "gui/dragged_entities.h"
#include "platform/drag_drop.h"
#include "platform/input_simulation.h"
#include "support/gui_loop.h"
#include "viewer/container/container_drop_target.h"
#include "viewer/container/opened_series_order.h"

#include <gtest/gtest.h>

#include <optional>

namespace vemi::viewer::testing {
namespace {

// A preference set whose "SORTSR" is `value` (none when empty).
std::shared_ptr<db::preference_set_base<wchar_t>> sort_preferences(std::optional<int> value)
{
    auto prefs = db::preference_set_base<wchar_t>::create();
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"");
    auto group = property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
    // With no value the group is left without "SORTSR", so the missing_orders_by_date case sees
    // how a drop behaves when the preference is absent; a given value is cast to one byte.
    if (value)
        group->set_uchar(L"SORTSR", std::uint8_t(*value));
    set->add_group(group);
    prefs->groups[L"PS"].push_back(set);
    return prefs;
}

// The number is kept as text, so numeric, non-numeric and over-long numbers can all be tried.
struct series_fields
{
    std::wstring number;
    int year = 0; // 0: no date and time
};

// A study of received one-image series, each with a record.
struct study_world
{
    // Each entry becomes a received series of one image with instance number 1 and a record
    // holding its number, plus a date of 1 June at noon of its year when the year is non-zero. The
    // series join the study in the given order and are kept in `series` so single ones can be
    // dropped too.
    explicit study_world(const std::vector<series_fields>& wanted)
    {
        study = opened_study::create();
        for (const auto& fields : wanted) {
            auto s = image_files::series({files.image(w, {{DCM_InstanceNumber, "1"}})});
            auto record = db::series_base::create();
            record->series_number = fields.number;
            if (fields.year)
                record->series_date.set_date_and_time(fields.year, 6, 1, 12, 0, 0);
            s->set_record(record);
            study->add_series(s);
            series.push_back(s);
        }
    }
    // Reads the series the controller now holds, in its order. This dereferences each record, so
    // it relies on every shown series having one, as all series built here do.
    std::vector<std::wstring> shown_numbers()
    {
        graphics::container_controller::series_list list;
        w.controller->get_series_list(list);
        std::vector<std::wstring> out;
        for (const auto& s : list)
            out.push_back(s->get_record()->series_number);
        return out;
    }
    controller_world w;
    image_files files;
    std::shared_ptr<opened_study> study;
    std::vector<std::shared_ptr<opened_series>> series;
};

// One study drop: the "SORTSR" value in force, the series of the study in arrival order, and the
// series numbers expected on screen afterwards.
struct drop_case
{
    const char* name;
    std::optional<int> sortsr;
    std::vector<series_fields> series;
    std::vector<std::wstring> shown;
};

class DropStudy : public ::testing::TestWithParam<drop_case>
{
};

TEST_P(DropStudy, AddsTheSeriesInThePreferredOrder)
{
    const drop_case& c = GetParam();
    study_world s(c.series);
    // The preference is set before the drop, because the study's series are ordered when it is
    // dropped.
    s.w.app->user_set = sort_preferences(c.sortsr);
    // Something shown before goes.
    auto old = image_files::series({s.files.image(s.w, {})});
    s.w.controller->add_series(old, 0, nullptr, 0);
    // Broadcasts of message 2822 are counted once the old series is in, so that an equal count
    // after the drop shows the study drop itself sent none.
    const int announced = s.w.app->count(2822);

    // Kind 1 marks a study; a study is accepted only with that kind, as
    // OtherKindsAndEntitiesAreRefused checks.
    ASSERT_EQ(s.w.container->can_drop_opened_entity(s.study, 1), 1);
    EXPECT_EQ(s.w.container->drop_opened_entity(s.study, 1), 1);
    EXPECT_EQ(s.shown_numbers(), c.shown);
    EXPECT_EQ(s.w.controller->contains_series(old), 0);
    EXPECT_EQ(s.w.app->downloads_started, 1);
    EXPECT_EQ(s.w.app->count(2822), announced) << "a study is added without notifying";
}

// SORTSR 1 compares numbers as numbers, giving 1, 2, 10 rather than the text order 1, 10, 2.
// SORTSR 2, 0 and a missing value all order by date, newest first: 2022, 2020, 2019 gives 2, 10,
// 1, and undated series go last. The 20-digit runs sort at the two ends without wrapping, and "x"
// falls between the negative one and 5.
INSTANTIATE_TEST_SUITE_P(
    Preference, DropStudy,
    ::testing::Values(
        drop_case{"numbers_are_numeric", 1, {{L"10", 2020}, {L"2", 2021}, {L"1", 2019}}, {L"1", L"2", L"10"}},
        drop_case{"two_orders_by_date", 2, {{L"10", 2020}, {L"2", 2022}, {L"1", 2019}}, {L"2", L"10", L"1"}},
        drop_case{"zero_newest_first_undated_last", 0, {{L"10", 0}, {L"2", 2018}, {L"1", 2023}}, {L"1", L"2", L"10"}},
        drop_case{"missing_orders_by_date", std::nullopt, {{L"3", 2001}, {L"4", 2003}}, {L"4", L"3"}},
        drop_case{"long_digit_runs_saturate", 1,
                  {{L"99999999999999999999", 0}, {L"5", 0}, {L"-99999999999999999999", 0}, {L"x", 0}},
                  {L"-99999999999999999999", L"x", L"5", L"99999999999999999999"}},
        drop_case{"one_series_ignores_the_preference", 1, {{L"7", 0}}, {L"7"}}),
    [](const ::testing::TestParamInfo<drop_case>& info) { return std::string(info.param.name); });

// The two comparisons place a series without a record at opposite ends. By date it comes after one
// with a record (1); by number it comes before (-1). Two series without records compare equal.
TEST(DropOnContainer, SeriesComparisonsPlaceMissingRecords)
{
    auto with = opened_series::create();
    with->set_record(db::series_base::create());
    auto without = opened_series::create();
    EXPECT_EQ(compare_series_by_date(without, with), 1);
    EXPECT_EQ(compare_series_by_date(with, without), -1);
    EXPECT_EQ(compare_series_by_date(without, without), 0);
    EXPECT_EQ(compare_series_by_number(without, with), -1);
    EXPECT_EQ(compare_series_by_number(with, without), 1);
    EXPECT_EQ(compare_series_by_number(without, without), 0);
}

// Kind 2 drops a single series. It replaces what was shown and is announced with 2822, unlike a
// study, and starts no download.
TEST(DropOnContainer, ASeriesReplacesEverythingAndIsAnnounced)
{
    study_world s({{L"1", 0}, {L"2", 0}});
    s.w.controller->add_series(s.series[0], 0, nullptr, 0);
    const int announced = s.w.app->count(2822);
    EXPECT_EQ(s.w.container->can_drop_opened_entity(s.series[1], 2), 1);
    EXPECT_EQ(s.w.container->drop_opened_entity(s.series[1], 2), 1);
    EXPECT_EQ(s.shown_numbers(), (std::vector<std::wstring>{L"2"}));
    EXPECT_GT(s.w.app->count(2822), announced);
    EXPECT_EQ(s.w.app->downloads_started, 0);
}

// Kind 3 is refused for anything. A study with the series kind, a series with the study kind and a
// null entity are refused as well, and a refused drop adds no renderer.
TEST(DropOnContainer, OtherKindsAndEntitiesAreRefused)
{
    study_world s({{L"1", 0}});
    EXPECT_EQ(s.w.container->can_drop_opened_entity(s.study, 3), 0);
    EXPECT_EQ(s.w.container->can_drop_opened_entity(s.study, 2), 0) << "a study is no series";
    EXPECT_EQ(s.w.container->can_drop_opened_entity(s.series[0], 1), 0);
    EXPECT_EQ(s.w.container->can_drop_opened_entity(nullptr, 1), 0);
    EXPECT_EQ(s.w.container->drop_opened_entity(s.study, 3), 0);
    EXPECT_EQ(s.w.container->drop_opened_entity(nullptr, 2), 0);
    EXPECT_TRUE(s.w.controller->get_renderers()->empty());
}

// The drop target of a container dialog in a real window.
struct target_world
{
    target_world() : host(200, 150, 2) {}
    // Drag data in the opened-entity format, holding a token for the entity together with its
    // kind, as a real drag would carry it.
    platform::drag_drop::data dragged(const std::shared_ptr<object>& entity, std::uint32_t kind)
    {
        return {opened_entity_drag_format, encode_dragged_entity(std::static_pointer_cast<void>(entity), kind)};
    }
    host_setup host;
};

// The target resolves the dragged token only on drag_over and drop; drag_enter answers copy even
// for a token it will later refuse.
TEST(DropTarget, ResolvesTokensAndIgnoresStaleOnesAndOtherData)
{
    target_world t;
    ASSERT_TRUE(t.host.dialog());
    ole_drop_target_for_opened_entity target(t.host.dialog());
    namespace dd = platform::drag_drop;

    auto series = opened_series::create();
    const auto data = t.dragged(series, 2);
    EXPECT_EQ(target.drag_enter(data, 0, {}, dd::effect::copy), dd::effect::copy);
    EXPECT_EQ(target.drag_over(0, {}, dd::effect::copy), dd::effect::copy);

    // A token whose series has gone: no effect.
    auto gone = opened_series::create();
    const auto stale = t.dragged(gone, 2);
    // The token outlives its series: once the last owner is released the token resolves to
    // nothing, and the target must refuse it.
    gone.reset();
    EXPECT_EQ(target.drag_enter(stale, 0, {}, dd::effect::copy), dd::effect::copy);
    EXPECT_EQ(target.drag_over(0, {}, dd::effect::copy), dd::effect::none);
    EXPECT_EQ(target.drop(stale, 0, {}, dd::effect::copy), dd::effect::none);
    // clears counts the host controller's clears; zero means no refused drop reached the
    // container.
    EXPECT_EQ(t.host.controller->clears, 0);

    // A token nobody issued, a wrong kind, another format: no effect.
    const dd::data forged{opened_entity_drag_format, {0xEF, 0xBE, 0xAD, 0xDE, 2, 0, 0, 0}};
    auto wrong_kind = data;
    // Changing this byte turns the token's kind from 2 to 1. The token itself is real, but the
    // kind no longer matches what it was issued with.
    wrong_kind.bytes[4] = 1;
    const dd::data file{"text/uri-list", {'f', 'i', 'l', 'e'}};
    // drag_enter's answer is not checked here; only drag_over and drop must answer none for each
    // of these.
    for (const auto& d : {forged, wrong_kind, file}) {
        target.drag_enter(d, 0, {}, dd::effect::copy);
        EXPECT_EQ(target.drag_over(0, {}, dd::effect::copy), dd::effect::none);
        EXPECT_EQ(target.drop(d, 0, {}, dd::effect::copy), dd::effect::none);
    }
    EXPECT_EQ(t.host.controller->clears, 0);

    // A detached target answers nothing.
    target.detach();
    target.drag_enter(data, 0, {}, dd::effect::copy);
    EXPECT_EQ(target.drag_over(0, {}, dd::effect::copy), dd::effect::none);
    EXPECT_EQ(target.drop(data, 0, {}, dd::effect::copy), dd::effect::none);
    EXPECT_EQ(t.host.controller->clears, 0);
}

TEST(DropTarget, ADraggedSeriesDroppedOnTheDialogRefillsTheContainer)
{
    target_world t;
    platform::window* drop_here = t.host.dialog();
    ASSERT_TRUE(drop_here);
    // Lets the dialog window appear and settle on screen before the drag starts.
    vemi::testing::pump_for(std::chrono::milliseconds(20));
    auto series = opened_series::create();
    // do_drag runs its own modal loop until the drop, so the mouse moves are queued to run inside
    // that loop. Two moves over the dialog and a release there complete the drop.
    vemi::testing::soon([&] {
        namespace simulate = platform::simulate;
        simulate::mouse(simulate::mouse_action::move, drop_here->client_to_screen({40, 50}));
        simulate::mouse(simulate::mouse_action::move, drop_here->client_to_screen({50, 50}));
        simulate::mouse(simulate::mouse_action::left_up, drop_here->client_to_screen({50, 50}));
    });
    EXPECT_EQ(platform::drag_drop::do_drag(t.dragged(series, 2), platform::drag_drop::effect::copy),
              platform::drag_drop::effect::copy);
    // One clear shows the dropped series reached the container through the real drag and drop
    // path.
    EXPECT_EQ(t.host.controller->clears, 1);
}

} // namespace
} // namespace vemi::viewer::testing
