// Timer 2 of the main frame: the image-loading order collected from the
// containers (event 2708), merged per series and sent once per change.

#include "app_test_support.h"

#include "app/image_loading_order.h"
#include "app/main_frame.h"
#include "core/text/localisation_table.h"
#include "entities/opened_series.h"
#include "platform/message_queue.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vemi::test {
namespace {

// The interface alone: event 2708 is answered by `answer`, other events by
// nothing; the orders passed on are recorded.
class ordering_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    // Logs every event. Only event 2708 with a list pointer in a and zero in b is answered,
    // through answer, which fills that list; the return value is 0 in every case.
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        events.push_back(event_id);
        if (event_id == 2708 && a != 0 && b == 0 && answer)
            answer(*reinterpret_cast<series_loading_priority_list*>(a));
        return 0;
    }
    void set_image_load_priority(const std::shared_ptr<opened_series>& series,
                                 const std::list<std::int32_t>& indexes) override
    {
        // Each order the pass sends, in sending order.
        sent.push_back({series, indexes});
    }

    // Weakly: the record must not keep a released series alive.
    struct order
    {
        std::weak_ptr<opened_series> series;
        std::list<std::int32_t> indexes;
    };
    // Set by the test before a pass; left empty, event 2708 adds nothing.
    std::function<void(series_loading_priority_list&)> answer;
    std::vector<int> events;
    std::vector<order> sent;

private:
    localisation_table m_table;
};

// Series number in a record_spec or sent_spec for a series nothing keeps alive.
constexpr int released = -1;

// A listener's record: series number (0..2, or `released` for a series that
// is gone), priority, indexes.
struct record_spec
{
    int series;
    std::int32_t priority;
    std::list<std::int32_t> indexes;
};

struct sent_spec
{
    int series;
    std::list<std::int32_t> indexes;
    bool operator==(const sent_spec&) const = default;
};

struct pass_spec
{
    std::vector<record_spec> answers;
    std::vector<sent_spec> expected;
};

struct order_case
{
    const char* name;
    std::vector<pass_spec> passes;
};

// Prints a sent order such as "series 0: 8 2 7" so a failed comparison is readable.
std::ostream& operator<<(std::ostream& out, const sent_spec& s)
{
    out << "series " << s.series << ":";
    for (const auto i : s.indexes)
        out << " " << i;
    return out;
}

// Each case runs its passes against one image_loading_order, so remembered orders carry between
// them. In the changed-order case, pass 3 sends {2, 1} because it differs from the remembered {1,
// 2}. The empty pass 5 sends nothing and keeps the memory, so pass 6 with {2, 1} again sends
// nothing. In the per-series case, pass 4 sends series 1 because its remembered order is {3} from
// pass 3, and sends series 2 because none was remembered for it.
TEST(image_loading_order, table_of_listener_answers_and_the_orders_sent)
{
    // Worked merges: records of priority 3 {7, 8} and priority 1 {8, 2} give 8 2 first, then 7,
    // since 8 is already there. Read unsigned, -1 is 4294967295, so 0 {5, 9} then 2 {6} then -1
    // {5} gives 5 9 6. A lone record is sent unchanged, duplicate 4 included. Across series,
    // series 0's records 2 {1, 2} and 1 {3, 1} give 3 1 2, and series 1's records 1 {9} and 0 {8}
    // give 8 9.
    const order_case cases[] = {
        {"an empty pass sends nothing", {{{}, {}}}},
        {"one record is sent as it is", {{{{0, 5, {4, 1, 4}}}, {{0, {4, 1, 4}}}}}},
        {"two records of a series merge: smaller priorities first, each index once",
         {{{{0, 3, {7, 8}}, {0, 1, {8, 2}}}, {{0, {8, 2, 7}}}}}},
        {"priorities compare unsigned: a negative one comes last",
         {{{{0, -1, {5}}, {0, 2, {6}}, {0, 0, {5, 9}}}, {{0, {5, 9, 6}}}}}},
        {"series in the order of their first record, each merged once",
         {{{{0, 2, {1, 2}}, {1, 1, {9}}, {0, 1, {3, 1}}, {2, 4, {0}}, {1, 0, {8}}},
           {{0, {3, 1, 2}}, {1, {8, 9}}, {2, {0}}}}}},
        {"records of a released series are dropped",
         {{{{released, 1, {1}}, {1, 1, {2}}, {released, 0, {3}}}, {{1, {2}}}}}},
        {"a remembered order is not sent again; a changed one is",
         {{{{0, 1, {1, 2}}}, {{0, {1, 2}}}},
          {{{0, 1, {1, 2}}}, {}},
          {{{0, 1, {2, 1}}}, {{0, {2, 1}}}},
          {{{0, 1, {2, 1}}}, {}},
          {{}, {}},
          {{{0, 1, {2, 1}}}, {}}}},
        {"a merged order equal to the remembered single one is not sent",
         {{{{0, 3, {7, 8}}, {0, 1, {8, 2}}}, {{0, {8, 2, 7}}}},
          {{{0, 1, {8, 2, 7}}}, {}},
          {{{0, 1, {8, 2}}, {0, 2, {7}}}, {}}}},
        {"orders are remembered per series",
         {{{{0, 1, {1}}, {1, 1, {2}}}, {{0, {1}}, {1, {2}}}},
          {{{1, 1, {2}}, {0, 1, {1}}}, {}},
          {{{0, 1, {1}}, {1, 1, {3}}}, {{1, {3}}}},
          {{{1, 1, {2}}, {2, 1, {2}}}, {{1, {2}}, {2, {2}}}}}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::shared_ptr<opened_series>, 3> series{opened_series::create(), opened_series::create(),
                                                             opened_series::create()};
        const auto app = std::make_shared<ordering_application>();
        image_loading_order order;
        for (std::size_t p = 0; p < c.passes.size(); ++p) {
            SCOPED_TRACE("pass " + std::to_string(p));
            const pass_spec& pass = c.passes[p];
            // Reset for each pass; the lambda reads pass and series by reference, and both are
            // alive while run_pass calls it.
            app->answer = [&](series_loading_priority_list& list) {
                EXPECT_TRUE(list.empty()) << "the listeners get an empty list";
                for (const auto& r : pass.answers) {
                    auto record = series_loading_priority::create(
                        r.series == released ? opened_series::create() : series.at(std::size_t(r.series)));
                    record->priority = r.priority;
                    record->image_indexes = r.indexes;
                    list.push_back(record);
                }
            };
            app->events.clear();
            app->sent.clear();
            order.run_pass(*app);
            // Exactly one broadcast per pass, and it is event 2708.
            EXPECT_EQ(app->events, std::vector<int>{2708});
            std::vector<sent_spec> sent;
            for (const auto& s : app->sent) {
                // Maps a sent series back to its number; one matching none of the three stays
                // released.
                int number = released;
                for (std::size_t i = 0; i < series.size(); ++i)
                    if (series[i] == s.series.lock())
                        number = int(i);
                sent.push_back({number, s.indexes});
            }
            EXPECT_EQ(sent, pass.expected);
        }
        EXPECT_LE(order.remembered().size(), series.size()) << "at most one order per series";
    }
}

TEST(image_loading_order, remembered_orders_of_released_series_are_dropped_when_a_pass_meets_them)
{
    auto kept = opened_series::create();
    auto gone = opened_series::create();
    const auto app = std::make_shared<ordering_application>();
    std::list<std::int32_t> kept_indexes{4};
    // Puts kept's record first on every pass and adds gone's while gone is still set, so the
    // remembered list starts as kept, then gone.
    app->answer = [&](series_loading_priority_list& list) {
        auto r = series_loading_priority::create(kept);
        r->image_indexes = kept_indexes;
        list.push_back(r);
        if (gone) {
            auto g = series_loading_priority::create(gone);
            g->image_indexes = {1};
            list.push_back(g);
        }
    };
    image_loading_order order;
    order.run_pass(*app);
    ASSERT_EQ(order.remembered().size(), 2u);
    ASSERT_EQ(app->sent.size(), 2u);

    gone.reset();
    // The kept series' order is found first: the walk ends before the
    // released one.
    order.run_pass(*app);
    EXPECT_EQ(order.remembered().size(), 2u);
    EXPECT_EQ(app->sent.size(), 2u) << "nothing changed";

    // A changed order replaces the remembered one; the walk still ends there.
    kept_indexes = {5, 4};
    order.run_pass(*app);
    ASSERT_EQ(app->sent.size(), 3u);
    EXPECT_EQ(app->sent.back().series.lock(), kept);
    EXPECT_EQ(app->sent.back().indexes, kept_indexes);
    ASSERT_EQ(order.remembered().size(), 2u);
    // The replacement went to the back, leaving the released series' order in front for the next
    // pass.
    EXPECT_EQ(order.remembered().back()->image_indexes, kept_indexes);

    // Now the released series' order comes first and is met.
    order.run_pass(*app);
    EXPECT_EQ(app->sent.size(), 3u);
    // Meeting the expired entry drops it; kept's unchanged {5, 4} is not sent again.
    ASSERT_EQ(order.remembered().size(), 1u);
    EXPECT_EQ(order.remembered().front()->series.lock(), kept);
}

TEST(image_loading_order, compare_loading_priority_reads_priorities_unsigned)
{
    struct compare_case
    {
        std::int32_t a;
        std::int32_t b;
        int expected;
    };
    // Priorities compare as unsigned 32-bit values: -1 is 4294967295 and beats 1, INT32_MIN is
    // 2147483648 and beats INT32_MAX 2147483647, and -2 (4294967294) is below -1.
    const compare_case cases[] = {{1, 2, -1}, {2, 1, 1}, {3, 3, 0}, {-1, 1, 1}, {0, -1, -1},
                                  {INT32_MIN, INT32_MAX, 1}, {-2, -1, -1}};
    auto series = opened_series::create();
    for (const auto& c : cases) {
        auto a = series_loading_priority::create(series);
        auto b = series_loading_priority::create(series);
        a->priority = c.a;
        b->priority = c.b;
        EXPECT_EQ(compare_loading_priority(a, b), c.expected) << c.a << " vs " << c.b;
    }
}

// The frame's timer 2 runs the pass through the application's event bus.
struct collector
{
    std::shared_ptr<opened_series> series = opened_series::create();
    int calls = 0;

    // Answers only event 2708 with a list in a: counts the call, adds one record for its series
    // with indexes 3 and 7, and returns 1. Any other event returns 0 with nothing changed.
    static int on_event(std::shared_ptr<application>&, int event_id, void* data, std::intptr_t a, std::intptr_t)
    {
        auto* self = static_cast<collector*>(data);
        if (event_id != 2708 || a == 0)
            return 0;
        ++self->calls;
        auto record = series_loading_priority::create(self->series);
        record->image_indexes = {3, 7};
        reinterpret_cast<series_loading_priority_list*>(a)->push_back(record);
        return 1;
    }
};

TEST(main_frame_loading_order, timer_2_runs_the_pass_other_timers_do_not)
{
    temp_folder folder;
    std::shared_ptr<oapplication> app = make_app(folder.path());
    main_frame::hooks hooks;
    hooks.app = [&app] { return app; };
    main_frame frame(hooks);
    ASSERT_TRUE(frame.create_frame({0, 0, 300, 200}));
    collector caught;
    app->add_listener(2708, &caught, &collector::on_event);

    // A timer other than loading_order_timer runs no pass.
    platform::send(frame.handle(), platform::wm::timer, 3, 0);
    EXPECT_EQ(caught.calls, 0);
    EXPECT_TRUE(frame.loading_order().remembered().empty());

    platform::send(frame.handle(), platform::wm::timer, main_frame::loading_order_timer, 0);
    EXPECT_EQ(caught.calls, 1);
    ASSERT_EQ(frame.loading_order().remembered().size(), 1u);
    EXPECT_EQ(frame.loading_order().remembered().front()->series.lock(), caught.series);
    EXPECT_EQ(frame.loading_order().remembered().front()->image_indexes, (std::list<std::int32_t>{3, 7}));

    // A second tick asks the listeners again, but the same order leaves one remembered entry.
    platform::send(frame.handle(), platform::wm::timer, main_frame::loading_order_timer, 0);
    EXPECT_EQ(caught.calls, 2);
    EXPECT_EQ(frame.loading_order().remembered().size(), 1u);

    // The listener points at the local collector, so it is removed before the frame and the
    // application go.
    app->remove_listener(2708, &caught);
    frame.destroy();
    app->shutdown();
}

TEST(main_frame_loading_order, no_application_no_pass)
{
    std::shared_ptr<oapplication> app;
    main_frame::hooks hooks;
    // The hook hands the frame an empty application pointer.
    hooks.app = [&app] { return app; };
    main_frame frame(hooks);
    ASSERT_TRUE(frame.create_frame({0, 0, 300, 200}));
    platform::send(frame.handle(), platform::wm::timer, main_frame::loading_order_timer, 0);
    EXPECT_TRUE(frame.loading_order().remembered().empty());
}

} // namespace
} // namespace vemi::test
