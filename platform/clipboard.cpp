/*
 * Puts bitmaps on the Qt application's clipboard and takes them back, converting between bitmap
 * and QImage; reads yield premultiplied ARGB32 pixels.
 */
#include "platform/clipboard.h"

#include "platform/bitmap_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace vemi::platform::clipboard {

bool set_bitmap(const bitmap& image)
{
    if (image.is_null())
        return false;
    // copy() gives the clipboard its own pixel data, detached from the image that image_of
    // answers.
    QApplication::clipboard()->setImage(qt::image_of(image).copy());
    return true;
}

bitmap get_bitmap()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        return {};
    return qt::make_bitmap(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

bool has_bitmap()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

} // namespace vemi::platform::clipboard
