#pragma once

#include "graphics/geometry.h"

#include <cmath>

// Plain full-matrix products and rotations, independent of the library's
// column-limited ones, for checking them.
namespace vemi::graphics::testing {

inline matrix4 full_product(const matrix4& a, const matrix4& b)
{
    matrix4 r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            for (int k = 0; k < 4; ++k)
                r[4 * col + row] += a[4 * k + row] * b[4 * col + k];
    return r;
}

// The right-handed rotation about axis 0 (x), 1 (y) or 2 (z).
inline matrix4 rotation(int axis, double degrees)
{
    const double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    const int i = axis == 0 ? 1 : (axis == 1 ? 2 : 0);
    const int j = axis == 0 ? 2 : (axis == 1 ? 0 : 1);
    matrix4 m = identity_matrix4();
    m[4 * i + i] = c, m[4 * i + j] = s, m[4 * j + i] = -s, m[4 * j + j] = c;
    return m;
}

inline matrix4 translation(const point3& t)
{
    matrix4 m = identity_matrix4();
    m[12] = t.x, m[13] = t.y, m[14] = t.z;
    return m;
}

} // namespace vemi::graphics::testing
