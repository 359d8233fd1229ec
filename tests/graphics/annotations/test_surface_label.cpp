/*
 * Tests the text label that shows a surface region's measurements: which lines build_label_texts
 * makes from the item bits, the area, centre and statistics; where the label anchors and how it is
 * drawn; hit testing and dragging its box; the XML export entries; binary records in both byte
 * orders, with bad ones rejected; and copies. The fixture shows the "quarter" image in a cell
 * renderer and lazily opens a palette image in a second renderer, whose statistics records stay
 * invalid. region_with picks one of the two and, for a valid record, overwrites the computed
 * numbers so the expected texts are fixed.
 */
#include "surface_fixture.h"

#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/xml/xml_pdoc.h"

#include <cfloat>
#include <cmath>
#include <list>

namespace vemi::graphics::testing {
namespace {

struct surface_label : surface_images
{
    // r shows "quarter" and gives valid records; c is a cell container over it, used for hit tests
    // and edits.
    std::shared_ptr<cell_renderer> r = std::make_shared<cell_renderer>(app);
    std::shared_ptr<cell_container> c = std::make_shared<cell_container>(app, r);

    void SetUp() override
    {
        surface_images::SetUp();
        show_in(r, "quarter");
    }

    // A region whose statistics of `r` are these values (valid or not).
    // A palette image: its records stay invalid.
    std::shared_ptr<cell_renderer> palette = std::make_shared<cell_renderer>(app);

    // The renderer whose statistics are valid or not.
    std::shared_ptr<cell_renderer> shown(int valid)
    {
        // The palette image is opened only on the first request for an invalid record; a null
        // opened image means none has been shown yet.
        if (!valid && !palette->picture->get_opened_image())
            show_in(palette, "palette");
        return valid ? r : palette;
    }

    // A region whose statistics of shown(valid) are these values (when valid).
    std::shared_ptr<test_region> region_with(double mean, double sd, double total, double min, double max, int valid,
                                             double area = 0, int unit = 0xFFFFFF)
    {
        // Each call adds a new polygon to the chosen picture; callers remove it after use so cases
        // do not accumulate.
        auto s = polygon(shown(valid), {20, 20, 39, 20, 39, 40, 20, 40});
        const auto stats = s->compute_statistics(shown(valid));
        // Checks the chosen renderer really gives the asked validity before any values are
        // written.
        EXPECT_EQ(stats && stats->valid, valid != 0);
        // An invalid record is left as computed, so the texts show "--" placeholders.
        if (!valid)
            return s;
        EXPECT_NE(stats, nullptr);
        if (stats) {
            // The label tests then read these values, so the record written through this pointer
            // is the one the region uses.
            stats->mean = mean;
            stats->standard_deviation = sd;
            stats->total = total;
            stats->min = min;
            stats->max = max;
            stats->valid = valid;
            stats->area = area;
            stats->unit = unit;
        }
        return s;
    }
};

std::wstring w(const char* s)
{
    // Widens byte by byte; correct only for ASCII, which all the expected texts here are.
    return std::wstring(s, s + std::char_traits<char>::length(s));
}

TEST_F(surface_label, label_lines_follow_the_items_and_the_values)
{
    struct case_t
    {
        const char* name;
        int items;
        int valid;
        int has_area;
        int area_unit;
        int has_centre;
        int centre_unit;
        int threshold;
        const char* lines[3];
    };
    // Worked values: area 1.5 with area unit 8 reads "1.500 cm2"; centre (0.25, 0.5) with centre
    // unit 3 reads ten times larger in mm, while with unit 0 it reads "0.250 px". Items 4 gives
    // only the sum and 32 only the centre. With a threshold, the area comes from the record
    // (0.75), not from the region's 1.5, and shows "--" for an invalid record.
    const case_t cases[] = {
        {"all", 63, 1, 1, 8, 1, 3, 0,
         {"Area: 1.500 cm2 (Center: 2.500 mm / 5.000 mm)", "Mean: 10.000 SDev: 2.000 Sum: 40.000",
          "Min: 8.000 Max: 12.000"}},
        {"start-up default", 25, 1, 1, 8, 1, 3, 0, {"Area: 1.500 cm2", "Mean: 10.000 SDev: 2.000", ""}},
        {"centre alone", 32, 1, 1, 8, 1, 3, 0, {"Center: 2.500 mm / 5.000 mm", "", ""}},
        {"uncalibrated", 33, 1, 1, 0, 1, 0, 0, {"Area: -- cm2 (Center: 0.250 px / 0.500 px)", "", ""}},
        {"no area, no centre", 63, 1, 0, 8, 0, 3, 0,
         {"Area: -- cm2", "Mean: 10.000 SDev: 2.000 Sum: 40.000", "Min: 8.000 Max: 12.000"}},
        {"invalid record", 63, 0, 1, 8, 0, 3, 0, {"Area: 1.500 cm2", "Mean: -- SDev: -- Sum: --", "Min: -- Max: --"}},
        {"sum alone", 4, 1, 1, 8, 1, 3, 0, {"", "Sum: 40.000", ""}},
        {"threshold: counted area", 1, 1, 1, 8, 1, 3, 1, {"Area: 0.750 cm2", "", ""}},
        {"threshold, invalid record", 1, 0, 1, 8, 1, 3, 1, {"Area: -- cm2", "", ""}},
    };
    for (const case_t& k : cases) {
        SCOPED_TRACE(k.name);
        // The record's area 0.75 and unit 8 differ from the region's own area, so the threshold
        // case shows which one is used.
        auto s = region_with(10, 2, 40, 8, 12, k.valid, 0.75, 8);
        s->label_items = k.items;
        s->has_area = k.has_area;
        s->area = 1.5;
        s->area_unit = k.area_unit;
        s->has_centre = k.has_centre;
        s->centre_value = {0.25, 0.5};
        s->centre_unit = k.centre_unit;
        s->min_threshold_enabled = k.threshold;
        std::wstring lines[3];
        // Returns 1 whenever the region has statistics, valid or not.
        ASSERT_EQ(s->build_label_texts(shown(k.valid), lines[0], lines[1], lines[2]), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i], w(k.lines[i])) << i;
        // Removes the case's region so the next one starts on a picture without it.
        shown(k.valid)->picture->remove_annotation(s);
    }
    // No statistics, no lines.
    auto lone = make_region();
    std::wstring lines[3] = {L"x", L"y", L"z"};
    // A region with no statistics returns 0.
    EXPECT_EQ(lone->build_label_texts(r, lines[0], lines[1], lines[2]), 0);
}

TEST_F(surface_label, label_items_come_from_the_preferences)
{
    EXPECT_EQ(make_region()->label_items, 63);
    auto group = viewer_colour_group(*app);
    // Creating the colour group alone leaves the default of 63; only the ROI value changes what a
    // new region takes.
    EXPECT_EQ(make_region()->label_items, 63);
    group->set_int(L"ROI", 25);
    EXPECT_EQ(make_region()->label_items, 25);
}

TEST_F(surface_label, the_label_hangs_from_the_lowest_then_rightmost_end_point)
{
    auto fr = std::make_shared<font_renderer>(app);
    show_in(fr, "quarter");
    canvas surface(200, 100);
    render_info info(fr);
    set_camera_view(info, surface, fr);
    struct case_t
    {
        const char* name;
        double lift; // window pixels the right point stands above the left one
        double want_x;
    };
    // Window y of image y is 49 - 100 y: 0.004 in image y is 0.4 px.
    for (const case_t& k : {case_t{"tie: rightmost", 0.4, 0.1}, case_t{"lowest", 0.6, -0.2}}) {
        SCOPED_TRACE(k.name);
        auto s = make_region();
        // Worked: a lift of 0.4 gives y = -0.3 + 0.004 = -0.296.
        const double y = -0.3 + k.lift / 100;
        s->add_line_element({-0.2, -0.3, 0}, {0.1, y, 0});
        s->add_line_element({0.1, y, 0}, {0.3, 0.2, 0});
        s->add_line_element({0.3, 0.2, 0}, {-0.2, -0.3, 0});
        ASSERT_TRUE(fr->picture->add_annotation(s, nullptr));
        double x = 0;
        double ay = 0;
        ASSERT_EQ(s->get_label_anchor(surface.d, info, x, ay), 1);
        EXPECT_DOUBLE_EQ(x, k.want_x);
        fr->picture->remove_annotation(s);
    }
    auto none = make_region();
    ASSERT_TRUE(fr->picture->add_annotation(none, nullptr));
    double x = 0;
    double y = 0;
    // A region with no edges has no anchor and returns 0.
    EXPECT_EQ(none->get_label_anchor(surface.d, info, x, y), 0);
}

TEST_F(surface_label, the_label_is_drawn_under_the_region_on_a_dark_box)
{
    auto fr = std::make_shared<font_renderer>(app);
    show_in(fr, "quarter");
    canvas surface(200, 100);
    auto s = polygon(fr, {20, 8, 44, 8, 44, 24, 20, 24});
    s->label_items = 8;
    // Not while it is being created.
    s->begin_creation(nullptr, 0);
    s->begin_edit(nullptr, 0, -1, 1);
    draw_on(surface, fr, s);
    EXPECT_EQ(s->find_label_box(fr), nullptr);
    s->end_edit(nullptr, 0, 0);
    draw_on(surface, fr, s);
    const marker_label_box* box = s->find_label_box(fr);
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->width, 10);
    EXPECT_GT(box->height, 10);
    // Placed on first drawing: centred under the anchor, its top 20 px below.
    EXPECT_DOUBLE_EQ(s->label_offset.y, box->height * 0.5 + 20);
    EXPECT_DOUBLE_EQ(s->label_offset.x, 0);
    // The anchor is pixel (44, 24) of the 64 x 64 image, image point
    // (0.1875, 0.125): window (137.5, 36.5) with rows from the top, 62.5 up
    // from the bottom (boxes keep y up).
    EXPECT_NEAR(box->x, 137.5, 1e-9);
    EXPECT_NEAR(box->y, 62.5 - s->label_offset.y, 1e-9);
    // A margin pixel inside the box's left edge: black at 0xB4 over white.
    const int left = int(std::ceil(box->x - box->width / 2)) + 1;
    // Box y counts up from the bottom; 100 - 1 - y turns it into a canvas row counted from the
    // top.
    const int row = int(std::lround(100 - 1 - box->y));
    const rgba inside = surface.at(left, row);
    EXPECT_NEAR(inside.r, 255 - 0xB4, 2);
    EXPECT_EQ(inside.r, inside.g);
    // Four pixels left of the box is outside it, so the white background shows unchanged.
    EXPECT_EQ(surface.at(left - 4, row), white);

    // The text is in the line colour (red by default), yellow while selected.
    const auto count_text = [&](bool yellow) {
        int n = 0;
        for (int y = int(100 - 1 - box->y - box->height / 2); y < int(100 - 1 - box->y + box->height / 2); ++y)
            for (int x = int(box->x - box->width / 2); x < int(box->x + box->width / 2); ++x) {
                const rgba p = surface.at(x, y);
                n += p.r > 150 && p.b < 80 && (yellow ? p.g > 150 : p.g < 80);
            }
        return n;
    };
    EXPECT_GT(count_text(false), 0);
    EXPECT_EQ(count_text(true), 0);
    // After select the redraw uses yellow text, and no red text pixels remain.
    ASSERT_EQ(s->select(1, fr), 1);
    draw_on(surface, fr, s);
    EXPECT_GT(count_text(true), 0);
    EXPECT_EQ(count_text(false), 0);
}

TEST_F(surface_label, dragging_the_label_moves_it_and_a_cancel_restores_it)
{
    auto s = polygon(r, {20, 20, 39, 20, 39, 40, 20, 40});
    s->label_offset = {5, 30};
    // No label box in the cell yet: nothing to hit or drag.
    EXPECT_NE(s->hit_test(c, 0, 100, 50, 10, 10, nullptr, nullptr), surface_label_hit);
    s->label_boxes.store(r, 100, 50, 60, 30); // y up: window rows 34 .. 64 from the top
    struct pick
    {
        double x, y;
        bool hit;
    };
    // 4 px outside the right edge (x 130) still touches with the 10 x 10 box;
    // 6 px outside does not.
    for (const pick p : {pick{134, 49, true}, pick{136, 49, false}, pick{100, 49 - 15 - 4, true},
                         pick{100, 49 - 15 - 6, false}}) {
        const int code = s->hit_test(c, 0, p.x, p.y, 10, 10, nullptr, nullptr);
        EXPECT_EQ(code == surface_label_hit, p.hit) << p.x << "," << p.y;
    }
    int on_point = 0;
    int on_body = 1;
    // A label hit counts as a point hit, not a body hit.
    EXPECT_EQ(s->classify_hit(r, surface_label_hit, &on_point, &on_body), 1);
    EXPECT_EQ(on_point, 1);
    EXPECT_EQ(on_body, 0);

    ASSERT_EQ(s->begin_edit(c, 0, surface_label_hit, 2), 1);
    s->on_left_button_down(c, 0, 120, 40, 0, 0);
    s->on_mouse_move(c, 0, 150, 50, 0, 0);
    // Worked: the drag moves +30 in x and +10 in y, so the offset goes from (5, 30) to (35, 40)
    // while the mouse moves, before the button is released.
    EXPECT_DOUBLE_EQ(s->label_offset.x, 35);
    EXPECT_DOUBLE_EQ(s->label_offset.y, 40);
    EXPECT_FALSE(c->redraws.empty());
    s->on_left_button_up(c, 0, 150, 50, 0, 0);
    EXPECT_EQ(s->end_edit(c, 0, 0), 1);
    EXPECT_DOUBLE_EQ(s->label_offset.x, 35);
    EXPECT_EQ(s->get_edit_mode(), 0);

    s->begin_edit(c, 0, surface_label_hit, 2);
    s->on_left_button_down(c, 0, 10, 10, 0, 0);
    s->on_mouse_move(c, 0, -20, 30, 0, 0);
    EXPECT_DOUBLE_EQ(s->label_offset.x, 5);
    // The last argument 1 cancels: the offset returns to where this drag began, (35, 40), not to
    // (5, 30).
    s->end_edit(c, 0, 1);
    EXPECT_DOUBLE_EQ(s->label_offset.x, 35);
    EXPECT_DOUBLE_EQ(s->label_offset.y, 40);

    // An edit of another part leaves the label where it is.
    s->begin_edit(c, 0, 11, 2);
    s->on_left_button_down(c, 0, 10, 10, 0, 0);
    s->on_mouse_move(c, 0, 90, 90, 0, 0);
    s->end_edit(c, 0, 0);
    EXPECT_DOUBLE_EQ(s->label_offset.x, 35);
}

TEST_F(surface_label, the_export_follows_the_label_and_skips_what_is_unknown)
{
    struct case_t
    {
        const char* name;
        int valid;
        int centre_unit;
        int area_unit;
        int min_on, max_on;
        std::vector<const char*> keys;
    };
    // Key lists are in export order. Uncalibrated regions omit the area keys, invalid records omit
    // the statistics, and each enabled threshold adds its own key.
    const case_t cases[] = {
        {"calibrated", 1, 3, 8, 0, 0,
         {"Center Unit", "Center Position", "Area Unit", "Area Value", "Min Value", "Max Value", "Mean",
          "Standard Deviation", "Total"}},
        {"uncalibrated, maximum threshold", 1, 0, 0, 0, 1,
         {"Center Unit", "Center Position", "Min Value", "Max Value", "Mean", "Standard Deviation", "Total",
          "Max Threshold"}},
        {"invalid record", 0, 3, 8, 1, 0, {"Center Unit", "Center Position", "Min Threshold"}},
    };
    for (const case_t& k : cases) {
        SCOPED_TRACE(k.name);
        auto s = region_with(10, 2, 40, 8, 12, k.valid, 0.5, k.area_unit);
        s->has_area = 1;
        s->area = 1.5;
        s->area_unit = k.area_unit;
        s->has_centre = 1;
        s->centre_value = {0.25, 0.5};
        s->centre_unit = k.centre_unit;
        s->min_threshold_enabled = k.min_on;
        s->min_threshold = -3;
        s->max_threshold_enabled = k.max_on;
        s->max_threshold = 250;
        auto doc = xml::create_pdoc(nullptr);
        ASSERT_TRUE(doc->create_default());
        auto parent = doc->new_dictionary();
        ASSERT_EQ(s->export_entries(*doc, parent.get(), shown(k.valid)), 1);
        auto entry = parent->get_dictionary(L"Surface");
        ASSERT_TRUE(entry);
        std::list<std::wstring> keys;
        entry->get_keys(keys);
        std::list<std::wstring> want;
        for (const char* key : k.keys)
            want.push_back(w(key));
        EXPECT_EQ(keys, want);
        // Centre unit 3 exports as "Centimeters", unit 0 as "Points".
        EXPECT_EQ(entry->get_string(L"Center Unit"), k.centre_unit == 3 ? L"Centimeters" : L"Points");
        EXPECT_EQ(entry->get_string(L"Center Position"), L"{0.250000, 0.500000}");
        // Area keys are present only in the calibrated case; this condition picks just that case.
        if (k.area_unit == 8 && !k.min_on) {
            EXPECT_EQ(entry->get_string(L"Area Value"), L"1.500000");
        }
        if (k.valid) {
            EXPECT_EQ(entry->get_string(L"Mean"), L"10.000000");
            EXPECT_EQ(entry->get_string(L"Total"), L"40.000000");
        }
        if (k.max_on) {
            EXPECT_EQ(entry->get_string(L"Max Threshold"), L"250.000000");
        }
        if (k.min_on) {
            EXPECT_EQ(entry->get_string(L"Min Threshold"), L"-3.000000");
        }
        shown(k.valid)->picture->remove_annotation(s);
    }
    // No centre or no statistics: nothing.
    auto s = region_with(10, 2, 40, 8, 12, 1);
    s->has_centre = 0;
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto parent = doc->new_dictionary();
    // With no centre, or with no statistics at all, export still returns 1 but adds no Surface
    // entry.
    EXPECT_EQ(s->export_entries(*doc, parent.get(), r), 1);
    EXPECT_FALSE(parent->get_dictionary(L"Surface"));
    EXPECT_EQ(make_region()->export_entries(*doc, parent.get(), r), 1);
    EXPECT_FALSE(parent->get_dictionary(L"Surface"));
}

TEST_F(surface_label, records_keep_the_settings_in_both_byte_orders)
{
    for (int swap : {0, 1}) {
        SCOPED_TRACE(swap);
        auto s = make_region();
        s->add_line_element({0, 0, 0}, {0.1, 0.2, 0});
        s->fill = 1;
        s->max_threshold_enabled = 1;
        s->min_threshold = -12.5;
        s->max_threshold = 300.25;
        // Four distinct bytes, so reading with the wrong byte order would give a different value.
        s->label_items = 0x01020324;
        s->label_offset = {7.5, -3.25};
        auto b = core::blob::create(swap);
        ASSERT_EQ(s->write(*b, 0, nullptr), 1);
        b->seek_read(0);
        auto back = make_region();
        ASSERT_EQ(back->read(*b, 0, nullptr), 1);
        EXPECT_EQ(back->equals(s), 1);
        EXPECT_EQ(back->label_items, 0x01020324);
        // s never enabled the minimum threshold; read gives back 0, as written.
        EXPECT_EQ(back->min_threshold_enabled, 0);
        // Only max_threshold differs: not equal.
        back->max_threshold = 300;
        EXPECT_EQ(back->equals(s), 0);
    }
}

TEST_F(surface_label, bad_records_fail)
{
    auto s = make_region();
    s->add_line_element({0, 0, 0}, {0.1, 0.2, 0});
    struct case_t
    {
        const char* name;
        int flag;
        double min;
        double offset_y;
    };
    // Bad records: a flag byte of 2, or a threshold or label offset that is not finite; each must
    // make read return 0.
    for (const case_t k : {case_t{"flag 2", 2, 0, 1}, case_t{"threshold not a number", 0, std::nan(""), 1},
                           case_t{"infinite threshold", 0, INFINITY, 1}, case_t{"offset not a number", 0, 0, NAN}}) {
        SCOPED_TRACE(k.name);
        auto b = core::blob::create(0);
        s->fill = 0;
        s->min_threshold = k.min;
        s->label_offset = {0, k.offset_y};
        ASSERT_EQ(s->write(*b, 0, nullptr), 1);
        if (k.flag != 0) {
            // The first flag byte follows the base record.
            auto base = make_region();
            base->add_line_element({0, 0, 0}, {0.1, 0.2, 0});
            auto probe = core::blob::create(0);
            // Writing only the base part of an equal region gives that part's size, the position
            // of the first flag byte in the full record.
            base->annotation::write(*probe, 0, nullptr);
            const auto at = probe->size();
            b->seek_write(at);
            const std::uint8_t two = 2;
            b->write_bytes(&two, 1);
        }
        b->seek_read(0);
        auto back = make_region();
        // Set to 1 before reading, so a read that stops at the bad flag can be seen to leave fill
        // unchanged.
        back->fill = 1;
        EXPECT_EQ(back->read(*b, 0, nullptr), 0);
        if (k.flag != 0)
            EXPECT_EQ(back->fill, 1);
        else if (std::isfinite(k.min))
            EXPECT_EQ(back->label_offset.y, DBL_MAX);
        else
            EXPECT_EQ(back->min_threshold, DBL_MAX);
    }
}

TEST_F(surface_label, copies_take_the_settings_but_no_caches)
{
    auto s = region_with(10, 2, 40, 8, 12, 1);
    s->fill = 1;
    s->min_threshold_enabled = 1;
    s->min_threshold = 4;
    s->label_items = 9;
    s->label_offset = {3, 4};
    // A stored label box and computed statistics are caches; a copy takes neither.
    s->label_boxes.store(r, 1, 2, 3, 4);
    auto copy = make_region();
    EXPECT_EQ(copy->copy_from(s), 1);
    // The copy has empty caches yet still compares equal, so equals ignores them.
    EXPECT_EQ(copy->equals(s), 1);
    EXPECT_TRUE(copy->statistics_cache.empty());
    EXPECT_EQ(copy->find_label_box(r), nullptr);
}

} // namespace
} // namespace vemi::graphics::testing
