// The annotation kinds as the viewer page's toolbar and Annotations menu
// choose them: the page's mouse tool goes into the "2D" support set as the
// program registers it, the view layout hands it, with the kind chosen, to
// its containers, and presses, moves and releases go through the
// container's dispatch.  Nothing is installed by hand: before, the layout
// passed the tool without its kind and every drag drew nothing.

#include "view2d_test_files.h"

#include "support/temp_folder.h"

#include "graphics/annotations/annotation_surface.h"
#include "graphics/annotations/oannotation_2d_length_marker.h"
#include "viewer/container/container_support_set_2D.h"
#include "viewer/container/ocontainer_wnd.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vemi::view2d_testing {
namespace {

// The page type's key of its current tool in the support sets.
constexpr const wchar_t* page_tool_name = L"VIEWER_PGT";

// 256 x 256 pixels of 0.5 mm: air (0), two marks (255) whose centres are
// 200 pixels apart on row 64, and a square of 100 from (98, 150) to
// (157, 209).
std::shared_ptr<opened_series> make_marks_series(view_world& w, const std::filesystem::path& folder)
{
    const auto path = folder / "marks.dcm";
    test::write_dicom_file(path.string(),
                           {{DCM_Modality, "CT"}, {DCM_Columns, "256"}, {DCM_Rows, "256"}, {DCM_PixelSpacing, "0.5\\0.5"}},
                           {}, true, [](DcmDataset& data) {
                               std::vector<Uint8> pixels(256 * 256, 0);
                               const auto fill = [&](int r0, int r1, int c0, int c1, Uint8 v) {
                                   for (int r = r0; r < r1; ++r)
                                       for (int c = c0; c < c1; ++c)
                                           pixels[std::size_t(r * 256 + c)] = v;
                               };
                               fill(62, 67, 26, 31, 255);
                               fill(62, 67, 226, 231, 255);
                               fill(150, 210, 98, 158, 100);
                               data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), 256 * 256);
                           });
    auto image = w.open_image(path);
    if (!image)
        return nullptr;
    auto s = opened_series::create();
    s->set_image(image, 0, 1);
    return s;
}

struct annotation_view
{
    test::temp_folder folder;
    view_world w;
    std::shared_ptr<graphics::container_support_set> set;
    std::shared_ptr<view_type_2D_wnd> view;
    std::shared_ptr<viewer::ocontainer_wnd> container;
    std::shared_ptr<graphics::renderer> renderer;

    annotation_view()
    {
        // The "2D" set the program registers at start-up, and the page's
        // record of its current tool in it.
        w.app->manager->register_container_support_set(w.support, 0);
        viewer::register_container_support_set_2D(w.app);
        set = w.app->manager->find_container_support_set(L"2D");
        if (set)
            set->register_current_tool(page_tool_name, 1);
        view = w.make_view(L"L1");
        if (!view || w.layouts.empty())
            return;
        w.layouts.front()->set_current_tool_name(page_tool_name);
        view->show_series({make_marks_series(w, folder.path())});
        graphics::view_wnd::container_list containers;
        view->get_containers(containers);
        if (!containers.empty())
            container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(containers.front());
        if (container)
            container->get_box_renderer(renderer, 0);
    }
    ~annotation_view()
    {
        view.reset();
        container.reset();
        renderer.reset();
        viewer::unregister_container_support_set_2D(w.app);
    }

    // What the toolbar and the menu do: the annotation tool with the kind
    // becomes the page's mouse tool, and the layout applies it.
    void choose(const wchar_t* kind)
    {
        set->set_current_tool(page_tool_name, set->find_tool(L"IMGTOOL_SELECT_ANNOTATION"),
                              set->find_annotation_type(kind));
        w.layouts.front()->apply_current_tool();
    }
    // Box pixels of an image pixel.
    bool to_box(double px, double py, double& x, double& y)
    {
        // An annotation maps through the image it is on.
        const auto image = renderer ? renderer->get_main_image() : nullptr;
        if (!image)
            return false;
        const auto probe = std::make_shared<cloning_annotation>(L"probe");
        image->add_annotation(probe, nullptr);
        const graphics::point3 p{px / 256.0 - 0.5, 0.5 - py / 256.0, 0};
        const bool mapped = probe->image_to_window(container, 0, p, x, y) == 1;
        image->remove_annotation(probe);
        return mapped;
    }
    // A drag with the left button from one image pixel to another.
    void drag(double px0, double py0, double px1, double py1)
    {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(to_box(px0, py0, x0, y0));
        ASSERT_TRUE(to_box(px1, py1, x1, y1));
        container->dispatch_left_down(0, 0, 0, x0, y0);
        for (int step = 1; step <= 4; ++step)
            container->dispatch_mouse_move(0, 0, 0, x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4);
        container->dispatch_left_up(0, 0, 0, x1, y1);
    }
    std::vector<std::shared_ptr<graphics::annotation>> annotations() const
    {
        const auto image = renderer ? renderer->get_main_image() : nullptr;
        if (!image)
            return {};
        return {image->get_annotations().begin(), image->get_annotations().end()};
    }
};

TEST(view_type_2D_annotations, the_ruler_chosen_for_the_page_measures_100_mm_between_the_marks)
{
    annotation_view v;
    ASSERT_TRUE(v.set && v.container && v.renderer);
    v.drag(28.5, 64.5, 228.5, 64.5);
    EXPECT_TRUE(v.annotations().empty()) << "a drag before any kind is chosen selects, and makes nothing";

    v.choose(L"2D_MEASURE");
    std::shared_ptr<graphics::annotation_type> chosen;
    v.container->get_current_annotation_type(chosen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->get_id(), L"2D_MEASURE");
    v.drag(28.5, 64.5, 228.5, 64.5);
    const auto made = v.annotations();
    ASSERT_EQ(made.size(), 1u) << "the drag made no measure";
    EXPECT_EQ(made[0]->get_type()->get_id(), L"2D_MEASURE");
    std::wstring label;
    for (const auto& child : made[0]->get_children())
        if (const auto length = std::dynamic_pointer_cast<graphics::oannotation_2d_length_marker>(child))
            label = length->get_text(v.renderer);
    ASSERT_FALSE(label.empty()) << "the measure has no length marker";
    // "<length> mm" over the calibrated pixels, within a pixel's spacing.
    ASSERT_GT(label.size(), 3u);
    EXPECT_EQ(label.substr(label.size() - 3), L" mm");
    EXPECT_NEAR(std::stod(label.substr(0, label.size() - 3)), 100.0, 0.5) << std::string(label.begin(), label.end());
}

TEST(view_type_2D_annotations, the_ellipse_chosen_for_the_page_gives_the_square_s_statistics)
{
    annotation_view v;
    ASSERT_TRUE(v.set && v.container && v.renderer);
    v.choose(L"2D_ELLIPSE");
    v.drag(108, 160, 148, 200);
    const auto made = v.annotations();
    ASSERT_EQ(made.size(), 1u) << "the drag made no ellipse";
    const auto surface = std::dynamic_pointer_cast<graphics::annotation_surface>(made[0]);
    ASSERT_TRUE(surface);
    std::wstring lines[3];
    surface->build_label_texts(v.renderer, lines[0], lines[1], lines[2]);
    const std::wstring all = lines[0] + L" | " + lines[1] + L" | " + lines[2];
    const std::size_t mean = all.find(L"Mean: ");
    ASSERT_NE(mean, std::wstring::npos) << std::string(all.begin(), all.end());
    EXPECT_NEAR(std::stod(all.substr(mean + 6)), 100.0, 1.0) << std::string(all.begin(), all.end());
    const std::size_t deviation = all.find(L"SDev: ");
    ASSERT_NE(deviation, std::wstring::npos);
    EXPECT_NEAR(std::stod(all.substr(deviation + 6)), 0.0, 0.01);
    EXPECT_NE(all.find(L"Area: "), std::wstring::npos);
}

} // namespace
} // namespace vemi::view2d_testing
