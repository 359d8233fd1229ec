/*
 * Implements the column-major matrix, projection and small vector helpers. Products go through
 * product, which builds a local result before it is assigned, and rotations mix two columns in
 * place through mix_columns, chained by the Euler functions in the order named. Projection runs
 * transform4 through model-view then projection, divides by w and maps to the viewport;
 * unprojection inverts the combined matrix and walks back. The rest are independent pure functions
 * over point2 and point3, little-endian double packing and a qsort comparator.
 */
#include "graphics/geometry.h"

#include <bit>

#include <cmath>
#include <cstring>

namespace vemi::graphics {

namespace {

constexpr double degrees_to_radians = 3.141592653589793 / 180.0;

// p' = m (x, y, z, w), all four rows.
void transform4(const matrix4& m, const double in[4], double out[4])
{
    // Row r of the result dots row r of m, read at indices r, 4+r, 8+r and 12+r, with the input
    // vector.
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

matrix4 product(const matrix4& a, const matrix4& b)
{
    matrix4 r;
    // Element (row, c) of a x b is row `row` of a times column c of b; writing into the local r is
    // what lets multiply_matrix4 pass target as both operands.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[4 * c + row] = a[row] * b[4 * c] + a[4 + row] * b[4 * c + 1] + a[8 + row] * b[4 * c + 2] +
                             a[12 + row] * b[4 * c + 3];
    return r;
}

// Columns i and j (rows 0-2) become ci cos + cj sin and -ci sin + cj cos.
void mix_columns(matrix4& m, int i, int j, double degrees)
{
    // Example at 90 degrees: c = 0 (up to rounding) and s = 1, so column i becomes the old column
    // j and column j the negated old column i.
    const double a = degrees * degrees_to_radians;
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (int r = 0; r < 3; ++r) {
        const double ci = m[4 * i + r];
        const double cj = m[4 * j + r];
        m[4 * i + r] = ci * c + cj * s;
        m[4 * j + r] = -ci * s + cj * c;
    }
}

bool in_range(double v, double low, double high) { return v >= low && v <= high; }

} // namespace

matrix4 identity_matrix4()
{
    matrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

bool doubles_equal(double a, double b) { return std::fabs(a - b) < 1e-9; }

bool matrices_differ(const matrix4& a, const matrix4& b)
{
    for (int i = 0; i < 16; ++i)
        if (!(a[i] == b[i]))
            return true;
    return false;
}

void multiply_matrix4(matrix4& target, const matrix4& m) { target = product(target, m); }

void premultiply_matrix4(matrix4& target, const matrix4& m) { target = product(m, target); }

void invert_matrix4(const matrix4& m, matrix4& out)
{
    // The six products are the determinant of the 3x3 block at indices 0-2, 4-6 and 8-10; for an
    // affine matrix it equals the full 4x4 determinant, which is why dividing the adjugate by it
    // is exact there.
    const double det3 = m[0] * m[5] * m[10] + m[1] * m[6] * m[8] + m[2] * m[4] * m[9] - m[5] * m[8] * m[2] -
                        m[9] * m[6] * m[0] - m[4] * m[10] * m[1];
    // Only an exact zero stops here; a nearly singular block still divides by its tiny
    // determinant.
    if (det3 == 0.0)
        return;
    matrix4 inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const double f = 1.0 / det3;
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] * f;
}

void invert_matrix4_in_place(matrix4& m)
{
    // Starting from the identity is what turns a singular m into the identity, since
    // invert_matrix4 then leaves t as it is.
    matrix4 t = identity_matrix4();
    invert_matrix4(m, t);
    m = t;
}

matrix4 transpose_matrix4(const matrix4& m)
{
    matrix4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[4 * c + r] = m[4 * r + c];
    return t;
}

void make_ortho_matrix(matrix4& out, double left, double right, double bottom, double top, double near_plane,
                       double far_plane)
{
    out.fill(0.0);
    // Example: left -1, right 1 gives element 0 = 1 and element 12 = 0; left 0, right 4 gives 0.5
    // and -1, mapping x 0..4 onto -1..1.
    out[0] = 2.0 / (right - left);
    out[5] = 2.0 / (top - bottom);
    // The negative scale maps eye z = -near_plane to -1 and z = -far_plane to +1 in normalized
    // depth.
    out[10] = -2.0 / (far_plane - near_plane);
    out[12] = -(right + left) / (right - left);
    out[13] = -(top + bottom) / (top - bottom);
    out[14] = -(far_plane + near_plane) / (far_plane - near_plane);
    out[15] = 1.0;
}

int project_point(const point3& p, const matrix4& model_view, const matrix4& projection, const double viewport[4],
                  point3& out)
{
    const double in[4] = {p.x, p.y, p.z, 1.0};
    double eye[4], clip[4];
    transform4(model_view, in, eye);
    transform4(projection, eye, clip);
    if (clip[3] == 0.0)
        return 0;
    const double nx = clip[0] / clip[3];
    const double ny = clip[1] / clip[3];
    const double nz = clip[2] / clip[3];
    // Example with viewport 0, 0, 800, 600: ndc (0, 0) gives x 400 and y 600 - 300 - 1 = 299.
    out.x = viewport[0] + (nx * 0.5 + 0.5) * viewport[2];
    out.y = viewport[3] - (viewport[1] + (ny * 0.5 + 0.5) * viewport[3]) - 1.0;
    // Depth maps ndc -1..1 to 0..1, the range unproject_point expects back in window.z.
    out.z = nz * 0.5 + 0.5;
    return 1;
}

int unproject_point(const point3& window, const matrix4& model_view, const matrix4& projection,
                    const double viewport[4], point3& out)
{
    // a becomes projection x model_view, the same chain project_point applies one matrix at a
    // time.
    matrix4 a = model_view;
    premultiply_matrix4(a, projection);
    matrix4 inverse = identity_matrix4();
    invert_matrix4(a, inverse);
    // With a viewport at 0, 0 these invert project_point's x and flipped y, including its
    // subtracted 1; e.g. window y 299 in a 600-high viewport gives ndc y 0.
    const double ndc[4] = {
        ((window.x + viewport[0]) - viewport[0]) / viewport[2] * 2.0 - 1.0,
        ((viewport[1] + viewport[3]) - window.y - 1.0 - viewport[1]) / viewport[3] * 2.0 - 1.0,
        2.0 * window.z - 1.0,
        1.0,
    };
    double v[4];
    transform4(inverse, ndc, v);
    if (v[3] == 0.0)
        return 0;
    out = {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
    return 1;
}

void rotate_x(matrix4& m, double degrees)
{
    if (degrees != 0.0)
        mix_columns(m, 1, 2, degrees);
}

void rotate_y(matrix4& m, double degrees)
{
    // Ry has columns (cos, 0, -sin), (0, 1, 0), (sin, 0, cos): column 2 mixes
    // into column 0 the way column j mixes into column i above.
    if (degrees != 0.0)
        mix_columns(m, 2, 0, degrees);
}

void rotate_z(matrix4& m, double degrees)
{
    if (degrees != 0.0)
        mix_columns(m, 0, 1, degrees);
}

// The comma operator runs the rotations left to right, so the first named rotation is multiplied
// on first and acts on points last.
void rotate_euler_zyx(matrix4& m, const point3& d) { rotate_z(m, d.z), rotate_y(m, d.y), rotate_x(m, d.x); }
void rotate_euler_yzx(matrix4& m, const point3& d) { rotate_y(m, d.y), rotate_z(m, d.z), rotate_x(m, d.x); }
void rotate_euler_zxy(matrix4& m, const point3& d) { rotate_z(m, d.z), rotate_x(m, d.x), rotate_y(m, d.y); }
void rotate_euler_xzy(matrix4& m, const point3& d) { rotate_x(m, d.x), rotate_z(m, d.z), rotate_y(m, d.y); }
void rotate_euler_yxz(matrix4& m, const point3& d) { rotate_y(m, d.y), rotate_x(m, d.x), rotate_z(m, d.z); }
void rotate_euler_xyz(matrix4& m, const point3& d) { rotate_x(m, d.x), rotate_y(m, d.y), rotate_z(m, d.z); }

euler_rotation euler_rotation_for(int order)
{
    static constexpr euler_rotation table[6] = {rotate_euler_zyx, rotate_euler_yzx, rotate_euler_zxy,
                                                rotate_euler_xzy, rotate_euler_yxz, rotate_euler_xyz};
    return order >= 0 && order < 6 ? table[order] : nullptr;
}

void translate_matrix4(matrix4& m, const point3& t)
{
    // Adds the first three columns weighted by t to column 3, which is m x T(t); all four rows are
    // updated, row 3 of a projective matrix included.
    for (int r = 0; r < 4; ++r)
        m[12 + r] += m[r] * t.x + m[4 + r] * t.y + m[8 + r] * t.z;
}

point3 transform_affine(const matrix4& m, const point3& p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

int intersect_lines2d(const point2& a, const point2& u, const point2& b, const point2& v, point2& out)
{
    // d is the 2D cross product u x v, and t solves (b - a) x v = t (u x v); e.g. a (0,0), u
    // (1,0), b (2,-1), v (0,1) gives d 1, t 2 and the point (2,0).
    const double d = u.x * v.y - u.y * v.x;
    if (std::fabs(d) < 1e-4)
        return 0;
    const double t = ((b.x - a.x) * v.y - (b.y - a.y) * v.x) / d;
    out = {a.x + t * u.x, a.y + t * u.y};
    return 1;
}

int segment_box_test(const point2& corner_a, const point2& corner_b, const point2& p, const point2& q,
                     int check_crossing)
{
    const double xmin = std::fmin(corner_a.x, corner_b.x), xmax = std::fmax(corner_a.x, corner_b.x);
    const double ymin = std::fmin(corner_a.y, corner_b.y), ymax = std::fmax(corner_a.y, corner_b.y);
    auto inside = [&](const point2& s) { return in_range(s.x, xmin, xmax) && in_range(s.y, ymin, ymax); };
    // Bit 1 for p inside, bit 2 for q inside, so 3 means both ends lie in the box.
    int result = (inside(p) ? 1 : 0) + (inside(q) ? 2 : 0);
    if (result == 0)
        result = -1;
    if (!check_crossing)
        return result;

    bool touches = false;
    auto at = [&](double t) { touches = touches || (t >= 0.0 && t <= 1.0); };
    // A near-vertical segment (x ends under 1e-4 apart) inside the x range touches when its
    // parameter at ymin or ymax lies in 0..1.
    if (std::fabs(p.x - q.x) < 1e-4) {
        const double dy = q.y - p.y;
        if (std::fabs(dy) > 1e-4 && in_range(p.x, xmin, xmax)) {
            at((ymin - p.y) / dy);
            at((ymax - p.y) / dy);
        }
    } else {
        // Otherwise the line y = kx + c is cut with each horizontal edge (skipped when k is 0, the
        // line being parallel to them) and each vertical edge; a cut within the edge's span counts
        // when its parameter along p->q lies in 0..1.
        const double k = (q.y - p.y) / (q.x - p.x);
        const double c = p.y - p.x * k;
        if (k != 0.0) {
            for (double y : {ymin, ymax}) {
                const double x = (y - c) / k;
                if (in_range(x, xmin, xmax))
                    at((x - p.x) / (q.x - p.x));
            }
        }
        for (double x : {xmin, xmax}) {
            const double y = x * k + c;
            if (in_range(y, ymin, ymax))
                at((x - p.x) / (q.x - p.x));
        }
    }
    if (touches && result == -1)
        return 0;
    return result;
}

double vector_length2d(const point2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

double distance2d(const point2& a, const point2& b) { return vector_length2d({b.x - a.x, b.y - a.y}); }

void normalize_vector2(point2& v)
{
    const double length = vector_length2d(v);
    if (length == 0.0)
        return;
    v.x /= length;
    v.y /= length;
}

int segment_parameter(const point2& p0, const point2& p1, const point2& p, double& t)
{
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    // Dividing by the larger extent means the check fails only when both extents are below 1e-4.
    if (std::fabs(dx) > std::fabs(dy)) {
        if (std::fabs(dx) < 1e-4)
            return 0;
        t = (p.x - p0.x) / dx;
    } else {
        if (std::fabs(dy) < 1e-4)
            return 0;
        t = (p.y - p0.y) / dy;
    }
    return 1;
}

void snap_unit_value(double& v)
{
    if (std::fabs(v) < 0.001)
        v = 0.0;
    else if (v > 0 && std::fabs(std::fabs(v) - 1.0) < 0.001)
        v = 1.0;
}

double distance3d(const point3& a, const point3& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double normalize_vector3(point3& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as !(length > 0.0) so a NaN length also leaves v unchanged and answers 0.
    if (!(length > 0.0))
        return 0.0;
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return length;
}

int line_parameter3d(const point3& a, const point3& v, const point3& p, double& t)
{
    const double d = v.x * v.x + v.y * v.y + v.z * v.z;
    if (std::fabs(d) < 1e-4)
        return 0;
    // t is (p - a).v / v.v; e.g. a at the origin, v (2,0,0), p (3,5,0) gives t 1.5, the foot at
    // (3,0,0).
    t = ((p.x - a.x) * v.x + (p.y - a.y) * v.y + (p.z - a.z) * v.z) / d;
    return 1;
}

int compare_sort_keys(const void* a, const void* b)
{
    double ka, kb;
    // memcpy reads the key from bytes 8 to 15 with no alignment demand on the record.
    std::memcpy(&ka, static_cast<const unsigned char*>(a) + 8, sizeof ka);
    std::memcpy(&kb, static_cast<const unsigned char*>(b) + 8, sizeof kb);
    const bool na = std::isnan(ka), nb = std::isnan(kb);
    // A NaN against a number answers -1 when a is the NaN, placing it first.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (ka == kb)
        return 0;
    return ka > kb ? 1 : -1;
}

void put_le_double(std::uint8_t* out, double v)
{
    // bit_cast keeps the exact IEEE bits, and the shifts write the low byte first whatever the
    // host's byte order.
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        out[i] = std::uint8_t(bits >> (8 * i));
}

double get_le_double(const std::uint8_t* in)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t(in[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

} // namespace vemi::graphics
