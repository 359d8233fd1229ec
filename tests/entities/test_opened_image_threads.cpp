// Two stream-decoder threads and the GUI thread on one image, as the
// graphics layer's decoder pool and the reply handler use it.  Meant to be
// run under ThreadSanitizer as well (VEMI_SANITIZE=thread).

#include "entities_test_support.h"

#include "dicom/media/dicom_stream_file.h"
#include "entities/opened_image.h"
#include "entities/sized_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vemi::test {
namespace {

class frame_size : public sized_object
{
public:
    bool get_size(int& width, int& height) const override
    {
        width = 8;
        height = 6;
        return true;
    }
};

using threads_test = entities_file_test;

TEST_F(threads_test, decoders_and_the_gui_thread_share_an_image)
{
    constexpr int part_count = 200;
    auto partial = make_file("partial.dcm", {{DCM_InstanceNumber, "1"}, {DCM_PixelSpacing, "1\\1"}});
    auto decoded = make_file("decoded.dcm", {{DCM_InstanceNumber, "2"}, {DCM_PixelSpacing, "1\\1"}});
    auto final_file = make_file("final.dcm", {{DCM_InstanceNumber, "3"}, {DCM_PixelSpacing, "1\\1"}});
    ASSERT_TRUE(partial && decoded && final_file);

    auto image = opened_image::create();
    // The reply handler decodes the first part itself.
    image->add_stream_part(dicom_stream_file::create(nullptr), part_count);
    image->set_file(partial, 0, 4, 3, 1);

    std::atomic<int> inside{0};
    std::atomic<int> most_inside{0};
    std::atomic<int> parts_decoded{0};
    std::atomic<bool> finished{false};

    auto decoder = [&] {
        while (!finished.load()) {
            int final_flag = 0;
            if (!image->take_parts_for_decoding(&final_flag)) {
                std::this_thread::yield();
                continue;
            }
            const int now = ++inside;
            int seen = most_inside.load();
            while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
            }
            opened_image::part_list parts;
            image->get_parts_to_decode(parts);
            parts_decoded.store(static_cast<int>(parts.size()));
            image->set_file(final_flag ? final_file : decoded, final_flag, -1, -1, 0);
            opened_image::region_list regions;
            image->get_scaled_regions(std::make_shared<frame_size>(), regions);
            if (final_flag) {
                image->clear_stream_parts();
                finished.store(true);
            }
            --inside;
            image->end_decoding();
        }
    };

    std::thread first(decoder);
    std::thread second(decoder);
    // The reply handler's thread: the remaining parts, the last with nothing
    // left to come.
    std::thread replies([&] {
        for (int i = 1; i < part_count; ++i) {
            auto p = dicom_stream_file::create(nullptr);
            p->image_index = 5;
            image->add_stream_part(p, part_count - 1 - i);
        }
    });

    // The GUI thread meanwhile reads the facts, renders and replaces the
    // file as the reply handler does for a first part.
    int rounds = 0;
    while (!finished.load() && rounds < 100000) {
        ++rounds;
        int columns = 0, rows = 0;
        image->get_size(&columns, &rows);
        image->get_instance_number();
        image->get_slice_position(0);
        image->has_undecoded_parts();
        if (rounds % 50 == 0)
            image->set_file(rounds % 100 == 0 ? partial : decoded, 0, 4, 3, 0);
        if (rounds % 200 == 0)
            image->create_image(0, nullptr, nullptr);
    }
    replies.join();
    first.join();
    second.join();

    EXPECT_TRUE(finished.load());
    EXPECT_EQ(most_inside.load(), 1);
    EXPECT_EQ(parts_decoded.load(), part_count);
    EXPECT_EQ(image->get_first_part(), nullptr);

    // No file was written: each keeps its own size.
    for (const auto& f : {partial, decoded, final_file}) {
        std::uint16_t value = 0;
        ASSERT_TRUE(f->get_uint16(0x00280011, value));
        EXPECT_EQ(value, 4);
        ASSERT_TRUE(f->get_uint16(0x00280010, value));
        EXPECT_EQ(value, 3);
    }
}

// Readers of a file see its own Columns while another thread gives the
// image a different size again and again (the two overlap for many reads).
TEST_F(threads_test, a_given_size_never_shows_in_the_shared_file)
{
    auto f = make_file("shared.dcm", {{DCM_PixelSpacing, "1\\1"}});
    auto other = make_file("other.dcm", {{DCM_PixelSpacing, "1\\1"}});
    ASSERT_TRUE(f && other);
    auto image = opened_image::create();
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!stop.load()) {
            std::uint16_t columns = 0, rows = 0;
            f->get_uint16(0x00280011, columns);
            f->get_uint16(0x00280010, rows);
            if (columns != 4 || rows != 3)
                ++wrong;
            ++reads;
        }
    });
    int i = 0;
    while (i < 2000 || reads.load() < 20000) {
        image->set_file(i % 2 ? f : other, 1, 640 + i % 1000, 480, 1);
        int columns = 0;
        image->get_size(&columns, nullptr);
        EXPECT_EQ(columns, 640 + i % 1000);
        ++i;
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace vemi::test
