/*
 * Checks how hanging protocols, their layouts, monitors, criteria lists and per-configuration
 * tables serialise, comparing writer output byte for byte with streams built by byte_builder in
 * both byte orders. default_monitor and new_layout_bytes spell out the stored form of a fresh
 * layout, which round-trip tests read back into blank objects and compare with same_content. Other
 * tests feed streams that break a grid or size limit and check what the readers keep, and the
 * setters are held to the same limits the stored form carries, such as one-byte entry counts.
 */
#include "byte_builder.h"
#include "db/preferences/hanging_protocol_base.h"

#include <gtest/gtest.h>

namespace {

using namespace vemi;
using namespace vemi::db;
using test::blob_of;
using test::byte_builder;
using test::written;
using protocol = ohanging_protocol_base_1_0_0_0<wchar_t>;
using layout = ohp_layout_base_1_0_0_0<wchar_t>;
using criterion = hp_criteria_base<wchar_t>;

// A default monitor block: toolbar, inspector, history, rows 1, columns 1,
// invert 0, one empty cell.
void default_monitor(byte_builder& b)
{
    // The last two values are the single cell: an empty type name and a zero payload length, the
    // same shape as the 20-byte VIEWTYPE_2D cell in cells_keep_raw_viewport_data.
    b.i32(1).i32(1).i32(1).i32(1).i32(1).i32(0).text("").i32(0);
}

// Configurations 1 to 8 each start with two zero bytes and hold as many default monitors as their
// number, 36 in all; with a four-byte length before each text, a monitor takes 32 bytes and the
// stream 5 + 4 + 16 + 36 × 32 = 1177, the size asserted below.
std::vector<std::uint8_t> new_layout_bytes(bool swapped, const std::string& name)
{
    byte_builder b(swapped);
    b.text(name).i32(1);
    for (int n = 1; n <= 8; ++n) {
        b.u8(0).u8(0);
        for (int m = 0; m < n; ++m)
            default_monitor(b);
    }
    return b.bytes;
}

std::vector<std::uint8_t> layout_bytes(const hp_layout_base<wchar_t>& l, bool swapped = false)
{
    return written(l, swapped);
}

TEST(hanging_protocols, new_layout_is_1177_bytes)
{
    for (bool swapped : {false, true}) {
        layout l(L"L");
        const auto expected = new_layout_bytes(swapped, "L");
        ASSERT_EQ(expected.size(), 1177u);
        EXPECT_EQ(layout_bytes(l, swapped), expected);
        layout back(L"");
        ASSERT_TRUE(back.read(*blob_of(expected, swapped), -1));
        EXPECT_TRUE(back.same_content(l));
        EXPECT_EQ(back.get_name(), L"L");
    }
}

TEST(hanging_protocols, new_protocol_payload_and_criteria_list)
{
    auto p = protocol::create(L"HP", L"1.0.0.0", L"", L"");
    auto payload = core::blob::create(0, core::blob::default_chunk_size);
    p->write_payload(*payload, -1);
    // The payload holds the criteria count 0, the criteria mode 1, the layout count 0 and a
    // closing -1 whose value, as end_marker_value_is_not_checked shows, the reader does not check.
    EXPECT_EQ(test::content_of(*payload), byte_builder().i32(0).i32(1).i32(0).i32(-1).bytes);

    hp_criteria_list<wchar_t> list{criterion::create(L"MODALITY", L"CT")};
    auto blob = core::blob::create(0, core::blob::default_chunk_size);
    write_hp_criteria_list<wchar_t>(*blob, list);
    // Each criterion is written as its name and value texts followed by an int32 0.
    EXPECT_EQ(test::content_of(*blob), byte_builder().i32(1).text("MODALITY").text("CT").i32(0).bytes);
}

TEST(hanging_protocols, protocol_round_trip_and_same_content)
{
    for (bool swapped : {false, true}) {
        auto p = protocol::create(L"HP", L"1.0.0.0", L"chest", L"Chest");
        p->add_criterion(criterion::create(L"MODALITY", L"CR"));
        p->add_criterion(criterion::create(L"BODYPART", L"CHEST"));
        p->set_criteria_mode(0);
        auto l = p->create_layout(L"two");
        l->get_monitor(1, 0)->set_columns(2);
        l->set_sync_setting(L"SCROLL", 1, 3, 1);
        l->set_propagation(L"WL", 2, {300, -7});
        p->add_layout(l);

        const auto bytes = written(*p, swapped);
        auto back = protocol::create(L"HP", L"1.0.0.0", L"", L"");
        ASSERT_TRUE(back->read(*blob_of(bytes, swapped), -1));
        EXPECT_TRUE(back->same_content(*p));
        EXPECT_EQ(written(*back, swapped), bytes);
        std::list<std::int32_t> flags;
        back->get_layouts()[0]->get_propagation(L"WL", 2, flags);
        EXPECT_EQ(flags, (std::list<std::int32_t>{300, -7}));

        // Protocols that hold different payloads differ.
        auto changed = std::static_pointer_cast<protocol>(p->clone());
        EXPECT_TRUE(changed->same_content(*p));
        // Editing a criterion of the clone makes it differ from p, so the clone holds its own
        // criteria rather than p's.
        changed->get_criteria()[1]->value = L"ABDOMEN";
        EXPECT_FALSE(changed->same_content(*p));
        auto other_mode = std::static_pointer_cast<protocol>(p->clone());
        other_mode->set_criteria_mode(1);
        EXPECT_FALSE(other_mode->same_content(*p));
        auto other_layout = std::static_pointer_cast<protocol>(p->clone());
        other_layout->get_layouts()[0]->get_monitor(3, 2)->set_rows(4);
        EXPECT_FALSE(other_layout->same_content(*p));
        // Without payloads only the common fields count.
        other_layout->set_field_mask(0x0F);
        // Both sides need the 0x0F mask: window_level_keeps_doubles_bit_for_bit shows that items
        // whose masks differ never compare equal.
        auto plain = std::static_pointer_cast<protocol>(p->clone());
        plain->set_field_mask(0x0F);
        EXPECT_TRUE(other_layout->same_content(*plain));
    }
}

TEST(hanging_protocols, list_operations)
{
    auto p = protocol::create(L"HP", L"1.0.0.0", L"", L"");
    auto a = criterion::create(L"A", L""), b = criterion::create(L"B", L""), c = criterion::create(L"C", L"");
    EXPECT_TRUE(p->add_criterion(a));
    EXPECT_TRUE(p->add_criterion(b));
    // A criterion already in the list is refused, and an insert position past the end appends, as
    // the next check shows.
    EXPECT_FALSE(p->add_criterion(a));
    EXPECT_TRUE(p->insert_criterion(c, 100));
    EXPECT_EQ(p->get_criteria().back(), c);
    EXPECT_TRUE(p->remove_criterion(c));
    EXPECT_TRUE(p->insert_criterion(c, 0));
    EXPECT_EQ(p->get_criteria().front(), c);
    EXPECT_FALSE(p->insert_criterion(c, 1));
    EXPECT_FALSE(p->remove_criterion(criterion::create(L"X", L"")));
    p->set_criteria_mode(2);
    // The setter stores mode 2 as 1, while the reader in the next test keeps 5 unchanged.
    EXPECT_EQ(p->get_criteria_mode(), 1);
}

TEST(hanging_protocols, end_marker_value_is_not_checked)
{
    auto p = protocol::create(L"HP", L"1.0.0.0", L"", L"");
    byte_builder payload;
    payload.i32(0).i32(5).i32(0).i32(12345);
    ASSERT_TRUE(p->read_payload(*blob_of(payload.bytes), 0, -1));
    EXPECT_EQ(p->get_criteria_mode(), 5); // stored as read
}

TEST(hanging_protocols, layout_refuses_bad_grids_and_sizes)
{
    // Monitor 0 of n = 1 with 11 rows.
    byte_builder rows;
    // Name, an int32 1, the two zero bytes of configuration 1, then a monitor whose row count is
    // 11; monitor_grid shows the setter also ignores 11 rows.
    rows.text("x").i32(1).u8(0).u8(0).i32(1).i32(1).i32(1).i32(11).i32(1).i32(0);
    layout l(L"");
    EXPECT_FALSE(l.read(*blob_of(rows.bytes), -1));

    auto p = protocol::create(L"HP", L"1.0.0.0", L"", L"");
    byte_builder payload;
    payload.i32(0).i32(1).i32(1).append(rows.bytes);
    EXPECT_FALSE(p->read_payload(*blob_of(payload.bytes), 0, -1));
    // A layout that fails to read is not added, so the protocol stays without layouts.
    EXPECT_TRUE(p->get_layouts().empty());

    for (std::uint32_t size : {999999u, 1000000u}) {
        byte_builder cell;
        cell.text("x").i32(1).u8(0).u8(0).i32(1).i32(1).i32(1).i32(1).i32(1).i32(0);
        cell.text("VIEWTYPE_2D").i32(static_cast<std::int32_t>(size));
        cell.bytes.resize(cell.bytes.size() + size, 0xAB);
        layout big(L"");
        // n = 1 reads; the following configurations run short either way.
        auto blob = blob_of(cell.bytes);
        big.read(*blob, -1);
        auto viewport = big.get_monitor(1, 0)->get_viewport(0, 0);
        // The partly read layout keeps monitor 1's cell when its size is 999999 and holds none
        // when it is 1000000, though all payload bytes are present both times.
        EXPECT_EQ(viewport != nullptr, size == 999999u) << size;
    }
}

TEST(hanging_protocols, cells_keep_raw_viewport_data)
{
    // n = 1 holds a 2 x 1 grid: a 20-byte viewport, then an empty cell.
    byte_builder b;
    b.text("V").i32(1).u8(0).u8(0);
    // Toolbar, inspector and history flags, 2 rows, 1 column and invert 0, so two cells follow.
    b.i32(1).i32(1).i32(1).i32(2).i32(1).i32(0);
    b.text("VIEWTYPE_2D").i32(20);
    for (int i = 0; i < 20; ++i)
        b.u8(static_cast<std::uint8_t>(i));
    b.text("").i32(0);
    for (int n = 2; n <= 8; ++n) {
        b.u8(0).u8(0);
        for (int m = 0; m < n; ++m)
            default_monitor(b);
    }
    layout l(L"");
    ASSERT_TRUE(l.read(*blob_of(b.bytes), -1));
    auto viewport = std::dynamic_pointer_cast<hp_unknown_viewport_base<wchar_t>>(
        l.get_monitor(1, 0)->get_viewport(0, 0));
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->type_name, L"VIEWTYPE_2D");
    EXPECT_EQ(viewport->payload()->size(), 20u);
    EXPECT_EQ(layout_bytes(l), b.bytes);
    auto copy = l.clone();
    EXPECT_TRUE(copy->same_content(l));
    // The clone owns a separate viewport object, not the original's pointer.
    EXPECT_NE(copy->get_monitor(1, 0)->get_viewport(0, 0), viewport);
}

TEST(hanging_protocols, monitor_grid)
{
    ohp_monitor_base_1_0_0_0<wchar_t> m;
    m.set_columns(3);
    m.set_rows(2);
    // Cells are kept row by row, so cell (r, c) is entry r × columns + c; cell (1, 0) of the
    // three-column grid is entry 1 × 3 + 0 = 3.
    EXPECT_EQ(m.viewport_count(), 6u);
    auto v = std::make_shared<hp_unknown_viewport_base<wchar_t>>();
    ASSERT_TRUE(m.set_viewport(1, 0, v)); // entry 3
    m.set_columns(2);
    // Narrowing to two columns keeps all six entries and only changes how they map to cells: entry
    // 3 now reads as 1 × 2 + 1.
    EXPECT_EQ(m.viewport_count(), 6u);
    EXPECT_EQ(m.get_viewport(1, 1), v); // entry 3 is now cell (1, 1)
    EXPECT_EQ(m.get_viewport(1, 0), nullptr);
    m.set_rows(11);
    EXPECT_EQ(m.get_rows(), 2);
    // Column 6 is outside the two columns and row -1 outside the grid; both are refused.
    EXPECT_FALSE(m.set_viewport(0, 6, v));
    EXPECT_FALSE(m.set_viewport(-1, 0, v));
}

TEST(hanging_protocols, tables_and_their_one_byte_limits)
{
    layout l(L"");
    EXPECT_TRUE(l.set_sync_setting(L"G", 2, 1, 0));
    // Setting group G twice in configuration 2 replaces the entry, so only one group is listed.
    EXPECT_TRUE(l.set_sync_setting(L"G", 2, 5, 1));
    int option = -1;
    EXPECT_EQ(l.get_sync_setting(L"G", 2, &option), 5);
    EXPECT_EQ(option, 1);
    std::list<std::wstring> groups;
    l.get_sync_groups(2, groups);
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_EQ(l.get_sync_setting(L"never", 2, nullptr), -1);
    EXPECT_FALSE(l.set_sync_setting(L"G", 9, 1, 1));
    EXPECT_EQ(l.get_sync_setting(L"G", 9, nullptr), -1);
    // Configurations run 1 to 8 and configuration n holds n monitors, so there is no configuration
    // 9 and no monitor 2 in configuration 2.
    EXPECT_EQ(l.get_monitor(9, 0), nullptr);
    EXPECT_EQ(l.get_monitor(2, 2), nullptr);

    // 255 entries fit in the one-byte count; the 256th is refused, so the
    // layout still reads back as written.
    for (int i = 0; i < 255; ++i) {
        ASSERT_TRUE(l.set_sync_setting(L"S" + std::to_wstring(i), 1, i, 0));
        ASSERT_TRUE(l.set_propagation(L"P" + std::to_wstring(i), 1, {i}));
    }
    EXPECT_FALSE(l.set_sync_setting(L"one too many", 1, 0, 0));
    EXPECT_FALSE(l.set_propagation(L"one too many", 1, {}));
    EXPECT_TRUE(l.set_sync_setting(L"S0", 1, 77, 0)); // replacing still works
    std::list<std::int32_t> many(256, 1);
    // A flag list is also limited to 255 entries: 256 flags are refused and P0 keeps its list {0}.
    EXPECT_FALSE(l.set_propagation(L"P0", 1, many));
    std::list<std::int32_t> flags;
    l.get_propagation(L"P0", 1, flags);
    EXPECT_EQ(flags, (std::list<std::int32_t>{0}));

    layout back(L"");
    ASSERT_TRUE(back.read(*blob_of(layout_bytes(l)), -1));
    EXPECT_TRUE(back.same_content(l));
    EXPECT_EQ(back.get_sync_setting(L"S254", 1, nullptr), 254);
}

} // namespace
