#pragma once

#include <array>
#include <cstdint>

// The geometry every part of the scene graph uses: 4x4 matrices in
// column-major order (element of row r, column c at index 4c + r; points are
// column vectors, p' = M p, translation in elements 12 to 14), 2D and 3D
// points, the six Euler rotation orders, projection to and from window
// pixels, and the small 2D/3D helpers the annotations measure and hit-test
// with.  Angles are degrees at every interface.  Pure computations: nothing
// allocates, locks or reports errors other than by its answer.
namespace vemi::graphics {

using matrix4 = std::array<double, 16>;

struct point2
{
    double x = 0;
    double y = 0;
};

struct point3
{
    double x = 0;
    double y = 0;
    double z = 0;
};

// The identity matrix.
matrix4 identity_matrix4();

// |a - b| < 1e-9.
bool doubles_equal(double a, double b);
// True at the first of the 16 elements (in index order) that is not exactly
// equal; a NaN element always counts as different.  No tolerance.
bool matrices_differ(const matrix4& a, const matrix4& b);

// target = target x m (m is applied to points first).  Both operands are read
// before the result is written, so m may be target itself.
void multiply_matrix4(matrix4& target, const matrix4& m);
// target = m x target; m may be target itself.
void premultiply_matrix4(matrix4& target, const matrix4& m);

// The inverse as the adjugate (full 4x4 cofactors) divided by the determinant
// of the upper-left 3x3 block: exact for affine matrices, a non-zero multiple
// of the inverse for projective ones (a later division by w removes it).
// When that determinant is 0.0, `out` is left untouched.
void invert_matrix4(const matrix4& src, matrix4& out);
// In place; a singular matrix becomes the identity.
void invert_matrix4_in_place(matrix4& m);
// The transpose.
matrix4 transpose_matrix4(const matrix4& m);

// The orthographic projection of the box; no check for zero extents.
void make_ortho_matrix(matrix4& out, double left, double right, double bottom, double top, double near_plane,
                       double far_plane);

// Model point to window pixels (x right, y down from the top; the y formula
// subtracts 1 after flipping, so ndc y = 1 lands on -1).  viewport = x, y,
// width, height.  0 (out untouched) when the clip w is exactly 0, else 1.
int project_point(const point3& p, const matrix4& model_view, const matrix4& projection, const double viewport[4],
                  point3& out);
// Window pixels (window.z 0..1 the depth) back to model space; a singular
// projection x model_view is taken as the identity.  0 when w is exactly 0.
int unproject_point(const point3& window, const matrix4& model_view, const matrix4& projection,
                    const double viewport[4], point3& out);

// The rotation orders an item composes its local matrix with: each
// multiplies rotations onto m from the right in its order and skips every
// rotation whose angle is exactly 0.0.  Only rows 0-2 of the two columns a
// rotation mixes change, so the translation is kept.
using euler_rotation = void (*)(matrix4& m, const point3& degrees);
void rotate_euler_zyx(matrix4& m, const point3& degrees); // order 0: m Rz Ry Rx
void rotate_euler_yzx(matrix4& m, const point3& degrees); // order 1: m Ry Rz Rx
void rotate_euler_zxy(matrix4& m, const point3& degrees); // order 2: m Rz Rx Ry
void rotate_euler_xzy(matrix4& m, const point3& degrees); // order 3: m Rx Rz Ry
void rotate_euler_yxz(matrix4& m, const point3& degrees); // order 4: m Ry Rx Rz
void rotate_euler_xyz(matrix4& m, const point3& degrees); // order 5: m Rx Ry Rz
// The callback of an order 0-5; null for any other value.
euler_rotation euler_rotation_for(int order);
// Single right-handed rotations multiplied onto m from the right (skipped at 0).
void rotate_x(matrix4& m, double degrees);
void rotate_y(matrix4& m, double degrees);
void rotate_z(matrix4& m, double degrees);
// m = m x T(t), touching only the translation column.
void translate_matrix4(matrix4& m, const point3& t);

// The affine part of m applied to p (the fourth row ignored, no division).
point3 transform_affine(const matrix4& m, const point3& p);

// 2D.
// Intersection of a + t u with b + s v; 0 (out untouched) when |u x v| < 1e-4.
int intersect_lines2d(const point2& a, const point2& u, const point2& b, const point2& v, point2& out);
// 1 when p lies in the box of the two corners (bounds inclusive), plus 2 when
// q does; a result of 0 becomes -1.  With check_crossing, a segment that
// touches an edge answers 0 instead of -1.
int segment_box_test(const point2& corner_a, const point2& corner_b, const point2& p, const point2& q,
                     int check_crossing);
double vector_length2d(const point2& v);
double distance2d(const point2& a, const point2& b);
// Unchanged when the length is exactly 0.
void normalize_vector2(point2& v);
// Parameter of p along p0->p1 measured on the dominant axis; 0 when that
// axis' extent is below 1e-4.  Not clamped.
int segment_parameter(const point2& p0, const point2& p1, const point2& p, double& t);
// |v| < 0.001 -> 0; v > 0 within 0.001 of 1 -> 1; anything else unchanged.
void snap_unit_value(double& v);

// Raw little-endian IEEE doubles of the item and annotation records
// (whatever a blob's byte order): 8 bytes at `out` / from `in`.
void put_le_double(std::uint8_t* out, double v);
double get_le_double(const std::uint8_t* in);

// 3D.
double distance3d(const point3& a, const point3& b);
// Answers the former length; unchanged with answer 0 when it is not > 0.
double normalize_vector3(point3& v);
// Foot of the perpendicular from p on a + t v; 0 when v.v < 1e-4.
int line_parameter3d(const point3& a, const point3& v, const point3& p, double& t);

// qsort comparison of 16-byte records whose second 8 bytes hold a double key,
// ascending.  NaN keys are equal to each other and sort before every number,
// so the order is consistent whatever the keys.
int compare_sort_keys(const void* a, const void* b);

} // namespace vemi::graphics
