// Initial image mode 9 of the load context: the container starts at the
// last shown image whose elements, read in the image's own character set,
// meet every criterion.  Files made with DCMTK.
#include "mammo_fixture.h"
#include "support/temp_folder.h"

#include "entities/entities_test_support.h"
#include "graphics/containers/load_criterion.h"
#include "viewer/container/controllers/start_image_matcher.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

// "Müller" in ISO 8859-1.
const std::string latin1_name = "M\xFCller";

struct image_fields
{
    const char* charset; // empty: no (0008,0005)
    std::string description;
};

// A series of one image per entry of `wanted`, read from files in `folder`.
std::shared_ptr<opened_series> described_series(controller_world& w, const std::filesystem::path& folder,
                                                const std::vector<image_fields>& wanted)
{
    auto s = opened_series::create();
    const int count = int(wanted.size());
    for (int i = 0; i < count; ++i) {
        const auto& fields = wanted[std::size_t(i)];
        const auto path = folder / ("image" + std::to_string(i) + ".dcm");
        test::element_values values{{DCM_StudyDescription, fields.description},
                                    {DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.31." + std::to_string(i + 1)}};
        if (*fields.charset)
            values.emplace(DCM_SpecificCharacterSet, fields.charset);
        test::write_dicom_file(path.string(), values);
        auto image = open_image_file(w, path);
        if (!image)
            return nullptr;
        s->set_image(image, i, count);
    }
    s->set_status(operation_result{0, 0, {}});
    return s;
}

std::list<std::shared_ptr<object>> wanted(const std::wstring& description)
{
    return {std::make_shared<graphics::load_criterion>(0x00081030, L"LO", description)};
}

TEST(ContainerControllerStartImage, TheLastOfTwoMatchesInItsCharacterSetWins)
{
    test::temp_folder folder;
    controller_world w;
    w.container->set_grid(1, 1, 0);
    // Images 1 and 3 read "Müller" in ISO_IR 100; image 0 holds the same
    // bytes without a character set, image 2 another name.
    const auto s = described_series(w, folder.path(),
                                    {{"", latin1_name}, {"ISO_IR 100", latin1_name}, {"ISO_IR 100", "Muller"},
                                     {"ISO_IR 100", latin1_name}, {"ISO_IR 100", "Other"}});
    ASSERT_TRUE(s);
    w.controller->add_series(s, 0, nullptr, 0);
    ASSERT_EQ(w.controller->get_renderers()->size(), 5u);
    auto& context = w.controller->get_load_context();
    context.initial_image_mode = 9;
    context.image_conditions = wanted(L"M\u00FCller");
    EXPECT_EQ(w.controller->configure_renderer(w.controller->get_renderers()->front()), 3);
    EXPECT_EQ(context.initial_image_mode, 0) << "found: the mode is done";

    // A hidden renderer is neither matched nor counted.
    context.initial_image_mode = 9;
    (*std::next(w.controller->get_renderers()->begin(), 3))->set_hidden(1);
    EXPECT_EQ(w.controller->configure_renderer(w.controller->get_renderers()->front()), 1);

    // No match: the current page stays and so does the mode.
    context.initial_image_mode = 9;
    context.image_conditions = wanted(L"Nobody");
    w.container->show_page(2, 0);
    EXPECT_EQ(w.controller->configure_renderer(w.controller->get_renderers()->front()), 2);
    EXPECT_EQ(context.initial_image_mode, 9);

    // Without criteria any shown image with a file matches: the last one.
    context.image_conditions.clear();
    EXPECT_EQ(w.controller->configure_renderer(w.controller->get_renderers()->front()), 3);
}

TEST(ContainerControllerStartImage, WhileAddingTheFirstMatchConfiguredStartsTheContainer)
{
    test::temp_folder folder;
    controller_world w;
    w.container->set_grid(1, 1, 0);
    const auto s = described_series(w, folder.path(),
                                    {{"ISO_IR 100", "Other"}, {"ISO_IR 100", latin1_name}, {"ISO_IR 100", "Other"},
                                     {"ISO_IR 100", latin1_name}});
    ASSERT_TRUE(s);
    auto& context = w.controller->get_load_context();
    context.initial_image_mode = 9;
    context.image_conditions = wanted(L"M\u00FCller");
    w.controller->add_series(s, 0, nullptr, 0);
    // Each renderer is configured as it joins the list: the walk at the
    // second renderer already finds its image.
    EXPECT_EQ(w.container->get_current_page(), 1);
    EXPECT_EQ(context.initial_image_mode, 0);
}

TEST(ContainerControllerStartImage, EachImageIsReadOnceHoweverOftenTheWalkRuns)
{
    test::temp_folder folder;
    controller_world w;
    const auto s = described_series(w, folder.path(),
                                    {{"ISO_IR 100", "A"}, {"ISO_IR 100", "B"}, {"ISO_IR 100", "C"}});
    ASSERT_TRUE(s);
    w.controller->add_series(s, 0, nullptr, 0);
    start_image_matcher matcher;
    const auto criteria = wanted(L"B");
    for (int walk = 0; walk < 10; ++walk)
        EXPECT_EQ(matcher.find_last_match(*w.controller->get_renderers(), criteria), 1);
    EXPECT_EQ(matcher.get_read_count(), 3);
    // Other criteria are read anew.
    EXPECT_EQ(matcher.find_last_match(*w.controller->get_renderers(), wanted(L"C")), 2);
    EXPECT_EQ(matcher.get_read_count(), 6);
    // A criterion of another kind never holds.
    EXPECT_EQ(matcher.find_last_match(*w.controller->get_renderers(), {std::make_shared<object>()}), -1);
}

} // namespace
} // namespace vemi::viewer::testing
