// The 2D renderer's preferences and notices: the auto-hide resolution, the
// delayed download notice, and the annotations a clone carries.

#include "renderer_fixture.h"

#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/annotation.h"
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <thread>

namespace vemi::graphics {
namespace {

using testing::drawn_box;
using testing::grey_pixels;
using testing::is_white;
using testing::renderer_case;

// Each test gets its own temporary folder, and every renderer_case below writes its DICOM file
// into it.
struct status_test : ::testing::Test
{
    test::temp_folder folder;
};

// Counts the white pixels in the half-open rectangle [x0, x1) by [y0, y1). The tests compare the
// count with 10 to decide whether text or a ruler was drawn there, so the exact glyph shapes do
// not matter; for example, the name region 20..120 by 5..30 holds up to 2500 pixels.
int light_pixels(drawn_box& box, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += is_white(box.at(x, y)) ? 1 : 0;
    return n;
}

TEST_F(status_test, cells_below_the_auto_hide_resolution_lose_boxes_and_rulers)
{
    // Every pixel of the 64x64 frame is 0, so with the window below and a black background the
    // image itself stays dark. Light pixels can then only come from the overlays. The pixel
    // spacing gives the ruler a scale to draw.
    renderer_case c(folder, "hide.dcm", {{DCM_PixelSpacing, "0.5\\0.5"}, {DCM_PatientName, "Hidden^Name"}},
                    grey_pixels(64, 64, 1, [](int, int, int) { return 0; }));
    ASSERT_TRUE(c.opened);
    c.s.use_annotation_set(render_tool::default_annotation_set());
    // The threshold reaches the renderer through preferences: a PS set whose VIEWER group turns
    // AUTO_HIDE on with a resolution of 350, added to the application's user set before the
    // renderer is taken.
    auto general = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"General");
    auto viewer = property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
    viewer->set_uchar(L"AUTO_HIDE", 1);
    viewer->set_int(L"AUTO_HIDE_RES", 350);
    general->add_group(viewer);
    c.s.app->user_set->groups[L"PS"].push_back(general);
    renderer_2d& r = c.r();
    c.s.picture->set_window_values(10000, 10);
    r.set_background_color_bytes(0, 0, 0, 255);
    r.fit_to_view(300, 300);
    struct hide_case
    {
        int auto_hide;
        int size;
        bool shown;
    };
    // Auto-hide off at 300 shows everything. Auto-hide on at 300, below 350, hides the name and
    // ruler. Auto-hide on at 400 shows them again. get_auto_hide_resolution reports 350 only while
    // auto-hide is on and 0 otherwise.
    for (const hide_case& h : {hide_case{0, 300, true}, hide_case{1, 300, false}, hide_case{1, 400, true}}) {
        r.set_auto_hide(h.auto_hide);
        drawn_box box(r, h.size, h.size);
        EXPECT_EQ(r.get_auto_hide_resolution(), h.auto_hide ? 350 : 0);
        // The patient's name at the top left, the ruler along the bottom.
        const int name = light_pixels(box, 20, 5, 120, 30);
        const int ruler = light_pixels(box, 0, h.size - 18, h.size, h.size - 4);
        EXPECT_EQ(name > 10, h.shown) << h.auto_hide << " " << h.size;
        EXPECT_EQ(ruler > 10, h.shown) << h.auto_hide << " " << h.size;
    }
    // An error status still shows in a hidden cell.
    c.s.source->set_status(operation_result{1, 7, {}});
    r.set_auto_hide(1);
    drawn_box box(r, 300, 300);
    EXPECT_GT(light_pixels(box, 100, 140, 200, 160), 10);
}

TEST_F(status_test, the_download_notice_waits_three_seconds)
{
    renderer_case c(folder, "download.dcm", {}, grey_pixels(16, 16, 1, [](int, int, int) { return 0; }));
    ASSERT_TRUE(c.opened);
    double now = 50;
    renderer_2d& r = c.r();
    // The lambda captures now by reference, so changing now before each draw moves the renderer's
    // clock without sleeping.
    r.set_clock([&] { return now; });
    r.set_show_dicom_info(0, nullptr);
    r.set_background_color_bytes(0, 0, 0, 255);
    c.s.picture->set_window_values(10000, 10);
    // This status is set before set_current_image, so the time stamped there is the start of the
    // wait the cases measure.
    c.s.source->set_status(operation_result{8, 0, {}});
    r.set_current_image(c.s.picture); // stamps 50
    r.fit_to_view(300, 200);
    struct wait_case
    {
        double at;
        bool shown;
    };
    // The stamp is 50, so 50 and 52.9 fall inside the three seconds and show no notice. 53.0 is
    // exactly three seconds later and shows it, which makes the boundary inclusive; 60 shows it
    // too.
    for (const wait_case& w : {wait_case{50, false}, wait_case{52.9, false}, wait_case{53.0, true}, wait_case{60, true}}) {
        now = w.at;
        drawn_box box(r, 300, 200);
        EXPECT_EQ(light_pixels(box, 80, 90, 220, 110) > 10, w.shown) << w.at;
    }
}

// A minimal annotation type, so that the renderer's clone has a concrete type to copy.
class note final : public annotation
{
public:
    explicit note(const std::wstring& n) : annotation(n) {}
    // Builds a fresh note with the same name, then lets copy_from take the rest of the state from
    // this object. shared_from_this needs this note to be owned by a shared_ptr, as both notes in
    // the test are.
    std::shared_ptr<item> clone() override
    {
        auto copy = std::make_shared<note>(name);
        copy->copy_from(shared_from_this());
        return copy;
    }
};

TEST_F(status_test, a_clone_copies_the_annotations_without_the_clipboard)
{
    renderer_case c(folder, "notes.dcm", {});
    ASSERT_TRUE(c.opened);
    auto first = std::make_shared<note>(L"first");
    auto child = std::make_shared<note>(L"child");
    // Only first is added to the picture. child reaches it solely through set_parent, so finding
    // child in the copy shows that the clone walks children.
    ASSERT_EQ(c.s.picture->add_annotation(first, nullptr), 1);
    child->set_parent(first);
    // The clipboard is empty before the clone and must still be empty afterwards, so cloning must
    // not copy and paste through the manager.
    ASSERT_FALSE(c.s.app->manager->has_copied_annotations());
    const auto copy = std::dynamic_pointer_cast<renderer_2d>(c.r().clone());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(c.s.app->manager->has_copied_annotations());
    const auto& copied = copy->get_current_image()->get_annotations();
    ASSERT_EQ(copied.size(), 1u);
    // The copy holds a different object with the same name and child, and the original picture
    // keeps its single annotation.
    EXPECT_NE(copied.front(), first);
    EXPECT_EQ(copied.front()->get_name(), L"first");
    ASSERT_EQ(copied.front()->get_children().size(), 1u);
    EXPECT_EQ(copied.front()->get_children().front()->get_name(), L"child");
    EXPECT_EQ(c.s.picture->get_annotations().size(), 1u);
    // A clone made on another thread works the same.
    std::shared_ptr<renderer> elsewhere;
    // The clone runs on a worker thread, which is joined before elsewhere is read, so the checks
    // see its result.
    std::thread worker([&] { elsewhere = c.r().clone(); });
    worker.join();
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->get_current_image()->get_annotations().size(), 1u);
}

} // namespace
} // namespace vemi::graphics
