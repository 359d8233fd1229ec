/*
 * Checks the matrix and geometry routines against an independent oracle. It covers Euler rotations
 * in six axis orders, products whose operands alias the result, inversion, exact comparison,
 * orthographic and frustum projection, 2D and 3D helpers and a qsort key comparator. Expected
 * matrices are built with the oracle's full product and per-axis rotations, then compared with
 * what the routine under test wrote in place. sample_matrix gives a non-identity affine start, so
 * a routine that ignored its input could not pass.
 */
#include "matrix_oracle.h"

#include "graphics/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace vemi::graphics {
namespace {

using testing::full_product;

// Every expected value goes through the oracle's product, so no assertion depends on the code
// being tested.
matrix4 mul(const matrix4& a, const matrix4& b) { return full_product(a, b); }
// rx, ry and rz select axis index 0, 1 and 2 of the oracle's rotation, and the order table below
// is written in these three factors.
matrix4 rx(double d) { return testing::rotation(0, d); }
matrix4 ry(double d) { return testing::rotation(1, d); }
matrix4 rz(double d) { return testing::rotation(2, d); }

// Compares all 16 entries one by one; the index in the message names the failing cell, and a
// tolerance of 0 makes it an exact comparison.
void expect_near(const matrix4& a, const matrix4& b, double tolerance = 1e-12)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// Identity plus translation (7, -3, 2) in elements 12 to 14, a 2 in element 0 and a 0.5 in element
// 4, so rotations multiplied on the right mix non-trivial columns.
matrix4 sample_matrix()
{
    matrix4 m = identity_matrix4();
    m[12] = 7;
    m[13] = -3;
    m[14] = 2;
    m[0] = 2;
    m[4] = 0.5;
    return m;
}

TEST(geometry, euler_orders_match_explicit_products)
{
    const point3 angles{30, -45, 60};
    const matrix4 x = rx(angles.x), y = ry(angles.y), z = rz(angles.z);
    struct order_case
    {
        int order;
        std::vector<matrix4> factors;
    };
    // Each order number maps to the factors multiplied on the right of the start matrix: order 0
    // must equal sample·z·y·x, and order 5 must equal sample·x·y·z.
    const order_case cases[] = {
        {0, {z, y, x}}, {1, {y, z, x}}, {2, {z, x, y}}, {3, {x, z, y}}, {4, {y, x, z}}, {5, {x, y, z}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        matrix4 expected = sample_matrix();
        for (const matrix4& f : c.factors)
            expected = mul(expected, f);
        matrix4 m = sample_matrix();
        euler_rotation_for(c.order)(m, angles);
        expect_near(m, expected);
        // Exact equality is expected, because pure rotation factors on the right carry column 3 of
        // the start matrix through multiplications by 1 and 0 only.
        EXPECT_EQ(m[12], 7.0); // the translation column is untouched
        EXPECT_EQ(m[13], -3.0);
    }
    // Only orders 0 to 5 exist; an out-of-range value on either side gives a null function rather
    // than some default order.
    EXPECT_EQ(euler_rotation_for(6), nullptr);
    EXPECT_EQ(euler_rotation_for(-1), nullptr);
}

TEST(geometry, zero_angles_leave_the_matrix_bit_for_bit)
{
    // matrices_differ has no tolerance, so a zero rotation must leave every bit of the matrix as
    // it was, in each of the six orders.
    for (int order = 0; order < 6; ++order) {
        matrix4 m = sample_matrix();
        m[1] = 0.1 + 0.2; // a value that any multiplication by cos 0 would keep, but checked exactly anyway
        const matrix4 before = m;
        euler_rotation_for(order)(m, {0, 0, 0});
        EXPECT_FALSE(matrices_differ(m, before)) << order;
    }
}

TEST(geometry, products_read_both_operands_first)
{
    matrix4 a = sample_matrix();
    a[1] = 3;
    const matrix4 expected = mul(a, a);
    // The same matrix is both operands and the result; exact agreement with a·a shows the routine
    // reads every input element before writing any.
    multiply_matrix4(a, a);
    expect_near(a, expected, 0);

    matrix4 b = sample_matrix();
    const matrix4 m = rz(30);
    const matrix4 pre = mul(m, b);
    // The second argument goes on the left: b becomes m·b, which is why the oracle is called as
    // mul(m, b).
    premultiply_matrix4(b, m);
    expect_near(b, pre, 0);
}

TEST(geometry, inverse_of_affine_and_singular_matrices)
{
    matrix4 m = mul(sample_matrix(), rx(20));
    matrix4 inv = identity_matrix4();
    // m·inv must come back as identity within 1e-12.
    invert_matrix4(m, inv);
    expect_near(mul(m, inv), identity_matrix4(), 1e-12);

    matrix4 singular = identity_matrix4();
    singular[5] = 0; // a zero scale
    matrix4 out;
    // 42 is a sentinel: every element must still hold it afterwards, so a singular input writes
    // nothing to a separate output.
    out.fill(42.0);
    invert_matrix4(singular, out);
    for (double v : out)
        EXPECT_EQ(v, 42.0);
    // The in-place form acts differently on a singular input: the test expects the identity back,
    // even though element 5 was 0.
    invert_matrix4_in_place(singular);
    EXPECT_FALSE(matrices_differ(singular, identity_matrix4()));
}

TEST(geometry, matrices_differ_has_no_tolerance_and_nan_always_differs)
{
    matrix4 a = identity_matrix4(), b = identity_matrix4();
    EXPECT_FALSE(matrices_differ(a, b));
    b[7] = 1e-15;
    EXPECT_TRUE(matrices_differ(a, b));
    a[3] = b[3] = std::numeric_limits<double>::quiet_NaN();
    // With b[7] back at 0, the only remaining difference is the NaN pair, and it still counts
    // because NaN never compares equal to itself.
    b[7] = 0;
    EXPECT_TRUE(matrices_differ(a, b));
    // Near 1.0, doubles_equal accepts a gap of 5e-10 and rejects one of 1.5e-9, so its tolerance
    // lies between the two.
    EXPECT_TRUE(doubles_equal(1.0, 1.0 + 5e-10));
    EXPECT_FALSE(doubles_equal(1.0, 1.0 + 1e-9 * 1.5));
}

TEST(geometry, ortho_and_project_points)
{
    matrix4 ortho;
    // Maps x 0..200 and y 0..100 onto -1..1; a z of 0 in the range -1..1 maps to 0.
    make_ortho_matrix(ortho, 0, 200, 0, 100, -1, 1);
    const point3 corner = transform_affine(ortho, {200, 100, 0});
    EXPECT_DOUBLE_EQ(corner.x, 1);
    EXPECT_DOUBLE_EQ(corner.y, 1);
    EXPECT_DOUBLE_EQ(corner.z, 0);
    const point3 origin = transform_affine(ortho, {0, 0, 0});
    EXPECT_DOUBLE_EQ(origin.x, -1);
    EXPECT_DOUBLE_EQ(origin.y, -1);

    const double viewport[4] = {0, 0, 200, 100};
    struct project_case
    {
        point3 p;
        double x, y;
    };
    // Window coordinates trace as x = (ndc_x + 1) / 2 · 200 and y = 100 − (ndc_y + 1) / 2 · 100 −
    // 1. For (100, 50, 0) the ndc point is the origin, giving x 100, y 100 − 50 − 1 = 49 and z (0
    // + 1) / 2 = 0.5.
    const project_case cases[] = {
        {{200, 100, 0}, 200, -1}, // ndc y = 1: the formula subtracts 1 after flipping
        {{0, 0, 0}, 0, 99},       // ndc y = -1
        {{100, 50, 0}, 100, 49},
    };
    for (const auto& c : cases) {
        point3 out;
        ASSERT_EQ(project_point(c.p, identity_matrix4(), ortho, viewport, out), 1);
        EXPECT_DOUBLE_EQ(out.x, c.x) << c.p.x;
        EXPECT_DOUBLE_EQ(out.y, c.y) << c.p.y;
        EXPECT_DOUBLE_EQ(out.z, 0.5);
    }
    // An all-zero projection makes w 0; project_point then returns 0 and leaves its output as it
    // was.
    matrix4 zero_w{};
    point3 untouched{5, 5, 5};
    EXPECT_EQ(project_point({1, 1, 1}, identity_matrix4(), zero_w, viewport, untouched), 0);
    EXPECT_EQ(untouched.x, 5);
}

TEST(geometry, project_then_unproject_through_a_frustum)
{
    // A standard frustum (left -w, right w, bottom -h, top h), as the camera makes.
    const double n = 0.5, f = 100, w = 0.4, h = 0.3;
    // Element 11 at -1 copies −z into w for the perspective divide, and elements 10 and 14 place
    // near 0.5 and far 100 at the two ends of the depth range.
    matrix4 frustum{};
    frustum[0] = n / w;
    frustum[5] = n / h;
    frustum[10] = -(f + n) / (f - n);
    frustum[11] = -1;
    frustum[14] = -2 * f * n / (f - n);
    matrix4 model_view = mul(rz(10), identity_matrix4());
    // Moving the scene 20 back puts the three points at eye z between -21 and -17, well inside the
    // 0.5 to 100 range, so none is clipped.
    model_view[14] = -20;
    const double viewport[4] = {0, 0, 640, 480};
    const point3 points[] = {{1, 2, 3}, {-4, 0.5, -1}, {0, 0, 0}};
    for (const point3& p : points) {
        point3 window, back;
        ASSERT_EQ(project_point(p, model_view, frustum, viewport, window), 1);
        ASSERT_EQ(unproject_point(window, model_view, frustum, viewport, back), 1);
        EXPECT_NEAR(back.x, p.x, 1e-6);
        EXPECT_NEAR(back.y, p.y, 1e-6);
        EXPECT_NEAR(back.z, p.z, 1e-6);
    }
}

TEST(geometry, two_dimensional_helpers)
{
    point2 out{9, 9};
    // Each line is given as a point and a direction, which the second case confirms with (4, 4).
    // Here directions (1, 0) and (1, 0.00005) count as parallel, so 0 is returned and out keeps 9.
    EXPECT_EQ(intersect_lines2d({0, 0}, {1, 0}, {0, 1}, {1, 0.00005}, out), 0);
    EXPECT_EQ(out.x, 9);
    ASSERT_EQ(intersect_lines2d({0, 0}, {1, 1}, {4, 0}, {0, 1}, out), 1);
    EXPECT_DOUBLE_EQ(out.x, 4);
    EXPECT_DOUBLE_EQ(out.y, 4);

    struct box_case
    {
        point2 p, q;
        int check, expected;
    };
    // The box spans (0, 0) to (10, 10). The results are 0 for a crossing with both ends outside, 1
    // for a start inside, 2 for an end inside, 3 for both inside and -1 for no contact. With check
    // 0, a crossing whose ends are both outside reports -1, while inside ends are still reported.
    const box_case cases[] = {
        {{-5, 5}, {15, 5}, 1, 0},   // straight through, both ends outside
        {{-5, 5}, {15, 5}, 0, -1},
        {{5, 5}, {15, 5}, 1, 1},    // start inside
        {{-5, 5}, {5, 5}, 0, 2},    // end inside
        {{2, 2}, {8, 8}, 1, 3},
        {{-5, -5}, {-1, 20}, 1, -1}, // beside the box
        {{5, -5}, {5, 15}, 1, 0},   // vertical through
        {{5, -5}, {5, -1}, 1, -1},  // vertical, short of the box
    };
    for (const auto& c : cases)
        EXPECT_EQ(segment_box_test({10, 10}, {0, 0}, c.p, c.q, c.check), c.expected)
            << c.p.x << "," << c.p.y << " -> " << c.q.x << "," << c.q.y << " check " << c.check;

    struct snap_case
    {
        double in, out;
    };
    // Values within 0.0009 of 0 or of 1 snap to those values; -0.9995 stays as it is, so -1 is not
    // a snap target.
    const snap_case snaps[] = {{-0.9995, -0.9995}, {1.0009, 1.0}, {-0.0009, 0.0}, {0.9991, 1.0}, {0.5, 0.5}};
    for (const auto& s : snaps) {
        double v = s.in;
        snap_unit_value(v);
        EXPECT_EQ(v, s.out) << s.in;
    }

    double t = 0;
    // t = 0.5 matches the x offset 5 over the x extent 10; a perpendicular projection would give
    // 250 / 104, about 2.4.
    EXPECT_EQ(segment_parameter({0, 0}, {10, 2}, {5, 100}, t), 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // A segment only (0.00001, 0.00002) long is treated as degenerate, and the call returns 0.
    EXPECT_EQ(segment_parameter({0, 0}, {0.00001, 0.00002}, {5, 5}, t), 0);
    point2 zero{0, 0};
    normalize_vector2(zero);
    EXPECT_EQ(zero.x, 0);
    EXPECT_DOUBLE_EQ(distance2d({0, 0}, {3, 4}), 5);
}

TEST(geometry, three_dimensional_helpers)
{
    point3 v{0, 3, 4};
    // Returns the length before scaling: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    EXPECT_DOUBLE_EQ(normalize_vector3(v), 5);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    point3 nan_vector{std::nan(""), 1, 1};
    // A NaN component makes it return 0 and leaves the other components unscaled.
    EXPECT_EQ(normalize_vector3(nan_vector), 0);
    EXPECT_EQ(nan_vector.y, 1);
    double t = 0;
    EXPECT_EQ(line_parameter3d({0, 0, 0}, {2, 0, 0}, {3, 5, 1}, t), 1);
    EXPECT_DOUBLE_EQ(t, 1.5);
    // A point 3 along a direction of length 2 gives t = 1.5 above, but a 0.001-long direction
    // counts as degenerate and gives 0.
    EXPECT_EQ(line_parameter3d({0, 0, 0}, {0.001, 0, 0}, {3, 5, 1}, t), 0);
    EXPECT_DOUBLE_EQ(distance3d({1, 1, 1}, {1, 4, 5}), 5);
}

TEST(geometry, sort_keys_order_nan_first_and_consistently)
{
    struct record
    {
        double payload;
        double key;
    };
    // The key follows an 8-byte payload; pinning the size to 16 makes each qsort element exactly
    // two doubles with no padding.
    static_assert(sizeof(record) == 16);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<record> records;
    // Keys (i·37) mod 23 − 11 fall in -11..11, and every fifth index (0, 5, … 60) gets NaN
    // instead, 13 in all.
    for (int i = 0; i < 64; ++i)
        records.push_back({double(i), i % 5 == 0 ? nan : double((i * 37) % 23) - 11});
    std::qsort(records.data(), records.size(), sizeof(record), compare_sort_keys);
    std::size_t nans = 0;
    while (nans < records.size() && std::isnan(records[nans].key))
        ++nans;
    EXPECT_EQ(nans, 13u);
    for (std::size_t i = nans + 1; i < records.size(); ++i)
        EXPECT_LE(records[i - 1].key, records[i].key);
    const record a{0, nan}, b{0, nan}, c{0, 1};
    // Two NaNs compare equal, and a NaN sorts before a number in either argument order, so qsort
    // sees a consistent ordering.
    EXPECT_EQ(compare_sort_keys(&a, &b), 0);
    EXPECT_EQ(compare_sort_keys(&a, &c), -1);
    EXPECT_EQ(compare_sort_keys(&c, &a), 1);
}

} // namespace
} // namespace vemi::graphics
