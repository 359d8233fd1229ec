// Presets of a container: which images take a change, what the getters
// report, the propagation flags, the manual entry and the refresh after a
// preset item changed.
#include "world_fixture.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/window_level_base.h"
#include "graphics/containers/container_propagate_item.h"
#include "viewer/container/ocontainer_manual_window_level_wnd.h"

#include <gtest/gtest.h>

#include <limits>

namespace vemi::viewer::testing {
namespace {

using ids = std::vector<int>;
// get_window_level writes this value to both outputs when the selected windows differ, as the
// exact-comparison test checks.
constexpr double largest = std::numeric_limits<double>::max();

// A manual window level window that answers without a dialog.
class scripted_window_level final : public ocontainer_manual_window_level_wnd
{
public:
    // The base window gets no parent and the opening values. Those values are also kept in
    // opened_centre and opened_width so tests can see where the container opened the dialog. The
    // answer and the new window are fixed up front.
    scripted_window_level(double c, double w, int answer, double new_centre, double new_width)
        : ocontainer_manual_window_level_wnd(nullptr, c, w), opened_centre(c), opened_width(w), m_answer(answer),
          m_centre(new_centre), m_width(new_width)
    {
    }
    // The owner argument is ignored. A nonzero answer writes the scripted window into the base's
    // centre and width before returning, as an accepted dialog would. A zero answer leaves them at
    // the opening values, like a cancel.
    int do_modal(const std::shared_ptr<base_wnd>&) override
    {
        if (m_answer) {
            centre = m_centre;
            width = m_width;
        }
        return m_answer;
    }
    // The control hooks do nothing, so no real window or controls are needed. get_control_text
    // always hands back an empty string.
    void set_control_text(int, const std::wstring&) override {}
    void get_control_text(int, std::wstring& out) override { out.clear(); }
    void focus_control(int) override {}
    double opened_centre, opened_width;

private:
    int m_answer;
    double m_centre, m_width;
};

// Six boxes, each image set to centre 40 and width 400, and a propagation item named "p" attached.
// A change can therefore be told from an untouched image by its centre.
struct preset_world : container_world
{
    preset_world() : container_world(6)
    {
        give_images();
        for (const auto& r : items)
            r->image->set_window_values(40, 400);
        item = graphics::container_propagate_item::create(nullptr, L"p");
        container->set_propagate_item(item);
    }
    // The flags of the item's "WL" property decide, together with the selection, which images
    // set_window_level changes in the tests below.
    void set_wl_flags(int flags) { item->find_property(L"WL")->flags = flags; }
    std::shared_ptr<graphics::container_propagate_item> item;
};

// With flags 0 and nothing selected, the call changes no image. It still reports the container in
// the touched list, repaints and sends event 2822.
TEST(ContainerPresets, NoSelectionAndNoPropagationFlagsChangesNoImage)
{
    preset_world w;
    w.set_wl_flags(0);
    const int before = w.paints();
    ocontainer_wnd::container_list touched;
    w.container->set_window_level(10, 100, 0, 1, &touched, 1);
    for (const auto& r : w.items)
        EXPECT_EQ(r->image->window_center, 40) << r->id;
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched.front(), w.container);
    EXPECT_GT(w.paints(), before) << "redrawn all the same";
    EXPECT_EQ(w.events(), ids({2822}));
}

// Nothing is selected, but the WL flags carry bit 1 (with 32). Only the active renderer, which is
// box 0's when nothing is selected, takes centre 10 and width 100.
TEST(ContainerPresets, NoSelectionWithFlagOneChangesTheActiveRenderer)
{
    preset_world w;
    w.set_wl_flags(1 | 32);
    w.container->set_window_level(10, 100, 0, 0, nullptr, 0);
    EXPECT_EQ(w.items[0]->image->window_center, 10) << "box 0's renderer is the active one";
    EXPECT_EQ(w.items[0]->image->window_width, 100);
    for (std::size_t i = 1; i < w.items.size(); ++i)
        EXPECT_EQ(w.items[i]->image->window_center, 40) << i;
    // This call, with different trailing arguments from the first test, sends no events.
    EXPECT_TRUE(w.events().empty());
}

// Flags are 0, yet the selected renderers 2 and 4 take centre -5 and the other four keep 40.
TEST(ContainerPresets, SelectedRenderersTakeTheChange)
{
    preset_world w;
    w.set_wl_flags(0);
    w.items[2]->set_selected(1);
    w.items[4]->set_selected(1);
    w.container->set_window_level(-5, 50, 0, 0, nullptr, 0);
    for (const auto& r : w.items)
        EXPECT_EQ(r->image->window_center, r->id == 2 || r->id == 4 ? -5 : 40) << r->id;
}

// One row of the colour table test. The first and second fields pick box 0's and box 1's table.
struct mixed_case
{
    int first, second; // 0 none, 1 item a, 2 item b
    int expect;        // 0 empty, 1 item a
    // The value get_color_lut must write to its mixed out-parameter.
    int mixed;
};

class ContainerPresetMixed : public ::testing::TestWithParam<mixed_case>
{
};

// a and b are built from identical values but are separate objects. The rows show get_color_lut
// compares pointers. {1,2} gives no table and mixed 1, {1,1} gives a and mixed 0, a table next to
// none is mixed, and two empty boxes give no table and mixed 0.
TEST_P(ContainerPresetMixed, CompareByIdentity)
{
    const mixed_case c = GetParam();
    preset_world w;
    const auto a = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"a", L"Hot");
    const auto b = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"a", L"Hot");
    const auto pick = [&](int which) -> graphics::image::color_lut_ptr {
        return which == 1 ? a : which == 2 ? b : nullptr;
    };
    w.items[0]->image->set_color_lut(pick(c.first));
    w.items[1]->image->set_color_lut(pick(c.second));
    w.items[0]->set_selected(1);
    w.items[1]->set_selected(1);
    w.container->set_propagate_item(nullptr);
    // out starts as b and mixed as -1, so both are seen to be overwritten. b is never a valid
    // answer.
    graphics::image::color_lut_ptr out = b;
    int mixed = -1;
    w.container->get_color_lut(out, &mixed);
    EXPECT_EQ(out, c.expect ? a : nullptr);
    EXPECT_EQ(mixed, c.mixed);
}

INSTANTIATE_TEST_SUITE_P(Table, ContainerPresetMixed,
                         ::testing::Values(mixed_case{1, 1, 1, 0}, mixed_case{1, 2, 0, 1}, mixed_case{1, 0, 0, 1},
                                           mixed_case{0, 1, 0, 1}, mixed_case{0, 0, 0, 0}));

// Two selected images at 40/400 agree and return true. Widening one to 401 is enough to disagree,
// with no tolerance, and both outputs become the largest double. With nothing selected there is no
// target and the result is false.
TEST(ContainerPresets, WindowLevelComparesExactly)
{
    preset_world w;
    w.container->set_propagate_item(nullptr);
    w.items[0]->set_selected(1);
    w.items[1]->set_selected(1);
    double c = 0, wd = 0;
    EXPECT_TRUE(w.container->get_window_level(c, wd));
    EXPECT_EQ(c, 40);
    EXPECT_EQ(wd, 400);
    w.items[1]->image->set_window_values(40, 401);
    EXPECT_FALSE(w.container->get_window_level(c, wd));
    EXPECT_EQ(c, largest);
    EXPECT_EQ(wd, largest);
    // Passing no renderer to keep deselects every box.
    w.container->deselect_all_but(0, 0, nullptr, nullptr, nullptr);
    EXPECT_FALSE(w.container->get_window_level(c, wd)) << "no target";
}

// With a null preset, the second argument decides: 0 leaves the selected image's explicit window
// and 1 unsets it. The unselected box 1 keeps 40 either way.
TEST(ContainerPresets, EmptyPresetWithResetOneAndZero)
{
    preset_world w;
    w.container->set_propagate_item(nullptr);
    w.items[0]->set_selected(1);
    w.container->set_window_level_preset(nullptr, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(w.items[0]->image->window_center, 40) << "reset 0 keeps the explicit window";
    w.container->set_window_level_preset(nullptr, 1, 0, 0, nullptr, 0);
    EXPECT_EQ(w.items[0]->image->window_center, graphics::image::not_set) << "reset 1 unsets it";
    EXPECT_EQ(w.items[1]->image->window_center, 40);
}

TEST(ContainerPresets, ManualEntryOpensAt50And200WithoutACommonWindow)
{
    preset_world w;
    w.container->set_propagate_item(nullptr);
    std::shared_ptr<scripted_window_level> opened;
    // The factory hook replaces the real dialog with the scripted one and keeps it for inspection.
    w.container->make_window_level = [&](double c, double wd) {
        opened = std::make_shared<scripted_window_level>(c, wd, 1, 12.5, 99);
        return opened;
    };
    // Box 3 at 1/2 and box 4 at 40/400 share no window, so the dialog opens at 50/200. Accepting
    // writes 12.5/99 to both selected images and sends 2822 once.
    w.items[3]->set_selected(1);
    w.items[3]->image->set_window_values(1, 2);
    w.items[4]->set_selected(1);
    EXPECT_TRUE(w.container->edit_window_level());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->opened_centre, 50);
    EXPECT_EQ(opened->opened_width, 200);
    EXPECT_EQ(w.items[3]->image->window_center, 12.5);
    EXPECT_EQ(w.items[4]->image->window_width, 99);
    EXPECT_EQ(w.events(), ids({2822}));

    // Both selected images now share 12.5/99, so the dialog opens there. The cancelled answer
    // makes edit_window_level return false and leaves the images alone.
    w.container->make_window_level = [&](double c, double wd) {
        opened = std::make_shared<scripted_window_level>(c, wd, 0, 1, 1);
        return opened;
    };
    EXPECT_FALSE(w.container->edit_window_level()) << "cancelled";
    EXPECT_EQ(opened->opened_centre, 12.5) << "the common window";
    EXPECT_EQ(w.items[3]->image->window_center, 12.5);
}

TEST(ContainerPresets, ItemChangeRefreshesOnlyWhenUsed)
{
    preset_world w;
    // Two window level items of the same type. Only used is attached to an image, and only on box
    // 5.
    const auto used = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"u", L"Used");
    const auto unused = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"n", L"Unused");
    used->set_center(30);
    used->set_width(300);
    w.items[5]->image->set_window_level(used, 0); // on a later page
    int before = w.paints();
    // The item travels as a preference_item_base pointer packed into an integer. The static_cast
    // to the base comes first because a derived-to-base conversion may change the pointer value.
    w.app->broadcast(102, reinterpret_cast<std::intptr_t>(
                              static_cast<db::preference_item_base<wchar_t>*>(unused.get())), 0);
    EXPECT_EQ(w.paints(), before) << "nothing uses it";
    // After the used item's centre moves to 35, its broadcast updates box 5 and repaints once,
    // while the current page stays 0.
    used->set_center(35);
    w.app->broadcast(102, reinterpret_cast<std::intptr_t>(static_cast<db::preference_item_base<wchar_t>*>(used.get())),
                     0);
    EXPECT_EQ(w.items[5]->image->window_center, 35);
    EXPECT_EQ(w.paints(), before + 1) << "the current page once";
    EXPECT_EQ(w.container->get_current_page(), 0);
}

} // namespace
} // namespace vemi::viewer::testing
