#include "platform/bitmap_qt.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstring>

namespace vemi::platform {

namespace qt {

pixel_format format_of(const QImage& image)
{
    if (image.isNull())
        return pixel_format::none;
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        return pixel_format::bgra32_premultiplied;
    case QImage::Format_BGR888:
        return pixel_format::bgr24;
    case QImage::Format_ARGB32:
        return pixel_format::bgra32;
    default:
        return pixel_format::other;
    }
}

bitmap make_bitmap(QImage image)
{
    bitmap result;
    result.native().image = std::move(image);
    return result;
}

} // namespace qt

namespace {

// Premultiplies straight 32-bit pixels in integers, truncating, so that a
// decoded pixel (red 200, alpha 128) is stored as red 100.
QImage premultiply_truncating(const QImage& straight)
{
    QImage result(straight.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < straight.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            out[x] = qRgba(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255, a);
        }
    }
    return result;
}

const char* file_format_name(image_file_type type)
{
    switch (type) {
    case image_file_type::bmp:
        return "bmp";
    case image_file_type::jpeg:
        return "jpeg";
    case image_file_type::png:
        return "png";
    }
    return nullptr;
}

// What the encoders are given: BMP and JPEG hold no alpha, so premultiplied
// pixels go out as the image over black; PNG keeps straight alpha.
QImage image_for_encoding(const QImage& image, image_file_type type)
{
    if (type == image_file_type::png)
        return image;
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        // Premultiplied colours are the image over black already: the same
        // bytes read as 32-bit RGB, whose writers ignore the fourth byte.
        // Borrowed, not copied: `image` outlives the encoding.
        return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                      QImage::Format_RGB32);
    }
    if (image.format() == QImage::Format_ARGB32) {
        QImage over_black(image.size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(over_black.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = in[x];
                const int a = qAlpha(p);
                out[x] = qRgb(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255);
            }
        }
        return over_black;
    }
    return image;
}

} // namespace

bitmap::bitmap() : m_impl(std::make_unique<impl>()) {}

bitmap::bitmap(int width, int height, pixel_format format) : m_impl(std::make_unique<impl>())
{
    if (width < 1 || height < 1)
        return;
    QImage::Format qformat = QImage::Format_Invalid;
    if (format == pixel_format::bgra32_premultiplied)
        qformat = QImage::Format_ARGB32_Premultiplied;
    else if (format == pixel_format::bgr24)
        qformat = QImage::Format_BGR888;
    else
        return;
    QImage image(width, height, qformat);
    if (image.isNull())
        return;
    std::memset(image.bits(), 0, size_t(image.sizeInBytes())); // the padding of 24-bit rows too
    m_impl->image = std::move(image);
}

bitmap::bitmap(bitmap&& other) noexcept : m_impl(std::make_unique<impl>())
{
    std::swap(m_impl, other.m_impl);
}

bitmap& bitmap::operator=(bitmap&& other) noexcept
{
    std::swap(m_impl, other.m_impl);
    return *this;
}

bitmap::~bitmap() = default;

bool bitmap::is_null() const { return m_impl->image.isNull(); }
int bitmap::width() const { return m_impl->image.width(); }
int bitmap::height() const { return m_impl->image.height(); }
pixel_format bitmap::format() const { return qt::format_of(m_impl->image); }

bitmap bitmap::clone() const
{
    return qt::make_bitmap(m_impl->image.copy());
}

bitmap bitmap::converted(pixel_format format) const
{
    const QImage& image = m_impl->image;
    if (image.isNull())
        return {};
    if (format == pixel_format::bgra32_premultiplied) {
        if (image.format() == QImage::Format_ARGB32_Premultiplied)
            return clone();
        if (image.hasAlphaChannel())
            return qt::make_bitmap(premultiply_truncating(image.convertToFormat(QImage::Format_ARGB32)));
        return qt::make_bitmap(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    if (format == pixel_format::bgr24) {
        if (image.format() == QImage::Format_BGR888)
            return clone();
        if (image.format() == QImage::Format_ARGB32_Premultiplied) {
            // Dropping alpha from premultiplied pixels composes them over
            // black.  Done here in one pass: the toolkit would copy the image
            // first and hand the rows to its thread pool, which costs an
            // export more than the conversion itself.
            QImage opaque(image.size(), QImage::Format_BGR888);
            if (opaque.isNull())
                return {};
            for (int y = 0; y < image.height(); ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                uchar* out = opaque.scanLine(y);
                for (int x = 0; x < image.width(); ++x, out += 3) {
                    const QRgb p = in[x];
                    out[0] = uchar(qBlue(p));
                    out[1] = uchar(qGreen(p));
                    out[2] = uchar(qRed(p));
                }
                // The row's padding, as a new 24-bit bitmap has it.
                std::memset(out, 0, std::size_t(opaque.bytesPerLine() - image.width() * 3));
            }
            return qt::make_bitmap(std::move(opaque));
        }
        return qt::make_bitmap(image.convertToFormat(QImage::Format_BGR888));
    }
    return {};
}

bool bitmap::lock()
{
    if (m_impl->image.isNull() || m_impl->locked)
        return false;
    m_impl->locked_bits = m_impl->image.bits(); // detaches a shared image once
    m_impl->locked = m_impl->locked_bits != nullptr;
    return m_impl->locked;
}

void bitmap::unlock()
{
    m_impl->locked = false;
    m_impl->locked_bits = nullptr;
}

bool bitmap::is_locked() const { return m_impl->locked; }
std::uint8_t* bitmap::bits() { return m_impl->locked ? m_impl->locked_bits : nullptr; }
const std::uint8_t* bitmap::bits() const { return m_impl->locked ? m_impl->locked_bits : nullptr; }
int bitmap::stride() const { return m_impl->locked ? int(m_impl->image.bytesPerLine()) : 0; }

bool bitmap::make_thumbnail(int width, int height)
{
    QImage& image = m_impl->image;
    if (image.isNull() || width < 1 || height < 1 || m_impl->locked)
        return false;
    const QImage::Format format = image.format();
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.format() != format)
        scaled = scaled.convertToFormat(format);
    if (scaled.isNull())
        return false;
    image = std::move(scaled);
    return true;
}

bitmap bitmap::decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_BGR888:
        return qt::make_bitmap(std::move(image).copy()); // own the pixels, not the borrowed bytes
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
        return qt::make_bitmap(image.convertToFormat(QImage::Format_BGR888));
    default:
        if (image.hasAlphaChannel() && image.depth() == 32)
            return qt::make_bitmap(image.convertToFormat(QImage::Format_ARGB32));
        return qt::make_bitmap(image.copy());
    }
}

std::vector<std::uint8_t> bitmap::encode(image_file_type type, int jpeg_quality) const
{
    if (m_impl->image.isNull())
        return {};
    QByteArray data;
    // Room for the uncompressed pixels and a header up front: the writers
    // append a row or a chunk at a time, and a buffer grown by each append
    // is copied again and again.
    data.reserve(qsizetype(m_impl->image.sizeInBytes()) + 4096);
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, file_format_name(type));
    if (type == image_file_type::jpeg)
        writer.setQuality(std::clamp(jpeg_quality, 0, 100));
    if (!writer.write(image_for_encoding(m_impl->image, type)))
        return {};
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

bool bitmap::save(const std::filesystem::path& path, image_file_type type, int jpeg_quality) const
{
    const std::vector<std::uint8_t> bytes = encode(type, jpeg_quality);
    if (bytes.empty())
        return false;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 written = file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return written == qint64(bytes.size()) && file.flush();
}

} // namespace vemi::platform
