/*
 * Tests the generic property, a typed value read from and written to a blob, across the 23 type
 * codes from 0 to 22. One table gives a case per type and value with its exact bytes in both byte
 * orders. The same table drives writing, reading back before a trailing sentinel, and reading
 * every shorter prefix of each form. Getters and setters are run against every type code to show
 * they act only on their own type and otherwise raise an error flag. Later cases cover custom
 * values bounded by their count, the version passed down to them, comparison, copying, cloning,
 * resetting and concurrent use of a thread-safe property.
 */
#include "core/values/blob.h"
#include "support/blob_bytes.h"
#include "support/date_values.h"
#include "core/values/property_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace pt = vemi::property_type;
using vemi::binary_property_value;
using vemi::custom_property_value;
using vemi::unknown_custom_property_value;
using vemi::core::blob;
using vemi::core::date_time;
using property = vemi::property_base<wchar_t>;
using narrow_property = vemi::property_base<char>;
using vemi::test::blob_of;
using vemi::test::bytes;
using vemi::test::content_of;
using vemi::test::hex;
using vemi::test::make_date;

// Joins byte sequences in order; used to put a count in front of a payload.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A custom value of a kind this test defines: its own form is `payload` as raw
// bytes (never swapped).  It reads `read_size` bytes back (all that remain
// unless told otherwise), fails on request, and records the version it saw.
class test_record : public custom_property_value
{
public:
    bytes payload;
    // With -1, read takes b.remaining(). The read-back test expects that to stop at the property's
    // count, or the sentinel written after the property would be swallowed.
    int read_size = -1;
    bool fail_read = false;
    // Mutable so that the const write can still record the version it was given.
    mutable std::int32_t last_version = 0;

    static std::shared_ptr<test_record> make(bytes payload)
    {
        auto r = std::make_shared<test_record>();
        r->payload = std::move(payload);
        return r;
    }

    std::shared_ptr<custom_property_value> clone() const override { return make(payload); }
    bool equals(const custom_property_value& other) const override
    {
        // A value of any other kind is never equal to a test_record.
        const auto* r = dynamic_cast<const test_record*>(&other);
        return r && r->payload == payload;
    }
    bool copy_to(const std::shared_ptr<custom_property_value>& target) const override
    {
        auto* r = dynamic_cast<test_record*>(target.get());
        if (!r)
            return false;
        r->payload = payload;
        return true;
    }
    void write(blob& b, std::int32_t version) const override
    {
        last_version = version;
        b.write_bytes(payload.data(), static_cast<std::uint32_t>(payload.size()));
    }
    bool read(blob& b, std::int32_t version) override
    {
        last_version = version;
        // Reads read_size bytes when it is set, otherwise everything that remains.
        const auto n = read_size >= 0 ? static_cast<std::uint32_t>(read_size) : b.remaining();
        payload.assign(n, 0);
        int error = 0;
        if (n > 0)
            b.read_bytes(payload.data(), n, error);
        // The bytes are consumed before fail_read is checked, so a forced failure still moves the
        // read position.
        return error == 0 && !fail_read;
    }
};

// ---- binary forms of every type, in both byte orders ----

struct property_form_case
{
    const char* name;
    std::int32_t type;
    // When set is empty, the property keeps the default value it was created with.
    std::function<void(property&)> set; // empty: the type's default
    bytes little;
    bytes big;
};

std::vector<property_form_case> wide_form_cases()
{
    // The date form is eight int32 fields, each swapped on its own in big-endian order: 1, 0, year
    // 0x07E8, month 2, day 29, then three zero fields.
    const bytes date_2024_02_29_le{1, 0, 0, 0, 0, 0, 0, 0, 0xE8, 0x07, 0, 0, 2, 0, 0, 0,
                                   29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const bytes date_2024_02_29_be{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x07, 0xE8, 0, 0, 0, 2,
                                   0, 0, 0, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const bytes ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Each name starts with its type code. Types 10 and 11 write nothing, and the colour (18)
    // comes out in the same order either way. The shortcut (19) is a modifier byte, a four-byte
    // key in the blob's order and a mouse-button byte. The grid column (20) swaps only its 16-bit
    // width. Texts and payloads are a four-byte count followed by UTF-8 or raw bytes that are
    // never swapped.
    return {
        {"0 int8", pt::int8, [](property& p) { p.set_char(-2); }, {0xFE}, {0xFE}},
        {"0 default", pt::int8, {}, {0}, {0}},
        {"1 int16", pt::int16, [](property& p) { p.set_short(-2); }, {0xFE, 0xFF}, {0xFF, 0xFE}},
        {"2 int32", pt::int32, [](property& p) { p.set_int(0x01020304); }, {4, 3, 2, 1}, {1, 2, 3, 4}},
        {"2 default", pt::int32, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"3 int64", pt::int64, [](property& p) { p.set_int64(-2); },
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"4 uint8", pt::uint8, [](property& p) { p.set_uchar(0xAB); }, {0xAB}, {0xAB}},
        {"5 uint16", pt::uint16, [](property& p) { p.set_ushort(0xBEEF); }, {0xEF, 0xBE}, {0xBE, 0xEF}},
        {"6 uint32", pt::uint32, [](property& p) { p.set_uint(0xDEADBEEF, 6); }, {0xEF, 0xBE, 0xAD, 0xDE},
         {0xDE, 0xAD, 0xBE, 0xEF}},
        {"7 uint64", pt::uint64, [](property& p) { p.set_uint64(0x0102030405060708ULL); },
         {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"8 float", pt::float32, [](property& p) { p.set_float(-1.5f); }, {0, 0, 0xC0, 0xBF}, {0xBF, 0xC0, 0, 0}},
        {"9 double", pt::float64, [](property& p) { p.set_double(0.5); }, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F},
         {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}},
        {"10 unused", pt::unused_10, {}, {}, {}},
        {"11 unused", pt::unused_11, {}, {}, {}},
        {"12 uint32 second code", pt::uint32_second, [](property& p) { p.set_uint(7, 12); }, {7, 0, 0, 0},
         {0, 0, 0, 7}},
        {"13 true", pt::boolean, [](property& p) { p.set_bool(true); }, {1}, {1}},
        {"13 default", pt::boolean, {}, {0}, {0}},
        {"14 date", pt::date_time, [](property& p) { p.set_date_time(make_date(2024, 2, 29)); }, date_2024_02_29_le,
         date_2024_02_29_be},
        {"14 empty", pt::date_time, {}, bytes(32, 0), bytes(32, 0)},
        {"15 text", pt::string, [](property& p) { p.set_string(L"A\u00E9"); }, {3, 0, 0, 0, 0x41, 0xC3, 0xA9},
         {0, 0, 0, 3, 0x41, 0xC3, 0xA9}},
        {"15 empty", pt::string, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"16 custom of 10 bytes", pt::custom,
         [ten](property& p) { p.set_custom_value(test_record::make(ten), 16); }, cat({{10, 0, 0, 0}, ten}),
         cat({{0, 0, 0, 10}, ten})},
        {"17 default", pt::unknown_custom, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"17 with content", pt::unknown_custom,
         [](property& p) {
             // The content blob's bytes follow its count unswapped in both orders.
             auto u = unknown_custom_property_value::create();
             u->set_content(blob_of({0xA1, 0xA2, 0xA3}));
             p.set_unknown_custom_value(u);
         },
         {3, 0, 0, 0, 0xA1, 0xA2, 0xA3}, {0, 0, 0, 3, 0xA1, 0xA2, 0xA3}},
        {"18 default", pt::color, {}, {0, 0, 0, 0xFF}, {0, 0, 0, 0xFF}},
        {"18 colour", pt::color, [](property& p) { p.set_color(0x11223344); }, {0x44, 0x33, 0x22, 0x11},
         {0x44, 0x33, 0x22, 0x11}},
        {"19 default", pt::shortcut, {}, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0}, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {"19 shortcut", pt::shortcut,
         [](property& p) {
             vemi::shortcut_base<wchar_t> s;
             s.modifiers = 3;
             s.key = 0x41;
             s.mouse_buttons = 4;
             p.set_shortcut(s);
         },
         {3, 0x41, 0, 0, 0, 4}, {3, 0, 0, 0, 0x41, 4}},
        {"20 default", pt::grid_column, {}, {0x32, 0, 0, 1}, {0, 0x32, 0, 1}},
        {"20 column", pt::grid_column,
         [](property& p) {
             vemi::grid_column_info g;
             g.set_width(0x0102);
             g.set_position(3);
             g.set_shown(0);
             p.set_grid_column_info(g);
         },
         {2, 1, 3, 0}, {1, 2, 3, 0}},
        {"21 default", pt::file_transfer, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"21 transfer", pt::file_transfer,
         [](property& p) {
             // Status 529 is 0x0211, written as four bytes. The two flags follow as single bytes,
             // then message, path and kind, each as a count and its UTF-8 bytes.
             vemi::file_transfer_base<wchar_t> t;
             t.status = 529;
             t.first_flag = 1;
             t.second_flag = 2;
             t.message = L"m";
             t.path = L"/p";
             t.kind = L"spr";
             p.set_file_transfer(t);
         },
         {0x11, 0x02, 0, 0, 1, 2, 1, 0, 0, 0, 'm', 2, 0, 0, 0, '/', 'p', 3, 0, 0, 0, 's', 'p', 'r'},
         {0, 0, 0x02, 0x11, 1, 2, 0, 0, 0, 1, 'm', 0, 0, 0, 2, '/', 'p', 0, 0, 0, 3, 's', 'p', 'r'}},
        {"22 default", pt::binary, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"22 binary", pt::binary,
         [](property& p) {
             auto b = binary_property_value::create();
             b->bytes() = {0xAA, 0xBB, 0xCC};
             p.set_binary_value(b);
         },
         {3, 0, 0, 0, 0xAA, 0xBB, 0xCC}, {0, 0, 0, 3, 0xAA, 0xBB, 0xCC}},
    };
}

std::shared_ptr<property> made(const property_form_case& c)
{
    // Created holding the type's default, then given the case's value when it has one.
    auto p = property::create(c.type);
    if (c.set)
        c.set(*p);
    return p;
}

// A property ready to read a case's form: type 16 needs a value of the kind.
std::shared_ptr<property> reader_for(const property_form_case& c)
{
    // Without a test_record to fill, a type-16 property would keep the bytes as type 17 instead,
    // as a later test shows.
    auto p = property::create(c.type);
    if (c.type == pt::custom)
        p->set_custom_value(std::make_shared<test_record>(), pt::custom);
    return p;
}

TEST(property_base, forms_are_byte_exact_in_both_orders)
{
    for (const auto& c : wide_form_cases()) {
        for (std::int32_t swap : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (swap ? " big-endian" : " little-endian"));
            auto b = blob::create(swap);
            // Version -1 is passed here; a later test shows that custom values then see 2.
            made(c)->write(*b, -1);
            EXPECT_EQ(hex(content_of(*b)), hex(swap ? c.big : c.little));
        }
    }
}

TEST(property_base, forms_read_back)
{
    for (const auto& c : wide_form_cases()) {
        // Types 10 and 11 read nothing and fail, so there is nothing to compare.
        if (c.type == pt::unused_10 || c.type == pt::unused_11)
            continue;
        for (std::int32_t swap : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (swap ? " big-endian" : " little-endian"));
            const auto source = made(c);
            auto b = blob::create(swap);
            source->write(*b, -1);
            b->write_int32(0x5EA1); // what follows must stay in place

            auto back = reader_for(c);
            EXPECT_TRUE(back->read(*b, -1));
            // An unknown value without content reads back holding an empty
            // content, which is not equal to none; its bytes are compared below.
            if (std::string(c.name) != "17 default") {
                EXPECT_TRUE(back->equals(*source));
                EXPECT_TRUE(source->equals(*back));
            }
            int error = 0;
            // Finding the sentinel right after the property proves that the read consumed exactly
            // the written form.
            EXPECT_EQ(b->read_int32(error), 0x5EA1);
            EXPECT_EQ(error, 0);

            // Written again, the value gives the same bytes.
            auto again = blob::create(swap);
            back->write(*again, -1);
            again->write_int32(0x5EA1);
            EXPECT_EQ(hex(content_of(*again)), hex(content_of(*b)));
        }
    }
}

TEST(property_base, truncated_forms_fail_without_crashing)
{
    for (const auto& c : wide_form_cases()) {
        // Every shorter prefix of the little-endian form must fail. Forms that are empty, as for
        // 10 and 11, leave no prefix to try.
        for (std::size_t keep = 0; keep < c.little.size(); ++keep) {
            SCOPED_TRACE(std::string(c.name) + " keeping " + std::to_string(keep));
            auto b = blob_of(bytes(c.little.begin(), c.little.begin() + keep));
            EXPECT_FALSE(reader_for(c)->read(*b, -1));
            EXPECT_LE(b->read_position(), b->size());
        }
    }
}

TEST(property_base, oversized_counts_fail)
{
    struct case_t
    {
        const char* name;
        std::int32_t type;
        bytes form;
    };
    // 0x01,0x00,0x10,0x00 is 0x00100001, one byte over 1 MiB. The custom case promises 16 bytes
    // with 2 present. The file transfer case has a whole status and both flags, then a message
    // count over 1 MiB.
    const case_t cases[] = {
        {"text longer than 1 MiB", pt::string, {0x01, 0x00, 0x10, 0x00, 'a', 'b'}},
        {"text with negative count", pt::string, {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"binary count beyond the content", pt::binary, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},
        {"unknown count beyond the content", pt::unknown_custom, {0x00, 0x00, 0x00, 0x40, 1, 2}},
        {"custom count beyond the content", pt::custom, {0x10, 0x00, 0x00, 0x00, 1, 2}},
        {"file transfer message too long", pt::file_transfer,
         {0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x10, 0x00, 'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = property::create(c.type);
        if (c.type == pt::custom)
            p->set_custom_value(std::make_shared<test_record>(), pt::custom);
        auto b = blob_of(c.form);
        EXPECT_FALSE(p->read(*b, -1));
        EXPECT_LE(b->read_position(), b->size());
    }
}

TEST(property_base, narrow_texts_are_utf8)
{
    auto text = narrow_property::create(pt::string);
    // A char property takes its text as UTF-8 bytes already and writes them unchanged, so the
    // count is 3 for two characters.
    text->set_string("x\xC3\xA9");
    auto transfer = narrow_property::create(pt::file_transfer);
    vemi::file_transfer_base<char> t;
    t.status = 1;
    t.kind = "ost";
    transfer->set_file_transfer(t);

    auto b = blob::create();
    text->write(*b, -1);
    transfer->write(*b, -1);
    // text; status, two flag bytes, empty message and path, kind
    EXPECT_EQ(hex(content_of(*b)), hex({3, 0, 0, 0, 'x', 0xC3, 0xA9,                       //
                                        1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           //
                                        3, 0, 0, 0, 'o', 's', 't'}));
    auto text_back = narrow_property::create(pt::string);
    auto transfer_back = narrow_property::create(pt::file_transfer);
    // Both properties are read from one blob in write order, so each read must stop exactly at its
    // own end.
    EXPECT_TRUE(text_back->read(*b, -1));
    EXPECT_TRUE(transfer_back->read(*b, -1));
    int error = 0;
    EXPECT_EQ(text_back->get_string(error), "x\xC3\xA9");
    EXPECT_EQ(transfer_back->get_file_transfer(error), t);
    EXPECT_EQ(error, 0);
}

// ---- getters and setters ----

TEST(property_base, getters_check_the_type)
{
    struct getter
    {
        const char* name;
        std::int32_t code;
        std::function<bool(const property&, int&)> is_empty_result;
    };
    const getter getters[] = {
        {"get_char", pt::int8, [](const property& p, int& e) { return p.get_char(e) == 0; }},
        {"get_int", pt::int32, [](const property& p, int& e) { return p.get_int(e) == 0; }},
        {"get_int64", pt::int64, [](const property& p, int& e) { return p.get_int64(e) == 0; }},
        {"get_uchar", pt::uint8, [](const property& p, int& e) { return p.get_uchar(e) == 0; }},
        {"get_uint", pt::uint32, [](const property& p, int& e) { return p.get_uint(e) == 0; }},
        {"get_uint64", pt::uint64, [](const property& p, int& e) { return p.get_uint64(e) == 0; }},
        {"get_float", pt::float32, [](const property& p, int& e) { return p.get_float(e) == 0; }},
        {"get_double", pt::float64, [](const property& p, int& e) { return p.get_double(e) == 0; }},
        {"get_string", pt::string, [](const property& p, int& e) { return p.get_string(e).empty(); }},
        {"get_custom_value", pt::custom, [](const property& p, int& e) { return !p.get_custom_value(e); }},
        {"get_unknown_custom_value", pt::unknown_custom,
         [](const property& p, int& e) { return !p.get_unknown_custom_value(e); }},
        {"get_color", pt::color,
         [](const property& p, int& e) {
             // The colour getter fills an out parameter, so an untouched sentinel stands for the
             // empty result.
             vemi::color c = 0x12345678;
             p.get_color(c, e);
             return c == 0x12345678;
         }},
        {"get_shortcut", pt::shortcut, [](const property& p, int& e) { return p.get_shortcut(e).key == -1; }},
        {"get_grid_column_info", pt::grid_column,
         [](const property& p, int& e) { return p.get_grid_column_info(e).value == 0x01000032; }},
        {"get_file_transfer", pt::file_transfer,
         [](const property& p, int& e) { return p.get_file_transfer(e) == vemi::file_transfer_base<wchar_t>{}; }},
        {"get_binary_value", pt::binary, [](const property& p, int& e) { return !p.get_binary_value(e); }},
    };
    for (const auto& g : getters) {
        // Every getter runs on all 23 type codes. Only its own code leaves the error at 0; any
        // other sets it to 1 and returns the empty result.
        for (std::int32_t type = 0; type <= 22; ++type) {
            SCOPED_TRACE(std::string(g.name) + " on type " + std::to_string(type));
            const auto p = property::create(type);
            int error = 0;
            const bool empty = g.is_empty_result(*p, error);
            EXPECT_EQ(error, type == g.code ? 0 : 1);
            if (type != g.code) {
                EXPECT_TRUE(empty);
            }

            // An error flag already set: nothing is looked at.
            int set = 1;
            EXPECT_TRUE(g.is_empty_result(*p, set));
            EXPECT_EQ(set, 1);
        }
    }
}

TEST(property_base, setters_check_the_type)
{
    struct setter
    {
        const char* name;
        std::int32_t code;
        std::function<bool(property&)> set;
    };
    const setter setters[] = {
        {"set_char", pt::int8, [](property& p) { return p.set_char(1); }},
        {"set_short", pt::int16, [](property& p) { return p.set_short(1); }},
        {"set_int", pt::int32, [](property& p) { return p.set_int(1); }},
        {"set_int64", pt::int64, [](property& p) { return p.set_int64(1); }},
        {"set_uchar", pt::uint8, [](property& p) { return p.set_uchar(1); }},
        {"set_ushort", pt::uint16, [](property& p) { return p.set_ushort(1); }},
        {"set_uint 6", pt::uint32, [](property& p) { return p.set_uint(1, 6); }},
        {"set_uint 12", pt::uint32_second, [](property& p) { return p.set_uint(1, 12); }},
        {"set_uint64", pt::uint64, [](property& p) { return p.set_uint64(1); }},
        {"set_float", pt::float32, [](property& p) { return p.set_float(1); }},
        {"set_double", pt::float64, [](property& p) { return p.set_double(1); }},
        {"set_bool", pt::boolean, [](property& p) { return p.set_bool(true); }},
        {"set_date_time", pt::date_time, [](property& p) { return p.set_date_time(make_date(2000, 1, 1)); }},
        {"set_string", pt::string, [](property& p) { return p.set_string(L"x"); }},
        {"set_custom_value 16", pt::custom,
         [](property& p) { return p.set_custom_value(test_record::make({1}), 16); }},
        {"set_custom_value 17", pt::unknown_custom,
         [](property& p) { return p.set_custom_value(unknown_custom_property_value::create(), 17); }},
        {"set_unknown_custom_value", pt::unknown_custom,
         [](property& p) { return p.set_unknown_custom_value(unknown_custom_property_value::create()); }},
        {"set_color", pt::color, [](property& p) { return p.set_color(1); }},
        {"set_shortcut", pt::shortcut, [](property& p) { return p.set_shortcut({}); }},
        {"set_grid_column_info", pt::grid_column, [](property& p) { return p.set_grid_column_info({}); }},
        {"set_file_transfer", pt::file_transfer, [](property& p) { return p.set_file_transfer({}); }},
        {"set_binary_value", pt::binary,
         [](property& p) { return p.set_binary_value(binary_property_value::create()); }},
    };
    for (const auto& s : setters) {
        for (std::int32_t type = 0; type <= 22; ++type) {
            SCOPED_TRACE(std::string(s.name) + " on type " + std::to_string(type));
            auto p = property::create(type);
            const auto before = p->clone();
            // A setter returns true only on its own code; on any other code it must leave the
            // property as the clone taken before shows it.
            EXPECT_EQ(s.set(*p), type == s.code);
            // Types 10 and 11 are never equal, even to their own clone, so they are left out of
            // this check.
            if (type != s.code && type != pt::unused_10 && type != pt::unused_11) {
                EXPECT_TRUE(p->equals(*before));
            }
        }
    }
}

TEST(property_base, getter_edge_cases)
{
    auto uint6 = property::create(pt::uint32);
    uint6->set_uint(5, 6);
    int error = 0;
    // A type-6 property refuses get_int, which sets the flag. While the flag stays set, even the
    // matching getter returns 0.
    EXPECT_EQ(uint6->get_int(error), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(uint6->get_uint(error), 0u); // the flag is already set
    error = 0;
    EXPECT_EQ(uint6->get_uint(error), 5u);
    EXPECT_EQ(error, 0);
    // set_uint's second argument must match the property's code, so 12 is refused on type 6, and
    // get_uint does not serve type 12.
    EXPECT_FALSE(uint6->set_uint(7, 12));

    auto uint12 = property::create(pt::uint32_second);
    EXPECT_TRUE(uint12->set_uint(7, 12));
    EXPECT_EQ(uint12->get_uint(error), 0u);
    EXPECT_EQ(error, 1);

    // A property holding no value answers the empty result without an error.
    error = 0;
    // A default string or type-16 property holds nothing. Asking gives empty text or null without
    // setting the flag.
    EXPECT_EQ(property::create(pt::string)->get_string(error), L"");
    EXPECT_FALSE(property::create(pt::custom)->get_custom_value(error));
    EXPECT_EQ(error, 0);

    // Defaults.
    vemi::color c = 0;
    property::create(pt::color)->get_color(c, error);
    // The colour default is 0xFF000000, the same value written as 0,0,0,0xFF for type 18.
    EXPECT_EQ(c, 0xFF000000u);
    const auto g = property::create(pt::grid_column)->get_grid_column_info(error);
    EXPECT_EQ(g.width(), 50);
    EXPECT_EQ(g.position(), 0);
    EXPECT_EQ(g.shown(), 1);
    EXPECT_EQ(property::create(pt::shortcut)->get_shortcut(error).key, -1);
    // Binary and unknown properties start out holding a value object, unlike type 16.
    EXPECT_TRUE(property::create(pt::binary)->get_binary_value(error));
    EXPECT_TRUE(property::create(pt::unknown_custom)->get_unknown_custom_value(error));
    EXPECT_EQ(error, 0);
}

TEST(property_base, set_custom_value_17_needs_an_unknown_value)
{
    auto p = property::create(pt::unknown_custom);
    // Code 17 accepts only an unknown value, and code 16 does not match this property's type.
    EXPECT_FALSE(p->set_custom_value(test_record::make({1}), 17));
    EXPECT_FALSE(p->set_custom_value(test_record::make({1}), 16));
    auto unknown = unknown_custom_property_value::create();
    EXPECT_TRUE(p->set_custom_value(unknown, 17));
    int error = 0;
    // The property keeps the very pointer it was given, not a copy.
    EXPECT_EQ(p->get_unknown_custom_value(error), unknown);
}

// ---- reading edge cases ----

TEST(property_base, reading_edge_cases)
{
    struct case_t
    {
        const char* name;
        std::int32_t type;
        bytes form;
        bool ok;
        std::uint32_t consumed;
        std::function<void(property&)> expected; // sets the value the read must give
    };
    // Any nonzero boolean byte reads as true. A double takes exactly eight bytes and leaves the
    // ninth. A cut int32 consumes nothing and stores 0. A cut text consumes its count, fails and
    // stores empty text.
    const case_t cases[] = {
        {"13: byte 2 is true", pt::boolean, {2}, true, 1, [](property& p) { p.set_bool(true); }},
        {"9 consumes eight bytes", pt::float64, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 9}, true, 8,
         [](property& p) { p.set_double(1.0); }},
        {"10 reads nothing", pt::unused_10, {1, 2, 3}, false, 0, {}},
        {"11 reads nothing", pt::unused_11, {1, 2, 3}, false, 0, {}},
        {"cut int32 stores 0", pt::int32, {5, 0}, false, 0, [](property& p) { p.set_int(0); }},
        {"cut text stores empty", pt::string, {5, 0, 0, 0, 'a'}, false, 4, [](property& p) { p.set_string(L""); }},
        {"shortcut keeps its bytes", pt::shortcut, {1, 0x70, 0, 0, 0, 2}, true, 6,
         [](property& p) {
             vemi::shortcut_base<wchar_t> s;
             s.modifiers = 1;
             s.key = 0x70;
             s.mouse_buttons = 2;
             p.set_shortcut(s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = property::create(c.type);
        // Only the setter matching the case's type succeeds, so the property starts from 99 or old
        // text where it can, and the read must replace that value.
        p->set_int(99);
        p->set_string(L"old");
        auto b = blob_of(c.form);
        EXPECT_EQ(p->read(*b, -1), c.ok);
        EXPECT_EQ(b->read_position(), c.consumed);
        if (c.expected) {
            auto expected = property::create(c.type);
            c.expected(*expected);
            EXPECT_TRUE(p->equals(*expected));
        }
    }
}

TEST(property_base, shortcut_read_back_loses_category_and_id)
{
    auto p = property::create(pt::shortcut);
    vemi::shortcut_base<wchar_t> s;
    s.category = 2;
    s.id = L"PAN";
    s.key = 0x50;
    p->set_shortcut(s);
    auto b = blob::create();
    p->write(*b, -1);
    auto back = property::create(pt::shortcut);
    ASSERT_TRUE(back->read(*b, -1));
    int error = 0;
    // The form holds only modifiers, key and mouse buttons, so category and id come back as 0 and
    // empty.
    const auto r = back->get_shortcut(error);
    EXPECT_EQ(r.category, 0);
    EXPECT_EQ(r.id, L"");
    EXPECT_EQ(r.key, 0x50);
    // Equal from the read-back side (category 0), not from the original's.
    EXPECT_TRUE(back->equals(*p));
    EXPECT_FALSE(p->equals(*back));
}

TEST(property_base, unknown_custom_values_round_trip_byte_for_byte)
{
    // A type-16 property that holds no value does not know the kind: it keeps
    // the bytes as type 17 and writes them back unchanged.
    for (std::int32_t swap : {0, 1}) {
        SCOPED_TRACE(swap);
        const bytes form = swap ? bytes{0, 0, 0, 5, 0xDE, 0xAD, 0xBE, 0xEF, 0x00}
                                : bytes{5, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 0x00};
        auto p = property::create(pt::custom);
        auto b = blob_of(form, swap);
        ASSERT_TRUE(p->read(*b, -1));
        // The read changes the property's own type code to 17, and the trailing zero byte stays
        // part of the content.
        EXPECT_EQ(p->type(), pt::unknown_custom);
        int error = 0;
        const auto unknown = p->get_unknown_custom_value(error);
        ASSERT_TRUE(unknown);
        ASSERT_TRUE(unknown->content());
        EXPECT_EQ(content_of(*unknown->content()), (bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x00}));

        auto out = blob::create(swap);
        p->write(*out, -1);
        EXPECT_EQ(hex(content_of(*out)), hex(form));
    }
}

TEST(property_base, custom_value_is_bounded_by_its_count)
{
    // Each record: a type-16 property whose stored count is 4, then an int32
    // property 0x11223344 that must still read correctly.
    struct case_t
    {
        const char* name;
        int read_size; // bytes the custom value tries to read
        bool fail;
        bool ok;
    };
    constexpr case_t cases[] = {
        {"reads its bytes", 4, false, true},
        {"reads fewer (a newer form)", 2, false, true},
        {"reads nothing", 0, false, true},
        {"tries to read past its count", 8, false, false},
        {"fails", 4, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A count of 4 and four payload bytes, then the int32 0x11223344 and filler. Whether the
        // value reads all, part, none, too much or fails, the property must stop at position 8.
        auto b = blob_of({4, 0, 0, 0, 0xA0, 0xA1, 0xA2, 0xA3, 0x44, 0x33, 0x22, 0x11, 9, 9, 9, 9});
        auto record = std::make_shared<test_record>();
        record->read_size = c.read_size;
        record->fail_read = c.fail;
        auto custom = property::create(pt::custom);
        custom->set_custom_value(record, pt::custom);
        EXPECT_EQ(custom->read(*b, -1), c.ok);
        // Reading fewer bytes is accepted and the rest skipped. Trying to read past the count
        // fails without running into the next property.
        EXPECT_EQ(b->read_position(), 8u);

        auto next = property::create(pt::int32);
        EXPECT_TRUE(next->read(*b, -1));
        int error = 0;
        EXPECT_EQ(next->get_int(error), 0x11223344);
    }
}

TEST(property_base, version_reaches_custom_values)
{
    struct case_t
    {
        std::int32_t given;
        std::int32_t seen;
    };
    // A version of -1 reaches the custom value as 2; any other version passes through unchanged,
    // for writing and reading alike.
    constexpr case_t cases[] = {{-1, 2}, {2, 2}, {1, 1}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto record = test_record::make({1, 2});
        auto p = property::create(pt::custom);
        p->set_custom_value(record, pt::custom);
        auto b = blob::create();
        record->last_version = 0;
        p->write(*b, c.given);
        EXPECT_EQ(record->last_version, c.seen);
        record->last_version = 0;
        EXPECT_TRUE(p->read(*b, c.given));
        EXPECT_EQ(record->last_version, c.seen);
    }
}

// ---- comparison, copying, cloning ----

TEST(property_base, equals)
{
    auto with = [](std::int32_t type, std::function<void(property&)> set) {
        auto p = property::create(type);
        if (set)
            set(*p);
        return p;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    vemi::file_transfer_base<wchar_t> t1, t2;
    // t2 differs from t1 only in first_count, which equals must still notice.
    t2.first_count = 1;
    vemi::shortcut_base<wchar_t> plain, with_id, other_id;
    plain.key = with_id.key = other_id.key = 0x41;
    with_id.category = 1;
    with_id.id = L"A";
    other_id.category = 1;
    other_id.id = L"B";

    struct case_t
    {
        const char* name;
        std::shared_ptr<property> a;
        std::shared_ptr<property> b;
        bool equal;
    };
    // NaN is unequal to itself while -0 and +0 are equal, so doubles compare as numbers. A type-16
    // property holding none equals one holding a value. Shortcuts without a category ignore ids.
    // Type 10 is unequal even to another type 10.
    const case_t cases[] = {
        {"5: 7 and 7", with(5, [](property& p) { p.set_ushort(7); }), with(5, [](property& p) { p.set_ushort(7); }),
         true},
        {"5: 7 and 8", with(5, [](property& p) { p.set_ushort(7); }), with(5, [](property& p) { p.set_ushort(8); }),
         false},
        {"types differ", with(2, {}), with(6, {}), false},
        {"9: NaN", with(9, [&](property& p) { p.set_double(nan); }), with(9, [&](property& p) { p.set_double(nan); }),
         false},
        {"9: -0 and +0", with(9, [](property& p) { p.set_double(-0.0); }),
         with(9, [](property& p) { p.set_double(0.0); }), true},
        {"13", with(13, [](property& p) { p.set_bool(true); }), with(13, {}), false},
        {"14: none and unset", with(14, {}), with(14, [](property& p) { p.set_date_time(date_time{}); }), true},
        {"14: none and a date", with(14, {}), with(14, [](property& p) { p.set_date_time(make_date(2000, 1, 1)); }),
         false},
        {"15: none and empty", with(15, {}), with(15, [](property& p) { p.set_string(L""); }), true},
        {"15: case differs", with(15, [](property& p) { p.set_string(L"a"); }),
         with(15, [](property& p) { p.set_string(L"A"); }), false},
        {"16: one holds none", with(16, {}), with(16, [](property& p) { p.set_custom_value(test_record::make({1}), 16); }),
         true},
        {"16: both hold", with(16, [](property& p) { p.set_custom_value(test_record::make({1}), 16); }),
         with(16, [](property& p) { p.set_custom_value(test_record::make({2}), 16); }), false},
        {"18", with(18, {}), with(18, [](property& p) { p.set_color(0xFF000001); }), false},
        {"19: no category, ids ignored", with(19, [&](property& p) { p.set_shortcut(plain); }),
         with(19, [&](property& p) { p.set_shortcut(with_id); }), true},
        {"19: category, ids differ", with(19, [&](property& p) { p.set_shortcut(with_id); }),
         with(19, [&](property& p) { p.set_shortcut(other_id); }), false},
        {"20", with(20, {}), with(20, [](property& p) { p.set_grid_column_info({0x02000032}); }), false},
        {"21: first count differs", with(21, [&](property& p) { p.set_file_transfer(t1); }),
         with(21, [&](property& p) { p.set_file_transfer(t2); }), false},
        {"22: same bytes", with(22, {}), with(22, {}), true},
        {"10", with(10, {}), with(10, {}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a->equals(*c.b), c.equal);
    }
}

TEST(property_base, copy_value_to_and_clone)
{
    auto text = property::create(pt::string);
    text->set_string(L"abc");
    auto other_type = property::create(pt::int32);
    other_type->set_int(5);
    // Copying between different types fails and leaves the target's 5 in place.
    EXPECT_FALSE(text->copy_value_to(*other_type));
    int error = 0;
    EXPECT_EQ(other_type->get_int(error), 5);

    // An empty value empties the target.
    EXPECT_TRUE(property::create(pt::string)->copy_value_to(*text));
    EXPECT_EQ(text->get_string(error), L"");

    // Shared values are shared by copies and clones.
    auto binary = property::create(pt::binary);
    // The clone holds the same binary value object, so bytes set through the original appear in
    // the clone.
    auto clone = binary->clone();
    binary->get_binary_value(error)->bytes() = {1, 2, 3};
    EXPECT_EQ(clone->get_binary_value(error)->bytes(), (bytes{1, 2, 3}));
    EXPECT_EQ(error, 0);

    // The arguments are name, type code, flags and the thread-safe switch, and clone carries each
    // of them along with the value.
    auto named = std::make_shared<property>(L"Width", pt::float64, 0x40, 1);
    named->set_double(2.5);
    auto named_clone = named->clone();
    EXPECT_EQ(named_clone->name(), L"Width");
    EXPECT_EQ(named_clone->type(), pt::float64);
    EXPECT_EQ(named_clone->flags(), 0x40);
    EXPECT_EQ(named_clone->thread_safe(), 1);
    EXPECT_EQ(named_clone->get_double(error), 2.5);
    EXPECT_TRUE(named_clone->equals(*named));
}

TEST(property_base, reset_value_restores_defaults)
{
    auto p = property::create(pt::color);
    p->set_color(1);
    // reset_value brings back the type's default rather than zero, so the colour returns to
    // 0xFF000000.
    p->reset_value();
    vemi::color c = 0;
    int error = 0;
    p->get_color(c, error);
    EXPECT_EQ(c, 0xFF000000u);

    auto text = property::create(pt::string);
    text->set_string(L"x");
    text->reset_value();
    EXPECT_TRUE(text->equals(*property::create(pt::string)));
}

TEST(property_base, thread_safe_property_serialises_access)
{
    // With the thread-safe switch at 1, each worker's get must return one whole string and never a
    // mix, while the other thread keeps setting and writing.
    auto p = std::make_shared<property>(L"shared", pt::string, 0, 1);
    auto worker = [p](const wchar_t* text) {
        for (int i = 0; i < 2000; ++i) {
            p->set_string(text);
            int error = 0;
            const auto s = p->get_string(error);
            EXPECT_TRUE(s == L"first value" || s == L"second value");
            auto b = blob::create();
            p->write(*b, -1);
        }
    };
    std::thread a(worker, L"first value");
    std::thread b(worker, L"second value");
    a.join();
    b.join();
}

} // namespace
