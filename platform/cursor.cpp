/*
 * Creates the toolkit cursors behind platform::cursor. A cursor is either a standard shape, mapped
 * to the matching Qt shape, or a "CURSOR" resource image placed at its stored hotspot. Each cursor
 * owns its own impl, which holds an optional QCursor that is empty for the null cursor. Copying
 * and assigning duplicate that impl.
 */
#include "platform/cursor_qt.h"

#include "platform/bitmap_qt.h"
#include "platform/resources.h"

#include <QPixmap>

namespace vemi::platform {

namespace {

// Maps each enumerator to its Qt shape. The return after the switch catches values outside the
// enumeration, which fall back to the arrow.
Qt::CursorShape to_qt_shape(standard_cursor shape)
{
    switch (shape) {
    case standard_cursor::arrow:
        return Qt::ArrowCursor;
    case standard_cursor::hand:
        return Qt::PointingHandCursor;
    case standard_cursor::cross:
        return Qt::CrossCursor;
    case standard_cursor::ibeam:
        return Qt::IBeamCursor;
    case standard_cursor::wait:
        return Qt::WaitCursor;
    case standard_cursor::app_starting:
        return Qt::BusyCursor;
    case standard_cursor::no:
        return Qt::ForbiddenCursor;
    case standard_cursor::help:
        return Qt::WhatsThisCursor;
    case standard_cursor::up_arrow:
        return Qt::UpArrowCursor;
    case standard_cursor::size_all:
        return Qt::SizeAllCursor;
    case standard_cursor::size_we:
        return Qt::SizeHorCursor;
    case standard_cursor::size_ns:
        return Qt::SizeVerCursor;
    case standard_cursor::size_nwse:
        return Qt::SizeFDiagCursor;
    case standard_cursor::size_nesw:
        return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

// No move operations are declared, so every cursor keeps a live impl. is_null, hotspot, native and
// operator= all dereference it without a check.
cursor::cursor() : m_impl(std::make_unique<impl>()) {}
cursor::cursor(const cursor& other) : m_impl(std::make_unique<impl>(*other.m_impl)) {}

// Assigns into the existing impl instead of replacing it. Only the optional QCursor is copied.
cursor& cursor::operator=(const cursor& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

cursor::~cursor() = default;

cursor cursor::standard(standard_cursor shape)
{
    cursor c;
    c.m_impl->shape = QCursor(to_qt_shape(shape));
    return c;
}

cursor cursor::from_resource(int id)
{
    // The hotspot is looked up before the image, so a missing hotspot skips the load. Either
    // failure returns a default-constructed, null cursor.
    const std::optional<point> hot = resources::cursor_hotspot(id);
    if (!hot)
        return {};
    const bitmap image = resources::load_bitmap("CURSOR", id);
    if (image.is_null())
        return {};
    cursor c;
    c.m_impl->shape = QCursor(QPixmap::fromImage(qt::image_of(image)), hot->x, hot->y);
    return c;
}

bool cursor::is_null() const { return !m_impl->shape.has_value(); }

point cursor::hotspot() const
{
    // Only bitmap cursors carry a hotspot. Null cursors and standard shapes report the default
    // point.
    if (!m_impl->shape || m_impl->shape->shape() != Qt::BitmapCursor)
        return {};
    const QPoint p = m_impl->shape->hotSpot();
    return {p.x(), p.y()};
}

} // namespace vemi::platform
