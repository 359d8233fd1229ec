/*
 * Tests the ratio marker: its text against a linked reference marker, export entries, clone
 * relinking, records and their refusal, references resolved from records including self links and
 * cycles, equality, and drawing and label drags. ratio_marker_fixture runs a Python script in
 * SetUp that writes the images and ratios.txt into the fixture's folder; read_ratio_cases parses
 * that file into cases. ratio_over hangs a marker under a parent annotation over every element of
 * a source annotation, and linked builds two such pairs, then points the measuring marker at the
 * other one with set_reference. Records name their reference and segments by keys looked up in an
 * indexed_item_list, so the writing side and the reading side must list the same keys.
 */
#include "marker_drawing.h"
#include "marker_fixture.h"

#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/annotations/oannotation_2d_ratio_marker.h"
#include "graphics/indexed_item_list.h"
#include "graphics/item_clone_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace vemi::graphics::testing {
namespace {

// The application of the ratio markers' type: it knows the click-here text.
class ratio_words_app : public container_test_app
{
public:
    // Markers made by ratio_type reach this table, which maps the click-here key to "Click here";
    // a type built on the plain app gives an empty text instead, as the silent row of
    // text_of_each_state shows.
    const localisation_table& get_localisation_table() const override { return words; }
    localisation_table words{localisation_table::map_type{{"ANNOT2D_RATIO_CLICK_HERE", L"Click here"}}};
};

// One line of ratios.txt: a case name, an image file, the pixel segments of the measured chain and
// of the reference chain, and the label the marker must show.
struct ratio_script_case
{
    std::string name;
    std::string file;
    std::vector<pixel_segment> own;
    std::vector<pixel_segment> reference;
    std::wstring label;
};

struct ratio_marker_fixture : marker_images
{
    // Built as a member, so the type below can be created on this app in its initialiser.
    std::shared_ptr<ratio_words_app> words_app = std::make_shared<ratio_words_app>();
    std::shared_ptr<annotation_type> ratio_type =
        create_annotation_2d_ratio_marker_type(words_app, L"2D_RATIO_MARKER", L"Ratio Marker", 0);

    void SetUp() override
    {
        marker_images::SetUp();
        // The script gets the fixture's folder as its one argument; a nonzero exit fails SetUp,
        // and the cases and images are read from that folder.
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/annotations/write_ratio_images.py\" \"" +
                                    folder.narrow("") + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::shared_ptr<oannotation_2d_ratio_marker> new_ratio_marker()
    {
        // A fresh marker is a reference that is not awaiting one, as
        // a_fresh_marker_writes_zeros_for_its_unused_label_fields checks.
        return std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(
            ratio_type->create_annotation(L"2D", L"", nullptr));
    }

    // A ratio marker under `parent` measuring every element of `source`, a
    // reference as made.
    template <class R>
    std::shared_ptr<oannotation_2d_ratio_marker> ratio_over(const std::shared_ptr<R>& r,
                                                            const std::shared_ptr<annotation>& parent,
                                                            const std::shared_ptr<annotation>& source)
    {
        auto m = new_ratio_marker();
        // Hangs on the parent's first element.
        m->parent_element = 0;
        for (int i = 0; i < source->get_line_element_count(); ++i)
            m->segments.push_back(whole(source, i));
        EXPECT_TRUE(r->picture->add_annotation(m, parent));
        // Segments are refreshed for this renderer once the marker is in the picture; the text
        // tests read them through the same renderer.
        m->update_segments(r, {});
        return m;
    }

    // A marker over `own` linked to a reference marker over `reference`,
    // each under its own annotation laid on the image `file`.
    struct linked_ratio
    {
        std::shared_ptr<cell_renderer> r;
        std::shared_ptr<annotation> measured;
        std::shared_ptr<annotation> base;
        std::shared_ptr<oannotation_2d_ratio_marker> reference;
        std::shared_ptr<oannotation_2d_ratio_marker> marker;
    };
    // Both markers begin as references; only the one over own is then linked to the one over
    // reference.
    linked_ratio linked(const std::string& file, const std::vector<pixel_segment>& own,
                        const std::vector<pixel_segment>& reference)
    {
        linked_ratio out;
        out.r = show(file);
        out.measured = lay(out.r, own);
        out.base = lay(out.r, reference);
        out.reference = ratio_over(out.r, out.base, out.base);
        out.marker = ratio_over(out.r, out.measured, out.measured);
        out.marker->set_reference(out.reference);
        return out;
    }

    // Each line is split at tabs into a head and a label. The head is read as name, file, then,
    // for the own chain and then the reference chain, a count followed by that many groups of four
    // numbers. For example "pixels plain.dcm 1 0 0 10 0 1 0 0 0 10" gives one segment in each
    // chain.
    std::vector<ratio_script_case> read_ratio_cases()
    {
        std::vector<ratio_script_case> out;
        std::ifstream in(folder.path("ratios.txt"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string head;
            std::string label;
            std::getline(fields, head, '\t');
            std::getline(fields, label, '\t');
            ratio_script_case k;
            std::istringstream h(head);
            h >> k.name >> k.file;
            for (auto* chain : {&k.own, &k.reference}) {
                int count = 0;
                h >> count;
                for (int i = 0; i < count; ++i) {
                    pixel_segment s{};
                    h >> s[0] >> s[1] >> s[2] >> s[3];
                    chain->push_back(s);
                }
            }
            // Each byte of the label becomes one wide character, so the labels match only as plain
            // ASCII.
            k.label.assign(label.begin(), label.end());
            out.push_back(k);
        }
        // An empty or unreadable file fails here instead of letting the callers loop over nothing.
        EXPECT_FALSE(out.empty());
        return out;
    }

    const ratio_script_case& ratio_case(const std::vector<ratio_script_case>& cases, const std::string& name)
    {
        for (const ratio_script_case& k : cases)
            if (k.name == name)
                return k;
        // A missing name records a failure and falls back to the first case, so the calling test
        // can run on and report its own checks.
        ADD_FAILURE() << name;
        return cases.front();
    }
};

TEST_F(ratio_marker_fixture, ratios_follow_the_script)
{
    for (const ratio_script_case& k : read_ratio_cases()) {
        // linked_ratio's members bind in order: renderer, measured line, reference line, reference
        // marker, measuring marker.
        auto [r, measured, base, reference, m] = linked(k.file, k.own, k.reference);
        EXPECT_EQ(m->is_reference, 0) << k.name;
        EXPECT_EQ(m->is_valid(), 1) << k.name;
        int refreshable = 0;
        EXPECT_EQ(m->get_text(r, &refreshable), k.label) << k.name;
        EXPECT_EQ(refreshable, 1) << k.name;
        // The reference itself always reads 100%, whatever its own length.
        EXPECT_EQ(reference->get_text(r), L"100%") << k.name;
    }
}

TEST_F(ratio_marker_fixture, the_calibrated_ratio_differs_from_the_pixel_ratio)
{
    // 40 pixels across and 40 down on spacing 0.5 (rows) \ 0.25 (columns).
    const auto k = ratio_case(read_ratio_cases(), "across_against_down");
    ASSERT_EQ(k.own.size(), 1u);
    const pixel_segment& a = k.own.front();
    const pixel_segment& b = k.reference.front();
    // The two chains have the same length in pixels, so a label other than 100% can only come from
    // the image's pixel spacing.
    EXPECT_EQ(std::hypot(a[2] - a[0], a[3] - a[1]), std::hypot(b[2] - b[0], b[3] - b[1]));
    EXPECT_NE(k.label, L"100.000%");
    const auto pair = linked(k.file, k.own, k.reference);
    EXPECT_EQ(pair.marker->get_text(pair.r), k.label);
}

TEST_F(ratio_marker_fixture, text_of_each_state)
{
    // Both segments are 40 pixels long: the measured one runs across, the reference one down.
    const auto pair = linked("ratio_spacing.dcm", {{10, 10, 50, 10}}, {{10, 10, 10, 50}});
    const auto r = pair.r;
    const auto reference = pair.reference;
    const auto m = pair.marker;
    // Making m a reference first lets the rows start from an unlinked marker.
    m->make_reference();
    // A marker of a type whose application has no click-here text.
    auto silent = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(
        create_annotation_2d_ratio_marker_type(app, L"2D_RATIO_MARKER", L"Ratio Marker", 0)
            ->create_annotation(L"2D", L"", nullptr));
    ASSERT_TRUE(silent);
    silent->await_reference();
    // A renderer with no image shown.
    auto nowhere = std::make_shared<cell_renderer>(app);

    const struct
    {
        const char* what;
        std::function<void()> arrange;
        std::shared_ptr<oannotation_2d_ratio_marker> marker;
        std::shared_ptr<renderer> in;
        const wchar_t* text;
        int refreshable;
    } rows[] = {
        {"new marker", [] {}, m, r, L"100%", 1},
        {"awaiting", [&] { m->await_reference(); }, m, r, L"Click here", 0},
        {"awaiting, no text", [] {}, silent, r, L"", 0},
        {"linked", [&] { m->set_reference(reference); }, m, r, L"50.000%", 1},
        {"reference awaiting too", [&] { reference->await_reference(); }, m, r, L"50.000%", 1},
        {"no image in the renderer", [] {}, m, nowhere, L"****", 1},
        {"reference cleared", [&] { m->set_reference(nullptr); }, m, r, L"****", 1},
        {"made the reference", [&] { m->make_reference(); }, m, r, L"100%", 1},
    };
    for (const auto& row : rows) {
        row.arrange();
        int refreshable = -1;
        EXPECT_EQ(row.marker->get_text(row.in, &refreshable), row.text) << row.what;
        EXPECT_EQ(refreshable, row.refreshable) << row.what;
    }
    // The last row's make_reference leaves m with no reference.
    EXPECT_EQ(m->get_reference(), nullptr);
}

TEST_F(ratio_marker_fixture, a_deleted_reference_hides_its_markers)
{
    auto [r, measured, base, reference, m] =
        linked("ratio_spacing.dcm", {{10, 10, 50, 10}}, {{10, 10, 10, 50}});
    ASSERT_EQ(m->is_valid(), 1);
    r->picture->remove_annotation(base);
    // Once the test's own pointers are reset, get_reference returns null, so the marker's link
    // alone does not keep the reference alive.
    base.reset();
    reference.reset();
    EXPECT_EQ(m->get_reference(), nullptr);
    EXPECT_EQ(m->is_valid(), 0);
    EXPECT_EQ(m->get_text(r), L"****");
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto dict = doc->new_dictionary();
    // Export still succeeds for an invalid marker but writes an empty Ratio and no Segments
    // dictionary.
    EXPECT_EQ(m->export_entries(*doc, dict.get(), r), 1);
    EXPECT_EQ(dict->get_string(L"Ratio"), L"");
    EXPECT_EQ(dict->get_dictionary(L"Segments"), nullptr);
}

TEST_F(ratio_marker_fixture, export_entries)
{
    const auto cases = read_ratio_cases();
    const struct
    {
        const char* name;
        int awaiting;
        // ratio of null expects the script's label; unit of null expects no Segments dictionary at
        // all.
        const wchar_t* ratio; // null: the script's label
        const wchar_t* unit;  // null: no segments
    } rows[] = {
        {"across_against_down", 0, nullptr, L"Centimeters"},
        {"pixels", 0, nullptr, L"Points"},
        {"across_against_down", 1, L"", nullptr},
        {"not_spatial", 0, L"****", nullptr},
        // The reference cannot be measured with the marker: the marker's own
        // chain can, so its text is exported.
        {"reference_in_another_region", 0, nullptr, L"Centimeters"},
    };
    for (const auto& row : rows) {
        const ratio_script_case& k = ratio_case(cases, row.name);
        auto [r, measured, base, reference, m] = linked(k.file, k.own, k.reference);
        // An awaiting marker exports an empty Ratio and no segments, as the third row expects.
        if (row.awaiting)
            m->await_reference();
        auto doc = xml::create_pdoc(nullptr);
        ASSERT_TRUE(doc->create_default());
        auto parent = doc->new_dictionary();
        ASSERT_EQ(m->export_entries(*doc, parent.get(), r), 1) << row.name;
        EXPECT_EQ(parent->get_string(L"Ratio"), row.ratio ? std::wstring(row.ratio) : k.label) << row.name;
        auto segments = parent->get_dictionary(L"Segments");
        if (!row.unit) {
            EXPECT_EQ(segments, nullptr) << row.name;
        } else {
            ASSERT_TRUE(segments) << row.name;
            EXPECT_EQ(segments->get_string(L"Unit"), row.unit) << row.name;
            auto coordinates = segments->get_array(L"Coordinates");
            ASSERT_TRUE(coordinates);
            // Each own segment exports its start and its end, so two coordinates per segment.
            EXPECT_EQ(coordinates->count(), int(2 * k.own.size())) << row.name;
        }
        // A null parent dictionary or a null renderer makes export return 0.
        EXPECT_EQ(m->export_entries(*doc, nullptr, r), 0);
        EXPECT_EQ(m->export_entries(*doc, parent.get(), nullptr), 0);
    }
}

TEST_F(ratio_marker_fixture, reference_export_shows_100_percent_in_pixels_scaled)
{
    auto r = show("ratio_plain.dcm");
    // One segment from pixel (2,3) to (40,30) on the uncalibrated image.
    auto base = lay(r, {{2, 3, 40, 30}});
    auto reference = ratio_over(r, base, base);
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto parent = doc->new_dictionary();
    ASSERT_EQ(reference->export_entries(*doc, parent.get(), r), 1);
    EXPECT_EQ(parent->get_string(L"Ratio"), L"100%");
    auto coordinates = parent->get_dictionary(L"Segments")->get_array(L"Coordinates");
    ASSERT_TRUE(coordinates);
    // Uncalibrated coordinates are exported as pixel values with six decimals.
    EXPECT_EQ(coordinates->get_string(0), L"{2.000000, 3.000000}");
    EXPECT_EQ(coordinates->get_string(1), L"{40.000000, 30.000000}");
}

// ---- copies ----

TEST_F(ratio_marker_fixture, clones_link_to_the_clone_of_the_reference)
{
    auto [r, measured, base, reference, m] =
        linked("ratio_spacing.dcm", {{10, 10, 50, 10}}, {{10, 10, 10, 50}});
    m->label_position = 0.25;
    m->label_after_end = 1;
    m->reserved_value = 2.5;
    m->colour = 0x123456;
    m->use_default_colour = 0;

    // The clone keeps is_reference, label_position, label_after_end and reserved_value, but comes
    // back with use_default_colour 1, ignoring colour, and with no segments until relink_clones
    // fills them.
    auto copy = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(m->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->is_reference, 0);
    EXPECT_EQ(copy->label_position, 0.25);
    EXPECT_EQ(copy->label_after_end, 1);
    EXPECT_EQ(copy->reserved_value, 2.5);
    EXPECT_EQ(copy->use_default_colour, 1);
    EXPECT_TRUE(copy->segments.empty());

    auto measured_copy = type->create_annotation(L"2D", L"m1", nullptr);
    measured_copy->copy_from(measured);
    auto reference_copy = std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(reference->clone());
    // sources and clones are paired by position; current is the marker whose clone is being
    // relinked.
    item_clone_map map;
    map.current = m;
    map.sources = {measured, reference, m};
    map.clones = {measured_copy, reference_copy, copy};
    // The link to the reference becomes a link to reference_copy and the segment's annotation
    // becomes measured_copy, found through the map.
    ASSERT_EQ(copy->relink_clones(map), 1);
    EXPECT_EQ(copy->get_reference(), reference_copy);
    ASSERT_EQ(copy->segments.size(), 1u);
    EXPECT_EQ(copy->segments.front()->get_annotation(), measured_copy);

    // Without a clone of the reference nothing is kept.
    map.sources = {measured, m};
    map.clones = {measured_copy, copy};
    EXPECT_EQ(copy->relink_clones(map), 0);
    // A failed relink also drops the segments the previous relink had filled.
    EXPECT_TRUE(copy->segments.empty());
    EXPECT_EQ(copy->get_reference(), nullptr);
}

// ---- records ----

// The record of `m` with `items` listing the keys it names.
std::shared_ptr<core::blob> ratio_record(oannotation_2d_ratio_marker& m, indexed_item_list& items, int swap)
{
    // Written at index 0, with items giving the keys of the annotations the record names.
    auto blob = core::blob::create(swap);
    EXPECT_EQ(m.write(*blob, 0, &items), 1);
    return blob;
}

TEST_F(ratio_marker_fixture, records_round_trip_in_both_byte_orders)
{
    auto [r, measured, base, reference, m] =
        linked("ratio_spacing.dcm", {{10, 10, 50, 10}, {50, 10, 50, 40}}, {{10, 10, 10, 50}});
    m->label_position = 0.125;
    m->label_distance = -22.5;
    m->label_centred = 1;
    m->label_along = 0;
    m->label_after_end = 1;
    m->parent_element = 1;
    m->reserved_value = 3.5;
    for (int swap : {0, 1}) {
        indexed_item_list items;
        // Keys 3 to 6 for the measured line, the base line, the reference marker and m; the record
        // names the reference by key 5 and each segment's annotation by key 3.
        items.add(3, measured);
        items.add(4, base);
        items.add(5, reference);
        items.add(6, m);
        auto back = new_ratio_marker();
        auto blob = ratio_record(*m, items, swap);
        ASSERT_EQ(back->read(*blob, 0, &items), 1) << swap;
        EXPECT_EQ(back->is_reference, 0);
        EXPECT_EQ(back->get_reference(), reference);
        EXPECT_EQ(back->label_position, 0.125);
        EXPECT_EQ(back->label_distance, -22.5);
        EXPECT_EQ(back->label_centred, 1);
        EXPECT_EQ(back->label_along, 0);
        EXPECT_EQ(back->label_after_end, 1);
        EXPECT_EQ(back->parent_element, 1);
        EXPECT_EQ(back->reserved_value, 3.5);
        ASSERT_EQ(back->segments.size(), 2u);
        EXPECT_EQ(back->segments.back()->get_annotation(), measured);
        // The second segment keeps element 1 of the measured line.
        EXPECT_EQ(back->segments.back()->element_index, 1);

        // A reference writes no key: its record is 4 bytes shorter.
        auto reference_back = new_ratio_marker();
        // Links reference_back first, so reading a reference's record must clear that link.
        reference_back->set_reference(m);
        auto reference_blob = ratio_record(*reference, items, swap);
        ASSERT_EQ(reference_back->read(*reference_blob, 0, &items), 1);
        EXPECT_EQ(reference_back->is_reference, 1);
        EXPECT_EQ(reference_back->get_reference(), nullptr);
        ASSERT_EQ(reference_back->segments.size(), 1u);
    }
}

TEST_F(ratio_marker_fixture, a_fresh_marker_writes_zeros_for_its_unused_label_fields)
{
    auto fresh = new_ratio_marker();
    // A fresh marker is a reference, so its record has no reference key.
    EXPECT_EQ(fresh->is_reference, 1);
    EXPECT_EQ(fresh->awaiting_reference, 0);
    indexed_item_list items;
    auto blob = ratio_record(*fresh, items, 0);
    auto back = new_ratio_marker();
    // Values set before reading that the record must overwrite with the zeros it carries.
    back->label_after_end = 7;
    back->reserved_value = 2.5;
    ASSERT_EQ(back->read(*blob, 0, &items), 1);
    EXPECT_EQ(back->label_after_end, 0);
    EXPECT_EQ(back->reserved_value, 0.0);
}

TEST_F(ratio_marker_fixture, references_read_from_records_end)
{
    auto r = show("ratio_spacing.dcm");
    auto measured = lay(r, {{10, 10, 50, 10}});
    auto base = lay(r, {{10, 10, 10, 50}});
    // Each row writes both markers' records and reads them into new markers, so the results follow
    // only from the records and the keys.
    auto first = ratio_over(r, measured, measured);
    auto second = ratio_over(r, base, base);

    // Each row: the keys the two markers' records name as their references
    // (items: 1 measured, 2 base, 3 first, 4 second; 9 nothing).  What the
    // first marker reads back as its reference, and its validity.
    const struct
    {
        const char* what;
        int first_key;
        // 3 makes the second marker point back at the first, which with the first pointing at the
        // second closes a cycle.
        int second_key; // -2: the second is a reference
        const char* first_reads; // "self", "second", "none"
        int valid;
        int equals_itself; // a marker without a reference equals itself
    } rows[] = {
        {"to a reference", 4, -2, "second", 1, 1},
        {"to itself", 3, -2, "self", 0, 0},
        {"in a cycle", 4, 3, "second", 0, 0},
        {"to a line annotation", 1, -2, "none", 0, 1},
        {"to a missing key", 9, -2, "none", 0, 1},
        {"to no key", -1, -2, "none", 0, 1},
    };
    for (const auto& row : rows) {
        indexed_item_list names;
        names.add(1, measured);
        names.add(2, base);
        names.add(3, first);
        names.add(4, second);
        // Maps a key to the ratio marker listed under it; keys naming a line annotation, or
        // nothing, give null.
        const auto stand_in = [&](int key) -> std::shared_ptr<oannotation_2d_ratio_marker> {
            return std::dynamic_pointer_cast<oannotation_2d_ratio_marker>(names.find(key));
        };
        std::shared_ptr<core::blob> first_record;
        if (row.first_key == 1 || row.first_key == 9) {
            // A key that names no ratio marker when read: written naming the
            // second marker under that key.
            first->set_reference(second);
            indexed_item_list renamed;
            renamed.add(row.first_key, second);
            // The record carries key 1 or 9 for the second marker, but on reading, key 1 is the
            // measured line and key 9 is unlisted, so both read as no reference.
            first_record = ratio_record(*first, renamed, 0);
        } else {
            // For "to no key", stand_in(-1) finds nothing and the link is cleared, so no key is
            // written.
            first->set_reference(stand_in(row.first_key));
            first_record = ratio_record(*first, names, 0);
        }
        if (row.second_key == -2)
            second->make_reference();
        else
            second->set_reference(stand_in(row.second_key));
        auto second_record = ratio_record(*second, names, 0);

        // Read into new markers listed under the same keys, under the same
        // parents.
        auto first_back = ratio_over(r, measured, measured);
        auto second_back = ratio_over(r, base, base);
        indexed_item_list readers;
        readers.add(1, measured);
        readers.add(2, base);
        readers.add(3, first_back);
        readers.add(4, second_back);
        // The first record is read while second_back is still the reference ratio_over made; its
        // link is resolved through readers to second_back.
        ASSERT_EQ(first_back->read(*first_record, 0, &readers), 1) << row.what;
        ASSERT_EQ(second_back->read(*second_record, 0, &readers), 1) << row.what;
        first_back->update_segments(r, {});
        second_back->update_segments(r, {});
        // Names what the first marker now points to; "other" would mean a marker from outside
        // readers.
        const std::string reads = first_back->get_reference() == first_back    ? "self"
                                  : first_back->get_reference() == second_back ? "second"
                                  : first_back->get_reference() == nullptr     ? "none"
                                                                               : "other";
        EXPECT_EQ(reads, row.first_reads) << row.what;
        // Only a link to a reference that is itself a reference is valid; a link to itself, into a
        // cycle or to nothing is not.
        EXPECT_EQ(first_back->is_valid(), row.valid) << row.what;
        // Comparisons end, and a marker on a cycle equals nothing.
        EXPECT_EQ(first_back->equals(first_back), row.equals_itself) << row.what;
        // The second marker equals itself only as a reference; linked back into the cycle it
        // equals nothing.
        EXPECT_EQ(second_back->equals(second_back), row.second_key == -2 ? 1 : 0) << row.what;
        r->picture->remove_annotation(first_back);
        r->picture->remove_annotation(second_back);
    }
}

TEST_F(ratio_marker_fixture, equal_markers_and_their_references)
{
    auto r = show("ratio_spacing.dcm");
    const std::vector<pixel_segment> across{{10, 10, 50, 10}};
    const std::vector<pixel_segment> down{{10, 10, 10, 50}};
    // Both markers measure a line of the same shape, each under and over its own copy.
    auto m = ratio_over(r, lay(r, across), lay(r, across));
    auto twin = ratio_over(r, lay(r, across), lay(r, across));
    auto base = lay(r, down);
    auto other_base = lay(r, down);
    auto reference = ratio_over(r, base, base);
    auto other_reference = ratio_over(r, other_base, other_base);
    m->set_reference(reference);
    twin->set_reference(other_reference);
    // Equality compares the references by content: m and twin point at different reference
    // markers, each over its own down line, and still compare equal.
    EXPECT_EQ(m->equals(twin), 1);
    other_reference->label_distance = 3;
    // A change in the reference's label distance alone breaks equality.
    EXPECT_EQ(m->equals(twin), 0);
    twin->set_reference(nullptr);
    // A marker with a reference never equals one without, and two without compare equal.
    EXPECT_EQ(m->equals(twin), 0);
    m->set_reference(nullptr);
    EXPECT_EQ(m->equals(twin), 1);
    // Only another ratio marker compares.
    EXPECT_EQ(m->equals(base), 0);
}

TEST_F(ratio_marker_fixture, segment_counts_over_the_limit_are_refused)
{
    auto fresh = new_ratio_marker();
    indexed_item_list items;
    // A fresh reference marker's record, whose last four bytes are its segment count.
    auto empty = ratio_record(*fresh, items, 0);
    std::vector<std::uint8_t> bytes(empty->size());
    int error = 0;
    empty->read_bytes(bytes.data(), empty->size(), error);
    ASSERT_EQ(error, 0);
    // The count is the record's last field; each segment entry names key -1
    // (dropped on reading) with two start-point ends of unset links.
    std::vector<std::uint8_t> entry;
    const auto put32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(std::uint8_t(x >> (8 * i)));
    };
    // Each entry is 79 bytes: 4 + 4 + 1 for the head, then two ends of 1 + 2 × (1 + 4 + 4 + 8)
    // bytes each; put32 writes little-endian, matching a blob created with swap 0.
    put32(entry, 0);
    put32(entry, std::uint32_t(-1));
    entry.push_back(1);
    for (int end = 0; end < 2; ++end) {
        entry.push_back(0);
        for (int link = 0; link < 2; ++link) {
            entry.push_back(1);
            put32(entry, 0);
            put32(entry, std::uint32_t(-1));
            for (int i = 0; i < 8; ++i)
                entry.push_back(0);
        }
    }
    // 100000 segments are read, 100001 are refused; either way no segment survives, since every
    // entry names key -1.
    for (const std::uint32_t count : {100000u, 100001u}) {
        // Drops the record's own count and puts the new one in its place, followed by that many
        // entries.
        std::vector<std::uint8_t> record(bytes.begin(), bytes.end() - 4);
        put32(record, count);
        for (std::uint32_t i = 0; i < count; ++i)
            record.insert(record.end(), entry.begin(), entry.end());
        auto blob = core::blob::create(0);
        blob->write_bytes(record.data(), std::uint32_t(record.size()));
        auto back = new_ratio_marker();
        EXPECT_EQ(back->read(*blob, 0, &items), count <= 100000u ? 1 : 0) << count;
        EXPECT_TRUE(back->segments.empty());
    }
    // Flags that are neither 0 nor 1: the is_reference byte sits before the count.
    auto flagged = bytes;
    // The byte just before the four-byte count.
    flagged[flagged.size() - 5] = 2;
    auto blob = core::blob::create(0);
    blob->write_bytes(flagged.data(), std::uint32_t(flagged.size()));
    EXPECT_EQ(new_ratio_marker()->read(*blob, 0, &items), 0);
}

// ---- drawing and dragging ----

struct drawn_ratio_fixture : ratio_marker_fixture
{
    std::shared_ptr<font_renderer> fr = std::make_shared<font_renderer>(app);
    std::shared_ptr<cell_container> ratio_box = std::make_shared<cell_container>(app, fr);
    // A 200 by 100 window canvas for the label drawing.
    canvas ratio_canvas{200, 100};
};

TEST_F(drawn_ratio_fixture, label_is_drawn_and_dragged_as_the_length_markers)
{
    // A horizontal segment from window (50, 50) to (150, 50), y up.
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({-0.25, 0, 0}, {0.25, 0, 0});
    fr->picture->add_annotation(a, nullptr);
    auto m = ratio_over(fr, a, a);
    // Before any drawing the marker has no label box for this container, so a hit at the label's
    // place is -1.
    EXPECT_EQ(m->hit_test(ratio_box, 0, 100, 30, 10, 10, nullptr, nullptr), -1);
    // Waiting for its reference the marker shows its label too.
    m->await_reference();
    canvas waiting{200, 100};
    // Drawn on a separate canvas so that ratio_canvas below shows only the reference's drawing.
    draw_on(waiting, fr, a);
    ASSERT_EQ(m->is_label_drawn(), 1);
    m->make_reference();
    draw_on(ratio_canvas, fr, a);
    ASSERT_EQ(m->is_label_drawn(), 1);
    const marker_label_box* b = m->get_label_boxes().find(fr);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->x, 100, 1e-6);
    // The box is centred at x 100, the middle of the segment, and lies 15 above it, its centre a
    // further half box height up.
    EXPECT_NEAR(b->y, 50 + 15 + b->height / 2, 1e-6);
    // The label's box is drawn dark over the white canvas; the text in the
    // parent's red.
    const int row = int(100 - 1 - std::floor(b->y));
    const int left = int(std::floor(b->x - b->width / 2));
    int red = 0;
    for (int x = left; x < left + int(b->width); ++x)
        for (int y = row - int(b->height / 2); y < row + int(b->height / 2); ++y)
            red += ratio_canvas.at(x, y).r > 150 && ratio_canvas.at(x, y).g < 60 ? 1 : 0;
    EXPECT_GT(red, 0);
    EXPECT_EQ(ratio_canvas.at(left - 2, row), white);
    // The hit is given in canvas rows, 99 - y, matching the row used for drawing.
    EXPECT_EQ(m->hit_test(ratio_box, 0, 100, 99 - b->y, 2, 2, nullptr, nullptr), 1);

    const double centre_y = 99 - b->y;
    // Starts an edit with hit code 1 and mode 2.
    ASSERT_EQ(m->begin_edit(ratio_box, 0, 1, 2), 1);
    m->on_left_button_down(ratio_box, 0, 100, centre_y, 0, 0);
    // Moving to x 180 is 30 pixels past the end at x 150, which switches the label past the end
    // with position 30/200 and keeps the distance of 15.
    m->on_mouse_move(ratio_box, 0, 180, centre_y, 0, 0);
    EXPECT_EQ(m->label_along, 0);
    EXPECT_EQ(m->label_after_end, 1);
    EXPECT_NEAR(m->label_position, 30.0 / 200, 1e-9);
    EXPECT_NEAR(m->label_distance, 15, 1e-6);
    // x 75 is a quarter of the way from 50 to 150, hence position 0.25; a point 1 below the line
    // makes the label run along the segment and centred.
    m->on_mouse_move(ratio_box, 0, 75, 49, 0, 0);
    EXPECT_EQ(m->label_along, 1);
    EXPECT_NEAR(m->label_position, 0.25, 1e-9);
    EXPECT_EQ(m->label_centred, 1);
    // end_edit is called with the same arguments as the parallel test's cancel, and the label
    // fields read along 1, position 0.5, not centred, not the dragged values.
    m->end_edit(ratio_box, 0, 1);
    EXPECT_EQ(m->label_along, 1);
    EXPECT_EQ(m->label_position, 0.5);
    EXPECT_EQ(m->label_centred, 0);
    EXPECT_FALSE(ratio_box->redraws.empty());
    // Outside a label drag nothing moves.
    EXPECT_EQ(m->on_mouse_move(ratio_box, 0, 180, centre_y, 0, 0), 0);
}

TEST_F(drawn_ratio_fixture, an_invalid_marker_draws_nothing)
{
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({-0.25, 0, 0}, {0.25, 0, 0});
    fr->picture->add_annotation(a, nullptr);
    auto m = ratio_over(fr, a, a);
    auto self = m;
    // A marker linked to itself is invalid, as references_read_from_records_end also shows.
    m->set_reference(self);
    draw_on(ratio_canvas, fr, a);
    EXPECT_EQ(m->is_label_drawn(), 0);
    int red = 0;
    // Canvas rows 0 to 49 are the half above the segment at window y 50, where a label would be
    // drawn.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 50; ++y)
            red += ratio_canvas.at(x, y).r > 150 && ratio_canvas.at(x, y).g < 60 ? 1 : 0;
    EXPECT_EQ(red, 0);
}

} // namespace
} // namespace vemi::graphics::testing
