/*
 * Tests an angle marker attached to a two-leg annotation: its label text, its export entries, its
 * label hit testing, how its anchor follows the parent, and its record round trip. Each test shows
 * an image with show, lays legs given in pixel positions with lay, and attaches the marker with
 * angle_between. The renderer passed to get_text, export_entries and hit_test is how the marker
 * reaches its legs' calibration and its drawn label. The fixture adds only the expected label
 * text.
 */
#include "marker_drawing.h"
#include "marker_fixture.h"

#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/indexed_item_list.h"

#include <gtest/gtest.h>

namespace vemi::graphics::testing {
namespace {

struct angle_marker_fixture : marker_images
{
    // Builds the label that get_text should return: the localised caption, a colon and a space,
    // then the two angles as given, such as L"45.000/135.000".
    std::wstring angle_text(const wchar_t* values)
    {
        return app->get_localisation_table()["ANNOT2D_ANGLE_TEXT"] + L": " + values;
    }
};

// Legs along the pixel x axis and towards (100, 50) on a pixel spacing of
// 0.5 mm (rows) x 0.25 mm (columns): 25 mm across and 25 mm down, 45
// degrees, where the raw pixels would give atan(1/2) = 26.565.
TEST_F(angle_marker_fixture, angle_is_measured_in_calibrated_space)
{
    auto r = show("spacing.dcm");
    auto a = lay(r, {{0, 0, 100, 0}, {0, 0, 100, 50}});
    auto m = angle_between(r, a);
    // The anchor starts at the mean of the four leg ends in pixels. The ends are (0,0), (100,0),
    // (0,0) and (100,50), so x is 200/4 = 50 and y is 50/4 = 12.5.
    const point3 mean = to_image(r, 50, 12.5);
    EXPECT_NEAR(m->anchor.x, mean.x, 1e-12);
    EXPECT_NEAR(m->anchor.y, mean.y, 1e-12);
    EXPECT_EQ(m->is_valid(), 1);
    // The angle of the sector holding the anchor comes first, then its supplement, each with three
    // decimals.
    EXPECT_EQ(m->get_text(r), angle_text(L"45.000/135.000"));
    // Across the first leg lies the neighbouring sector.
    m->anchor = to_image(r, 50, -10);
    EXPECT_EQ(m->get_text(r), angle_text(L"135.000/45.000"));
}

TEST_F(angle_marker_fixture, unmeasurable_angles_show_stars)
{
    // Each row pairs a file with legs in pixel positions that have no single calibrated space to
    // measure in.
    const struct
    {
        const char* file;
        std::vector<pixel_segment> legs;
    } rows[] = {
        {"ultrasound.dcm", {{2, 40, 50, 40}, {2, 40, 50, 60}}}, // M-mode region
        {"ultrasound.dcm", {{2, 10, 50, 10}, {2, 10, 50, 50}}}, // the legs in two regions
    };
    for (const auto& row : rows) {
        auto r = show(row.file);
        auto a = lay(r, row.legs);
        auto m = angle_between(r, a);
        // Four stars replace the numbers when the angle cannot be measured.
        EXPECT_EQ(m->get_text(r), L"****") << row.file;
        auto doc = xml::create_pdoc(nullptr);
        ASSERT_TRUE(doc->create_default());
        auto parent = doc->new_dictionary();
        // Export still reports success but writes no Measure dictionary.
        EXPECT_EQ(m->export_entries(*doc, parent.get(), r), 1);
        EXPECT_EQ(parent->get_dictionary(L"Measure"), nullptr) << row.file;
    }
}

TEST_F(angle_marker_fixture, export_lists_the_angles_and_both_lines)
{
    auto r = show("spacing.dcm");
    auto a = lay(r, {{0, 0, 100, 0}, {0, 0, 100, 50}});
    auto m = angle_between(r, a);
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto parent = doc->new_dictionary();
    ASSERT_EQ(m->export_entries(*doc, parent.get(), r), 1);
    auto measured = parent->get_dictionary(L"Measure");
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->get_string(L"Unit"), L"Degrees");
    // The export writes the angles with six decimals, in the same order as the label.
    EXPECT_EQ(measured->get_string(L"Angle1"), L"45.000000");
    EXPECT_EQ(measured->get_string(L"Angle2"), L"135.000000");
    auto segments = parent->get_dictionary(L"Segments");
    ASSERT_TRUE(segments);
    EXPECT_EQ(segments->get_string(L"Unit"), L"Centimeters");
    auto coordinates = segments->get_array(L"Coordinates");
    ASSERT_TRUE(coordinates);
    // There are two points per leg, so entries 1 and 3 are the far ends at pixels (100, 0) and
    // (100, 50).
    ASSERT_EQ(coordinates->count(), 4);
    // Columns of 0.025 cm, rows of 0.05 cm.
    EXPECT_EQ(coordinates->get_string(1), L"{2.500000, 0.000000}");
    // 50 rows of 0.05 cm also give 2.5 cm, so the second leg goes as far across as down, which is
    // where the 45 degrees comes from.
    EXPECT_EQ(coordinates->get_string(3), L"{2.500000, 2.500000}");
    // A null parent writes nothing and returns 0.
    EXPECT_EQ(m->export_entries(*doc, nullptr, r), 0);
}

TEST_F(angle_marker_fixture, label_follows_a_translation_of_the_parent_only)
{
    auto fr = std::make_shared<font_renderer>(app);
    show_in(fr, "spacing.dcm");
    auto a = lay(fr, {{0, 0, 100, 0}, {0, 0, 100, 50}});
    auto m = angle_between(fr, a);
    auto box = std::make_shared<cell_container>(app, fr);
    // Nothing has been drawn yet, so this renderer has no label box and even a 400 x 400 area
    // misses.
    EXPECT_EQ(m->hit_test(box, 0, 0, 0, 400, 400, nullptr, nullptr), -1);
    canvas surface{200, 100};
    draw_on(surface, fr, a);
    ASSERT_EQ(m->is_label_drawn(), 1);
    // Label boxes are kept per renderer, so the box drawn through fr is looked up by fr.
    const marker_label_box* b = m->get_label_boxes().find(fr);
    ASSERT_TRUE(b);
    // The row is passed as 99 - b->y on the 100-row canvas, which flips the box row into the hit
    // test's rows.
    EXPECT_EQ(m->hit_test(box, 0, b->x, 99 - b->y, 2, 2, nullptr, nullptr), 1);
    // A cell whose renderer never drew the label does not hit it.
    auto other = std::make_shared<cell_container>(app, std::make_shared<cell_renderer>(app));
    EXPECT_EQ(m->hit_test(other, 0, b->x, 99 - b->y, 2, 2, nullptr, nullptr), -1);

    const point3 before = m->anchor;
    auto* leg = a->get_line_element(0);
    // Moving both ends of the first leg by the same offset is a pure translation of the parent.
    for (point3* p : {&leg->start, &leg->end}) {
        p->x += 0.1;
        p->y -= 0.05;
    }
    leg->update_direction();
    a->propagate_to_children(fr, 0);
    // After propagation the anchor has moved by the same offset, +0.1 in x and -0.05 in y.
    EXPECT_NEAR(m->anchor.x, before.x + 0.1, 1e-12);
    EXPECT_NEAR(m->anchor.y, before.y - 0.05, 1e-12);

    draw_on(surface, fr, a);
    const point3 moved = m->anchor;
    // Moving one end alone changes the leg's shape rather than translating it, so the anchor must
    // stay exactly where it was.
    leg->end.y += 0.2;
    leg->update_direction();
    a->propagate_to_children(fr, 0);
    EXPECT_EQ(m->anchor.x, moved.x);
    EXPECT_EQ(m->anchor.y, moved.y);
}

TEST_F(angle_marker_fixture, records_link_only_annotations)
{
    auto r = show("spacing.dcm");
    auto a = lay(r, {{0, 0, 100, 0}, {0, 0, 100, 50}});
    auto m = angle_between(r, a);
    // Distinct values for x, y and z let the checks below catch any coordinates that were swapped
    // or dropped.
    m->anchor = {0.125, -0.25, 0.5};
    for (int swap : {0, 1}) {
        indexed_item_list items;
        // Keys link to items through the list: key 3 is the parent annotation and key 8 is the
        // picture.
        items.add(3, a);
        items.add(8, r->picture);
        auto blob = core::blob::create(swap);
        ASSERT_EQ(m->write(*blob, 0, &items), 1);
        auto back = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(
            angle_marker_type->create_annotation(L"2D", L"", nullptr));
        ASSERT_EQ(back->read(*blob, 0, &items), 1);
        EXPECT_EQ(back->anchor.x, 0.125);
        EXPECT_EQ(back->anchor.y, -0.25);
        EXPECT_EQ(back->anchor.z, 0.5);
        EXPECT_EQ(back->parent_element, 0);
        EXPECT_EQ(back->second_element, 1);
        // The second annotation is found again by looking up its written key in the list.
        EXPECT_EQ(back->get_second_annotation(), a);

        // The key written for a names the picture in this list: not linked.
        indexed_item_list wrong;
        wrong.add(3, r->picture);
        auto again = core::blob::create(swap);
        ASSERT_EQ(m->write(*again, 0, &items), 1);
        // The record is written with items but read with wrong.
        ASSERT_EQ(back->read(*again, 0, &wrong), 1);
        EXPECT_EQ(back->get_second_annotation(), nullptr);
        EXPECT_EQ(back->is_valid(), 0);
    }
    // A deleted second annotation hides the label.
    auto other = lay(r, {{0, 0, 10, 10}, {0, 10, 10, 0}});
    m->set_second_annotation(other);
    EXPECT_EQ(m->is_valid(), 1);
    r->picture->remove_annotation(other);
    other.reset();
    // After the picture drops it and the local reference is reset, the marker reports invalid, so
    // the marker does not keep the second annotation alive on its own.
    EXPECT_EQ(m->is_valid(), 0);
}

} // namespace
} // namespace vemi::graphics::testing
