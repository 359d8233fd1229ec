// A streamed image arriving in three parts into a real opened image, decoded
// by the graphic manager's decoder threads and relayed by its thread window:
// event 2707 on the GUI thread each time, with growing sizes.

#include "graphics_app.h"
#include "stream_test_support.h"
#include "support/message_pump.h"

#include "dicom/data/dicom_file.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/ographic_manager.h"
#include "graphics/streamed_image.h"

#include <chrono>
#include <thread>

namespace vemi::test {
namespace {

using namespace std::chrono_literals;
using relay_application = temporary_files_application<graphics::testing::recording_application>;

TEST_F(stream_test, three_parts_reach_the_gui_thread_as_2707_with_growing_sizes)
{
    auto app = std::make_shared<relay_application>();
    app->temporary_folder = m_temporary.root().wstring();
    app->dicom = create_dicom_manager(app);
    auto manager = std::make_shared<ographic_manager>(app, graphic_manager_factories{});
    app->manager = manager;
    ASSERT_EQ(manager->get_decoder_thread_count(), 2);

    // What each 2707 finds: the thread it runs on and the width of the
    // image's file then.
    struct seen
    {
        bool on_gui_thread;
        int columns;
    };
    std::vector<seen> notices;
    auto series = opened_series::create();
    auto image = opened_image::create();
    app->on_broadcast = [&](int id, std::intptr_t owner, std::intptr_t which) {
        if (id != 2707)
            return;
        std::uint16_t columns = 0;
        if (const auto shown = image->get_file())
            shown->get_uint16(0x00280011, columns);
        notices.push_back({std::this_thread::get_id() == app->gui_thread && owner == std::intptr_t(series.get()) &&
                               which == std::intptr_t(image.get()),
                           columns});
    };

    const test_picture picture = test_picture::make(64, 48, 1, 255);
    const std::string code = encode(picture);
    container_fields fields;
    fields.header = dicom_header(64, 48, 1, 8, "MONOCHROME2", m_scratch.root());
    fields.table_2 = stage_table(code, 9, 1);
    const auto sops = sop_offsets(code);
    // Part 1 ends inside stage 0, part 2 after stage 1, part 3 is the rest.
    const std::size_t first_end = (sops[0] + static_cast<std::size_t>(fields.table_2[0])) / 2;
    const std::size_t second_end = static_cast<std::size_t>(fields.table_2[1]);
    fields.code = code.substr(0, first_end);
    const auto first = part_file(fields.bytes());
    const auto second = part_file(code.substr(first_end, second_end - first_end));
    const auto third = part_file(code.substr(second_end));

    // The first part is decoded where it arrives.
    image->add_stream_part(first, 2);
    std::shared_ptr<dicom_file> initial;
    graphics::decode_streamed_image(app, initial, {first});
    ASSERT_TRUE(initial);
    image->set_file(initial, 0, -1, -1, 0);
    initial.reset();
    int columns = 0, rows = 0;
    ASSERT_TRUE(image->get_size(&columns, &rows));
    EXPECT_EQ(columns, 16);

    image->add_stream_part(second, 1);
    EXPECT_EQ(manager->queue_stream_decode(series, image, 0), 1);
    ASSERT_TRUE(vemi::testing::pump_until([&] { return notices.size() == 1; }, 60s));
    image->add_stream_part(third, 0);
    EXPECT_EQ(manager->queue_stream_decode(series, image, 1), 1);
    ASSERT_TRUE(vemi::testing::pump_until([&] { return notices.size() == 2; }, 60s));

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[0].on_gui_thread);
    EXPECT_TRUE(notices[1].on_gui_thread);
    EXPECT_EQ(notices[0].columns, 32);
    EXPECT_EQ(notices[1].columns, 64);
    int complete = -1;
    auto result = image->get_file(&complete);
    ASSERT_TRUE(result);
    EXPECT_EQ(complete, 1);
    EXPECT_FALSE(image->get_first_part());

    // dcmdump reads the result; only the live result stays.
    const std::string dump = run("dcmdump '" + std::filesystem::path(result->get_path()).string() + "' 2>&1");
    EXPECT_NE(dump.find("(0028,0011) US 64"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(7fe0,0010) OB"), std::string::npos) << dump;
    EXPECT_EQ(temporary_files().size(), 1u);

    app->on_broadcast = nullptr;
    result.reset();
    app->manager.reset();
    manager.reset();
    image->set_file(nullptr, 1, -1, -1, 0);
    EXPECT_TRUE(temporary_files().empty());
}

} // namespace
} // namespace vemi::test
