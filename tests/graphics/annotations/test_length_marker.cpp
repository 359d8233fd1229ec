/*
 * Checks the 2D length marker annotation: labels and export entries against a tab-separated script
 * read by the fixture, unit codes against fixed texts, a deleted source hiding the marker, binary
 * records round-tripping and refusing altered or short bytes, label placement arithmetic, and the
 * drawn label, its drag and the chain's arrowheads. Each marker test calls show for a renderer,
 * lay for an annotation with the given segments, then measure to build the marker, passing each
 * result to the next call. Record tests write a marker into a blob with an indexed_item_list of
 * keys and read it back through the same kind of list.
 */
#include "marker_drawing.h"
#include "marker_fixture.h"

#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/indexed_item_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vemi::graphics::testing {
namespace {

// One line of markers.txt: the case name, the image file, its pixel segments, the expected label
// text and the expected exported numbers.
struct script_case
{
    std::string name;
    std::string file;
    std::vector<pixel_segment> segments;
    std::wstring label;
    // Expected Length when a single unit is exported; horizontal and vertical are used instead
    // when the export gives two axes.
    double total = 0;
    double horizontal = 0;
    double vertical = 0;
};

// Formats into a 64-byte buffer and widens byte by byte, so "%lf" of 12.5 gives L"12.500000", the
// form the export strings are compared in.
std::wstring printf_wide(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return std::wstring(text, text + std::strlen(text));
}

struct length_marker_fixture : marker_images
{
    // Each line holds three tab-separated fields: "name file count" followed by count groups of
    // four numbers, then the label, then "total horizontal vertical". For example, a head of "a
    // f.dcm 2 0 0 30 40 30 40 60 40" yields two segments.
    std::vector<script_case> read_cases()
    {
        std::vector<script_case> out;
        // A missing file yields no lines, which the check below reports.
        std::ifstream in(folder.path("markers.txt"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string head;
            std::string label;
            std::string values;
            // A line with fewer tabs leaves the later strings empty, so the values read below stay
            // zero.
            std::getline(fields, head, '\t');
            std::getline(fields, label, '\t');
            std::getline(fields, values, '\t');
            script_case k;
            std::istringstream h(head);
            int count = 0;
            // If fewer numbers follow than count says, the failed stream extracts nothing and the
            // remaining segments keep their zero-filled values.
            h >> k.name >> k.file >> count;
            for (int i = 0; i < count; ++i) {
                pixel_segment s{};
                h >> s[0] >> s[1] >> s[2] >> s[3];
                k.segments.push_back(s);
            }
            // Widened byte by byte, so only ASCII labels compare correctly against get_text.
            k.label.assign(label.begin(), label.end());
            std::istringstream v(values);
            v >> k.total >> k.horizontal >> k.vertical;
            out.push_back(k);
        }
        // A non-fatal check, so callers still run over an empty list.
        EXPECT_FALSE(out.empty());
        return out;
    }

    // Linear search by name; on a miss it records a failure and returns the first case so the
    // caller can carry on.
    const script_case& find_case(const std::vector<script_case>& cases, const std::string& name)
    {
        for (const script_case& k : cases)
            if (k.name == name)
                return k;
        ADD_FAILURE() << name;
        return cases.front();
    }
};

TEST_F(length_marker_fixture, labels_follow_the_script)
{
    for (const script_case& k : read_cases()) {
        auto r = show(k.file);
        auto a = lay(r, k.segments);
        // The laid annotation is both parent and source of the marker.
        auto m = measure(r, a, a);
        EXPECT_EQ(m->valid, 1) << k.name;
        EXPECT_EQ(m->is_valid(), 1) << k.name;
        EXPECT_EQ(m->get_text(r), k.label) << k.name;
    }
}

TEST_F(length_marker_fixture, export_entries_follow_the_script)
{
    const auto cases = read_cases();
    // A null unit marks a case expected to export two axes, in sec horizontally and cm vertically,
    // instead of one Length.
    const struct
    {
        const char* name;
        const wchar_t* unit;
        // The first segment's points when checked: an uncalibrated segment's
        // are its pixel positions.
        const wchar_t* first_point;
        const wchar_t* second_point;
    } rows[] = {{"one_segment", L"Centimeters", nullptr, nullptr},
                {"chain_of_three", L"Centimeters", nullptr, nullptr},
                {"pixels", L"Points", L"{2.000000, 3.000000}", L"{40.000000, 30.000000}"},
                {"m_mode", nullptr, nullptr, nullptr},
                {"two_regions", nullptr, nullptr, nullptr}};
    for (const auto& row : rows) {
        const script_case& k = find_case(cases, row.name);
        auto r = show(k.file);
        auto a = lay(r, k.segments);
        auto m = measure(r, a, a);
        // A fresh document for each row keeps entries from different cases apart.
        auto doc = xml::create_pdoc(nullptr);
        ASSERT_TRUE(doc->create_default());
        auto parent = doc->new_dictionary();
        ASSERT_EQ(m->export_entries(*doc, parent.get(), r), 1) << k.name;
        auto measured = parent->get_dictionary(L"Measure");
        ASSERT_TRUE(measured) << k.name;
        // A label of asterisks marks a length that cannot be given: the export then writes the
        // asterisks as Length and adds no Segments dictionary.
        if (k.label == L"****") {
            EXPECT_EQ(measured->get_string(L"Length"), L"****") << k.name;
            EXPECT_EQ(parent->get_dictionary(L"Segments"), nullptr) << k.name;
            continue;
        }
        if (row.unit) {
            EXPECT_EQ(measured->get_string(L"Unit"), row.unit) << k.name;
            EXPECT_EQ(measured->get_string(L"Length"), printf_wide("%lf", k.total)) << k.name;
        } else {
            EXPECT_EQ(measured->get_string(L"Horizontal Unit"), L"sec") << k.name;
            EXPECT_EQ(measured->get_string(L"Horizontal Value"), printf_wide("%lf", k.horizontal)) << k.name;
            EXPECT_EQ(measured->get_string(L"Vertical Unit"), L"cm") << k.name;
            EXPECT_EQ(measured->get_string(L"Vertical Value"), printf_wide("%lf", k.vertical)) << k.name;
        }
        auto segments = parent->get_dictionary(L"Segments");
        ASSERT_TRUE(segments) << k.name;
        auto coordinates = segments->get_array(L"Coordinates");
        ASSERT_TRUE(coordinates);
        // Two coordinates per segment, one for each end, so three segments give six.
        EXPECT_EQ(coordinates->count(), int(2 * k.segments.size())) << k.name;
        if (row.first_point) {
            EXPECT_EQ(coordinates->get_string(0), row.first_point);
            EXPECT_EQ(coordinates->get_string(1), row.second_point);
        }
        // With no parent dictionary to write into, export reports 0.
        EXPECT_EQ(m->export_entries(*doc, nullptr, r), 0);
    }
}

TEST(length_marker_units, formats_of_the_unit_codes)
{
    const struct
    {
        int unit;
        double value;
        const wchar_t* text;
        const wchar_t* export_name;
    } rows[] = {
        {0, 12.3456, L"12.346 px", L"pt"},   {1, 50, L"50.000%", L"%"},      {3, 12.3456, L"123.456 mm", L"cm"},
        {4, 0.25, L"0.250 sec", L"sec"},      {7, 2, L"2.000 cm/s", L"cm/s"}, {12, 30, L"30.000 deg", L"degrees"},
        {13, 1, L"", L""},                     {-1, 1, L"", L""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(format_unit_value(row.unit, row.value), row.text) << row.unit;
        EXPECT_EQ(export_unit_name(row.unit), row.export_name) << row.unit;
    }
}

// Here the parent and the source of the marker are two different annotations.
TEST_F(length_marker_fixture, a_deleted_source_hides_the_marker)
{
    auto r = show("spacing.dcm");
    auto parent = lay(r, {{0, 0, 30, 40}});
    auto source = lay(r, {{10, 10, 50, 10}});
    auto m = measure(r, parent, source);
    ASSERT_EQ(m->is_valid(), 1);
    EXPECT_NE(m->get_text(r), L"****");
    // Once the source is removed from the picture and the local reference dropped, is_valid
    // reports 0.
    r->picture->remove_annotation(source);
    source.reset();
    EXPECT_EQ(m->is_valid(), 0);
    // Updating with no segments clears the valid field as well.
    m->update_segments(r, {});
    EXPECT_EQ(m->valid, 0);
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto dict = doc->new_dictionary();
    // Export still succeeds but writes no Measure dictionary for a marker that is not valid.
    EXPECT_EQ(m->export_entries(*doc, dict.get(), r), 1);
    EXPECT_EQ(dict->get_dictionary(L"Measure"), nullptr);
}

// ---- records ----

struct record_fixture : annotation_fixture
{
    // Created once per fixture with code name, display name and flag 0; made builds its
    // annotations.
    std::shared_ptr<annotation_type> length_type =
        create_annotation_2d_length_marker_type(app, L"2D_LENGTH_MARKER", L"Length Marker", 0);

    // Downcasts what the type creates; the result is null if the type makes another class.
    std::shared_ptr<oannotation_2d_length_marker> made()
    {
        return std::dynamic_pointer_cast<oannotation_2d_length_marker>(
            length_type->create_annotation(L"2D", L"", nullptr));
    }
};

TEST_F(record_fixture, records_round_trip_in_both_byte_orders)
{
    // a gets two line elements and b one; the marker takes a's first element whole, b's element
    // whole, and a's second element starting at a crossing.
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({-0.2, 0, 0}, {0.2, 0, 0});
    a->add_line_element({0.2, 0, 0}, {0.2, 0.3, 0});
    auto b = type->create_annotation(L"2D", L"m2", nullptr);
    b->add_line_element({0, -0.3, 0}, {0, 0.3, 0});
    r->picture->add_annotation(a, nullptr);
    r->picture->add_annotation(b, nullptr);
    auto m = made();
    m->label_position = 0.125;
    m->label_distance = -22.5;
    m->label_centred = 1;
    m->label_along = 0;
    m->label_after_end = 1;
    m->parent_element = 1;
    m->reserved_value = 3.5;
    m->segments.push_back(marker_images::whole(a, 0));
    m->segments.push_back(marker_images::whole(b, 0));
    auto crossing = annotation_segment::create(a, 1, 0);
    auto cross_end = annotation_intersection::create();
    // The crossing's first end is an intersection of kind 2, halfway along both a and b.
    cross_end->kind = 2;
    cross_end->first_link.set_link(0.5, a, 0);
    cross_end->second_link.set_link(0.5, b, 0);
    crossing->set_end(0, cross_end);
    crossing->set_end(1, marker_images::whole(a, 1)->get_end(1));
    m->segments.push_back(crossing);
    // The blob's swap flag is 0 and then 1, so the record is written and read in both byte orders.
    for (int swap : {0, 1}) {
        indexed_item_list items;
        // The record stores keys 4 and 9 in place of a and b; reading resolves them through the
        // same list.
        items.add(4, a);
        items.add(9, b);
        auto blob = core::blob::create(swap);
        ASSERT_EQ(m->write(*blob, 0, &items), 1);
        auto back = made();
        ASSERT_EQ(back->read(*blob, 0, &items), 1) << swap;
        EXPECT_EQ(back->label_position, 0.125);
        EXPECT_EQ(back->label_distance, -22.5);
        EXPECT_EQ(back->label_centred, 1);
        EXPECT_EQ(back->label_along, 0);
        EXPECT_EQ(back->label_after_end, 1);
        EXPECT_EQ(back->parent_element, 1);
        EXPECT_EQ(back->reserved_value, 3.5);
        ASSERT_EQ(back->segments.size(), 3u);
        auto third = back->segments.back();
        EXPECT_EQ(third->get_annotation(), a);
        EXPECT_EQ(third->element_index, 1);
        EXPECT_EQ(third->selectable, 0);
        EXPECT_EQ(third->get_end(0)->kind, 2);
        EXPECT_EQ(third->get_end(0)->second_link.owner.lock(), b);
        EXPECT_EQ(third->get_end(0)->second_link.parameter, 0.5);
        // The first segment is element 0 of a whole, so its second end reads back at parameter 1.
        EXPECT_EQ(back->segments.front()->get_end(1)->first_link.parameter, 1.0);

        // Without b listed, its segment alone is dropped.
        indexed_item_list without_b;
        // Written with a list lacking b but read with the full one: b's segment is dropped and a's
        // two segments remain in order.
        without_b.add(4, a);
        auto partial = core::blob::create(swap);
        ASSERT_EQ(m->write(*partial, 0, &without_b), 1);
        auto fewer = made();
        ASSERT_EQ(fewer->read(*partial, 0, &items), 1);
        ASSERT_EQ(fewer->segments.size(), 2u);
        EXPECT_EQ(fewer->segments.front()->get_annotation(), a);
        EXPECT_EQ(fewer->segments.back()->element_index, 1);
    }
    // A fresh marker writes its unset fields as zeros.
    auto fresh = made();
    EXPECT_EQ(fresh->label_after_end, 0);
    EXPECT_EQ(fresh->reserved_value, 0.0);
}

// A record of one marker with one segment, with a few bytes replaced.
TEST_F(record_fixture, bad_records_are_refused)
{
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({-0.2, 0, 0}, {0.2, 0, 0});
    r->picture->add_annotation(a, nullptr);
    auto m = made();
    m->segments.push_back(marker_images::whole(a, 0));
    indexed_item_list items;
    items.add(4, a);
    // Key 5 names the picture itself, not a line annotation, for the row below that points the
    // segment key at it.
    items.add(5, r->picture);
    auto good = core::blob::create(0);
    ASSERT_EQ(m->write(*good, 0, &items), 1);
    std::vector<std::uint8_t> bytes(good->size());
    int read_error = 0;
    // The good record's bytes are copied out to be altered one row at a time.
    good->read_bytes(bytes.data(), good->size(), read_error);
    ASSERT_EQ(read_error, 0);
    // Offsets from the end: end point 2 is 1 + 2 x (1 + 4 + 4 + 8) bytes,
    // end point 1 the same before it, then the selectable flag, the key and
    // the element index; the count before them.
    const std::size_t end_size = 1 + 2 * (1 + 4 + 4 + 8);
    // end_size is 1 + 2 × 17 = 35 bytes, so the first end starts 70 bytes before the end, the key
    // 5 bytes before that and the count 8 bytes before the key.
    const std::size_t second_end = bytes.size() - end_size;
    const std::size_t first_end = second_end - end_size;
    const std::size_t key_at = first_end - 1 - 4;
    const std::size_t count_at = key_at - 4 - 4;
    // Writes the value low byte first into four bytes at the given offset.
    const auto put32 = [](std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v[at + i] = std::uint8_t(x >> (8 * i));
    };
    const struct
    {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int width;
        int read;
        // Width 0 leaves the bytes unchanged; read and segments are the expected return of read
        // and the segment count after it.
        std::size_t segments;
    } rows[] = {
        {"unchanged", 0, 0, 0, 1, 1},
        {"100001 segments", count_at, 100001, 4, 0, 0},
        {"end kind 3", first_end, 3, 1, 0, 0},
        {"presence byte 2", first_end + 1, 2, 1, 0, 0},
        {"key naming nothing", key_at, 77, 4, 1, 0},
        {"key naming an image", key_at, 5, 4, 1, 0},
        {"selectable 2", key_at + 4, 2, 1, 0, 0},
    };
    // A count of 100001, an end kind of 3, a presence byte or selectable flag of 2 make read fail.
    // A key naming nothing or naming the picture still reads, but the segment is dropped.
    for (const auto& row : rows) {
        auto changed = bytes;
        if (row.width == 4)
            put32(changed, row.at, row.value);
        else if (row.width == 1)
            changed[row.at] = std::uint8_t(row.value);
        auto blob = core::blob::create(0);
        // A fresh blob holding the altered bytes, read from its start.
        blob->write_bytes(changed.data(), std::uint32_t(changed.size()));
        auto back = made();
        EXPECT_EQ(back->read(*blob, 0, &items), row.read) << row.what;
        EXPECT_EQ(back->segments.size(), row.segments) << row.what;
    }
    // A record cut short.
    for (std::size_t cut : {std::size_t(1), std::size_t(9), end_size + 3}) {
        auto blob = core::blob::create(0);
        blob->write_bytes(bytes.data(), std::uint32_t(bytes.size() - cut));
        EXPECT_EQ(made()->read(*blob, 0, &items), 0) << cut;
    }
}

// ---- label ----

TEST(length_marker_label, placement_against_hand_values)
{
    // A label of 40 x 10 pixels beside segments in the window (y up).
    const struct
    {
        point2 along;
        point2 normal;
        double distance;
        int centred;
        point2 centre;
    } rows[] = {
        // Horizontal segment: the bottom edge 15 px above the line.
        {{1, 0}, {0, 1}, 15, 0, {100, 50 + 15 + 5}},
        // The other side: the top edge 15 px below it.
        {{1, 0}, {0, 1}, -15, 0, {100, 50 - 15 - 5}},
        // Centred: the centre keeps the distance.
        {{1, 0}, {0, 1}, 15, 1, {100, 65}},
        // Vertical segment, normal to the left: the right edge 15 px left of it.
        {{0, 1}, {-1, 0}, 15, 0, {100 - 15 - 20, 50}},
    };
    for (const auto& row : rows) {
        point2 centre{0, 0};
        // Arguments are anchor (100, 50), along, normal, distance, centred, label width 40 and
        // height 10. Not centred, the half height or half width is added: 50 + 15 + 5 = 70, and
        // for the vertical row 100 − 15 − 20 = 65.
        ASSERT_EQ(place_marker_label({100, 50}, row.along, row.normal, row.distance, row.centred, 40, 10, centre), 1);
        EXPECT_NEAR(centre.x, row.centre.x, 1e-9) << row.distance << " " << row.centred;
        EXPECT_NEAR(centre.y, row.centre.y, 1e-9) << row.distance << " " << row.centred;
    }
    point2 unused{0, 0};
    // A normal parallel to the segment and a zero normal are both refused with 0.
    EXPECT_EQ(place_marker_label({0, 0}, {1, 0}, {1, 0}, 15, 1, 40, 10, unused), 0);
    EXPECT_EQ(place_marker_label({0, 0}, {1, 0}, {0, 0}, 15, 0, 40, 10, unused), 0);
}

TEST(length_marker_label, distances_and_crossings)
{
    int negative = 0;
    // The line is y = 50. (30, 80) lies 30 along the normal, and (30, 40) lies 10 against it,
    // which is returned as a magnitude with the negative flag set.
    EXPECT_DOUBLE_EQ(distance_from_line({0, 50}, {1, 0}, {0, 1}, {30, 80}, negative), 30);
    EXPECT_EQ(negative, 0);
    EXPECT_DOUBLE_EQ(distance_from_line({0, 50}, {1, 0}, {0, 1}, {30, 40}, negative), 10);
    EXPECT_EQ(negative, 1);
    // A box spanning y 45 to 55 straddles the line y = 50, one from 51 to 61 misses it, and a box
    // whose edge lies on the line counts as crossing.
    EXPECT_EQ(line_crosses_box({10, 45}, {50, 55}, {0, 50}, {1, 0}), 1);
    EXPECT_EQ(line_crosses_box({10, 51}, {50, 61}, {0, 50}, {1, 0}), 0);
    EXPECT_EQ(line_crosses_box({10, 50}, {50, 60}, {0, 50}, {1, 0}), 1);
}

// ---- drawing and dragging ----

struct drawn_marker_fixture : marker_images
{
    std::shared_ptr<font_renderer> fr = std::make_shared<font_renderer>(app);
    std::shared_ptr<cell_container> box = std::make_shared<cell_container>(app, fr);
    // A 200 × 100 canvas to draw on, white before drawing.
    canvas surface{200, 100};
};

TEST_F(drawn_marker_fixture, label_is_drawn_beside_the_segment_and_dragged)
{
    // A horizontal segment from window (50, 50) to (150, 50), y up.
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({-0.25, 0, 0}, {0.25, 0, 0});
    fr->picture->add_annotation(a, nullptr);
    auto m = std::dynamic_pointer_cast<oannotation_2d_length_marker>(length_type->create_annotation(L"2D", L"", nullptr));
    m->parent_element = 0;
    m->segments.push_back(whole(a, 0));
    fr->picture->add_annotation(m, a);
    m->update_segments(fr, {});
    // Before anything is drawn no label box is recorded, so nothing is hit.
    EXPECT_EQ(m->hit_test(box, 0, 100, 30, 10, 10, nullptr, nullptr), -1);
    draw_on(surface, fr, a);
    ASSERT_EQ(m->is_label_drawn(), 1);
    // Label boxes are kept per renderer; find returns the box drawn for fr.
    const marker_label_box* b = m->get_label_boxes().find(fr);
    ASSERT_TRUE(b);
    EXPECT_GT(b->width, 0);
    EXPECT_GT(b->height, 0);
    EXPECT_NEAR(b->x, 100, 1e-6);
    // The bottom edge sits 15 px above the line at y 50, so the centre lies at 65 plus half the
    // height.
    EXPECT_NEAR(b->y, 50 + 15 + b->height / 2, 1e-6);
    // The box is drawn dark over the white canvas, rows counted from the top.
    const int row = int(100 - 1 - std::floor(b->y));
    // Black at alpha 180 over white; the text in the parent's red.
    const int left = int(std::floor(b->x - b->width / 2));
    // (The bottom rows are free of the asterisks' glyphs.)
    const int bottom = row + int(b->height / 2) - 2;
    // Black at alpha 180 over white gives 255 × (1 − 180/255) = 75 in each channel.
    EXPECT_EQ(surface.at(left + 1, bottom), (rgba{75, 75, 75, 255}));
    EXPECT_EQ(surface.at(left - 2, bottom), white);
    int red = 0;
    for (int x = left; x < left + int(b->width); ++x)
        for (int y = row - int(b->height / 2); y < row + int(b->height / 2); ++y)
            red += surface.at(x, y).r > 150 && surface.at(x, y).g < 60 ? 1 : 0;
    EXPECT_GT(red, 0);
    // Three pixels above the box top the canvas is still white.
    EXPECT_EQ(surface.at(100, int(100 - 1 - (b->y + b->height / 2 + 3))), white);

    // The label is hit where it is drawn, and only there.
    EXPECT_EQ(m->hit_test(box, 0, 100, 99 - b->y, 2, 2, nullptr, nullptr), 1);
    EXPECT_EQ(m->hit_test(box, 0, 10, 90, 2, 2, nullptr, nullptr), -1);
    // Another cell that never showed the label: no hit.
    auto other = std::make_shared<cell_container>(app, std::make_shared<cell_renderer>(app));
    // Hits are looked up by the container's renderer, and this one drew no label.
    EXPECT_EQ(m->hit_test(other, 0, 100, 99 - b->y, 2, 2, nullptr, nullptr), -1);

    const double centre_y = 99 - b->y;
    ASSERT_EQ(m->begin_edit(box, 0, 1, 2), 1);
    // The press lands on the label centre, converted to rows by 99 − y.
    m->on_left_button_down(box, 0, 100, centre_y, 0, 0);
    const struct
    {
        double x;
        int along;
        int after_end;
        double position;
    } moves[] = {
        {180, 0, 1, 30.0 / 200}, // 30 px beyond the second end
        {20, 0, 0, 30.0 / 200},  // 30 px before the first
        {75, 1, 0, 0.25},        // back along the segment
    };
    // At x 180 the label is 30 px past the end at 150 and stores 30/200 = 0.15 with after_end set.
    // At 20 it is 30 px before the start at 50. At 75 it lies along the segment at (75 − 50)/100 =
    // 0.25.
    for (const auto& move : moves) {
        m->on_mouse_move(box, 0, move.x, centre_y, 0, 0);
        EXPECT_EQ(m->label_along, move.along) << move.x;
        if (!move.along) {
            EXPECT_EQ(m->label_after_end, move.after_end) << move.x;
        }
        EXPECT_NEAR(m->label_position, move.position, 1e-9) << move.x;
        EXPECT_EQ(m->label_centred, 0);
        EXPECT_NEAR(m->label_distance, 15, 1e-6);
    }
    // Over the line the centre keeps the distance.
    m->on_mouse_move(box, 0, 75, 49, 0, 0);
    EXPECT_EQ(m->label_centred, 1);
    EXPECT_NEAR(m->label_distance, 0, 1e-6);
    // Cancel restores what the edit started from.
    m->end_edit(box, 0, 1);
    // The restored values are the starting state: along the segment at 0.5, 15 px off, not
    // centred.
    EXPECT_EQ(m->label_along, 1);
    EXPECT_EQ(m->label_position, 0.5);
    EXPECT_EQ(m->label_distance, 15.0);
    EXPECT_EQ(m->label_centred, 0);
    EXPECT_FALSE(box->redraws.empty());
}

// A chain of three segments drawn in the window (y up) from (40, 50) over
// (100, 50) and (100, 20) to (160, 20).
struct chain_case
{
    // Any other value leaves the third element starting away from the second's end, so the chain
    // is not exact.
    double third_start_y; // 20: the joint matches exactly
    // Display scale for the renderer; the arrowheads are 15 × scale pixels long.
    double scale;
    int drawn;
};

TEST_F(drawn_marker_fixture, arrowheads_at_the_outer_ends_of_an_exact_chain)
{
    // Exact chains at scales 1 and 2 draw the label and heads; a 1 px gap at the last joint draws
    // neither.
    const chain_case rows[] = {{20, 1.0, 1}, {20, 2.0, 1}, {21, 1.0, 0}};
    // Window to image coordinates, e.g. (40, 50) becomes (−0.3, 0, 0) and (160, 20) becomes (0.3,
    // −0.3, 0).
    const auto to_image = [](double x, double y) { return point3{(x - 100) / 200, (y - 50) / 100, 0}; };
    for (const chain_case& row : rows) {
        fr->display_scale = row.scale;
        auto a = type->create_annotation(L"2D", L"m1", nullptr);
        a->add_line_element(to_image(40, 50), to_image(100, 50));
        a->add_line_element(to_image(100, 50), to_image(100, 20));
        a->add_line_element(to_image(100, row.third_start_y), to_image(160, 20));
        fr->picture->add_annotation(a, nullptr);
        auto m = std::dynamic_pointer_cast<oannotation_2d_length_marker>(
            length_type->create_annotation(L"2D", L"", nullptr));
        m->parent_element = 0;
        for (int i = 0; i < 3; ++i)
            m->segments.push_back(whole(a, i));
        fr->picture->add_annotation(m, a);
        m->update_segments(fr, {});
        canvas surface{200, 100};
        draw_on(surface, fr, a);
        EXPECT_EQ(m->is_label_drawn(), row.drawn) << row.scale;
        // Red (the parent's colour) near a window point, y up.
        const auto red_near = [&](double x, double y) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    // Checks a 3 × 3 neighbourhood around the point, turning window y into a
                    // canvas row with 99 − y.
                    const rgba c = surface.at(int(std::lround(x)) + dx, int(std::lround(99 - y)) + dy);
                    if (c.r > c.g + 60)
                        return true;
                }
            return false;
        };
        // The heads' strokes run at 30 degrees to the segment, so these are cos 30° and sin 30°.
        const double c30 = std::cos(std::acos(-1.0) / 6);
        const double s30 = 0.5;
        // Along the upper stroke of the head at the first outer end (40, 50)
        // and the lower one at the last (160, 20): 15 x scale pixels long.
        for (double d : {8.0, 13.0, 24.0}) {
            // At scale 1 distances 8 and 13 lie on the 15 px stroke and 24 does not; at scale 2
            // the stroke is 30 px and all three do.
            const bool inside = d < 15 * row.scale && row.drawn;
            EXPECT_EQ(red_near(40 + d * c30, 50 + d * s30), inside) << row.scale << " " << d;
            EXPECT_EQ(red_near(160 - d * c30, 20 - d * s30), inside) << row.scale << " " << d;
        }
        // Nothing at the joints.
        EXPECT_FALSE(red_near(100 - 8 * c30, 50 + 8 * s30)) << row.scale;
        // (104, 42) lies just beside the second joint, where no head may be drawn.
        EXPECT_FALSE(red_near(100 + 4, 50 - 8)) << row.scale;
        // Removed so the annotations of each row do not pile up in the picture.
        fr->picture->remove_annotation(a);
    }
}

} // namespace
} // namespace vemi::graphics::testing
