// The 2D controller's sort keys and arranging, on images read from
// DCMTK-made files.
#include "order_fixture.h"

#include "platform/host_widget.h"
#include "platform/message_queue.h"
#include "support/gui_loop.h"
#include "viewer/container/controllers/arrange_parameters.h"
#include "viewer/container/controllers/container_order.h"
#include "viewer/container/controllers/dial_container_reorder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vemi::viewer::testing {
namespace {

using values = test::element_values;

// The label (Image Comments) of each renderer's image, in list order.
std::vector<std::string> labels(controller_world& w, const std::map<opened_image*, std::string>& names)
{
    // Images not in the map are written as "?", which includes null entries for placeholders.
    std::vector<std::string> out;
    for (opened_image* i : w.shown_images()) {
        const auto at = names.find(i);
        out.push_back(at == names.end() ? "?" : at->second);
    }
    return out;
}

// without_file gives an opened image created without any file, so it has no DICOM information at
// all, unlike an image whose file simply lacks the sorted element.
struct labelled
{
    std::string label;
    values tags;
    bool without_file = false;
};

// Adds one series of the images and remembers their labels.
struct order_world
{
    // All images go into one series, added in the given order, so the list starts in that order
    // before any arrange.
    explicit order_world(const std::vector<labelled>& images)
    {
        std::vector<std::shared_ptr<opened_image>> list;
        for (const auto& l : images) {
            list.push_back(l.without_file ? opened_image::create() : files.image(w, l.tags));
            names[list.back().get()] = l.label;
        }
        series = image_files::series(list);
        w.controller->add_series(series, 0, nullptr, 0);
    }
    // Runs arrange on the same world each time, so a later call starts from the order the previous
    // one left.
    std::vector<std::string> arranged(const wchar_t* type, int ascending, int separate = 0)
    {
        arrange_parameters p;
        p.sort_type = type;
        p.ascending = ascending;
        p.separate = separate;
        w.controller->arrange(p);
        return labels(w, names);
    }

    controller_world w;
    image_files files;
    std::map<opened_image*, std::string> names;
    std::shared_ptr<opened_series> series;
};

struct sort_case
{
    const char* name;
    std::vector<labelled> images;
    const wchar_t* sort_type;
    std::vector<std::string> ascending;
    std::vector<std::string> descending;
};

class ArrangeOrder : public ::testing::TestWithParam<sort_case>
{
};

// The third arrange starts from the descending order, so matching the ascending list also shows
// the sort does not depend on the order it starts from.
TEST_P(ArrangeOrder, SortsBothWays)
{
    const sort_case& c = GetParam();
    order_world o(c.images);
    ASSERT_EQ(o.w.controller->get_renderers()->size(), c.images.size());
    EXPECT_EQ(o.arranged(c.sort_type, 1), c.ascending);
    EXPECT_EQ(o.arranged(c.sort_type, 0), c.descending);
    // Series by series gives the same order for one series.
    EXPECT_EQ(o.arranged(c.sort_type, 1, 1), c.ascending);
}

// An empty or null time is left out entirely, so "" stands for a missing time element. The flag
// puts the date and time in the acquisition tags instead of the content ones.
const values date(const char* d, const char* t, const char* inst, bool acquisition = false)
{
    values v{{acquisition ? DCM_AcquisitionDate : DCM_ContentDate, d}, {DCM_InstanceNumber, inst}};
    if (t && *t)
        v.emplace(acquisition ? DCM_AcquisitionTime : DCM_ContentTime, t);
    return v;
}

values both(const char* acq_date, const char* acq_time, const char* content_date, const char* content_time,
            const char* inst)
{
    return {{DCM_AcquisitionDate, acq_date}, {DCM_AcquisitionTime, acq_time}, {DCM_ContentDate, content_date},
            {DCM_ContentTime, content_time}, {DCM_InstanceNumber, inst}};
}

// Each case lists the expected labels both ways. For example, instance numbers 3, missing, 1, 2
// sort ascending to missing, 1, 2, 3, and descending is the exact reverse. Ties on the main key
// fall back first to content time, then to instance number. Images with no acquisition date are
// ordered among themselves by content date.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArrangeOrder,
    ::testing::Values(
        sort_case{"instance_numbers_missing_first",
                   {{"3", {{DCM_InstanceNumber, "3"}}},
                    {"missing", {}},
                    {"1", {{DCM_InstanceNumber, "1"}}},
                    {"2", {{DCM_InstanceNumber, "2"}}}},
                   sort_type_instance_number,
                   {"missing", "1", "2", "3"},
                   {"3", "2", "1", "missing"}},
        sort_case{"no_dicom_information_after_missing_before_zero",
                   {{"0", {{DCM_InstanceNumber, "0"}}}, {"none", {}, true}, {"missing", {}}},
                   sort_type_instance_number,
                   {"missing", "none", "0"},
                   {"0", "none", "missing"}},
        sort_case{"content_time_to_the_second",
                   {{"10:00:05", date("20240301", "100005", "1")}, {"10:00:04", date("20240301", "100004", "2")}},
                   sort_type_content_date_time,
                   {"10:00:04", "10:00:05"},
                   {"10:00:05", "10:00:04"}},
        sort_case{"content_without_date_first_then_dates_then_times",
                   {{"day2", date("20240302", "", "1")},
                    {"no date", {{DCM_InstanceNumber, "9"}}},
                    {"day1 time", date("20240301", "080000", "3")},
                    {"day1 no time", date("20240301", "", "4")}},
                   sort_type_content_date_time,
                   {"no date", "day1 no time", "day1 time", "day2"},
                   {"day2", "day1 time", "day1 no time", "no date"}},
        sort_case{"content_equal_falls_back_to_instance_number",
                   {{"7", date("20240301", "090000", "7")}, {"5", date("20240301", "090000", "5")}},
                   sort_type_content_date_time,
                   {"5", "7"},
                   {"7", "5"}},
        sort_case{"acquisition_equal_falls_back_to_content_time",
                   {{"later content", both("20240301", "090000", "20240301", "091000", "1")},
                    {"earlier content", both("20240301", "090000", "20240301", "090500", "2")}},
                   sort_type_acquisition_date_time,
                   {"earlier content", "later content"},
                   {"later content", "earlier content"}},
        sort_case{"acquisition_and_content_equal_fall_back_to_instance_number",
                   {{"4", both("20240301", "090000", "20240301", "091000", "4")},
                    {"2", both("20240301", "090000", "20240301", "091000", "2")}},
                   sort_type_acquisition_date_time,
                   {"2", "4"},
                   {"4", "2"}},
        sort_case{"acquisition_missing_uses_content",
                   {{"acq", date("20240105", "", "1", true)},
                    {"content late", date("20240301", "", "2")},
                    {"content early", date("20240201", "", "3")}},
                   sort_type_acquisition_date_time,
                   {"content early", "content late", "acq"},
                   {"acq", "content late", "content early"}},
        sort_case{"slice_position_missing_first",
                   {{"2.5", {{DCM_SliceLocation, "2.5"}}},
                    {"missing", {}},
                    {"-1", {{DCM_SliceLocation, "-1"}}}},
                   sort_type_slice_position,
                   {"missing", "-1", "2.5"},
                   {"2.5", "-1", "missing"}}),
    [](const ::testing::TestParamInfo<sort_case>& info) { return std::string(info.param.name); });

// Both series have slice location 5 throughout, so the key ties on every pair. Any grouping of the
// result must then come from keeping each series together.
TEST(ArrangeOrder2D, EqualSlicePositionsKeepEachSeriesTogether)
{
    controller_world w;
    image_files files;
    std::map<opened_image*, std::string> names;
    std::vector<std::shared_ptr<opened_series>> series;
    for (const char* name : {"A", "B"}) {
        std::vector<std::shared_ptr<opened_image>> images;
        for (const char* inst : {"3", "1", "2"}) {
            images.push_back(files.image(w, {{DCM_SliceLocation, "5"}, {DCM_InstanceNumber, inst}}));
            names[images.back().get()] = name;
        }
        series.push_back(image_files::series(images));
    }
    // Interleave the two series' images in the list first.
    w.controller->add_series(series[0], 0, nullptr, 0);
    w.controller->add_series(series[1], 0, nullptr, 0);
    auto& list = *w.controller->get_renderers();
    std::vector<std::shared_ptr<graphics::renderer>> mixed(list.begin(), list.end());
    // Renderers are reordered in the list directly, so that an arrange which merely kept the order
    // would fail the grouping checks.
    list.assign({mixed[0], mixed[3], mixed[1], mixed[4], mixed[2], mixed[5]});
    const auto before = labels(w, names);
    ASSERT_EQ(before, (std::vector<std::string>{"A", "B", "A", "B", "A", "B"}));

    for (const int ascending : {1, 0}) {
        arrange_parameters p;
        p.sort_type = sort_type_slice_position;
        p.ascending = ascending;
        p.separate = 0;
        w.controller->arrange(p);
        const auto after = labels(w, names);
        EXPECT_EQ(after[0], after[1]);
        EXPECT_EQ(after[1], after[2]);
        EXPECT_EQ(after[3], after[4]);
        EXPECT_EQ(after[4], after[5]);
        EXPECT_NE(after[0], after[3]);
    }
}

// Checks every pair, including an image with itself and one with no elements. Each descending
// comparator must return the negated ascending result, so equal items stay 0 both ways.
TEST(ArrangeOrder2D, DescendingIsTheExactNegation)
{
    order_world o({{"a", {{DCM_InstanceNumber, "2"}, {DCM_SliceLocation, "1"}}},
                   {"b", date("20240301", "101010", "2")},
                   {"c", {}}});
    const auto& list = *o.w.controller->get_renderers();
    const std::pair<int (*)(const renderer_ptr&, const renderer_ptr&), int (*)(const renderer_ptr&, const renderer_ptr&)>
        pairs[] = {{compare_instance_number, compare_instance_number_descending},
                   {compare_content_date_time, compare_content_date_time_descending},
                   {compare_acquisition_date_time, compare_acquisition_date_time_descending},
                   {compare_slice_position, compare_slice_position_descending}};
    for (const auto& [up, down] : pairs)
        for (const auto& a : list)
            for (const auto& b : list)
                EXPECT_EQ(down(a, b), -up(a, b));
}

// Ten images with instance numbers 1 to 10.
struct ten_images
{
    // Images are added with numbers 10 down to 1, so the list starts descending and a sort by
    // instance number visibly changes it.
    ten_images()
    {
        std::vector<std::shared_ptr<opened_image>> images;
        for (int i = 10; i >= 1; --i)
            images.push_back(files.image(w, {{DCM_InstanceNumber, std::to_string(i)}}));
        series = image_files::series(images);
        w.controller->add_series(series, 0, nullptr, 0);
    }
    // Instance numbers of the renderers not hidden, in list order.
    std::vector<int> visible_numbers()
    {
        std::vector<int> out;
        for (const auto& r : *w.controller->get_renderers())
            if (!r->is_hidden())
                out.push_back(r->get_current_image()->get_opened_image()->get_instance_number());
        return out;
    }
    controller_world w;
    image_files files;
    std::shared_ptr<opened_series> series;
};

// After sorting 1 to 10, indexes 2 to 5 are kept with one skipped between each shown, a step of
// two. That leaves indexes 2 and 4, which are numbers 3 and 5, and hides the other eight.
TEST(ArrangeOrder2D, ReloadFromTwoToFiveSkippingOneLeavesTwoAndFour)
{
    ten_images t;
    const auto first = t.w.controller->get_renderers()->front();
    const int before = t.w.app->count(2822);
    arrange_parameters p;
    p.sort_type = sort_type_instance_number;
    p.reload = 1;
    p.from = 2;
    p.to = 5;
    p.skip = 1;
    t.w.controller->arrange(p);
    EXPECT_EQ(t.w.app->count(2822) - before, 2) << "once from the inner call";
    // arrange leaves the caller's reload flag as it was.
    EXPECT_EQ(p.reload, 1);
    ASSERT_EQ(t.w.controller->get_renderers()->size(), 10u);
    EXPECT_NE(t.w.controller->get_renderers()->front(), first) << "the renderers are new";
    // Sorted 1..10, the images at indexes 2 and 4 stay visible.
    EXPECT_EQ(t.visible_numbers(), (std::vector<int>{3, 5}));
    std::vector<int> hidden;
    // index counts every renderer, so hidden collects the list positions of the hidden ones.
    int index = 0;
    for (const auto& r : *t.w.controller->get_renderers())
        if (r->is_hidden())
            hidden.push_back(index++);
        else
            ++index;
    EXPECT_EQ(hidden, (std::vector<int>{0, 1, 3, 5, 6, 7, 8, 9}));
}

TEST(ArrangeOrder2D, ReloadWithoutRangeShowsAllAndRangesOutsideTheListAreIgnored)
{
    ten_images t;
    arrange_parameters p;
    p.sort_type = sort_type_instance_number;
    p.reload = 1;
    // A negative start drops the range entirely, so every image is shown whatever the skip.
    p.from = -1;
    p.to = 10;
    p.skip = 3;
    t.w.controller->arrange(p);
    EXPECT_EQ(t.visible_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // From 0 with skip 4 the step is five: indexes 0 and 5 stay visible, numbers 1 and 6, because
    // the next index, 10, lies past the end.
    p.from = 0;
    p.skip = 4;
    t.w.controller->arrange(p);
    EXPECT_EQ(t.visible_numbers(), (std::vector<int>{1, 6})) << "skip runs to the end of the list";
}

TEST(ArrangeOrder2D, UnknownSortTypeKeepsTheOrderButAnnounces)
{
    ten_images t;
    const int before = t.w.app->count(2822);
    const std::vector<std::shared_ptr<graphics::renderer>> order(t.w.controller->get_renderers()->begin(),
                                                                 t.w.controller->get_renderers()->end());
    arrange_parameters p;
    // Lower-case text is not one of the upper-case sort keys listed in SortTypesAndTheirTitles, so
    // the type is unknown.
    p.sort_type = L"instance number";
    p.separate = 0;
    t.w.controller->arrange(p);
    EXPECT_EQ(std::vector<std::shared_ptr<graphics::renderer>>(t.w.controller->get_renderers()->begin(),
                                                               t.w.controller->get_renderers()->end()),
              order);
    EXPECT_EQ(t.w.app->count(2822) - before, 1);
}

// The series has three slots and nothing in slot 1, so the controller makes a renderer for the gap
// with no image.
TEST(ArrangeOrder2D, SeparateModeWithPlaceholdersChangesNothing)
{
    controller_world w;
    image_files files;
    auto s = opened_series::create();
    s->set_image(files.image(w, {{DCM_InstanceNumber, "3"}}), 0, 3);
    s->set_image(files.image(w, {{DCM_InstanceNumber, "1"}}), 2, 3);
    s->set_status({0, 0, L""});
    w.controller->add_series(s, 0, nullptr, 0);
    ASSERT_EQ(w.controller->get_renderers()->size(), 3u);
    const auto shown = w.shown_images();
    ASSERT_EQ(shown[1], nullptr);
    arrange_parameters p;
    p.sort_type = sort_type_instance_number;
    // With separate left at its default, arrange leaves the list with the placeholder untouched.
    w.controller->arrange(p);
    EXPECT_EQ(w.shown_images(), shown);
    // All together, the placeholder (no number) comes first.
    p.separate = 0;
    w.controller->arrange(p);
    EXPECT_EQ(w.shown_images()[0], nullptr);
}

// Both guards are tried: a series still loading (status 8), then only one visible renderer.
// Neither arranges nor announces anything.
TEST(ArrangeOrder2D, NothingWhileLoadingOrWithFewerThanTwoVisible)
{
    ten_images t;
    EXPECT_EQ(t.w.controller->can_arrange(), 1);
    EXPECT_EQ(t.w.controller->has_several_images(), 1);
    const int before = t.w.app->count(2822);
    arrange_parameters p;
    p.separate = 0;
    p.sort_type = sort_type_instance_number;
    t.series->set_status({8, 0, L""});
    EXPECT_EQ(t.w.controller->can_arrange(), 0);
    t.w.controller->arrange(p);
    arrange_dialog_request request;
    // While loading, arrange_with_dialog refuses and returns 0 before any dialog.
    EXPECT_EQ(t.w.controller->arrange_with_dialog(request), 0);
    t.series->set_status({0, 0, L""});
    int left = 0;
    // Hides every renderer but the first, which holds number 10 in the starting order.
    for (const auto& r : *t.w.controller->get_renderers())
        if (left++ > 0)
            r->set_hidden(1);
    EXPECT_EQ(t.w.controller->can_arrange(), 0);
    t.w.controller->arrange(p);
    EXPECT_EQ(t.w.app->count(2822), before);
    EXPECT_EQ(t.visible_numbers(), (std::vector<int>{10}));
}

// Asks the controller to re-order its container; once the loop runs, the
// modal dialog (when one is up) is ended with `button` (1 Arrange, 2
// Cancel).  The sort type the dialog selected, -1 when no dialog ran.
int reorder_and_press(controller_world& w, int button)
{
    using namespace std::chrono_literals;
    // Stays -1 unless the dialog is found, which is how callers tell that reorder showed no
    // dialog.
    int selected = -1;
    bool looked = false;
    // A visible top-level host widget whose owner is the reorder dialog; any other window is
    // passed over.
    const auto open_dialog = []() -> dial_container_reorder* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* host = dynamic_cast<platform::host_widget*>(top); host && top->isVisible())
                if (auto* d = dynamic_cast<dial_container_reorder*>(host->owner()))
                    return d;
        return nullptr;
    };
    // Runs from the next event loop turn: inside the dialog's modal loop if one opens, otherwise
    // in the pump after reorder returns.
    vemi::testing::soon([&] {
        // The dialog shows once its modal loop runs; without one, nothing
        // comes.
        vemi::testing::pump_until([&] { return open_dialog() != nullptr; }, 2000ms);
        looked = true;
        dial_container_reorder* d = open_dialog();
        if (!d)
            return;
        selected = d->selected;
        // Sends the button's command as if it were clicked, which ends the modal loop and lets
        // reorder return.
        platform::send_command(d->handle(), button, 0, d->item(button));
    });
    // Blocks for as long as the dialog is modal.
    w.controller->reorder(w.container);
    // Without a dialog no loop ran: let the look happen now.
    vemi::testing::pump_until([&] { return looked; }, 2000ms);
    return selected;
}

TEST(ArrangeOrder2D, BusyWhileLoadingAndReorderThroughTheDialog)
{
    ten_images t;
    auto& c = *t.w.controller;
    EXPECT_FALSE(c.is_busy());
    EXPECT_TRUE(c.can_reorder());
    // Statuses 5 and 8 on the series both count as loading: busy, no reorder and no dialog.
    for (const int state : {5, 8}) {
        t.series->set_status({state, 0, L""});
        EXPECT_TRUE(c.is_busy()) << state;
        EXPECT_FALSE(c.can_reorder()) << state;
        EXPECT_EQ(reorder_and_press(t.w, 1), -1) << "no dialog while loading";
    }
    t.series->set_status({0, 0, L""});
    // An image still downloading keeps the controller busy; the order may
    // change all the same.
    const auto third = c.get_renderers()->front()->get_current_image()->get_opened_image();
    // An image status of 8 or 5 keeps the controller busy while 1 does not, yet reordering is
    // allowed in all three.
    for (const int state : {8, 5, 1}) {
        third->set_status({state, 0, L""});
        EXPECT_EQ(c.is_busy(), state != 1) << state;
        EXPECT_TRUE(c.can_reorder()) << state;
    }
    third->set_status({0, 0, L""});
    EXPECT_EQ(t.visible_numbers(), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    const int before = t.w.app->count(2822);
    // Cancel changes nothing; Arrange sorts by instance number, preselected.
    EXPECT_EQ(reorder_and_press(t.w, 2), 0);
    EXPECT_EQ(t.visible_numbers(), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(t.w.app->count(2822), before);
    // Arrange applies the preselected sort, 10..1 becomes 1..10, and one 2822 is sent.
    EXPECT_EQ(reorder_and_press(t.w, 1), 0);
    EXPECT_EQ(t.visible_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(t.w.app->count(2822), before + 1);
    // With one image left visible there is nothing to re-order.
    int left = 0;
    for (const auto& r : *c.get_renderers())
        if (left++ > 0)
            r->set_hidden(1);
    EXPECT_FALSE(c.can_reorder());
    EXPECT_EQ(reorder_and_press(t.w, 1), -1);
}

TEST(ArrangeOrder2D, SortTypesAndTheirTitles)
{
    controller_world w;
    std::list<std::wstring> keys, titles;
    // Keys and titles come back in the same order, so the first title names the instance number
    // key.
    w.controller->get_sort_orders(keys, titles);
    EXPECT_EQ(keys, (std::list<std::wstring>{L"INSTANCE NUMBER", L"CONTENT DATE TIME", L"ACQUISITION DATE TIME",
                                             L"SLICE POSITION"}));
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles.front(), w.app->get_localisation_table()["IMG_CONTROLLER_2D_REORDER_INSTNUM"]);
}

} // namespace
} // namespace vemi::viewer::testing
