/*
 * Tests an opened_image that has no file: its defaults, the refusal of create_image, its two
 * separate per-image state lists, clear, and the handoff of stream parts to a single decoder. The
 * stream test walks one image through adding parts with add_stream_part, claiming them with
 * take_parts_for_decoding, reading them with get_parts_to_decode and releasing them with
 * end_decoding. A second claim is refused until end_decoding is called, and a claim succeeds again
 * only after new parts have arrived.
 */
#include "entities_test_support.h"

#include "dicom/media/dicom_stream_file.h"
#include "entities/image_state.h"
#include "entities/opened_image.h"

#include <gtest/gtest.h>

#include <limits>

namespace vemi::test {
namespace {

// Builds a stream part with no underlying stream and the given image_index, which
// get_first_part_index later reports back.
std::shared_ptr<dicom_stream_file> part(int image_index)
{
    auto p = dicom_stream_file::create(nullptr);
    p->image_index = image_index;
    return p;
}

TEST(opened_image, starts_downloading_without_file_or_information)
{
    auto image = opened_image::create();
    EXPECT_EQ(image->get_status().state, 8);
    EXPECT_EQ(image->get_status().status, 0);
    EXPECT_EQ(image->get_index_in_series(), -1);
    EXPECT_EQ(image->get_series(), nullptr);
    // Seeded with -1 so the check shows that get_file writes 1 here even though there is no file.
    int complete = -1;
    EXPECT_EQ(image->get_file(&complete), nullptr);
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(image->get_frame_count(), 1);
    EXPECT_EQ(image->get_instance_number(), -1);
    // An absent slice position reads as the largest double, not as zero.
    EXPECT_EQ(image->get_slice_position(0), std::numeric_limits<double>::max());
    EXPECT_TRUE(image->get_modality().empty());
    EXPECT_TRUE(image->get_sop_instance_uid().empty());
    EXPECT_EQ(image->get_region_info(), nullptr);
    int columns = -1, rows = -1;
    EXPECT_FALSE(image->get_size(&columns, &rows));
    double m[16];
    EXPECT_FALSE(image->get_geometry_matrix(m, 0));
    core::date_time when;
    EXPECT_FALSE(image->get_content_date_time(when));
    EXPECT_FALSE(image->get_acquisition_date_time(when));
    EXPECT_FALSE(image->set_region_calibration(0, 0.1, 0.1, 3, 3));
}

TEST(opened_image, create_image_without_file_fails_with_525)
{
    auto image = opened_image::create();
    operation_result result{0, 0, {}};
    int complete = -1;
    EXPECT_EQ(image->create_image(0, &complete, &result), nullptr);
    EXPECT_EQ(result.state, 1);
    EXPECT_EQ(result.status, 525);
    // Null out-pointers must be accepted, and the call still yields no image.
    EXPECT_EQ(image->create_image(0, nullptr, nullptr), nullptr);
}

TEST(opened_image, add_state_replaces_same_name_in_its_own_list_only)
{
    auto image = opened_image::create();
    auto first = std::make_shared<image_state>(L"view", image);
    auto kept = std::make_shared<image_state>(L"view", image);
    auto second = std::make_shared<image_state>(L"view", image);
    // add_state returns 1 whether it adds or replaces. Lists 0 and 1 are kept apart, so "kept" in
    // list 1 survives when "second" replaces "first" in list 0.
    EXPECT_EQ(image->add_state(first, 0), 1);
    EXPECT_EQ(image->add_state(kept, 1), 1);
    EXPECT_EQ(image->add_state(second, 0), 1);
    EXPECT_EQ(image->find_state(0, L"view"), second);
    EXPECT_EQ(image->find_state(1, L"view"), kept);
    EXPECT_EQ(image->get_states(0).size(), 1u);
    // The name lookup is case-sensitive.
    EXPECT_EQ(image->find_state(0, L"VIEW"), nullptr);
    EXPECT_EQ(second->get_image(), image);
    // Two fresh states with the same name compare equal with every bit of the mask set.
    EXPECT_EQ(second->is_equal(first, ~0u), 1);
    EXPECT_EQ(second->is_default(1), 0);
    EXPECT_EQ(second->get_supported_groups(), 0);
    EXPECT_EQ(second->get_defined(), -1);
}

TEST(opened_image, clear_drops_states_record_and_parts)
{
    auto image = opened_image::create();
    image->set_record(db::image_base::create());
    image->add_state(std::make_shared<image_state>(L"a", image), 0);
    image->add_state(std::make_shared<image_state>(L"a", image), 1);
    image->add_stream_part(part(3), 10);
    // One call empties the record, both state lists and the stream parts.
    image->clear();
    EXPECT_EQ(image->get_record(), nullptr);
    EXPECT_TRUE(image->get_states(0).empty());
    EXPECT_TRUE(image->get_states(1).empty());
    EXPECT_EQ(image->get_first_part(), nullptr);
}

TEST(opened_image, stream_parts_handshake)
{
    auto image = opened_image::create();
    auto p1 = part(7);
    auto p2 = part(7);
    auto p3 = part(7);
    // -1 marks the flag as untouched, so each check shows whether take_parts_for_decoding wrote it
    // at all.
    int final_flag = -1;

    // The first part is the reply handler's own: nothing for a decoder.
    image->add_stream_part(p1, 100);
    EXPECT_EQ(image->get_stream_remaining(), 100);
    EXPECT_FALSE(image->has_undecoded_parts());
    EXPECT_FALSE(image->take_parts_for_decoding(&final_flag));
    EXPECT_EQ(final_flag, -1);

    image->add_stream_part(p2, 50);
    EXPECT_TRUE(image->has_undecoded_parts());
    opened_image::part_list parts;
    image->get_parts_to_decode(parts);
    EXPECT_TRUE(parts.empty()); // not claimed yet
    // The claim succeeds once a second part is present. The flag is 0 here, after a part added
    // with 50 remaining, and it becomes 1 below after p3 is added with 0 remaining.
    EXPECT_TRUE(image->take_parts_for_decoding(&final_flag));
    EXPECT_EQ(final_flag, 0);
    EXPECT_FALSE(image->has_undecoded_parts());

    // A second decoder is refused while the first holds the image.
    image->add_stream_part(p3, 0);
    int other_flag = -1;
    EXPECT_FALSE(image->take_parts_for_decoding(&other_flag));
    EXPECT_EQ(other_flag, -1);
    image->get_parts_to_decode(parts);
    // The holder sees only the parts present when it claimed; p3, added during decoding, is left
    // out until the next claim.
    EXPECT_EQ(parts, (opened_image::part_list{p1, p2}));
    image->end_decoding();

    // The part that arrived meanwhile is the last one.
    EXPECT_TRUE(image->take_parts_for_decoding(&final_flag));
    EXPECT_EQ(final_flag, 1);
    parts.clear();
    image->get_parts_to_decode(parts);
    EXPECT_EQ(parts, (opened_image::part_list{p1, p2, p3}));
    image->end_decoding();

    // Nothing new arrived since: refused again.
    EXPECT_FALSE(image->take_parts_for_decoding(nullptr));

    EXPECT_EQ(image->get_first_part(), p1);
    EXPECT_EQ(image->get_first_part_index(), 7);
    // Clearing the stream parts also resets the first-part index to -1.
    image->clear_stream_parts();
    EXPECT_EQ(image->get_first_part(), nullptr);
    EXPECT_EQ(image->get_first_part_index(), -1);
    EXPECT_FALSE(image->has_undecoded_parts());
}

} // namespace
} // namespace vemi::test
