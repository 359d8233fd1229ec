/*
 * Implements the composing and inverting of matrix by converting its six floats to the toolkit's
 * transform and back on each call; transform instead applies the row-vector formula directly.
 */
#include "platform/graphics_qt.h"

namespace vemi::platform {

namespace {

// Row vectors: a * b applies a first, then b.
void combine(matrix& m, const QTransform& other, matrix_order order)
{
    const QTransform self = qt::to_qtransform(m);
    // Prepend puts other first: with self a scale by 2, translating by 10 prepended maps (1,0) to
    // (11,0), then (22,0); appended gives (12,0).
    m = qt::from_qtransform(order == matrix_order::prepend ? other * self : self * other);
}

} // namespace

void matrix::multiply(const matrix& other, matrix_order order) { combine(*this, qt::to_qtransform(other), order); }
void matrix::translate(float x, float y, matrix_order order) { combine(*this, QTransform::fromTranslate(x, y), order); }
void matrix::scale(float sx, float sy, matrix_order order) { combine(*this, QTransform::fromScale(sx, sy), order); }
void matrix::rotate(float degrees, matrix_order order) { combine(*this, QTransform().rotate(degrees), order); }

bool matrix::invert()
{
    bool invertible = false;
    const QTransform inverse = qt::to_qtransform(*this).inverted(&invertible);
    if (invertible)
        *this = qt::from_qtransform(inverse);
    return invertible;
}

pointf matrix::transform(pointf p) const
{
    return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy};
}

} // namespace vemi::platform
