// The scout item: the reference-line settings it hands each container,
// checked by cutting the reference image's rectangle with the target image's
// plane, once from the settings and once straight from the values pydicom
// wrote.

#include "container_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vemi::graphics {
namespace {

using testing::container_test_app;
using testing::dot;
using testing::image_spec;
using testing::item_container;
using testing::series_maker;
using vec = std::array<double, 3>;

// Component-wise sum; with sub and mul these keep the geometry below readable without a vector
// library.
vec add(const vec& a, const vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec sub(const vec& a, const vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec mul(const vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
// Right-handed cross product. For row (1, 0, 0) and column (0, 0.866025, -0.5) it gives (0, 0.5,
// 0.866025), the normal of the oblique image.
vec cross(const vec& a, const vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Scales the vector to length 1 by dividing by its Euclidean length.
vec unit(const vec& a) { return mul(a, 1.0 / std::sqrt(dot(a, a))); }

// A rectangle in space: corner, two edge directions (unit) and lengths.
struct rectangle
{
    // row runs along the width and column along the height; both are taken as given, so callers
    // pass unit vectors.
    vec origin, row, column;
    double width, height;
};

// Where the rectangle crosses the plane (point, normal): the two points on
// its outline, sorted; empty when it does not cross.
std::optional<std::array<vec, 2>> cut(const rectangle& r, const vec& point, const vec& normal)
{
    // Corners in outline order: origin, end of the row edge, the far corner, end of the column
    // edge. Each corner i is then joined to corner (i + 1) % 4, walking the four edges once.
    const vec corners[4] = {r.origin, add(r.origin, mul(r.row, r.width)),
                            add(add(r.origin, mul(r.row, r.width)), mul(r.column, r.height)),
                            add(r.origin, mul(r.column, r.height))};
    std::vector<vec> hits;
    for (int i = 0; i < 4; ++i) {
        const vec& a = corners[i];
        const vec& b = corners[(i + 1) % 4];
        // Signed distances of the edge's ends from the plane. These are true distances only
        // because callers pass a unit normal; only their signs and ratio matter here.
        const double da = dot(sub(a, point), normal);
        const double db = dot(sub(b, point), normal);
        // Skips edges whose ends lie on the same side. It also skips da == db, an edge parallel to
        // the plane, whose interpolation would divide by zero.
        if ((da < 0) == (db < 0) || da == db)
            continue;
        // Linear interpolation to the zero crossing. For da = 2 and db = -6 the factor is 2 / 8 =
        // 0.25, a quarter of the way from a to b.
        hits.push_back(add(a, mul(sub(b, a), da / (da - db))));
    }
    // Any count other than two, including no crossing at all, is treated as no cut.
    if (hits.size() != 2)
        return std::nullopt;
    // std::array compares lexicographically, so both cuts list their endpoints in the same order.
    // Without this, two rectangles walked from different corners could give matching points in
    // swapped order.
    if (hits[1] < hits[0])
        std::swap(hits[0], hits[1]);
    return std::array<vec, 2>{hits[0], hits[1]};
}

// Geometry as written to the file: Image Position, the row and column direction cosines, the two
// Pixel Spacing values, and the matrix size.
struct written_image
{
    vec position, row, column;
    double row_spacing, column_spacing;
    int rows, columns;
};

// Turns the written values into the bracketed text lists an image_spec carries. std::to_string
// prints six decimals, so -60 becomes "-60.000000".
image_spec spec_of(const written_image& w)
{
    auto list = [](std::initializer_list<double> values) {
        std::string out = "[";
        for (double v : values)
            out += (out.size() > 1 ? ", " : "") + std::to_string(v);
        return out + "]";
    };
    image_spec s;
    s.position = list({w.position[0], w.position[1], w.position[2]});
    s.orientation = list({w.row[0], w.row[1], w.row[2], w.column[0], w.column[1], w.column[2]});
    // Row spacing comes first, as in Pixel Spacing. A width is therefore column_spacing times
    // columns and a height row_spacing times rows.
    s.spacing = list({w.row_spacing, w.column_spacing});
    s.rows = w.rows;
    s.columns = w.columns;
    return s;
}

struct scout_fixture : ::testing::Test
{
    // Every test gets a fresh application, series maker and scout item, and all series share one
    // study.
    void SetUp() override
    {
        app = std::make_shared<container_test_app>();
        maker = std::make_unique<series_maker>(app);
        item = create_container_scout_item(app, L"VIEWTYPE_2D");
        study = maker->study();
    }
    // Builds a container showing one series of the given images, attaches the scout item and
    // registers the container with it. When selected is non-zero, every renderer's frame_visible
    // is set, which these tests use to mark an image as selected.
    std::shared_ptr<item_container> show(const std::vector<written_image>& images, int selected = 1)
    {
        std::vector<image_spec> specs;
        for (const auto& w : images)
            specs.push_back(spec_of(w));
        auto c = maker->container({maker->series(study, specs)});
        c->scout_item = item;
        if (selected)
            for (const auto& r : c->controller->renderers)
                std::static_pointer_cast<testing::test_renderer>(r)->frame_visible = 1;
        // The second argument 1 registers the container; 0 removes it, as the later tests show.
        item->register_container(c, 1);
        return c;
    }

    std::shared_ptr<container_test_app> app;
    std::unique_ptr<series_maker> maker;
    std::shared_ptr<container_scout_item> item;
    std::shared_ptr<opened_study> study;
};

// The reference rectangle: x from -60 to 60 (12 columns of 10), y from -40 to 48 (8 rows of 11),
// at z 25.
const written_image axial_image{{-60, -40, 25}, {1, 0, 0}, {0, 1, 0}, 11.0, 10.0, 8, 12};
// The plane x = 10, inside the reference's x range, so it cuts the rectangle along y.
const written_image sagittal_image{{10, -100, 100}, {0, 1, 0}, {0, 0, -1}, 1.5, 2.0, 100, 90};
// The plane y = 5, inside the reference's y range, so it cuts the rectangle along x.
const written_image coronal_image{{-100, 5, 100}, {1, 0, 0}, {0, 0, -1}, 2.0, 2.0, 100, 100};
// Normal (0, 0.5, 0.866025) through (-80, -20, 40). At z 25 that gives 0.5 (y + 20) = 0.866025 ×
// 15, so y ≈ 5.98, inside the rectangle.
const written_image oblique_image{{-80, -20, 40}, {1, 0, 0}, {0, 0.866025, -0.5}, 2.0, 2.0, 100, 100};

TEST_F(scout_fixture, the_settings_cut_each_localizer_where_the_written_values_say)
{
    // Only the reference is shown selected. The targets are not, so they cannot compete as
    // reference images.
    auto reference = show({axial_image});
    auto sagittal = show({sagittal_image}, 0);
    auto coronal = show({coronal_image}, 0);
    auto oblique = show({oblique_image}, 0);
    item->set_reference_container(reference);
    // A null changed list means containers whose settings change are redrawn directly.
    item->update(nullptr, nullptr);

    // The rectangle straight from the written values: 120 wide along the row and 88 high along the
    // column.
    const rectangle from_file{axial_image.position, unit(axial_image.row), unit(axial_image.column),
                              axial_image.column_spacing * axial_image.columns,
                              axial_image.row_spacing * axial_image.rows};
    for (const auto& [target, written] :
         {std::pair{sagittal, sagittal_image}, std::pair{coronal, coronal_image}, std::pair{oblique, oblique_image}}) {
        const auto& s = target->scout;
        ASSERT_EQ(s.enabled, 1);
        EXPECT_EQ(s.study, study);
        ASSERT_TRUE(s.series);
        // The settings are read as a column-major 4 × 4 matrix. Entries 0–2 give the row
        // direction, 4–6 the column direction and 12–14 the corner; size gives width and height.
        const rectangle from_settings{{s.matrix[12], s.matrix[13], s.matrix[14]},
                                      {s.matrix[0], s.matrix[1], s.matrix[2]},
                                      {s.matrix[4], s.matrix[5], s.matrix[6]},
                                      s.size[0],
                                      s.size[1]};
        // The line a target shows is where its own image plane cuts the reference rectangle. Both
        // rectangles are cut by the same plane and must give the same two points.
        const vec normal = unit(cross(written.row, written.column));
        const auto expected = cut(from_file, written.position, normal);
        const auto got = cut(from_settings, written.position, normal);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(got);
        // A tolerance of 0.01 absorbs the six decimals std::to_string kept when the values were
        // written.
        for (int e = 0; e < 2; ++e)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR((*got)[e][k], (*expected)[e][k], 0.01);
    }
    // 120 = 10 × 12 columns and 88 = 11 × 8 rows; the size is not swapped.
    EXPECT_NEAR(sagittal->scout.size[0], 120.0, 1e-9);
    EXPECT_NEAR(sagittal->scout.size[1], 88.0, 1e-9);
    // The reference itself shows no line.
    EXPECT_EQ(reference->scout.enabled, 0);
    // The reference is still given its settings, exactly once per update.
    EXPECT_EQ(reference->scout_calls, 1);
}

TEST_F(scout_fixture, the_lines_are_disabled_everywhere_without_one_usable_reference_image)
{
    // Each case names a change to the reference container that must leave it with no usable
    // reference image.
    struct row
    {
        const char* name;
        std::function<void(item_container& reference)> change;
    };
    const row rows[] = {
        {"mode 0", [&](item_container&) { item->set_mode(0); }},
        {"a grid of boxes, two selected",
         [&](item_container& r) {
             // Two rows of boxes with a second renderer on the same image, also selected: two
             // selected images give no single reference.
             r.grid_rows = 2;
             auto extra = std::make_shared<testing::test_renderer>(app);
             extra->current = std::static_pointer_cast<testing::test_renderer>(r.controller->renderers.front())->current;
             extra->frame_visible = 1;
             r.controller->renderers.push_back(extra);
         }},
        {"a grid of boxes, none selected",
         [&](item_container& r) {
             // Two columns of boxes with nothing selected.
             r.grid_columns = 2;
             std::static_pointer_cast<testing::test_renderer>(r.controller->renderers.front())->frame_visible = 0;
         }},
        {"no study",
         [&](item_container& r) {
             // A series made outside the study that holds the same image, so the image is
             // unchanged and only the study is missing.
             auto lone = opened_series::create();
             const auto current =
                 std::static_pointer_cast<testing::test_renderer>(r.controller->renderers.front())->current;
             lone->set_image(current->get_opened_image(), 0, 1);
             r.controller->series = {lone};
         }},
    };
    for (const row& r : rows) {
        // The first case sets mode 0, so every case restores mode 1 before its starting state is
        // checked.
        item->set_mode(1);
        auto reference = show({axial_image});
        auto target = show({sagittal_image}, 0);
        item->set_reference_container(reference);
        item->update(nullptr, nullptr);
        // The line must be shown before the change; otherwise a disabled result would prove
        // nothing.
        ASSERT_EQ(target->scout.enabled, 1) << r.name;
        // Cleared so that only the redraw caused by the change is counted.
        target->moves.clear();
        r.change(*reference);
        item->update(nullptr, nullptr);
        EXPECT_EQ(target->scout.enabled, 0) << r.name;
        // Changed settings without a list: redrawn at once.
        EXPECT_EQ(target->moves, (std::vector<std::array<int, 2>>{{0, 1}})) << r.name;
        // Both containers are unregistered so that the next case's containers are the only ones
        // the item knows.
        item->register_container(reference, 0);
        item->register_container(target, 0);
    }
}

// A single box hands over the image it shows, however it came there and
// whether or not it is selected: paging the reference moves the lines.  In a
// grid of boxes the one selected image is the reference image while a box
// shows it.
TEST_F(scout_fixture, a_single_box_hands_over_the_image_it_shows)
{
    // A second slice 10 higher, so paging can be seen in the origin's z (matrix entry 14).
    written_image higher = axial_image;
    higher.position[2] = 35;
    // Shown unselected: a single box hands over its image even when it is not selected.
    auto reference = show({axial_image, higher}, 0);
    auto target = show({sagittal_image}, 0);
    item->set_reference_container(reference);
    item->update(nullptr, nullptr);
    ASSERT_EQ(target->scout.enabled, 1);
    EXPECT_DOUBLE_EQ(target->scout.matrix[14], 25.0);
    // Paging to the second image must move the line to z 35 on the next update.
    reference->set_position(1, 0); // the wheel, a key, the slider, cine or a synchronization
    target->moves.clear();
    item->update(nullptr, nullptr);
    ASSERT_EQ(target->scout.enabled, 1);
    EXPECT_DOUBLE_EQ(target->scout.matrix[14], 35.0);
    EXPECT_EQ(target->moves, (std::vector<std::array<int, 2>>{{0, 1}})) << "redrawn at once";

    // Two boxes: the shown images are no reference until one is selected
    // (the second image, which the first box shows from position 1).
    reference->grid_columns = 2;
    // With two boxes and no selection there is no reference, so the line goes.
    item->update(nullptr, nullptr);
    EXPECT_EQ(target->scout.enabled, 0);
    // Selecting the last renderer, which shows image 1 while the position is 1, restores the line
    // at z 35.
    std::static_pointer_cast<testing::test_renderer>(reference->controller->renderers.back())->frame_visible = 1;
    item->update(nullptr, nullptr);
    ASSERT_EQ(target->scout.enabled, 1);
    EXPECT_DOUBLE_EQ(target->scout.matrix[14], 35.0);
}

// A grid of 2 x 2 boxes over six axial slices (z 25, 35, ... 75): the
// selected image stands for the line only while a box shows it.  Paged off,
// it stays selected but the other containers show no line, and redraw at
// once; the line comes back when the page shows it again or a shown image is
// selected.
TEST_F(scout_fixture, a_grid_hands_over_the_selected_image_only_while_a_box_shows_it)
{
    struct row
    {
        const char* name;
        // Index into the six slices, so z = 25 + 10 × selected.
        int selected;   // the one selected image
        // With four boxes, position p shows images p to p + 3.
        int position;   // the first image the boxes show
        int enabled;    // the line the other container shows
        double z;       // its plane, when shown
    };
    // For example, "paged one image on: off the page" selects image 0 with position 1, so the
    // boxes show images 1–4 and no box shows it. "A shown image selected after paging" shows
    // images 2–5 and selects image 4, at z 65.
    constexpr row rows[] = {
        {"selected in the first box", 0, 0, 1, 25.0},
        {"selected in the last box", 3, 0, 1, 55.0},
        {"paged one image on: still shown", 1, 1, 1, 35.0},
        {"paged one image on: off the page", 0, 1, 0, 0.0},
        {"paged to the last images: off the page", 0, 2, 0, 0.0},
        {"paged back over it", 0, 0, 1, 25.0},
        {"a shown image selected after paging", 4, 2, 1, 65.0},
        {"the last image, paged away", 5, 0, 0, 0.0},
    };
    std::vector<written_image> slices;
    // Six axial slices at z 25, 35, 45, 55, 65, 75.
    for (int i = 0; i < 6; ++i) {
        written_image slice = axial_image;
        slice.position[2] = 25.0 + 10.0 * i;
        slices.push_back(slice);
    }
    auto reference = show(slices, 0);
    reference->grid_rows = 2;
    reference->grid_columns = 2;
    auto target = show({sagittal_image}, 0);
    item->set_reference_container(reference);
    // One renderer per image, in slice order, each castable to the test renderer so its selection
    // can be set.
    const auto images = reference->images();
    ASSERT_EQ(images.size(), 6u);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from a line shown, so that a row without one must
        // have taken it away.
        for (const auto& image : images)
            std::static_pointer_cast<testing::test_renderer>(image)->frame_visible = 0;
        // Baseline for every row: only image 1 is selected and shown, so the line lies at z 35.
        std::static_pointer_cast<testing::test_renderer>(images[1])->frame_visible = 1;
        reference->position = 1;
        item->update(nullptr, nullptr);
        ASSERT_EQ(target->scout.enabled, 1);
        ASSERT_DOUBLE_EQ(target->scout.matrix[14], 35.0);

        // Image 1 is deselected before the row's image is selected, so exactly one image stays
        // selected, even when the row selects image 1 again.
        std::static_pointer_cast<testing::test_renderer>(images[1])->frame_visible = 0;
        std::static_pointer_cast<testing::test_renderer>(images[std::size_t(r.selected)])->frame_visible = 1;
        reference->position = r.position;
        target->moves.clear();
        item->update(nullptr, nullptr);
        EXPECT_EQ(target->scout.enabled, r.enabled);
        if (r.enabled) {
            EXPECT_DOUBLE_EQ(target->scout.matrix[14], r.z);
        }
        // Only a row that ends with the baseline line, shown at z 35, leaves the settings
        // unchanged and so expects no redraw. For example, "paged one image on: still shown"
        // expects an empty list.
        const bool changed = !(r.enabled && r.z == 35.0);
        const std::vector<std::array<int, 2>> redrawn =
            changed ? std::vector<std::array<int, 2>>{{0, 1}} : std::vector<std::array<int, 2>>{};
        EXPECT_EQ(target->moves, redrawn) << "a changed line is redrawn at once";
        EXPECT_EQ(reference->scout.enabled, 0) << "the reference itself shows no line";
    }
}

TEST_F(scout_fixture, an_image_without_pixel_spacing_or_geometry_shows_no_line)
{
    image_spec no_spacing = spec_of(axial_image);
    // The spacing is written as null, so the image has no Pixel Spacing.
    no_spacing.spacing = "null";
    image_spec no_geometry = spec_of(axial_image);
    no_geometry.orientation = "null";
    for (const auto& s : {no_spacing, no_geometry}) {
        // Built without show because the spec is edited first. It is then selected and registered
        // by hand in the next two lines.
        auto reference = maker->container({maker->series(study, {s})});
        std::static_pointer_cast<testing::test_renderer>(reference->controller->renderers.front())->frame_visible = 1;
        item->register_container(reference, 1);
        auto target = show({sagittal_image}, 0);
        item->set_reference_container(reference);
        std::list<std::shared_ptr<container_wnd>> changed;
        // With a changed list given, no container is redrawn directly, so target->moves stays
        // empty either way.
        item->update(nullptr, &changed);
        EXPECT_EQ(target->scout.enabled, 0);
        EXPECT_TRUE(target->moves.empty());
        item->register_container(reference, 0);
        item->register_container(target, 0);
    }
}

TEST_F(scout_fixture, registration_is_unique_and_removing_the_reference_clears_it)
{
    auto a = std::make_shared<item_container>(app);
    auto b = std::make_shared<item_container>(app);
    item->register_container(a, 1);
    // Registering the same container twice keeps one entry, so two containers give a count of 2.
    item->register_container(a, 1);
    item->register_container(b, 1);
    EXPECT_EQ(item->get_registered().size(), 2u);
    EXPECT_TRUE(item->find_registered(a));
    item->set_reference_container(a);
    // Unregistering the current reference also clears the reference.
    item->register_container(a, 0);
    std::shared_ptr<container_wnd> reference;
    item->get_reference_container(reference);
    EXPECT_FALSE(reference);
    EXPECT_FALSE(item->find_registered(a));
    // Once the last owner of b is gone, the registered list is empty, so the item holds no entry
    // that keeps a container alive.
    b.reset();
    EXPECT_FALSE(item->find_registered(a));
    EXPECT_TRUE(item->get_registered().empty());
    // Defaults: mode 1, and the reference must belong to a study.
    EXPECT_EQ(item->get_mode(), 1);
    EXPECT_EQ(item->get_require_study(), 1);
}

TEST_F(scout_fixture, changed_containers_go_to_the_list_once)
{
    auto reference = show({axial_image});
    auto target = show({sagittal_image}, 0);
    item->set_reference_container(reference);
    std::list<std::shared_ptr<container_wnd>> changed;
    // Only the target's settings changed, so only it is listed; the reference's disabled settings
    // are not.
    item->update(nullptr, &changed);
    EXPECT_EQ(changed, (std::list<std::shared_ptr<container_wnd>>{target}));
    EXPECT_TRUE(target->moves.empty());
    // The list is not cleared, so a size of 1 shows an unchanged update appends nothing and no
    // container appears twice.
    item->update(nullptr, &changed); // unchanged settings
    EXPECT_EQ(changed.size(), 1u);
}

} // namespace
} // namespace vemi::graphics
