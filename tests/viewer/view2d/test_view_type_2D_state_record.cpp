// The saved view state of the 2D view: golden bytes, round trips, older
// versions and damaged records.

#include "entities/entities_test_support.h"
#include "view2d_test_support.h"
#include "support/blob_bytes.h"

#include "core/values/blob.h"
#include "entities/opened_image.h"
#include "graphics/annotation.h"
#include "graphics/annotation_type.h"
#include "graphics/container_support_set.h"
#include "graphics/group.h"
#include "graphics/indexed_item_list.h"
#include "viewer/view2d/view_type_2D_image_pixel_calibration_state.h"
#include "viewer/view2d/view_type_2D_image_state.h"
#include "viewer/view2d/view_type_2D_state_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace vemi;
using record = view_type_2D_state_record;
using test::bytes;

// The support set "2D" with the test annotation kind "TEST_LINE".
using fake_support_set = view2d_testing::note_support_set;

// Builds expected records byte by byte, independently of the blob.
class state_byte_builder
{
public:
    // swap makes i32 and ordered_double write the most significant byte first; otherwise the least
    // significant byte comes first.
    explicit state_byte_builder(bool swap) : m_swap(swap) {}
    state_byte_builder& i32(std::int32_t v)
    {
        // Worked example: i32(1) gives 01 00 00 00 plain and 00 00 00 01 swapped.
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(u >> (8 * (m_swap ? 3 - i : i))));
        return *this;
    }
    state_byte_builder& byte(int v)
    {
        out.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    state_byte_builder& text(const std::string& t)
    {
        // A 32-bit length, then the bytes with no terminator: "2D" becomes length 2 and two bytes.
        i32(static_cast<std::int32_t>(t.size()));
        out.insert(out.end(), t.begin(), t.end());
        return *this;
    }
    // Always least significant byte first, whatever swap says; the expected records use it for
    // calibrations and the user matrix.
    state_byte_builder& raw_double(double d)
    {
        std::uint64_t u = 0;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    // Follows swap like i32; the expected records use it only for the frame value.
    state_byte_builder& ordered_double(double d)
    {
        std::uint64_t u = 0;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<std::uint8_t>(u >> (8 * (m_swap ? 7 - i : i))));
        return *this;
    }
    state_byte_builder& append(const bytes& b)
    {
        out.insert(out.end(), b.begin(), b.end());
        return *this;
    }
    std::size_t size() const { return out.size(); }
    bytes out;

private:
    bool m_swap;
};

// Each test gets two opened images, each with a SOP instance UID of its own, and a finder that
// knows only the support set "2D".
class state_record_test : public test::entities_file_test
{
protected:
    void SetUp() override
    {
        entities_file_test::SetUp();
        set = std::make_shared<fake_support_set>();
        for (int i = 0; i < 2; ++i) {
            const std::string uid = "1.2.826.0.1.3680043.2.1143.7." + std::to_string(i + 1);
            auto f = make_file("img" + std::to_string(i) + ".dcm", {{DCM_SOPInstanceUID, uid}});
            ASSERT_TRUE(f);
            images[i] = opened_image::create();
            images[i]->set_file(f, 1, -1, -1, 1);
            // The UID read back is what the record writes as the image's key text.
            ASSERT_EQ(images[i]->get_sop_instance_uid(), std::wstring(uid.begin(), uid.end()));
        }
        finder = [this](const std::wstring& name) -> std::shared_ptr<graphics::container_support_set> {
            // Any name other than "2D" finds no set.
            return name == L"2D" ? set : nullptr;
        };
    }

    // The line width tells the annotations apart after a read.
    std::shared_ptr<graphics::annotation> new_annotation(double width)
    {
        auto a = set->type->create_annotation(L"2D", L"", nullptr);
        a->set_line_width(0, width);
        return a;
    }

    // A group on image 0 holding annotation A, itself holding annotation B
    // that image 1 shows; image 0 a key image with calibrations, a matrix
    // and a frame value.
    record::image_state_list sample_states()
    {
        auto group = graphics::group::create(L"");
        auto a = new_annotation(2.5);
        auto b = new_annotation(4.0);
        a->set_parent(group);
        b->set_parent(a);
        auto s0 = make_view_type_2D_image_state(L"L_VIEWTYPE_2D", images[0]);
        // 176 is the same value the round trip later checks through get_defined and passes to
        // is_equal.
        s0->set_defined(176);
        s0->key_image = 1;
        s0->has_pixel_calibration = 1;
        // Regions 0 and 3, so delta_x is 0.125 and 0.5.
        for (int r : {0, 3}) {
            auto c = make_view_type_2D_image_pixel_calibration_state();
            c->region_index = r;
            c->delta_x = 0.125 * (r + 1);
            c->delta_y = 0.5;
            s0->pixel_calibrations.push_back(c);
        }
        s0->has_user_matrix = 1;
        for (int k = 0; k < 16; ++k)
            s0->user_matrix[k] = k * 1.5;
        s0->has_frame_value = 1;
        s0->frame_value = 12.75;
        s0->annotations.push_back(group);
        auto s1 = make_view_type_2D_image_state(L"L_VIEWTYPE_2D", images[1]);
        s1->set_defined(176);
        // B lives under A in the group of image 0 yet is listed on image 1, which makes the link
        // between images.
        s1->annotations.push_back(b);
        return {s0, s1};
    }

    bytes item_data(const std::shared_ptr<graphics::item>& i, bool swap, const graphics::indexed_item_list& numbering)
    {
        auto b = core::blob::create(swap ? 1 : 0);
        // Each item is written with its own copy of the numbering, so whatever write does to the
        // list cannot carry over from one item to the next.
        auto copy = numbering;
        i->write(*b, -1, &copy);
        return test::content_of(*b);
    }

    bytes expected(const record::image_state_list& states, bool swap)
    {
        const auto group = states.front()->annotations.front();
        const auto a = group->get_children().front();
        const auto b = a->get_children().front();
        // Expected layout: version, support set name and item count; per item a kind byte, the
        // type name for kind 1, and the item's number; then per item a record of length, number
        // and data; then the tree; then the images.
        graphics::indexed_item_list numbering;
        numbering.add(1, group);
        numbering.add(2, a);
        numbering.add(3, b);
        state_byte_builder e(swap);
        e.text("1.0.0.2").text("2D").i32(3);
        // The group is kind 0 with number 1; A and B are kind 1 with type TEST_LINE and numbers 2
        // and 3.
        e.byte(0).i32(1).byte(1).text("TEST_LINE").i32(2).byte(1).text("TEST_LINE").i32(3);
        int n = 1;
        for (const auto& i : {group, a, b}) {
            const bytes data = item_data(i, swap, numbering);
            // The length counts the 4-byte number plus the item's data.
            e.i32(static_cast<std::int32_t>(data.size() + 4)).i32(n++).append(data);
        }
        // The tree as number, child count and children: 1 has child 2, 2 has child 3, and 3 has
        // none.
        e.i32(1).i32(1).i32(2).i32(2).i32(1).i32(3).i32(3).i32(0);
        e.i32(2);
        // Image 0: UID, key byte 1, state byte 1 and a calibration count of 2.
        e.text("1.2.826.0.1.3680043.2.1143.7.1").byte(1).byte(1).byte(2);
        // Each calibration is a region byte, then delta_x and delta_y.
        e.byte(0).raw_double(0.125).raw_double(0.5).byte(3).raw_double(0.5).raw_double(0.5);
        // Matrix flag, then 16 doubles.
        e.byte(1);
        for (int k = 0; k < 16; ++k)
            e.raw_double(k * 1.5);
        // Frame flag with its value, then one annotation, number 1, the group.
        e.byte(1).ordered_double(12.75).i32(1).i32(1);
        // Image 1 has key 0 and state 0, so no calibration, matrix or frame bytes follow; it has
        // one annotation, number 3, which is B.
        e.text("1.2.826.0.1.3680043.2.1143.7.2").byte(0).byte(0).i32(1).i32(3);
        return e.out;
    }

    bool read(const bytes& content, bool swap, record::restored_list& out)
    {
        auto b = test::blob_of(content, swap ? 1 : 0);
        return record::read(*b, L"L_VIEWTYPE_2D", finder, out);
    }

    std::shared_ptr<fake_support_set> set;
    std::shared_ptr<opened_image> images[2];
    record::support_set_finder finder;
};

TEST_F(state_record_test, golden_bytes_in_both_orders_and_stable_round_trip)
{
    // In either byte order, writing must give exactly the expected bytes, reading must restore
    // both images as equal under the same mask, and writing the restored states must give the same
    // bytes again.
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "swapped" : "plain");
        const auto states = sample_states();
        auto b = core::blob::create(swap ? 1 : 0);
        ASSERT_TRUE(record::write(*b, states));
        const bytes written = test::content_of(*b);
        EXPECT_EQ(written, expected(states, swap));

        record::restored_list restored;
        ASSERT_TRUE(read(written, swap, restored));
        ASSERT_EQ(restored.size(), 2u);
        EXPECT_EQ(restored[0].first, L"1.2.826.0.1.3680043.2.1143.7.1");
        record::image_state_list again;
        for (int i = 0; i < 2; ++i) {
            // The restored states come without owners, so they get their images back before the
            // comparison.
            restored[i].second->set_owner(images[i]);
            EXPECT_EQ(restored[i].second->get_defined(), 176);
            EXPECT_EQ(restored[i].second->get_name(), L"L_VIEWTYPE_2D");
            EXPECT_EQ(restored[i].second->is_equal(*std::next(states.begin(), i), 176), 1);
            again.push_back(restored[i].second);
        }
        auto b2 = core::blob::create(swap ? 1 : 0);
        ASSERT_TRUE(record::write(*b2, again));
        EXPECT_EQ(test::content_of(*b2), written);
    }
}

TEST_F(state_record_test, link_between_images_survives)
{
    auto b = core::blob::create();
    ASSERT_TRUE(record::write(*b, sample_states()));
    record::restored_list restored;
    ASSERT_TRUE(read(test::content_of(*b), false, restored));
    ASSERT_EQ(restored.size(), 2u);
    const auto group = restored[0].second->annotations.front();
    const auto linked = restored[1].second->annotations.front();
    ASSERT_TRUE(group && linked);
    // B, read on image 1, still hangs under A, which hangs under the group of image 0.
    EXPECT_EQ(linked->get_parent()->get_parent(), group);
    EXPECT_EQ(std::dynamic_pointer_cast<graphics::annotation>(linked)->get_line_width(), 4.0);
}

TEST_F(state_record_test, empty_view_and_key_only_image)
{
    // A state with nothing defined and no key is not written at all, leaving a zero-length support
    // set name and zero counts; once it is marked key it is written with state byte 0 and no
    // annotations.
    record::image_state_list states;
    auto plain = make_view_type_2D_image_state(L"k", images[0]);
    states.push_back(plain);
    auto b = core::blob::create();
    ASSERT_TRUE(record::write(*b, states));
    EXPECT_EQ(test::content_of(*b), state_byte_builder(false).text("1.0.0.2").text("").i32(0).i32(0).out);

    plain->key_image = 1;
    auto b2 = core::blob::create();
    ASSERT_TRUE(record::write(*b2, states));
    EXPECT_EQ(test::content_of(*b2), state_byte_builder(false)
                                         .text("1.0.0.2").text("").i32(0).i32(1)
                                         .text("1.2.826.0.1.3680043.2.1143.7.1").byte(1).byte(0).i32(0)
                                         .out);
}

TEST_F(state_record_test, calibrations_that_do_not_fit_a_byte_append_nothing)
{
    // A region index outside 0 to 255, or 257 calibrations, cannot be written as a byte; write
    // answers false and the blob keeps only the int32 written before it.
    const std::function<void(view_type_2D_image_state&)> cases[] = {
        [](auto& s) { s.pixel_calibrations.front()->region_index = 256; },
        [](auto& s) { s.pixel_calibrations.front()->region_index = -1; },
        [](auto& s) {
            for (int i = 0; i < 255; ++i)
                s.pixel_calibrations.push_back(make_view_type_2D_image_pixel_calibration_state());
        },
    };
    for (const auto& change : cases) {
        auto states = sample_states();
        change(*states.front());
        auto b = core::blob::create();
        b->write_int32(7);
        EXPECT_FALSE(record::write(*b, states));
        EXPECT_EQ(b->size(), 4u);
    }
}

TEST_F(state_record_test, older_versions)
{
    // 1.0.0.0: no key byte, support set "2D".
    state_byte_builder v0(false);
    // Version, no items, one image "A": state 1, one calibration at region 2 with 3.0 and 4.0, no
    // matrix, no frame and no annotation.
    v0.text("1.0.0.0").i32(0).i32(1).text("A").byte(1).byte(1).byte(2).raw_double(3.0).raw_double(4.0).byte(0)
        .byte(0).i32(0);
    record::restored_list out;
    ASSERT_TRUE(read(v0.out, false, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].second->key_image, 0);
    EXPECT_EQ(out[0].second->has_pixel_calibration, 1);
    EXPECT_EQ(out[0].second->pixel_calibrations.front()->region_index, 2);
    EXPECT_EQ(out[0].second->pixel_calibrations.front()->delta_y, 4.0);

    state_byte_builder v1(true);
    v1.text("1.0.0.1").i32(0).i32(1).text("B").byte(1).byte(1).byte(0).byte(0).byte(1).ordered_double(-2.5).i32(0);
    out.clear();
    ASSERT_TRUE(read(v1.out, true, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].second->key_image, 1);
    EXPECT_EQ(out[0].second->has_frame_value, 1);
    EXPECT_EQ(out[0].second->frame_value, -2.5);
    EXPECT_EQ(out[0].second->has_pixel_calibration, 0);
}

TEST_F(state_record_test, unknown_type_and_short_item_read_are_skipped_by_length)
{
    // An item of an unknown type and a group record one byte longer than the group reads are both
    // passed over by their record lengths, and reading goes on.
    state_byte_builder e(false);
    // Two items: number 1 of the unknown type and number 2 a group.
    e.text("1.0.0.2").text("2D").i32(2).byte(1).text("NO_SUCH_TYPE").i32(1).byte(0).i32(2);
    // Length 9 is the number plus five bytes of data that nothing reads.
    e.i32(9).i32(1).byte(1).byte(2).byte(3).byte(4).byte(5);
    const auto group = graphics::group::create(L"");
    group->set_name(L"kept");
    auto data = core::blob::create();
    group->write(*data, -1, nullptr);
    bytes group_bytes = test::content_of(*data);
    group_bytes.push_back(0xEE); // a byte more than the group reads
    e.i32(static_cast<std::int32_t>(group_bytes.size() + 4)).i32(2).append(group_bytes);
    // Tree: 1 has no children and 2 has child 1; item 1 was skipped, so the group ends up with
    // none.
    e.i32(1).i32(0).i32(2).i32(1).i32(1);
    // One image whose annotations are 1 and 2; only the group survives.
    e.i32(1).text("C").byte(0).byte(0).i32(2).i32(1).i32(2);
    record::restored_list out;
    ASSERT_TRUE(read(e.out, false, out));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].second->annotations.size(), 1u);
    EXPECT_EQ(out[0].second->annotations.front()->get_name(), L"kept");
    EXPECT_TRUE(out[0].second->annotations.front()->get_children().empty());
}

TEST_F(state_record_test, bad_version_answers_false)
{
    record::restored_list out;
    EXPECT_FALSE(read(state_byte_builder(false).text("1.0.0.3").i32(0).i32(0).out, false, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(state_record_test, damaged_records_leave_the_target_untouched)
{
    // Every damaged input must make read answer false and leave out exactly as it was, with one
    // sentinel entry.
    auto b = core::blob::create();
    ASSERT_TRUE(record::write(*b, sample_states()));
    const bytes good = test::content_of(*b);
    std::vector<std::pair<std::string, bytes>> corpus;
    // Every prefix of a good record, from empty to one byte short.
    for (std::size_t n = 0; n < good.size(); ++n)
        corpus.emplace_back("truncated at " + std::to_string(n), bytes(good.begin(), good.begin() + n));

    // Counts patched with -1 and the largest int32.
    const auto header = [](std::int32_t items) {
        return state_byte_builder(false).text("1.0.0.2").text("2D").i32(items);
    };
    for (std::int32_t bad : {-1, 0x7FFFFFFF}) {
        const std::string tag = std::to_string(bad);
        corpus.emplace_back("item count " + tag, header(bad).out);
        // A group item numbered 1 whose record length is replaced.
        corpus.emplace_back("record length " + tag, header(1).byte(0).i32(1).i32(bad).i32(1).out);
        // A record of length 4 holds only the number; the tree entry for 1 then carries the bad
        // child count.
        corpus.emplace_back("child count " + tag, header(1).byte(0).i32(1).i32(4).i32(1).i32(1).i32(bad).out);
        corpus.emplace_back("image count " + tag, header(0).i32(bad).out);
        corpus.emplace_back("annotation count " + tag, header(0).i32(1).text("D").byte(0).byte(0).i32(bad).out);
    }
    // Appends a record for an empty group under the given number.
    const auto group_record = [](state_byte_builder& e, int number) {
        auto g = graphics::group::create(L"");
        auto data = core::blob::create();
        g->write(*data, -1, nullptr);
        const bytes d = test::content_of(*data);
        e.i32(static_cast<std::int32_t>(d.size() + 4)).i32(number).append(d);
    };
    {
        state_byte_builder e = header(2);
        e.byte(0).i32(1).byte(0).i32(2);
        group_record(e, 1);
        group_record(e, 2);
        e.i32(1).i32(1).i32(2).i32(2).i32(1).i32(1).i32(0);
        // 1 has child 2 and 2 has child 1; the trailing 0 is the image count.
        corpus.emplace_back("cycle", e.out);
    }
    {
        state_byte_builder e = header(1);
        e.byte(0).i32(1);
        group_record(e, 1);
        e.i32(1).i32(1).i32(1).i32(0);
        // Group 1 is its own child.
        corpus.emplace_back("own parent", e.out);
    }
    {
        state_byte_builder e = header(3);
        e.byte(0).i32(1).byte(0).i32(2).byte(0).i32(3);
        group_record(e, 1);
        group_record(e, 2);
        group_record(e, 3);
        e.i32(1).i32(1).i32(3).i32(2).i32(1).i32(3).i32(3).i32(0).i32(0);
        // Groups 1 and 2 both claim 3 as a child.
        corpus.emplace_back("second parent", e.out);
    }
    {
        state_byte_builder e = header(2);
        e.byte(0).i32(1).byte(0).i32(1);
        // Two items declared with the same number 1.
        corpus.emplace_back("duplicate number", e.out);
    }
    // A key byte or state byte of 2, or an item of kind 2.
    corpus.emplace_back("key byte 2", header(0).i32(1).text("E").byte(2).byte(0).i32(0).out);
    corpus.emplace_back("calibration byte 2", header(0).i32(1).text("E").byte(0).byte(2).i32(0).out);
    corpus.emplace_back("kind 2", header(1).byte(2).i32(1).out);

    for (const auto& [name, content] : corpus) {
        SCOPED_TRACE(name);
        record::restored_list out;
        auto sentinel = make_view_type_2D_image_state(L"before", {});
        // A sentinel entry already in out shows that a failed read neither adds nor drops
        // anything.
        out.emplace_back(L"earlier", sentinel);
        EXPECT_FALSE(read(content, false, out));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].second, sentinel);
    }
}

} // namespace
