#pragma once

// Internal to platform/: toolkit forms of the anti-aliased graphics' values.

#include "platform/graphics_path.h"
#include "platform/graphics_types.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

namespace vemi::platform {

struct graphics_path::impl
{
    QPainterPath path;
    bool figure_open = false; // the current figure has a point to join the next piece to
};

namespace qt {

inline QColor to_qcolor(argb c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24)); }
inline QRectF to_qrectf(const rectf& r) { return QRectF(r.x, r.y, r.width, r.height); }
inline QPointF to_qpointf(pointf p) { return QPointF(p.x, p.y); }
inline QTransform to_qtransform(const matrix& m) { return QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy); }
// Forgets the texts laid out on the calling thread: the next draw or measure
// of any text lays it out afresh.
void forget_laid_out_texts();

inline matrix from_qtransform(const QTransform& t)
{
    return {float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
}

} // namespace qt
} // namespace vemi::platform
