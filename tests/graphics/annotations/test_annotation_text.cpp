// The text annotation: its default text in the reader's language, records
// and their bad forms, the box laid out on the anchor, hits, placing by one
// press, moving and its cancel, and the export entries.

#include "text_fixture.h"

#include "../driver_canvas.h"

#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "graphics/driver_text.h"
#include "graphics/render_request.h"
#include "entities/opened_image.h"
#include "support/blob_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace vemi::graphics::testing {
namespace {

// The record of a fresh text without its own part.
std::vector<std::uint8_t> base_record(const std::shared_ptr<annotation_type>& type, int swap)
{
    // A text built without setting text or anchor and written only through the base
    // annotation::write gives the prefix every text record starts with for that byte order.
    auto plain = std::make_shared<oannotation_2d_text>(type, L"2D", L"m1");
    auto b = core::blob::create(swap);
    plain->annotation::write(*b, -1, nullptr);
    return test::content_of(*b);
}

// Bit-casts the double and emits its low byte first, so the bytes are little-endian whatever the
// host order; 1.0 gives 00 00 00 00 00 00 F0 3F.
void append_text_le_double(std::vector<std::uint8_t>& out, double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(bits >> (8 * i)));
}

// Low byte first: 200 gives C8 00 00 00.
void append_le_int32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

TEST_F(text_fixture, a_new_text_is_unplaced_and_asks_to_be_double_clicked)
{
    auto a = make_text();
    EXPECT_EQ(a->get_text(), L"Double click to edit");
    EXPECT_EQ(a->is_placed(), 0);
    // An unplaced text reports x = 1000000.0 for its anchor, no line elements and no laid-out box.
    EXPECT_EQ(a->get_anchor().x, 1000000.0);
    EXPECT_EQ(a->get_line_element_count(), 0);
    EXPECT_EQ(a->has_box(), 0);
    EXPECT_EQ(type->get_id(), L"2D_TEXT");
    EXPECT_EQ(type->get_version(), L"1.0.0");
    EXPECT_EQ(type->get_type_flag(), 1);
    EXPECT_EQ(type->get_category(), 1);
}

TEST_F(text_fixture, set_text_refuses_an_empty_or_unchanged_text)
{
    auto a = make_text();
    // An empty text and the current text are both refused with 0 and leave the text unchanged;
    // only a new, non-empty text returns 1.
    EXPECT_EQ(a->set_text(L""), 0);
    EXPECT_EQ(a->get_text(), L"Double click to edit");
    EXPECT_EQ(a->set_text(L"Double click to edit"), 0);
    EXPECT_EQ(a->set_text(L"Lesion"), 1);
    EXPECT_EQ(a->get_text(), L"Lesion");
    EXPECT_EQ(a->set_text(L"Lesion"), 0);
}

TEST_F(text_fixture, an_untouched_text_is_written_without_its_string_and_read_in_the_readers_language)
{
    auto a = make_text();
    a->set_anchor({0.25, -0.125, 0.5});
    auto b = core::blob::create(0);
    ASSERT_EQ(a->write(*b, -1, nullptr), 1);
    std::vector<std::uint8_t> expected = base_record(type, 0);
    // Flag byte 1 marks the default text: no string follows, only the anchor as three
    // little-endian doubles.
    expected.push_back(1);
    for (const double v : {0.25, -0.125, 0.5})
        append_text_le_double(expected, v);
    EXPECT_EQ(test::content_of(*b), expected);

    // The default text follows the reader's language, both on construction and after reading,
    // because the record carried no string.
    app->speak_french();
    auto read = std::make_shared<oannotation_2d_text>(type, L"2D", L"m1");
    EXPECT_EQ(read->get_text(), L"Double cliquez pour \u00e9diter");
    b->seek_read(0);
    ASSERT_EQ(read->read(*b, -1, nullptr), 1);
    EXPECT_EQ(read->get_text(), L"Double cliquez pour \u00e9diter");
    EXPECT_EQ(read->get_anchor().y, -0.125);
}

TEST_F(text_fixture, an_own_text_round_trips_in_both_byte_orders)
{
    for (const int swap : {0, 1}) {
        auto a = make_text();
        ASSERT_EQ(a->set_text(L"L\u00e9sion \u2192 3"), 1);
        a->set_anchor({-0.375, 0.0625, 0});
        auto b = core::blob::create(swap);
        ASSERT_EQ(a->write(*b, -1, nullptr), 1);
        const auto bytes = test::content_of(*b);
        // own is the length of the base prefix, so bytes[own] is the flag; 0 means a stored string
        // follows.
        const std::size_t own = base_record(type, swap).size();
        EXPECT_EQ(bytes[own], 0) << swap;
        double x = 0;
        // The last 24 bytes are the anchor; reading x with memcpy from its first 8 checks that
        // these bytes do not follow the blob's swap setting.
        std::memcpy(&x, bytes.data() + bytes.size() - 24, 8);
        EXPECT_EQ(x, -0.375) << "the anchor stays little-endian; swap " << swap;
        auto read = std::make_shared<oannotation_2d_text>(type, L"2D", L"m1");
        b->seek_read(0);
        ASSERT_EQ(read->read(*b, -1, nullptr), 1) << swap;
        EXPECT_EQ(read->get_text(), L"L\u00e9sion \u2192 3");
        EXPECT_EQ(read->equals(a), 1) << swap;
        // Changing only z makes equals fail, so the anchor's third coordinate takes part in the
        // comparison.
        read->set_anchor({-0.375, 0.0625, 1});
        EXPECT_EQ(read->equals(a), 0) << swap;
    }
}

TEST_F(text_fixture, bad_records_fail_to_read_without_harm)
{
    // Each bad tail goes after a valid base prefix; every read must return 0 and leave the default
    // text.
    const std::vector<std::uint8_t> base = base_record(type, 0);
    std::vector<std::uint8_t> anchor;
    for (const double v : {0.1, 0.2, 0.0})
        append_text_le_double(anchor, v);
    struct case_t
    {
        const char* what;
        std::vector<std::uint8_t> tail;
    };
    std::vector<case_t> cases;
    {
        // Only flags 0 and 1 appear in valid records.
        std::vector<std::uint8_t> t{2};
        t.insert(t.end(), anchor.begin(), anchor.end());
        cases.push_back({"a flag of 2", t});
    }
    {
        std::vector<std::uint8_t> t{0};
        // Claims 200 bytes of string where only 3 remain.
        append_le_int32(t, 200);
        t.insert(t.end(), {'a', 'b', 'c'});
        cases.push_back({"a byte count past the end", t});
    }
    {
        std::vector<std::uint8_t> t{0};
        // 1048577 is one byte over 1 MiB (1048576), followed only by the anchor.
        append_le_int32(t, 1048577);
        t.insert(t.end(), anchor.begin(), anchor.end());
        cases.push_back({"a byte count above 1 MiB", t});
    }
    // Each sequence is framed as a well-formed own-text tail: flag 0, its exact length, the bytes,
    // then a full anchor, so only the bytes themselves can fail the read.
    for (const std::vector<std::uint8_t>& bad : {std::vector<std::uint8_t>{0xC3, 0x28},
                                                  std::vector<std::uint8_t>{0xC0, 0x80},
                                                  std::vector<std::uint8_t>{0xED, 0xA0, 0x80},
                                                  std::vector<std::uint8_t>{'o', 'k', 0xE2, 0x82}}) {
        std::vector<std::uint8_t> t{0};
        append_le_int32(t, std::uint32_t(bad.size()));
        t.insert(t.end(), bad.begin(), bad.end());
        t.insert(t.end(), anchor.begin(), anchor.end());
        cases.push_back({"invalid UTF-8", t});
    }
    {
        std::vector<std::uint8_t> t{1};
        // 20 of the 24 anchor bytes.
        t.insert(t.end(), anchor.begin(), anchor.begin() + 20);
        cases.push_back({"a cut anchor", t});
    }
    // The prefix alone, with no flag byte.
    cases.push_back({"no flag", {}});
    for (const case_t& k : cases) {
        std::vector<std::uint8_t> bytes = base;
        bytes.insert(bytes.end(), k.tail.begin(), k.tail.end());
        auto read = std::make_shared<oannotation_2d_text>(type, L"2D", L"m1");
        auto b = test::blob_of(bytes);
        EXPECT_EQ(read->read(*b, -1, nullptr), 0) << k.what;
        // A failed read leaves the text at its default.
        EXPECT_EQ(read->get_text(), L"Double click to edit") << k.what;
    }
}

TEST_F(text_fixture, a_text_never_drawn_is_not_hit)
{
    auto a = make_text();
    a->set_anchor(at_pixel(40, 30));
    std::shared_ptr<cursor> cur;
    // Without a layout there is no box, so even a 1000 × 1000 pick box over the anchor misses and
    // there is nothing to lay an editor over.
    EXPECT_EQ(a->hit_test(c, 0, 40, 30, 10, 10, nullptr, &cur), -1);
    EXPECT_EQ(a->hit_test(c, 0, 0, 0, 1000, 1000, nullptr, &cur), -1);
    EXPECT_EQ(a->on_left_double_click(c, 0, 40, 30, 0, 0), 0) << "no box to lay an editor over";
    EXPECT_FALSE(type->get_editor(0));
}

TEST_F(text_fixture, the_box_hangs_from_the_anchor_and_keeps_its_size_when_zooming)
{
    auto a = make_text();
    a->set_anchor(at_pixel(40, 30));
    // lay_out gives the box a 50 × 12 size; the corners run from the anchor as top-left,
    // top-right, bottom-right, bottom-left.
    ASSERT_EQ(lay_out(*a, 50, 12), 1);
    const auto& k = a->get_box_corners();
    EXPECT_NEAR(k[0].x, 40, 1e-6);
    EXPECT_NEAR(k[0].y, 30, 1e-6);
    EXPECT_NEAR(k[1].x, 90, 1e-6);
    EXPECT_NEAR(k[2].y, 42, 1e-6);
    EXPECT_NEAR(k[3].x, 40, 1e-6);
    // Zoom in two times around the image centre: the anchor moves, the box
    // size stays.
    r->cam->ortho_width = 100;
    r->cam->update_matrix();
    ASSERT_EQ(lay_out(*a, 50, 12), 1);
    // Halving ortho_width doubles the scale around the centre pixel (100, 49): x = 100 + 2 × (40 −
    // 100) = −20, y = 49 + 2 × (30 − 49) = 11.
    EXPECT_NEAR(k[0].x, 100 + 2 * (40 - 100), 1e-6);
    EXPECT_NEAR(k[0].y, 49 + 2 * (30 - 49), 1e-6);
    EXPECT_NEAR(k[1].x - k[0].x, 50, 1e-6);
    EXPECT_NEAR(k[3].y - k[0].y, 12, 1e-6);
}

// Drawn for real: the measured text on its translucent black box hanging
// from the anchor, in the line colour, yellow once selected.
TEST_F(text_fixture, the_text_is_drawn_on_a_dark_box_hanging_from_the_anchor)
{
    struct counts
    {
        int dark = 0, red = 0, yellow = 0, outside_changed = 0;
    };
    // Draws one text onto a 200 × 100 canvas and counts dark, red and yellow pixels inside the
    // laid-out box, plus changed pixels outside it; a selected text's corner handles are excused.
    const auto draw = [&](int selected, std::array<point3, 4>& corners) {
        canvas k(200, 100);
        auto a = make_text();
        a->set_text(L"Measured");
        a->set_anchor(at_pixel(40, 30));
        a->select(selected, r);
        render_request request;
        request.context = k.context;
        request.renderer = r;
        request.width = 200;
        request.height = 100;
        a->prepare(request, 1);
        render_info info(r);
        r->cam->get_inverse_world_matrix(info.view, nullptr);
        // Aspect is height over width, 100 / 200.
        info.projection = r->cam->get_projection_matrix(100.0 / 200.0);
        a->render(k.d, info);
        k.present();
        // Corners come from this render's own layout, so the pixel sorting below uses where the
        // text was really placed.
        corners = a->get_box_corners();
        EXPECT_EQ(a->has_box(), 1);
        counts n;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const rgba p = k.at(x, y);
                const bool inside = x >= corners[0].x && x < corners[1].x && y >= corners[0].y && y < corners[3].y;
                if (!inside) {
                    // The handles of a selected text sit on the corners.
                    const bool near_corner =
                        selected && (std::abs(x - corners[0].x) < 5 || std::abs(x - corners[1].x) < 5) &&
                        (std::abs(y - corners[0].y) < 5 || std::abs(y - corners[3].y) < 5);
                    // The snapped box may cover one more column and row.
                    const bool beside = x <= corners[1].x + 1 && y <= corners[3].y + 1 && x >= corners[0].x &&
                                        y >= corners[0].y;
                    if (!(p == white) && !near_corner && !beside)
                        ++n.outside_changed;
                    continue;
                }
                // Each inside pixel is sorted by thresholds: all channels under 90 is the dark
                // box, strong red with low green and blue is the text in its default colour,
                // strong red and green with low blue is the selected yellow.
                if (p.r < 90 && p.g < 90 && p.b < 90)
                    ++n.dark;
                if (p.r > 150 && p.g < 80 && p.b < 80)
                    ++n.red;
                if (p.r > 150 && p.g > 150 && p.b < 80)
                    ++n.yellow;
            }
        return n;
    };
    std::array<point3, 4> corners{};
    const counts plain = draw(0, corners);
    EXPECT_NEAR(corners[0].x, 40, 1e-6);
    EXPECT_NEAR(corners[0].y, 30, 1e-6);
    // The box is the measured size of the text in the annotation font.
    canvas sized(10, 10);
    // The same font, size and string measured on a separate canvas give the size the box must
    // have.
    auto probe = sized.d->create_text(L"DejaVu Sans", 12, L"Measured");
    double w = 0;
    double h = 0;
    ASSERT_TRUE(probe && probe->get_size(sized.d, w, h));
    EXPECT_NEAR(corners[1].x - corners[0].x, w, 1e-6);
    EXPECT_NEAR(corners[3].y - corners[0].y, h, 1e-6);
    // More than half the box must be dark, since the background fills the box and the glyphs cover
    // only part of it.
    EXPECT_GT(plain.dark, int(w * h) / 2) << "black at alpha 180 over white";
    EXPECT_GT(plain.red, 0) << "the text in the default line colour";
    EXPECT_EQ(plain.yellow, 0);
    EXPECT_EQ(plain.outside_changed, 0);
    const counts selected = draw(1, corners);
    EXPECT_GT(selected.yellow, 0);
    EXPECT_EQ(selected.red, 0);
    EXPECT_EQ(selected.outside_changed, 0);
}

TEST_F(text_fixture, a_pick_box_inside_or_on_an_edge_hits_the_whole_text)
{
    auto a = make_text();
    a->set_anchor(at_pixel(40, 30));
    ASSERT_EQ(lay_out(*a, 50, 12), 1);
    struct case_t
    {
        double x, y, w, h;
        int expected;
    };
    // Pick boxes are centred on (x, y): (95, 36) with size 10 spans 90 to 100 and meets the right
    // edge at 90, while (65, 22) reaches only to 27, short of the top at 30.
    const case_t cases[] = {
        {60, 35, 2, 2, 0},     // wholly inside
        {40, 30, 0, 0, 0},     // the corner itself
        {95, 36, 10, 10, 0},   // touches the right edge only
        {65, 45, 10, 10, 0},   // touches the bottom edge only
        {65, 22, 10, 10, -1},  // above, clear of the top edge
        {101, 36, 10, 10, -1}, // right of it
        {30, 50, 10, 10, -1},  // below left
    };
    for (const case_t& k : cases) {
        EXPECT_EQ(a->hit_test(c, 0, k.x, k.y, k.w, k.h, nullptr, nullptr), k.expected) << k.x << ", " << k.y;
    }
}

TEST_F(text_fixture, one_press_places_the_text_and_ends_the_creation)
{
    auto a = make_text();
    a->begin_creation(c, 0);
    // The tool's creation edit mode.
    a->begin_edit(c, 0, -1, 1);
    // In creation mode a single press sets the anchor at the pressed pixel and reports to the tool
    // at once, with no drag or release.
    EXPECT_EQ(a->on_left_button_down(c, 0, 120, 20, 0, 0), 1);
    EXPECT_NEAR(a->get_anchor().x, at_pixel(120, 20).x, 1e-9);
    EXPECT_NEAR(a->get_anchor().y, at_pixel(120, 20).y, 1e-9);
    ASSERT_EQ(c->tool->ends.size(), 1u);
    // Exactly one end reaches the tool; its second value 0 is the not-cancelled case, 1 being the
    // cancel of the next test.
    EXPECT_EQ(c->tool->ends[0], std::make_pair(0, 0));
    EXPECT_EQ(a->end_creation(c, 0), 1);
    EXPECT_EQ(a->get_edit_mode(), 0);
}

TEST_F(text_fixture, a_press_right_after_an_editor_commit_in_the_same_cell_cancels_the_new_text)
{
    // The commit at time 50 records when and where the editor last finished; a later press in the
    // same container and cell within the window cancels the new text.
    auto editor = type->get_editor(1);
    ASSERT_TRUE(editor);
    auto edited = make_text(L"m1");
    editor->set_target(c, 0, edited);
    app->now = 50.0;
    editor->commit(L"Cyst");
    EXPECT_EQ(edited->get_text(), L"Cyst");
    auto other = std::make_shared<text_container>(app, r);
    other->tool = c->tool;
    struct case_t
    {
        double now;
        std::shared_ptr<text_container> container;
        int cell;
        int cancel;
    };
    // 50.05 cancels while 50.1 does not, so the window is under 0.1 s or excludes its end; the
    // other rows differ only in container or cell.
    const case_t cases[] = {
        {50.05, c, 0, 1},     // within 0.1 s, same container and cell
        {50.1, c, 0, 0},      // 0.1 s later
        {50.05, other, 0, 0}, // another container
        {50.05, c, 1, 0},     // another cell
    };
    for (const case_t& k : cases) {
        app->now = k.now;
        c->tool->ends.clear();
        auto a = make_text(L"m2");
        a->begin_edit(k.container, k.cell, -1, 1);
        a->on_left_button_down(k.container, k.cell, 10, 10, 0, 0);
        ASSERT_EQ(c->tool->ends.size(), 1u);
        // ends[0].second is 1 for a cancelled creation and 0 otherwise.
        EXPECT_EQ(c->tool->ends[0].second, k.cancel) << k.now << " cell " << k.cell;
    }
}

TEST_F(text_fixture, moving_shifts_the_box_and_anchor_and_a_cancel_restores_both)
{
    auto a = make_text();
    a->set_anchor(at_pixel(40, 30));
    ASSERT_EQ(lay_out(*a, 50, 12), 1);
    const point3 anchor = a->get_anchor();
    const auto corners = a->get_box_corners();
    // Other modes are ignored.
    a->on_mouse_move(c, 0, 70, 60, 0, 0);
    EXPECT_EQ(a->get_anchor().x, anchor.x);
    // Mode 3 is the move edit of this test; begin_edit returns 1 when it starts.
    ASSERT_EQ(a->begin_edit(c, 0, 0, 3), 1);
    a->on_left_button_down(c, 0, 50, 35, 0, 0);
    // The two moves add up to (30, 10) from the press at (50, 35): the box's left edge goes 40 →
    // 70, its bottom 42 → 52, and the anchor follows to pixel (70, 40).
    a->on_mouse_move(c, 0, 60, 40, 0, 0);
    a->on_mouse_move(c, 0, 80, 45, 0, 0);
    EXPECT_NEAR(a->get_box_corners()[0].x, 70, 1e-6);
    EXPECT_NEAR(a->get_box_corners()[2].y, 52, 1e-6);
    EXPECT_NEAR(a->get_anchor().x, at_pixel(70, 40).x, 1e-9);
    EXPECT_NEAR(a->get_anchor().y, at_pixel(70, 40).y, 1e-9);
    // (100, 45) lies inside the moved box, 70 to 120 across, so hit testing uses the new position.
    EXPECT_EQ(a->hit_test(c, 0, 100, 45, 2, 2, nullptr, nullptr), 0);
    // Ending with the last argument 1 cancels the move, putting back the anchor and box from
    // before the press and leaving edit mode 0.
    a->end_edit(c, 0, 1);
    EXPECT_EQ(a->get_anchor().x, anchor.x);
    EXPECT_EQ(a->get_anchor().y, anchor.y);
    EXPECT_EQ(a->get_box_corners()[2].x, corners[2].x);
    EXPECT_EQ(a->get_edit_mode(), 0);
}

TEST_F(text_fixture, copies_carry_text_anchor_and_box)
{
    auto a = make_text();
    a->set_text(L"Node");
    a->set_anchor(at_pixel(40, 30));
    ASSERT_EQ(lay_out(*a, 50, 12), 1);
    // clone returns the base type; the cast checks the copy is still a text.
    auto copy = std::dynamic_pointer_cast<oannotation_2d_text>(a->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_text(), L"Node");
    EXPECT_EQ(copy->equals(a), 1);
    EXPECT_EQ(copy->has_box(), 1);
    EXPECT_EQ(copy->get_box_corners()[1].x, a->get_box_corners()[1].x);
}

TEST_F(text_fixture, the_export_gives_the_anchor_and_the_text)
{
    auto a = make_text();
    a->set_text(L"Mass");
    a->set_anchor({0, 0, 0});
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto parent = doc->new_dictionary();
    ASSERT_EQ(a->export_entries(*doc, parent.get(), r), 1);
    EXPECT_EQ(parent->get_string(L"Text"), L"Mass");
    auto points = parent->get_dictionary(L"Points");
    ASSERT_TRUE(points);
    EXPECT_EQ(points->get_string(L"Unit"), L"Points");
    auto coordinates = points->get_array(L"Coordinates");
    ASSERT_TRUE(coordinates);
    ASSERT_EQ(coordinates->count(), 1);
    EXPECT_EQ(coordinates->get_string(0), L"{0.000000, 0.000000}") << "no frame: no pixel position";
    // A null parent dictionary, or a text not on an image, makes export return 0.
    EXPECT_EQ(a->export_entries(*doc, nullptr, r), 0);
    auto lone = std::make_shared<oannotation_2d_text>(type, L"2D", L"m9");
    EXPECT_EQ(lone->export_entries(*doc, parent.get(), r), 0) << "not on an image";
}

// On an image with a pixel spacing the anchor is exported in centimetres.
struct text_calibration_fixture : text_fixture
{
    // Holds the files the region script writes; the script runs in SetUp.
    test::temp_folder folder;
    std::shared_ptr<opened_image> source;

    void SetUp() override
    {
        // A DICOM manager is needed to load the script's spacing.dcm.
        app->dicom = create_dicom_manager(app);
        // Runs the script that writes the test images into the folder; a non-zero exit fails
        // SetUp.
        const std::string command = write_regions_command(folder.narrow(""));
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(text_calibration_fixture, the_export_of_a_calibrated_image_is_in_centimetres)
{
    auto file = app->dicom->create_file();
    ASSERT_TRUE(file && file->load(folder.wide("spacing.dcm"), 0, 0));
    source = opened_image::create();
    source->set_file(file, 1, -1, -1, 0);
    r->picture->set_opened_image(source);
    r->picture->set_frame_data(0, 0, source->create_image(0, nullptr, nullptr));
    std::shared_ptr<dicom_image> data;
    // The frame's pixel size turns a pixel position into the anchor's normalised coordinates.
    r->picture->get_frame_data(0, data, nullptr);
    std::int32_t w = 0;
    std::int32_t h = 0;
    ASSERT_TRUE(data && data->get_size(&w, &h));
    // The anchor set next uses x = column / width − 0.5 and y = (height − row) / height − 0.5, so
    // rows count down from the top while y grows upward.
    auto a = make_text();
    // Pixel (10, 20); the script's spacing makes that 0.25 cm and 1 cm.
    a->set_anchor({10.0 / w - 0.5, double(h - 20) / h - 0.5, 0});
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto parent = doc->new_dictionary();
    ASSERT_EQ(a->export_entries(*doc, parent.get(), r), 1);
    auto points = parent->get_dictionary(L"Points");
    ASSERT_TRUE(points);
    // With a pixel spacing the unit switches from Points to Centimeters.
    EXPECT_EQ(points->get_string(L"Unit"), L"Centimeters");
    EXPECT_EQ(points->get_array(L"Coordinates")->get_string(0), L"{0.250000, 1.000000}");
}

} // namespace
} // namespace vemi::graphics::testing
