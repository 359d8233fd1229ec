/*
 * Tests for annotation sets, which hold modality entries, one marked as the default, each with
 * numbered containers of lines made of content items. A set is written as an "AS" preference item:
 * a payload count followed by entries, each with its modality, mark, same-as-default flag,
 * orientation and eight line lists. The cases pin the exact bytes in both byte orders and reject
 * bad payloads while keeping a default entry. They sort and merge entries read from a payload,
 * keep one default when entries are removed, and never store content items of unknown kinds. They
 * also cover list insertion positions, how a line's texts are joined, full round trips, clone
 * equality, and narrow and wide sets writing the same bytes.
 */
#include "byte_builder.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_item_factory.h"

#include <gtest/gtest.h>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;
using test::written;
using set_type = oannotation_set_base_1_0_0_0<wchar_t>;
using line_type = oannotation_item_base_1_0_0_0<wchar_t>;
using text_content = annotation_content_text_item_base<wchar_t>;

std::shared_ptr<set_type> new_set()
{
    return set_type::create(L"AS", L"1.0.0.0", L"", L"");
}

std::vector<std::wstring> names(const set_type& set)
{
    // Modality names in stored order, so tests can check the sorting.
    std::vector<std::wstring> out;
    for (const auto& entry : set.get_modalities())
        out.push_back(entry->get_modality());
    return out;
}

// An entry with empty positions: modality, mark, same as default,
// orientation, eight line counts of 0.
void empty_entry(byte_builder& b, const char* modality, int mark, int same = 1, int orientation = 1)
{
    // The fields are written in read order, then eight line counts of zero, one per position, so
    // each entry has no lines.
    b.text(modality).i32(mark).i32(same).i32(orientation);
    for (int p = 0; p < 8; ++p)
        b.i32(0);
}

std::shared_ptr<text_content> text(const wchar_t* value)
{
    auto content = text_content::create();
    content->set_text(value);
    return content;
}

TEST(annotation_sets, new_set_golden_bytes_in_both_orders)
{
    for (bool swapped : {false, true}) {
        auto set = new_set();
        // reset_modalities leaves the single marked "Default" entry, so the payload count is 1.
        set->reset_modalities();
        byte_builder payload(swapped);
        payload.i32(1);
        empty_entry(payload, "Default", 1);
        byte_builder expected(swapped);
        // The preference item header for "AS" comes first, then the payload prefixed with its
        // size.
        expected.new_preference_item("AS").sized(payload.bytes);
        EXPECT_EQ(written(*set, swapped), expected.bytes);
        // The factory builds the same set type from name and version, and its read must match the
        // written set.
        auto back = create_preference_item<wchar_t>(L"AS", L"1.0.0.0");
        ASSERT_TRUE(back->read(*blob_of(expected.bytes, swapped), -1));
        EXPECT_TRUE(back->same_content(*set));
    }
}

TEST(annotation_sets, bad_payloads_leave_the_default_entry)
{
    struct case_t
    {
        const char* what;
        std::int32_t count;
        bool mark;
        bool ok;
    };
    const case_t cases[] = {
        {"no entries", 0, true, false},     {"2000 entries", 2000, true, true}, {"2001 entries", 2001, true, false},
        {"negative", -1, true, false},      {"no default mark", 1, false, false},
    };
    for (const case_t& c : cases) {
        byte_builder b;
        b.i32(c.count);
        // Writes between 0 and 2001 entries, so the negative count writes none; 2000 entries read,
        // while 2001, zero, a negative count or no marked entry fail.
        const int entries = std::max(0, std::min(c.count, 2001));
        for (int i = 0; i < entries; ++i)
            empty_entry(b, ("M" + std::to_string(i)).c_str(), c.mark && i == 0 ? 1 : 0);
        auto set = new_set();
        EXPECT_EQ(set->read_payload(*blob_of(b.bytes), 0, -1), c.ok) << c.what;
        if (!c.ok) {
            // A failed read leaves the set holding only the marked "Default" entry.
            EXPECT_EQ(names(*set), std::vector<std::wstring>{L"Default"}) << c.what;
            ASSERT_NE(set->get_default_modality(), nullptr);
        } else {
            EXPECT_EQ(set->get_modalities().size(), 2000u);
        }
    }
}

TEST(annotation_sets, entries_sorted_merged_and_later_mark_wins)
{
    byte_builder b;
    b.i32(5);
    empty_entry(b, "MR", 1);
    empty_entry(b, "CT", 0, 1, 1);
    b.text("CT").i32(1).i32(0).i32(0); // second CT: its flags win, lines add up
    b.i32(1).text("line").i32(1).i32(0).text("B");
    for (int p = 1; p < 8; ++p)
        b.i32(0);
    // Both "Default" entries are unmarked, and they merge into one.
    empty_entry(b, "Default", 0);
    b.text("Default").i32(0).i32(1).i32(1);
    for (int p = 0; p < 8; ++p)
        b.i32(0);
    auto set = new_set();
    ASSERT_TRUE(set->read_payload(*blob_of(b.bytes), 0, -1));
    // Names are sorted by code unit, so "DX" later lands before "Default" because 'X' comes before
    // 'e'.
    EXPECT_EQ(names(*set), (std::vector<std::wstring>{L"CT", L"Default", L"MR"}));
    auto ct = set->find_modality(L"CT");
    EXPECT_EQ(ct->get_same_as_default(), 0);
    // The merged CT holds the one line read from its second occurrence.
    EXPECT_EQ(ct->get_container(0)->get_items().size(), 1u);
    // CT's mark comes later in the payload than MR's, so CT is the default.
    EXPECT_EQ(set->get_default_modality(), ct);
    // A new entry is placed in sorted order, and asking again returns the existing entry rather
    // than a duplicate.
    set->get_or_add_modality(L"DX");
    EXPECT_EQ(names(*set), (std::vector<std::wstring>{L"CT", L"DX", L"Default", L"MR"}));
    EXPECT_EQ(set->get_or_add_modality(L"DX"), set->find_modality(L"DX"));
    EXPECT_EQ(set->get_modalities().size(), 4u);
}

TEST(annotation_sets, removing_the_default_keeps_one_default)
{
    auto set = new_set();
    set->reset_modalities();
    set->get_or_add_modality(L"CT");
    set->get_or_add_modality(L"MR");
    // Removing the default passes the mark to the first remaining entry, CT.
    EXPECT_TRUE(set->remove_modality(L"Default"));
    ASSERT_NE(set->get_default_modality(), nullptr);
    EXPECT_EQ(set->get_default_modality()->get_modality(), L"CT");
    // "Default" is gone now, so removing it again fails.
    EXPECT_FALSE(set->remove_modality(L"Default"));

    // The written payload always reads back.
    auto back = new_set();
    auto payload = core::blob::create(0, core::blob::default_chunk_size);
    set->write_payload(*payload, -1);
    // The read position must be rewound before reading back what was just written.
    payload->seek_read(0);
    ASSERT_TRUE(back->read_payload(*payload, 0, -1));
    EXPECT_EQ(back->get_default_modality()->get_modality(), L"CT");

    // Removing the last two entries leaves the set with a single "Default" entry again, still
    // marked.
    EXPECT_TRUE(set->remove_modality(L"CT"));
    EXPECT_TRUE(set->remove_modality(L"MR"));
    EXPECT_EQ(names(*set), std::vector<std::wstring>{L"Default"});
    EXPECT_NE(set->get_default_modality(), nullptr);

    // Marking an entry of another set changes nothing.
    auto foreign = std::make_shared<oannotation_modality_base_1_0_0_0<wchar_t>>(L"XA");
    // The entry is not in this set, so the mark stays where it is.
    set->set_default_modality(foreign);
    EXPECT_NE(set->get_default_modality(), nullptr);

    // A set without entries is written as the entry "Default".
    auto empty = new_set();
    auto empty_payload = core::blob::create(0, core::blob::default_chunk_size);
    empty->write_payload(*empty_payload, -1);
    empty_payload->seek_read(0);
    // A payload of zero entries would fail, as bad_payloads shows, so writing the entry "Default"
    // keeps an empty set readable.
    EXPECT_TRUE(back->read_payload(*empty_payload, 0, -1));
}

// A content item of a kind no reader knows.
class foreign_content : public annotation_content_item_base<wchar_t>
{
public:
    // Its kind is one no reader creates, and its data is empty.
    foreign_content() : annotation_content_item_base<wchar_t>(7, 0) {}
    std::shared_ptr<annotation_content_item_base<wchar_t>> clone() const override
    {
        return std::make_shared<foreign_content>();
    }
    void write_data(core::blob&) const override {}
    bool read_data(core::blob&) override { return true; }
};

TEST(annotation_sets, contents_of_unknown_kinds_are_never_stored)
{
    auto line = line_type::create();
    // Adding or inserting a content item of an unknown kind is refused and stores nothing.
    EXPECT_FALSE(line->add_content(std::make_shared<foreign_content>()));
    EXPECT_FALSE(line->insert_content_at(std::make_shared<foreign_content>(), 0));
    EXPECT_TRUE(line->get_contents().empty());
    // Even one slipped into the list directly is left out of the payload.
    line->get_contents().push_back(std::make_shared<foreign_content>());
    line->add_content(text(L"A"));
    auto set = new_set();
    set->reset_modalities();
    set->get_default_modality()->get_container(2)->add_item(line);
    auto payload = core::blob::create(0, core::blob::default_chunk_size);
    set->write_payload(*payload, -1);
    payload->seek_read(0);
    auto back = new_set();
    ASSERT_TRUE(back->read_payload(*payload, 0, -1));
    const auto& lines = back->get_default_modality()->get_container(2)->get_items();
    ASSERT_EQ(lines.size(), 1u);
    // Only the text item comes back; the foreign item slipped in through get_contents was not
    // written.
    EXPECT_EQ(lines[0]->get_contents().size(), 1u);
}

TEST(annotation_sets, list_insertion_rules)
{
    auto container = std::make_shared<oannotation_container_base_1_0_0_0<wchar_t>>();
    auto a = line_type::create(), b = line_type::create(), c = line_type::create(), d = line_type::create();
    container->add_item(a);
    container->add_item(b);
    // An item already in the list is refused.
    EXPECT_FALSE(container->add_item(a));
    // With two items, inserting after index 1 appends, so c lands at index 2.
    EXPECT_TRUE(container->insert_item_after(c, 1)); // count - 1: end
    EXPECT_EQ(container->find_item(c), 2);
    // Inserting at an index equal to the count appends.
    EXPECT_TRUE(container->insert_item_at(d, 3)); // count: end
    EXPECT_EQ(container->find_item(d), 3);
    container->remove_item(c);
    container->remove_item(d);
    // Inserting after -1 puts the item first.
    EXPECT_TRUE(container->insert_item_after(c, -1));
    EXPECT_EQ(container->find_item(c), 0);
    EXPECT_TRUE(container->insert_item_at(d, 0));
    EXPECT_EQ(container->find_item(d), 0);
    // Inserting in the middle grows the list to five.
    EXPECT_TRUE(container->insert_item_at(line_type::create(), 2));
    EXPECT_EQ(container->get_items().size(), 5u);
}

TEST(annotation_sets, build_text_joins_with_spaces)
{
    auto line = line_type::create();
    line->add_content(text(L"A"));
    line->add_content(text(L""));
    line->add_content(text(L"B"));
    int dynamic = -1;
    // An empty text still takes its place in the join, leaving two spaces, and dynamic is set to 0
    // with only text items.
    EXPECT_EQ(line->build_text(nullptr, &dynamic), L"A  B");
    EXPECT_EQ(dynamic, 0);
    auto single = line_type::create();
    single->add_content(text(L""));
    EXPECT_EQ(single->build_text(nullptr, nullptr), L"");
    single->add_content(annotation_content_dynamic_text_item_base<wchar_t>::create(1));
    // The empty text adds no separator next to the one real part; with no context the dynamic item
    // gives its name, and dynamic becomes 1.
    EXPECT_EQ(single->build_text(nullptr, &dynamic), L"View Size");
    EXPECT_EQ(dynamic, 1);
}

TEST(annotation_sets, full_round_trip_and_comparison)
{
    for (bool swapped : {false, true}) {
        auto set = new_set();
        set->reset_modalities();
        auto ct = set->get_or_add_modality(L"CT");
        ct->set_orientation(0);
        auto line = line_type::create();
        line->set_name(L"top");
        line->add_content(text(L"\u00c9"));
        auto tag = annotation_content_dicom_tag_item_base<wchar_t>::create();
        tag->set_description(L"Patient's Name");
        tag->set_tag(0x00100010);
        line->add_content(tag);
        line->add_content(annotation_content_dynamic_text_item_base<wchar_t>::create(4));
        line->add_content(annotation_content_database_item_base<wchar_t>::create(1901));
        ct->get_container(5)->add_item(line);

        // The bytes must read back to an equal set, and writing that set again must give the same
        // bytes.
        const auto bytes = written(*set, swapped);
        auto back = std::dynamic_pointer_cast<set_type>(create_preference_item<wchar_t>(L"AS", L"1.0.0.0"));
        ASSERT_TRUE(back->read(*blob_of(bytes, swapped), -1));
        EXPECT_TRUE(back->same_content(*set));
        EXPECT_EQ(written(*back, swapped), bytes);

        // A clone compares equal until one of its lines changes.
        auto copy = std::static_pointer_cast<set_type>(set->clone());
        EXPECT_TRUE(copy->same_content(*set));
        // The change to the clone makes the two sets differ, so the clone does not share its lines
        // with the original.
        copy->find_modality(L"CT")->get_container(5)->get_items()[0]->set_name(L"other");
        EXPECT_FALSE(copy->same_content(*set));
    }
}

TEST(annotation_sets, narrow_twin_writes_the_same_bytes)
{
    auto wide = new_set();
    wide->reset_modalities();
    auto narrow = oannotation_set_base_1_0_0_0<char>::create("AS", "1.0.0.0", "", "");
    narrow->reset_modalities();
    // The char instantiation writes the same bytes as the wchar_t one.
    EXPECT_EQ(written(*wide), written(*narrow));
}

} // namespace
