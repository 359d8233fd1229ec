// The propagation item: its properties and flags, the copying of camera and
// image settings between renderers over real cameras and opened images
// (geometry and photometric interpretation written by pydicom), the choice
// of action renderers and the adoption of properties by a new image.

#include "container_fakes.h"

#include "db/preferences/window_level_base.h"
#include "support/modality_lut_item.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vemi::graphics {
namespace {

using testing::container_test_app;
using testing::image_spec;
using testing::item_container;
using testing::series_maker;
using testing::test_renderer;
using renderer_list = container_propagate_item::renderer_list;
using container_list = container_propagate_item::container_list;

std::shared_ptr<test_renderer> renderer_at(const item_container& c, std::size_t i)
{
    auto it = c.controller->renderers.begin();
    std::advance(it, i);
    return std::static_pointer_cast<test_renderer>(*it);
}

image_spec axial(double z)
{
    image_spec s;
    s.position = "[0, 0, " + std::to_string(z) + "]";
    return s;
}

image_spec sagittal()
{
    image_spec s;
    s.orientation = "[0, 1, 0, 0, 0, -1]";
    return s;
}

image_spec rgb()
{
    image_spec s;
    s.photometric = "RGB";
    return s;
}

image_spec palette()
{
    image_spec s;
    s.extra = ", \"red_descriptor\": [256, 0, 16]";
    return s;
}

struct propagate_fixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_shared<container_test_app>();
        maker = std::make_unique<series_maker>(app);
        item = container_propagate_item::create(app, L"VIEWTYPE_2D");
        study = maker->study();
    }
    std::shared_ptr<item_container> show(const std::vector<std::shared_ptr<opened_series>>& series)
    {
        auto c = maker->container(series);
        c->propagate = item;
        item->register_container(c, 1);
        return c;
    }
    void set_all(int flags)
    {
        for (const auto& p : item->get_properties())
            p->flags = flags;
    }

    std::shared_ptr<container_test_app> app;
    std::unique_ptr<series_maker> maker;
    std::shared_ptr<container_propagate_item> item;
    std::shared_ptr<opened_study> study;
};

TEST_F(propagate_fixture, create_makes_eight_properties_with_flags_17)
{
    std::vector<std::wstring> keys, titles;
    for (const auto& p : item->get_properties()) {
        keys.push_back(p->key);
        titles.push_back(p->title);
        EXPECT_EQ(p->flags, 17);
        EXPECT_EQ(p->owner.lock(), item);
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"POS", L"ROT", L"FOV", L"FLIP", L"WL", L"CL", L"OT", L"CF"}));
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Position", L"Rotation", L"FOV", L"Flip", L"Window Level",
                                                 L"Color Lut", L"Opacity Table", L"Convolution Filter"}));
    EXPECT_EQ(item->find_property(L"pos"), nullptr);
    EXPECT_EQ(item->find_property(L"POS")->title, L"Position");
    EXPECT_EQ(item->get_name(), L"VIEWTYPE_2D");

    EXPECT_EQ(item->add_property(L"POS", L"Again", 1), 0);
    EXPECT_EQ(item->add_property(L"", L"Nothing", 1), 0);
    EXPECT_EQ(item->add_property(L"NEW", L"", 1), 0);
    EXPECT_EQ(item->get_properties().size(), 8u);
    EXPECT_EQ(item->add_property(L"NEW", L"New", 2), 1);
    EXPECT_EQ(item->find_property(L"NEW")->flags, 2);
}

TEST_F(propagate_fixture, registration_keeps_one_entry_and_unregistering_the_current_clears_it)
{
    auto a = std::make_shared<item_container>(app);
    auto b = std::make_shared<item_container>(app);
    item->register_container(a, 1);
    item->register_container(a, 1);
    item->register_container(b, 1);
    container_list list;
    item->get_containers(list);
    EXPECT_EQ(list, (container_list{a, b}));
    item->set_current_container(a);
    item->register_container(a, 0);
    std::shared_ptr<container_wnd> current;
    item->get_current_container(current);
    EXPECT_FALSE(current);
    b.reset();
    list.clear();
    item->get_containers(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(propagate_fixture, the_field_of_view_scales_with_the_view_widths)
{
    set_all(2); // All Views, no limit
    auto a = show({maker->series(study, {axial(0), axial(5)})});
    auto b = show({maker->series(study, {axial(0)})});
    a->view_width = 400;
    b->view_width = 200;
    renderer_at(*a, 0)->cam->ortho_width = 800;
    container_list changed;
    item->propagate_from_renderer(a, renderer_at(*a, 0), L"FOV", 1, &changed);
    EXPECT_EQ(renderer_at(*b, 0)->cam->ortho_width, 400);
    EXPECT_EQ(renderer_at(*a, 1)->cam->ortho_width, 800);
    EXPECT_EQ(changed, (container_list{a, b}));
    EXPECT_EQ(b->moves, (std::vector<std::array<int, 2>>{{0, 1}}));

    // Current View: within the source container the width is copied as is.
    item->find_property(L"FOV")->flags = 1;
    renderer_at(*a, 0)->cam->ortho_width = 300;
    item->propagate_from_renderer(a, renderer_at(*a, 0), L"FOV", 0, nullptr);
    EXPECT_EQ(renderer_at(*a, 1)->cam->ortho_width, 300);
    EXPECT_EQ(renderer_at(*b, 0)->cam->ortho_width, 400);
}

TEST_F(propagate_fixture, position_only_between_equal_planes_rotation_and_flips_always)
{
    set_all(1);
    auto series = maker->series(study, {axial(0), sagittal(), axial(9)});
    auto a = show({series});
    auto source = renderer_at(*a, 0);
    source->cam->translation = {12, 34, 0};
    source->cam->rotation = {0, 0, 90};
    source->cam->scale = {-1, 1, 1};
    source->cam->camera_int_3 = 5;
    item->propagate_from_renderer(a, source, L"POS|ROT|FLIP", 0, nullptr);
    const auto side = renderer_at(*a, 1)->cam;
    const auto other = renderer_at(*a, 2)->cam;
    EXPECT_EQ(side->translation.x, 0);
    EXPECT_EQ(side->translation.y, 0);
    EXPECT_EQ(side->rotation.z, 90);
    EXPECT_EQ(side->scale.x, -1);
    EXPECT_EQ(side->camera_int_3, 5);
    EXPECT_EQ(other->translation.x, 12);
    EXPECT_EQ(other->translation.y, 34);
    EXPECT_EQ(other->rotation.z, 90);
    EXPECT_EQ(other->scale.x, -1);
    // The camera's matrix follows its fields.
    EXPECT_EQ(other->get_local_matrix()[12], 12);
}

TEST_F(propagate_fixture, window_levels_go_only_between_images_equally_grey)
{
    set_all(1);
    auto series = maker->series(study, {axial(0), rgb(), palette(), axial(3)});
    auto a = show({series});
    auto grey = renderer_at(*a, 0)->current;
    auto colour = renderer_at(*a, 1)->current;
    auto with_palette = renderer_at(*a, 2)->current;
    auto other_grey = renderer_at(*a, 3)->current;
    colour->set_window_values(10, 20);
    with_palette->set_window_values(10, 20);

    grey->set_window_values(300, 600);
    item->propagate_from_renderer(a, renderer_at(*a, 0), L"WL", 0, nullptr);
    EXPECT_EQ(other_grey->window_center, 300);
    EXPECT_EQ(other_grey->window_width, 600);
    EXPECT_EQ(colour->window_center, 10);
    EXPECT_EQ(with_palette->window_center, 10);

    auto preset = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"WL_LUNG", L"Lung");
    preset->set_center(-600);
    preset->set_width(1500);
    grey->set_window_level(preset, 0);
    item->propagate_from_renderer(a, renderer_at(*a, 0), L"WL", 0, nullptr);
    EXPECT_EQ(other_grey->get_window_level(), preset);
    EXPECT_EQ(other_grey->window_center, -600);
    EXPECT_EQ(colour->get_window_level(), nullptr);

    // A colour source reaches only the images that are not grey.
    colour->set_window_values(50, 70);
    item->propagate_from_renderer(a, renderer_at(*a, 1), L"WL", 0, nullptr);
    EXPECT_EQ(with_palette->window_center, 50);
    EXPECT_EQ(other_grey->window_center, -600);
}

// The writers of grey images of the kinds a series can mix.  16-bit
// unsigned stored values through a rescale (a PET slice: each its own
// slope, window 10000 / 20000 in the file).
std::function<void(DcmDataset&)> rescaled_16(double slope, double intercept)
{
    return [=](DcmDataset& d) {
        char text[32];
        d.putAndInsertUint16(DCM_BitsAllocated, 16);
        d.putAndInsertUint16(DCM_BitsStored, 16);
        d.putAndInsertUint16(DCM_HighBit, 15);
        d.putAndInsertString(DCM_Modality, "PT");
        std::snprintf(text, sizeof text, "%.4g", slope);
        d.putAndInsertString(DCM_RescaleSlope, text);
        std::snprintf(text, sizeof text, "%.4g", intercept);
        d.putAndInsertString(DCM_RescaleIntercept, text);
        d.putAndInsertString(DCM_WindowCenter, "10000");
        d.putAndInsertString(DCM_WindowWidth, "20000");
        const std::vector<Uint16> pixels(64, 1000);
        d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), 64);
    };
}

// 12-bit stored values without rescale, unsigned or signed.
std::function<void(DcmDataset&)> plain_12(bool is_signed)
{
    return [=](DcmDataset& d) {
        d.putAndInsertUint16(DCM_BitsAllocated, 16);
        d.putAndInsertUint16(DCM_BitsStored, 12);
        d.putAndInsertUint16(DCM_HighBit, 11);
        d.putAndInsertUint16(DCM_PixelRepresentation, is_signed ? 1 : 0);
        const std::vector<Uint16> pixels(64, 100);
        d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), 64);
    };
}

// 8-bit stored values through a Modality LUT Sequence (a ramp of `top`).
std::function<void(DcmDataset&)> through_table(int top)
{
    return [=](DcmDataset& d) {
        std::vector<Uint16> entries(256);
        for (int i = 0; i < 256; ++i)
            entries[std::size_t(i)] = Uint16(i * top / 255);
        vemi::test::add_modality_lut(d, 0, entries);
    };
}

std::function<void(DcmDataset&)> one_bit()
{
    return [](DcmDataset& d) {
        d.putAndInsertUint16(DCM_BitsAllocated, 1);
        d.putAndInsertUint16(DCM_BitsStored, 1);
        d.putAndInsertUint16(DCM_HighBit, 0);
        const Uint8 pixels[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
        d.putAndInsertUint8Array(DCM_PixelData, pixels, 8);
    };
}

// Grey, whose kind of values cannot be told (no Bits Stored).
std::function<void(DcmDataset&)> without_bits_stored()
{
    return [](DcmDataset& d) { delete d.remove(DCM_BitsStored); };
}

std::function<void(DcmDataset&)> colour()
{
    return [](DcmDataset& d) {
        d.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
        d.putAndInsertUint16(DCM_SamplesPerPixel, 3);
        d.putAndInsertUint16(DCM_PlanarConfiguration, 0);
        const std::vector<Uint8> pixels(192, 50);
        d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), 192);
    };
}

// A window reaches the images whose values are of the source's kind,
// whatever range each one's rescale gives: a slope of its own on each PET
// slice, a signed image beside an unsigned one whose intercept reaches
// below 0, two tables.  An image of another kind keeps its own window.
TEST_F(propagate_fixture, a_window_reaches_the_images_whose_values_are_of_its_kind)
{
    set_all(1);
    struct case_t
    {
        const char* name;
        std::function<void(DcmDataset&)> source, target;
        bool shared;
    };
    const case_t cases[] = {
        {"PET slopes 0.47 and 1.66", rescaled_16(0.47, 0), rescaled_16(1.66, 0), true},
        {"PET slope 1.66, another intercept", rescaled_16(1.66, 0), rescaled_16(0.8, 5), true},
        {"signed 12-bit, unsigned 16-bit with intercept -1024", plain_12(true), rescaled_16(1, -1024), true},
        {"two tables", through_table(65535), through_table(4095), true},
        {"two 1-bit images", one_bit(), one_bit(), true},
        {"unknown kind beside a PET slice", without_bits_stored(), rescaled_16(0.47, 0), true},
        {"unsigned beside signed", plain_12(false), plain_12(true), false},
        {"signed beside unsigned", plain_12(true), plain_12(false), false},
        {"PET slice beside a table", rescaled_16(0.47, 0), through_table(65535), false},
        {"table beside unsigned", through_table(65535), plain_12(false), false},
        {"unsigned beside 1-bit", plain_12(false), one_bit(), false},
        {"grey beside colour", rescaled_16(0.47, 0), colour(), false},
    };
    for (const case_t& c : cases) {
        auto a = show({maker->series_written(study, {c.source, c.target})});
        auto source = renderer_at(*a, 0)->current;
        auto target = renderer_at(*a, 1)->current;
        target->set_window_values(7, 9);
        source->set_window_values(12000, 30000);
        item->propagate_from_renderer(a, renderer_at(*a, 0), L"WL", 0, nullptr);
        EXPECT_EQ(target->window_center, c.shared ? 12000 : 7) << c.name;
        EXPECT_EQ(target->window_width, c.shared ? 30000 : 9) << c.name;
    }
}

// A drag on the first slice of a PET series (each slice its own Rescale
// Slope) reaches every slice, and a slice shown later (paging on) takes the
// dragged window, not its file's.  In a series of mixed kinds each image
// keeps its own window.
TEST_F(propagate_fixture, a_pet_series_shares_its_window_and_a_mixed_one_keeps_each_kind_readable)
{
    set_all(1 | 16); // Current View, Same Study (a new viewer's choice)
    std::vector<std::function<void(DcmDataset&)>> slices;
    for (double slope : {0.47, 0.62, 0.81, 0.95, 1.12, 1.3, 1.48, 1.66})
        slices.push_back(rescaled_16(slope, 0));
    auto pet = show({maker->series_written(study, slices)});
    auto first = renderer_at(*pet, 0);
    double centre = 0, width = 0;
    ASSERT_TRUE(first->current->get_window(centre, width));
    EXPECT_EQ(centre, 10000);
    first->current->set_window_values(4000, 6000);
    item->propagate_from_renderer(pet, first, L"WL", 1, nullptr);
    for (std::size_t i = 1; i < slices.size(); ++i) {
        const auto slice = renderer_at(*pet, i)->current;
        EXPECT_EQ(slice->window_center, 4000) << "slice " << i + 1;
        EXPECT_EQ(slice->window_width, 6000) << "slice " << i + 1;
    }
    // The slice a page brings shows with a fresh image item: it adopts the
    // window of the series' other slices.
    auto paged = renderer_at(*pet, 7);
    const auto last_slice = paged->current->get_opened_image();
    paged->current = image::create(L"image");
    paged->current->set_application(app);
    paged->current->set_opened_image(last_slice);
    item->adopt_properties(pet, paged);
    ASSERT_TRUE(paged->current->get_window(centre, width));
    EXPECT_EQ(centre, 4000);
    EXPECT_EQ(width, 6000);

    // The mixed series: unsigned 12-bit, signed 12-bit, a table, one bit.
    auto mixed = show({maker->series_written(study, {plain_12(false), plain_12(true), through_table(65535), one_bit()})});
    for (std::size_t i = 1; i < 4; ++i)
        renderer_at(*mixed, i)->current->set_window_values(double(i), 10);
    renderer_at(*mixed, 0)->current->set_window_values(2048, 4096);
    item->propagate_from_renderer(mixed, renderer_at(*mixed, 0), L"WL", 1, nullptr);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(renderer_at(*mixed, i)->current->window_center, double(i)) << "image " << i + 1;
}

TEST_F(propagate_fixture, limits_choose_the_renderers_of_the_same_series_study_or_patient)
{
    auto second_study = maker->study(study->get_patient());
    auto s1 = maker->series(study, {axial(0), axial(1)});
    auto s2 = maker->series(study, {axial(0)});
    auto s3 = maker->series(second_study, {axial(0)});
    auto a = show({s1, s2, s3});
    auto source = renderer_at(*a, 0);
    source->cam->rotation = {0, 0, 45};
    struct row
    {
        int flags;
        std::vector<double> expected; // rotation z of renderers 1..3
    };
    const row rows[] = {{1 | 32, {45, 0, 0}}, {1 | 16, {45, 45, 0}}, {1 | 8, {45, 45, 45}}, {1, {45, 45, 45}}};
    for (const row& r : rows) {
        for (std::size_t i = 1; i < 4; ++i)
            renderer_at(*a, i)->cam->rotation = {0, 0, 0};
        item->find_property(L"ROT")->flags = r.flags;
        item->propagate_from_renderer(a, source, L"ROT", 0, nullptr);
        std::vector<double> got;
        for (std::size_t i = 1; i < 4; ++i)
            got.push_back(renderer_at(*a, i)->cam->rotation.z);
        EXPECT_EQ(got, r.expected) << r.flags;
    }
    // Off: only the framed renderers of the container.
    for (std::size_t i = 1; i < 4; ++i)
        renderer_at(*a, i)->cam->rotation = {0, 0, 0};
    renderer_at(*a, 2)->frame_visible = 1;
    item->find_property(L"ROT")->flags = 0;
    item->propagate_from_renderer(a, source, L"ROT", 0, nullptr);
    EXPECT_EQ(renderer_at(*a, 1)->cam->rotation.z, 0);
    EXPECT_EQ(renderer_at(*a, 2)->cam->rotation.z, 45);
}

TEST_F(propagate_fixture, set_flags_propagates_unless_unchanged_or_off)
{
    auto a = show({maker->series(study, {axial(0), axial(1)})});
    auto b = show({maker->series(study, {axial(0)})});
    auto rot = item->find_property(L"ROT");
    renderer_at(*a, 0)->cam->rotation = {0, 0, 30};
    rot->set_flags(17, 0, nullptr); // unchanged
    EXPECT_EQ(renderer_at(*a, 1)->cam->rotation.z, 0);
    rot->set_flags(0, 0, nullptr); // Off: stored only
    EXPECT_EQ(rot->flags, 0);
    EXPECT_EQ(renderer_at(*a, 1)->cam->rotation.z, 0);
    // Synchronized Views without a synchronization item: within the source
    // container only.
    container_list changed;
    rot->set_flags(4, 0, &changed);
    EXPECT_EQ(renderer_at(*a, 1)->cam->rotation.z, 30);
    EXPECT_EQ(renderer_at(*b, 0)->cam->rotation.z, 0);
    EXPECT_EQ(changed, (container_list{a}));

    // With a synchronization item listing both, the change reaches b; the
    // current container propagates first.
    auto synchro = create_container_synchro_item(app, L"VIEW");
    a->synchro = synchro;
    b->synchro = synchro;
    synchro->add_container(a, 1, 1, 0, nullptr, 0);
    synchro->add_container(b, 1, 0, 0, nullptr, 0);
    renderer_at(*b, 0)->cam->rotation = {0, 0, 60};
    item->set_current_container(b);
    rot->set_flags(0, 0, nullptr);
    rot->set_flags(4, 0, nullptr);
    EXPECT_EQ(renderer_at(*a, 0)->cam->rotation.z, 60);
    EXPECT_EQ(renderer_at(*a, 1)->cam->rotation.z, 60);
}

TEST_F(propagate_fixture, without_a_source_each_series_propagates_from_its_first_renderer)
{
    set_all(1 | 32);
    auto s1 = maker->series(study, {axial(0), axial(1)});
    auto s2 = maker->series(study, {axial(0), axial(1)});
    auto a = show({s1, s2});
    renderer_at(*a, 0)->cam->rotation = {0, 0, 10};
    renderer_at(*a, 2)->cam->rotation = {0, 0, 20};
    item->propagate_from_renderer(a, nullptr, L"ROT", 0, nullptr);
    EXPECT_EQ(renderer_at(*a, 1)->cam->rotation.z, 10);
    EXPECT_EQ(renderer_at(*a, 3)->cam->rotation.z, 20);
}

TEST_F(propagate_fixture, adopting_takes_the_properties_of_the_images_around)
{
    set_all(2 | 32); // All Views, Same Series
    auto s1 = maker->series(study, {axial(0), axial(1)});
    auto lone = maker->series(study, {axial(0)});
    auto a = show({s1});
    auto b = show({s1, lone});
    b->controller->renderers.erase(std::next(b->controller->renderers.begin())); // b: s1's first image, lone
    renderer_at(*a, 0)->cam->rotation = {0, 0, 77};
    renderer_at(*a, 1)->cam->rotation = {0, 0, 78};
    // A new image of s1 in b, the only one of s1 there, takes a's first.
    item->adopt_properties(b, renderer_at(*b, 0));
    EXPECT_EQ(renderer_at(*b, 0)->cam->rotation.z, 77);
    // Within a, the new image takes the other image of its series.
    item->adopt_properties(a, renderer_at(*a, 0));
    EXPECT_EQ(renderer_at(*a, 0)->cam->rotation.z, 78);
    // A series shown nowhere else keeps its own.
    renderer_at(*b, 1)->cam->rotation = {0, 0, 5};
    item->adopt_properties(b, renderer_at(*b, 1));
    EXPECT_EQ(renderer_at(*b, 1)->cam->rotation.z, 5);
    // Synchronized Views skip every group.
    set_all(4);
    renderer_at(*b, 0)->cam->rotation = {0, 0, 1};
    item->adopt_properties(b, renderer_at(*b, 0));
    EXPECT_EQ(renderer_at(*b, 0)->cam->rotation.z, 1);
    // Current View, no limit: the first other renderer of the container.
    set_all(1);
    item->adopt_properties(b, renderer_at(*b, 1));
    EXPECT_EQ(renderer_at(*b, 1)->cam->rotation.z, 1);
}

TEST_F(propagate_fixture, action_renderers_by_counts_of_series_studies_and_patients)
{
    auto second_study = maker->study();
    auto s1 = maker->series(study, {axial(0), axial(1)});
    auto s2 = maker->series(study, {axial(0)});
    auto s3 = maker->series(second_study, {axial(0)});
    auto single = show({s1});
    auto several = show({s1, s2, s3});
    single->action_target = renderer_at(*single, 1);
    several->action_target = renderer_at(*several, 0);
    for (std::size_t i = 0; i < 4; ++i)
        renderer_at(*several, i)->frame_visible = 1;

    struct row
    {
        const char* name;
        int flags;
        std::shared_ptr<item_container> container;
        std::vector<std::size_t> expected; // indices into the container's renderers
        int answer;
        int has;
    };
    const row rows[] = {
        {"one series: the action target", 1 | 32, single, {1}, 1, 1},
        {"no limit: the action target", 1, several, {0}, 1, 1},
        {"same series: one per series", 1 | 32, several, {0, 2, 3}, 1, 1},
        {"same study: one per study", 1 | 16, several, {0, 3}, 1, 1},
        {"same patient: one per patient", 1 | 8, several, {0, 3}, 1, 1},
        {"off: the selected ones", 0, several, {0, 1, 2, 3}, 0, 1},
    };
    for (const row& r : rows) {
        item->find_property(L"WL")->flags = r.flags;
        renderer_list out;
        EXPECT_EQ(item->get_action_renderers(r.container, L"WL", out), r.answer) << r.name;
        std::vector<std::shared_ptr<renderer>> expected;
        for (std::size_t i : r.expected)
            expected.push_back(renderer_at(*r.container, i));
        EXPECT_EQ(std::vector<std::shared_ptr<renderer>>(out.begin(), out.end()), expected) << r.name;
        EXPECT_EQ(item->has_action_renderers(r.container, L"WL"), r.has) << r.name;
    }
    renderer_list out;
    EXPECT_EQ(item->get_action_renderers(several, L"NOPE", out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(item->has_action_renderers(several, L"NOPE"), 0);
    // Nothing selected: the limited mode has no renderer, the unlimited one has.
    for (std::size_t i = 0; i < 4; ++i)
        renderer_at(*several, i)->frame_visible = 0;
    item->find_property(L"WL")->flags = 1 | 32;
    EXPECT_EQ(item->has_action_renderers(several, L"WL"), 0);
    item->find_property(L"WL")->flags = 1;
    EXPECT_EQ(item->has_action_renderers(several, L"WL"), 1);
}

} // namespace
} // namespace vemi::graphics
