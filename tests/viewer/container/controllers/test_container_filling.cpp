// A container filling from a 300-slice series as its images arrive: saved as
// PNGs beside the test output (container_filling_1_placeholders.png,
// container_filling_2_arriving.png, container_filling_3_filled.png).

#include "preload_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vemi::viewer::testing {
namespace {

constexpr int slices = 300;
constexpr int side = 64;

// Slice `z` of a CT phantom: a water disc in air with a bone ring and an
// insert that grows with z, signed 16-bit.
std::shared_ptr<opened_image> phantom_slice(preload_world& w, int z)
{
    const auto path = w.folder.path("slice" + std::to_string(z) + ".dcm");
    test::write_dicom_file(path.string(),
                           {{DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.9.8." + std::to_string(z + 1)},
                            {DCM_Modality, "CT"},
                            {DCM_InstanceNumber, std::to_string(z + 1)},
                            {DCM_WindowCenter, "40"},
                            {DCM_WindowWidth, "400"},
                            {DCM_RescaleIntercept, "0"},
                            {DCM_RescaleSlope, "1"},
                            {DCM_Columns, std::to_string(side)},
                            {DCM_Rows, std::to_string(side)}},
                           {}, false, [z](DcmDataset& d) {
                               d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
                               d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
                               d.putAndInsertUint16(DCM_BitsAllocated, 16);
                               d.putAndInsertUint16(DCM_BitsStored, 16);
                               d.putAndInsertUint16(DCM_HighBit, 15);
                               d.putAndInsertUint16(DCM_PixelRepresentation, 1);
                               std::vector<Sint16> pixels(std::size_t(side) * side);
                               const double insert = 4 + 12.0 * z / slices;
                               for (int y = 0; y < side; ++y)
                                   for (int x = 0; x < side; ++x) {
                                       const double r = std::hypot(x - side / 2.0, y - side / 2.0);
                                       const double q = std::hypot(x - side / 2.0 - 8, y - side / 2.0 + 6);
                                       Sint16 v = -1000;
                                       if (r < 28)
                                           v = r > 25 ? 900 : Sint16(q < insert ? 200 : 20);
                                       pixels[std::size_t(y * side + x)] = v;
                                   }
                               d.putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<const Uint16*>(pixels.data()),
                                                         static_cast<unsigned long>(pixels.size()));
                           });
    auto file = w.app->dicom->create_file();
    if (!file || !file->load(path.wstring(), 0, 0))
        return nullptr;
    auto i = opened_image::create();
    i->set_file(file, 1, -1, -1, 0);
    i->set_status(operation_result{0, 0, {}});
    return i;
}

// The centre pixel of box `box`.
std::array<int, 3> box_centre(preload_world& w, int box)
{
    double x = 0, y = 0, width = 0, height = 0;
    w.container->get_box_rect(box, x, y, width, height);
    return w.pixel(int(x + width / 2), int(y + height / 2));
}

bool is_progress_colour(const std::array<int, 3>& c)
{
    return c == std::array<int, 3>{255, 201, 14};
}

void save(preload_world& w, const std::string& name)
{
    const auto path = std::filesystem::path(VEMI_BINARY_DIR) / name;
    ASSERT_TRUE(w.surface->save(path, platform::image_file_type::png)) << path;
}

TEST(ContainerFilling, FillsFromPlaceholdersToImagesWithItsProgress)
{
    preload_world w(480, 360);
    w.attach_surface();
    w.container->set_page_mode(1);
    w.container->set_grid(3, 4, 0);
    std::vector<std::shared_ptr<opened_image>> list;
    for (int z = 0; z < slices; ++z) {
        list.push_back(phantom_slice(w, z));
        ASSERT_TRUE(list.back());
    }

    // Nothing received yet: one placeholder.
    auto s = opened_series::create();
    s->set_status({8, 0, L""});
    w.controller->add_series(s, 0, nullptr, 0);
    ASSERT_EQ(w.controller->get_renderers()->size(), 1u);
    w.container->show_page(0, 1);
    save(w, "container_filling_1_placeholders.png");
    const auto placeholder = box_centre(w, 0);

    // The first 110 slices arrive: the placeholder grows to the series,
    // the arrived ones are decoded ahead one by one.
    for (int z = 0; z < 110; ++z) {
        s->set_image(list[std::size_t(z)], z, slices);
        w.app->broadcast(2704, arg(s.get()), arg(list[std::size_t(z)].get()));
        w.deliver_all();
    }
    ASSERT_EQ(w.controller->get_renderers()->size(), std::size_t(slices));
    // The page of slices 108 to 119: two images, then placeholders.
    w.container->show_page(9, 1);
    save(w, "container_filling_2_arriving.png");
    const double part = w.controller->get_load_progress();
    EXPECT_GT(part, 0.3);
    EXPECT_LT(part, 0.4);
    EXPECT_NE(box_centre(w, 0), placeholder);
    EXPECT_NE(box_centre(w, 1), placeholder);
    EXPECT_EQ(box_centre(w, 2), placeholder);
    EXPECT_EQ(box_centre(w, 11), placeholder);
    // The arrival started the load watch, which shows the bar: it covers
    // about a third of the width.
    EXPECT_EQ(w.container->is_progress_watch_on(), 1);
    EXPECT_TRUE(is_progress_colour(w.pixel(1, 1)));
    EXPECT_TRUE(is_progress_colour(w.pixel(int(480 * part) - 2, 1)));
    EXPECT_FALSE(is_progress_colour(w.pixel(int(480 * part) + 2, 1)));

    for (int z = 110; z < slices; ++z) {
        s->set_image(list[std::size_t(z)], z, slices);
        w.app->broadcast(2704, arg(s.get()), arg(list[std::size_t(z)].get()));
    }
    s->set_status({0, 0, L""});
    w.app->broadcast(2705, arg(s.get()), 0);
    w.controller->preload_next();
    w.deliver_all();
    w.container->show_page(24, 1);
    save(w, "container_filling_3_filled.png");
    int prepared = 0;
    for (const int f : w.prepared_flags())
        prepared += f;
    // Every slice not drawn in a box so far was prepared ahead.
    EXPECT_GE(prepared, slices - 2 * 12);
    EXPECT_DOUBLE_EQ(w.controller->get_load_progress(), 1.0);
    for (int box = 0; box < 12; ++box)
        EXPECT_NE(box_centre(w, box), placeholder) << box;
    EXPECT_TRUE(is_progress_colour(w.pixel(478, 1)));
}

} // namespace
} // namespace vemi::viewer::testing
