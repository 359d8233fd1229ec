/*
 * Tests for opened_series and the small types around it. A table of cases drives set_image: each
 * case places its `before` images, then one more image by `call`, and checks the count, the
 * capacity, the slot the last image landed in and whether it was linked back to the series.
 * Further tests cover the starting state, what clear keeps, how add_state replaces by name, how
 * series_state::is_equal compares, how icon bytes are decoded, and the defaults of
 * series_loading_priority.
 */
#include "entities_test_support.h"

#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "entities/series_loading_priority.h"
#include "entities/series_state.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace vemi::test {
namespace {

// An index of -1 appends. A new_count of -1 leaves the count to follow from the index; any other
// value sets the count.
struct placement
{
    int index;
    int new_count;
};

struct set_image_case
{
    const char* name;
    std::vector<placement> before; // images placed first, each a new image
    placement call;
    int count;
    int capacity;
    // Slot the image of `call` is expected in.
    int stored_at; // -1: the image of `call` is stored nowhere
};

// Lets gtest print a failing case by its name rather than by its bytes.
std::ostream& operator<<(std::ostream& out, const set_image_case& c)
{
    return out << c.name;
}

class set_image_table : public ::testing::TestWithParam<set_image_case>
{
};

// Every placement is expected to return 0, including those that store nothing. Only count,
// capacity and the image's back links tell the cases apart.
TEST_P(set_image_table, places_counts_and_grows_as_specified)
{
    const set_image_case& c = GetParam();
    auto series = opened_series::create();
    std::vector<std::shared_ptr<opened_image>> earlier;
    for (const auto& p : c.before) {
        earlier.push_back(opened_image::create());
        EXPECT_EQ(series->set_image(earlier.back(), p.index, p.new_count), 0);
    }
    auto image = opened_image::create();
    EXPECT_EQ(series->set_image(image, c.call.index, c.call.new_count), 0);

    int count = -1;
    // get_images returns the slot array and writes the count through the pointer.
    const std::shared_ptr<opened_image>* slots = series->get_images(&count);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(series->get_image_count(), c.count);
    EXPECT_EQ(series->get_capacity(), c.capacity);
    int found = -1;
    // Searches every slot for the image of `call`. If the image was not stored, found stays -1.
    for (int i = 0; i < count; ++i)
        if (slots[i] == image)
            found = i;
    EXPECT_EQ(found, c.stored_at);
    // A stored image points back to its series and slot. An unstored one has no series and index
    // -1.
    if (c.stored_at >= 0) {
        EXPECT_EQ(image->get_series(), series);
        EXPECT_EQ(image->get_index_in_series(), c.stored_at);
    } else {
        EXPECT_EQ(image->get_series(), nullptr);
        EXPECT_EQ(image->get_index_in_series(), -1);
    }
}

// Worked numbers: index 5 on an empty series gives count 6 and capacity 16, so growth reserves ten
// slots past the count. With `before` {10, -1}, the series has count 11 and capacity 21. Index 11
// fits inside that capacity, while index 21 needs count 22 and so capacity 32. An explicit count
// reserves exactly that many slots. Index or count 1000000 is accepted; 1000001, or a count below
// -1, leaves the series unchanged.
const set_image_case set_image_cases[] = {
    {"append_to_empty", {}, {-1, -1}, 1, 11, 0},
    {"index_five_on_empty", {}, {5, -1}, 6, 16, 5},
    {"explicit_count_allocates_exactly", {}, {2, 4}, 4, 4, 2},
    {"negative_index_stores_nothing", {}, {-2, -1}, 0, 0, -1},
    {"negative_index_still_sets_count", {}, {-2, 3}, 3, 3, -1},
    {"append_with_explicit_count_takes_last_slot", {}, {-1, 3}, 3, 3, 2},
    {"index_beyond_explicit_count_stores_nothing", {}, {3, 2}, 2, 2, -1},
    {"occupied_slot_is_never_overwritten", {{0, -1}}, {0, -1}, 1, 11, -1},
    {"append_after_one", {{0, -1}}, {-1, -1}, 2, 11, 1},
    {"growth_within_capacity_keeps_it", {{10, -1}}, {11, -1}, 12, 21, 11},
    {"growth_beyond_capacity_adds_ten", {{10, -1}}, {21, -1}, 22, 32, 21},
    {"index_inside_count_keeps_count", {{4, -1}}, {2, -1}, 5, 15, 2},
    {"explicit_count_below_count_shortens", {{0, -1}, {1, -1}, {2, -1}}, {0, 1}, 1, 11, -1},
    // A slot that a shorter count dropped is empty when the count grows again.
    {"dropped_slot_is_free_again", {{0, -1}, {1, -1}, {2, -1}, {0, 1}}, {2, -1}, 3, 11, 2},
    // Counts and indexes from a source are bounded.
    {"count_below_minus_one_changes_nothing", {{0, -1}}, {1, -2}, 1, 11, -1},
    {"count_above_limit_changes_nothing", {{0, -1}}, {1, 1000001}, 1, 11, -1},
    {"index_above_limit_changes_nothing", {{0, -1}}, {1000001, -1}, 1, 11, -1},
    {"index_above_limit_with_count_changes_nothing", {}, {1000001, 5}, 0, 0, -1},
    {"index_at_limit_is_accepted", {}, {1000000, -1}, 1000001, 1000011, 1000000},
    {"count_at_limit_is_accepted", {}, {0, 1000000}, 1000000, 1000000, 0},
};

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(opened_series, set_image_table, ::testing::ValuesIn(set_image_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new series is expected to report state 5, status 0 and an empty message, with no slots and no
// icon.
TEST(opened_series, starts_waiting_with_no_slots)
{
    auto series = opened_series::create();
    const operation_result status = series->get_status();
    EXPECT_EQ(status.state, 5);
    EXPECT_EQ(status.status, 0);
    EXPECT_TRUE(status.message.empty());
    EXPECT_EQ(series->get_image_count(), 0);
    EXPECT_EQ(series->get_capacity(), 0);
    EXPECT_EQ(series->get_icon(), nullptr);
    EXPECT_EQ(series->get_icon_state(), opened_series::icon_none);
}

TEST(opened_series, clear_drops_images_states_and_record_but_keeps_status)
{
    auto series = opened_series::create();
    series->set_record(series_record(L"1"));
    series->set_image(opened_image::create(), 0, -1);
    series->add_state(std::make_shared<series_state>(L"a", series), 0);
    series->add_state(std::make_shared<series_state>(L"b", series), 1);
    // This status is set before clear and must still be there after it.
    series->set_status(operation_result{1, 303, L"failed"});

    series->clear();
    EXPECT_EQ(series->get_image_count(), 0);
    EXPECT_EQ(series->get_capacity(), 0);
    EXPECT_EQ(series->get_record(), nullptr);
    EXPECT_TRUE(series->get_states(0).empty());
    EXPECT_TRUE(series->get_states(1).empty());
    EXPECT_EQ(series->get_status().state, 1);
    EXPECT_EQ(series->get_status().status, 303);
    EXPECT_EQ(series->get_status().message, L"failed");
}

// States are added to lists 0 and 1, which are kept apart. Adding a name already in a list removes
// the older state and places the new one after the rest, so list 0 ends as {other, second}. Names
// match case-sensitively. List 2 is rejected: find returns null and add returns 0.
TEST(opened_series, add_state_replaces_same_name_in_its_own_list_only)
{
    auto series = opened_series::create();
    auto first = std::make_shared<series_state>(L"view", series);
    auto other = std::make_shared<series_state>(L"other", series);
    auto kept = std::make_shared<series_state>(L"view", series);
    auto second = std::make_shared<series_state>(L"view", series);
    EXPECT_EQ(series->add_state(first, 0), 1);
    EXPECT_EQ(series->add_state(other, 0), 1);
    EXPECT_EQ(series->add_state(kept, 1), 1);
    EXPECT_EQ(series->add_state(second, 0), 1);

    EXPECT_EQ(series->find_state(0, L"view"), second);
    EXPECT_EQ(series->find_state(1, L"view"), kept);
    EXPECT_EQ(series->get_states(0), (std::list<std::shared_ptr<series_state>>{other, second}));
    EXPECT_EQ(series->find_state(0, L"View"), nullptr);
    EXPECT_EQ(series->find_state(2, L"view"), nullptr);
    EXPECT_EQ(series->add_state(first, 2), 0);
}

// Gives the test write access to the references that series_state keeps.
class referencing_state : public series_state
{
public:
    using series_state::series_state;
    void set_references(std::vector<std::weak_ptr<opened_image>> references)
    {
        m_references = std::move(references);
    }
};

TEST(series_state, is_equal_compares_defined_bit_and_references)
{
    auto series = opened_series::create();
    auto a = std::make_shared<referencing_state>(L"a", series);
    auto b = std::make_shared<referencing_state>(L"b", series);
    auto image1 = opened_image::create();
    auto image2 = opened_image::create();

    // No groups asked, or the same state: equal.
    a->set_references({image1});
    // With no groups asked (0), any two states are equal, even though only a has references. A
    // state is always equal to itself.
    EXPECT_EQ(a->is_equal(b, 0), 1);
    EXPECT_EQ(a->is_equal(a, 1), 1);

    // Bit 0 of `defined` (set at construction) decides first.
    b->set_defined(0);
    // a still has bit 0 set from construction and b does not, so they differ. Once both bits are
    // clear, they are equal again although their references still differ.
    EXPECT_EQ(a->is_equal(b, 1), 0);
    a->set_defined(0);
    EXPECT_EQ(a->is_equal(b, 1), 1);

    a->set_defined(1);
    b->set_defined(1);
    b->set_references({image1, image2});
    // References are compared by count first, then element by element in order. So {image1,
    // image1} differs from {image1, image2}.
    EXPECT_EQ(a->is_equal(b, 1), 0); // counts differ
    a->set_references({image1, image2});
    EXPECT_EQ(a->is_equal(b, 1), 1);
    b->set_references({image1, image1});
    EXPECT_EQ(a->is_equal(b, 1), 0);

    // An expired reference counts as empty.
    std::weak_ptr<opened_image> gone;
    {
        auto temporary = opened_image::create();
        gone = temporary;
    }
    a->set_references({gone});
    b->set_references({std::weak_ptr<opened_image>()});
    // An expired weak reference and a default-made one both count as empty, so they compare equal.
    EXPECT_EQ(a->is_equal(b, 1), 1);

    int count = -1;
    EXPECT_NE(a->get_references(&count), nullptr);
    EXPECT_EQ(count, 1);
    // The base state supports no groups, is never default for group 1 and is owned by the series
    // it was made with.
    EXPECT_EQ(a->get_supported_groups(), 0);
    EXPECT_EQ(a->is_default(1), 0);
    EXPECT_EQ(a->get_owner(), series);
}

// PNG bytes of a bgr24 bitmap of the given size, used as icon data.
std::vector<std::uint8_t> png_bytes(int width, int height)
{
    platform::bitmap picture(width, height, platform::pixel_format::bgr24);
    return picture.encode(platform::image_file_type::png);
}

// Raw icon bytes are decoded on each get_icon. Two calls therefore give two distinct bitmaps with
// the same size.
TEST(opened_series, icon_bytes_are_decoded_on_every_call)
{
    auto series = opened_series::create();
    series->set_icon_data(png_bytes(3, 2));
    EXPECT_GT(series->get_icon_size(), 0);
    const auto first = series->get_icon();
    const auto second = series->get_icon();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->width(), 3);
    EXPECT_EQ(first->height(), 2);

    // A decoded bitmap, once set, is what every call returns.
    auto decoded = std::make_shared<platform::bitmap>(5, 5, platform::pixel_format::bgr24);
    // After set_icon, the stored bitmap itself is returned and no bytes are decoded.
    series->set_icon(decoded);
    EXPECT_EQ(series->get_icon(), decoded);
    EXPECT_EQ(series->get_icon(), decoded);
}

// One byte, plain text and a PNG signature with nothing after it must each yield no icon rather
// than a partial one.
TEST(opened_series, undecodable_icon_bytes_give_no_icon)
{
    const std::vector<std::vector<std::uint8_t>> junk = {
        {0x00},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00}, // a PNG cut short
    };
    for (const auto& bytes : junk) {
        auto series = opened_series::create();
        series->set_icon_data(std::vector<std::uint8_t>(bytes));
        EXPECT_EQ(series->get_icon(), nullptr) << bytes.size() << " bytes";
    }
}

TEST(series_loading_priority, starts_with_priority_one_and_no_indexes)
{
    auto series = opened_series::create();
    auto record = series_loading_priority::create(series);
    EXPECT_EQ(record->series.lock(), series);
    EXPECT_TRUE(record->image_indexes.empty());
    EXPECT_EQ(record->priority, 1);
    // The record holds its series weakly, so dropping the last owner leaves the link expired.
    series.reset();
    EXPECT_TRUE(record->series.expired());
}

} // namespace
} // namespace vemi::test
