// The application events a container follows, and its calibration entry.
#include "world_fixture.h"

#include "db/preferences/annotation_set_base.h"
#include "db/preferences/property_set_base.h"
#include "entities/opened_series.h"
#include "entities/series_loading_priority.h"
#include "viewer/container/ocontainer_calibration_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vemi::viewer::testing {
namespace {

using ids = std::vector<int>;

// Turns a pointer into the integer data argument that broadcast and on_application_event carry.
// Each call site casts to a chosen base first, because with multiple inheritance a pointer
// converted through a different base can hold a different address.
std::intptr_t as_data(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Two separate worlds are used, so a's application and b's application never share listeners. A
// broadcast on a that names b's container must not repaint a. A direct call on a's container that
// names its own address repaints it exactly once and leaves b untouched.
TEST(ContainerEvents, AnnotationChangeRedrawsOnlyItsContainer)
{
    container_world a(2);
    container_world b(2);
    const int pa = a.paints();
    const int pb = b.paints();
    // The data is b's container seen as a container_wnd, so a's container is handed an address
    // that is not its own.
    a.app->broadcast(2811, as_data(static_cast<graphics::container_wnd*>(b.container.get())), 0);
    EXPECT_EQ(a.paints(), pa);
    a.container->on_application_event(2811, as_data(static_cast<graphics::container_wnd*>(a.container.get())), 0);
    EXPECT_EQ(a.paints(), pa + 1);
    EXPECT_EQ(b.paints(), pb);
}

TEST(ContainerEvents, MemoryShortageFreesTheOtherRenderersFrames)
{
    // Three renderers, with the event's data naming renderer 1. The count of entries equal to 1 in
    // each released list shows which renderers were asked to free frames: 0 and 2 once each, and 1
    // not at all.
    container_world w(3);
    const auto frames_freed = [&](int i) {
        const auto& r = w.items[std::size_t(i)]->released;
        return std::count(r.begin(), r.end(), 1);
    };
    w.app->broadcast(60, as_data(w.items[1].get()), 0);
    EXPECT_EQ(frames_freed(0), 1);
    EXPECT_EQ(frames_freed(1), 0) << "the renderer that raised it retries itself";
    EXPECT_EQ(frames_freed(2), 1);
}

TEST(ContainerEvents, LoadingOrderGivesOneRecordPerSeriesInBoxOrder)
{
    // Boxes 0 and 2 hold the same series with images 3 and 7, box 1 holds another series with
    // image 5, and box 3 gets no pending series. One record per series is expected, in the order
    // the boxes first name it: {series: 3, 7} then {other: 5}.
    container_world w(4);
    w.give_images();
    const auto series = opened_series::create();
    const auto other = opened_series::create();
    w.items[0]->image->set_pending_series(series);
    w.items[0]->image->source_index = 3;
    w.items[1]->image->set_pending_series(other);
    w.items[1]->image->source_index = 5;
    w.items[2]->image->set_pending_series(series);
    w.items[2]->image->source_index = 7;
    series_loading_priority_list list;
    w.app->broadcast(2708, as_data(&list), 0);
    EXPECT_TRUE(list.empty()) << "only while loading";
    // Once the controller reports loading, the same broadcast into the same still-empty list fills
    // it.
    w.controller->loading = 1;
    w.app->broadcast(2708, as_data(&list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front()->series.lock(), series);
    EXPECT_EQ(list.front()->image_indexes, std::list<std::int32_t>({3, 7}));
    EXPECT_EQ(list.back()->series.lock(), other);
    EXPECT_EQ(list.back()->image_indexes, std::list<std::int32_t>({5}));
}

TEST(ContainerEvents, CalibrationOfTwoHeldSeriesRefitsOnce)
{
    // The controller holds s1 and s2. Naming an unheld series changes nothing. Naming both held
    // series, in reverse order, still refits each renderer exactly once, refreshes once and
    // repaints once, rather than once per named series.
    container_world w(3);
    const auto s1 = opened_series::create();
    const auto s2 = opened_series::create();
    w.controller->series = {s1, s2};
    std::list<std::shared_ptr<opened_series>> named{opened_series::create()};
    w.app->broadcast(2709, as_data(&named), 0);
    EXPECT_TRUE(w.items[0]->fits.empty()) << "a series it does not hold";
    named = {s2, s1};
    const int before = w.paints();
    w.app->broadcast(2709, as_data(&named), 0);
    for (const auto& r : w.items) {
        ASSERT_EQ(r->fits.size(), 1u) << r->id;
        EXPECT_EQ(r->refreshes, 1);
    }
    double x = 0, y = 0, width = 0, height = 0;
    // The fit is checked against the width and height of box 0's rectangle, so every box is
    // expected to share that size here.
    w.container->get_box_rect(0, x, y, width, height);
    EXPECT_EQ(w.items[2]->fits[0], std::make_pair(width, height));
    EXPECT_EQ(w.paints(), before + 1);
    // The log keeps both 2709 broadcasts and a single 2810 raised by the one refit.
    EXPECT_EQ(w.events(), ids({2709, 2709, 2810}));
}

TEST(ContainerEvents, FontPreferencesRedrawUnlessBothFontsAreOwn)
{
    container_world w(2);
    // Two property sets that differ only in their id; only the PS_FONTS_COLORS one triggers a
    // redraw through event 102.
    const auto fonts = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_FONTS_COLORS", L"");
    const auto general = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"");
    const auto data = [](const auto& set) {
        return as_data(static_cast<db::preference_item_base<wchar_t>*>(set.get()));
    };
    int before = w.paints();
    w.app->broadcast(102, data(general), 0);
    EXPECT_EQ(w.paints(), before);
    w.app->broadcast(102, data(fonts), 0);
    EXPECT_EQ(w.paints(), before + 1);
    w.app->broadcast(101, 0, 0);
    EXPECT_EQ(w.paints(), before + 2);
    // Once fonts 0 and 1 are both set on the container, neither event 102 with the font set nor
    // event 101 repaints it.
    w.container->set_font(0, L"Serif", 9);
    w.container->set_font(1, L"Serif", 9);
    before = w.paints();
    w.app->broadcast(102, data(fonts), 0);
    w.app->broadcast(101, 0, 0);
    EXPECT_EQ(w.paints(), before);
}

// A saved annotation set redraws the containers that draw it: the set in
// use or another copy of the same item (same id); another set changes
// nothing.
TEST(ContainerEvents, AChangedAnnotationSetRedrawsTheContainersThatDrawIt)
{
    // The container draws the set shown in box 1. A second object with the same id still triggers
    // a redraw, so sets are matched by id and not by pointer.
    container_world w(2);
    const auto make = [](const wchar_t* id) {
        return db::oannotation_set_base_1_0_0_0<wchar_t>::create(L"AS", L"1.0.0.0", id, L"Texts");
    };
    const auto shown = make(L"PREF1");
    const auto copy = make(L"PREF1");
    const auto other = make(L"PREF2");
    const auto data = [](const auto& set) {
        return as_data(static_cast<db::item_base<wchar_t>*>(set.get()));
    };
    w.container->set_show_image_info(1, shown, 0, 0);
    int before = w.paints();
    w.app->broadcast(102, data(other), 0);
    EXPECT_EQ(w.paints(), before);
    w.app->broadcast(102, data(shown), 0);
    EXPECT_EQ(w.paints(), before + 1);
    w.app->broadcast(102, data(copy), 0);
    EXPECT_EQ(w.paints(), before + 2);
}

// A calibration window that answers without a dialog.
class scripted_calibration final : public ocontainer_calibration_wnd
{
public:
    // Both base arguments are null; the overrides below keep the window from touching any real
    // control.
    explicit scripted_calibration(int answer) : ocontainer_calibration_wnd(nullptr, nullptr), m_answer(answer) {}
    // Returns the scripted answer in place of a modal dialog. The test uses 0 as the Cancel answer
    // and 1 as the accepting one.
    int do_modal(const std::shared_ptr<base_wnd>&) override { return m_answer; }
    void enable_control(int, bool) override {}
    void set_control_text(int, const std::wstring&) override {}
    void get_control_text(int, std::wstring& out) override { out.clear(); }
    void set_check(int, int) override {}
    // Every control reads as having check state -1.
    int get_check(int) override { return -1; }

private:
    int m_answer;
};

TEST(ContainerCalibration, ControllerFirstThenTheWindow)
{
    // can_calibrate needs calibration_supported and no load in progress. run_calibration returns
    // false only when calibration cannot start.
    container_world w(2);
    w.controller->series = {opened_series::create()};
    EXPECT_EQ(w.container->can_calibrate(), 0);
    EXPECT_FALSE(w.container->run_calibration());
    w.controller->calibration_supported = 1;
    EXPECT_EQ(w.container->can_calibrate(), 1);
    w.controller->loading = 1;
    EXPECT_EQ(w.container->can_calibrate(), 0) << "not while loading";
    w.controller->loading = 0;

    int made = 0;
    int answer = 0;
    // The factory hook counts how many windows are built. answer is captured by reference, so
    // setting it later changes the next window's reply.
    w.container->make_calibration = [&] {
        ++made;
        return std::make_shared<scripted_calibration>(answer);
    };
    // When the controller calibrates itself, run_calibration succeeds without building a window.
    w.controller->calibrates_itself = 1;
    EXPECT_TRUE(w.container->run_calibration());
    EXPECT_EQ(made, 0) << "the controller handled it";
    w.controller->calibrates_itself = 0;
    EXPECT_TRUE(w.container->run_calibration()) << "true also after Cancel";
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(w.events().empty());
    answer = 1;
    EXPECT_TRUE(w.container->run_calibration());
    // An accepted window gives the same 2709 then 2810 sequence that a calibration broadcast
    // produces.
    EXPECT_EQ(w.events(), ids({2709, 2810})) << "the container itself refits";
}

} // namespace
} // namespace vemi::viewer::testing
