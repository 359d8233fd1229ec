/*
 * Reports the QScreens as monitor records, with the primary first and the others in Qt's order,
 * each rectangle converted to half-open form.
 */
#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace vemi::platform::screens {
namespace {

rect to_rect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A null screen counts as scale 1; at 144 logical dpi the scale is 1.5.
double scale_of(const QScreen* screen)
{
    // Desktop convention: 96 dots per inch is scale 1.
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

} // namespace

std::vector<monitor> monitors()
{
    std::vector<monitor> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        monitor m;
        m.name = screen->name().toStdWString();
        m.full = to_rect(screen->geometry());
        m.work = to_rect(screen->availableGeometry());
        m.scale = scale_of(screen);
        m.primary = screen == primary;
        // Inserting at the front keeps the primary screen first.
        if (m.primary)
            out.insert(out.begin(), m);
        else
            out.push_back(m);
    }
    return out;
}

double display_scale()
{
    // Only the primary screen decides this; with no primary screen it answers 1.
    return scale_of(QGuiApplication::primaryScreen());
}

} // namespace vemi::platform::screens
