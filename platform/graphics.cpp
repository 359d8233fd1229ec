/*
 * Draws shapes, images and text for a graphics object onto either a dc's painter or a bitmap's
 * shared painter. Settings such as the transform and the smoothing, compositing and pixel-offset
 * modes are only stored in graphics::impl, and each draw call pushes them to the painter through
 * one of the prepare_* methods before it paints; clip calls act on the painter at once. Text goes
 * through lay_out. It builds a shape_key from everything that affects shaping, looks it up in a
 * per-thread most-recently-used shape_cache, and shapes the text with QTextLayout only on a miss.
 * The cached shape is then placed at the box corner or point. A borrowed painter's state is saved
 * in the constructor and restored in the destructor, and state_owner makes a bitmap's shared
 * painter reapply the right clip when its holders take turns.
 */
#include "platform/graphics.h"

#include "platform/bitmap_qt.h"
#include "platform/dc_qt.h"
#include "platform/font_qt.h"
#include "platform/graphics_qt.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vemi::platform {

// This is false for a size of zero or less, and for a family that neither is installed nor maps to
// an installed family; lay_out then neither measures nor draws.
bool graphics_font::is_available() const
{
    return size_points > 0 && qt::family_installed(QString::fromStdWString(family));
}

namespace {

QPolygonF to_qpolygon(std::span<const pointf> points)
{
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const pointf& p : points)
        polygon.append(qt::to_qpointf(p));
    return polygon;
}

// Dash runs in pen widths (empty: solid).
std::vector<qreal> dash_runs(const graphics_pen& p)
{
    // Built-in styles alternate on and off runs in pen widths, starting with a dash; dash_dot, for
    // example, is a 3-width dash, a 1-width gap, a 1-width dot and a 1-width gap.
    switch (p.style) {
    case dash_style::dash:
        return {3, 1};
    case dash_style::dot:
        return {1, 1};
    case dash_style::dash_dot:
        return {3, 1, 1, 1};
    case dash_style::dash_dot_dot:
        return {3, 1, 1, 1, 1, 1};
    case dash_style::custom: {
        std::vector<qreal> runs;
        for (float v : p.dash_pattern)
            runs.push_back(std::max<qreal>(v, 0.01));
        if (runs.size() % 2 == 1) // an odd pattern repeats with on and off swapped
            runs.insert(runs.end(), runs.begin(), runs.end());
        return runs;
    }
    case dash_style::solid:
        break;
    }
    // Solid ends here with an empty list, which to_stroke_qpen reads as no dash pattern.
    return {};
}

Qt::PenCapStyle to_qt_cap(line_cap c)
{
    switch (c) {
    case line_cap::square:
        return Qt::SquareCap;
    case line_cap::round:
        return Qt::RoundCap;
    case line_cap::flat:
        break;
    }
    return Qt::FlatCap;
}

// The cap comes in separately because stroke_open strokes dashed or unequally capped lines with
// flat caps and adds the ends itself.
QPen to_stroke_qpen(const graphics_pen& p, Qt::PenCapStyle cap)
{
    QPen q(qt::to_qcolor(p.color));
    if (p.width > 0) {
        q.setWidthF(p.width);
    } else {
        // A width of zero or less gives a cosmetic zero-width pen, which draws one device pixel
        // wide whatever the transform.
        q.setWidth(0); // the thinnest line
        q.setCosmetic(true);
    }
    q.setCapStyle(cap);
    q.setJoinStyle(Qt::MiterJoin);
    const std::vector<qreal> runs = dash_runs(p);
    if (!runs.empty())
        q.setDashPattern(QList<qreal>(runs.begin(), runs.end()));
    return q;
}

// True when the point `length` along a dashed line falls in a dash.
bool in_dash(const std::vector<qreal>& runs, qreal length_in_widths)
{
    // With runs {3, 1} and a length of 9.5 widths, the period is 4 and at is 1.5, which is at most
    // 3, so index 0 (a dash) is found. At 3.5, the 3 is subtracted, leaving 0.5 in index 1, which
    // is a gap. An empty or zero period counts as a dash.
    qreal period = 0;
    for (qreal r : runs)
        period += r;
    if (period <= 0)
        return true;
    qreal at = std::fmod(length_in_widths, period);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // A point exactly at the end of a run counts as inside that run.
        if (at <= runs[i])
            return i % 2 == 0;
        at -= runs[i];
    }
    return true;
}

// A text laid out at the origin (0, 0); shared by every draw of the same text
// in the same font, mode, box size and format on one thread.
struct shaped_text
{
    // The lines are handles into this layout, so the layout is kept alongside them for as long as
    // the shape is cached.
    std::unique_ptr<QTextLayout> layout;
    std::vector<QTextLine> lines; // the lines kept (whole lines that fit)
    QPointF shift;                // from the anchor (box corner or point) to where line positions count from
    QRectF box;                   // the text's box, from where line positions count from
};

struct laid_out_text
{
    std::shared_ptr<const shaped_text> shaped;
    QPointF origin; // where line positions are counted from
    QRectF box;     // the text's box
};

// Gives the fraction of the spare width or height placed before the text: 0 for near, 0.5 for
// center and 1 for far.
double alignment_factor(string_alignment a)
{
    switch (a) {
    case string_alignment::center:
        return 0.5;
    case string_alignment::far:
        return 1.0;
    case string_alignment::near:
        break;
    }
    return 0.0;
}

QFont to_qfont(const graphics_font& f, text_rendering rendering)
{
    QFont q(qt::family_for(QString::fromStdWString(f.family)));
    q.setPointSizeF(f.size_points);
    q.setBold(f.style == font_style::bold || f.style == font_style::bold_italic);
    q.setItalic(f.style == font_style::italic || f.style == font_style::bold_italic);
    // Full hinting is asked for only with antialias_grid_fit; every other mode leaves hinting to
    // the toolkit.
    q.setHintingPreference(rendering == text_rendering::antialias_grid_fit ? QFont::PreferFullHinting
                                                                           : QFont::PreferDefaultHinting);
    return q;
}

// Lays out `t` (line breaks already the toolkit's) for `device`, in the box's
// width and height when `layout` is given.
std::shared_ptr<const shaped_text> shape(QPaintDevice* device, const QString& t, const graphics_font& f,
                                        text_rendering rendering, const rectf* layout, const string_format& format)
{
    auto result = std::make_shared<shaped_text>();
    result->layout = std::make_unique<QTextLayout>(t, to_qfont(f, rendering), device);
    // A box side of zero or less counts as unbounded, so a zero-width box never wraps.
    const bool bounded_width = layout && layout->width > 0;
    const bool bounded_height = layout && layout->height > 0;
    const bool wrap = bounded_width && !format.no_wrap;
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true); // typographic: unhinted advances
    result->layout->setTextOption(option);

    qreal y = 0, widest = 0;
    result->layout->beginLayout();
    for (;;) {
        QTextLine line = result->layout->createLine();
        if (!line.isValid())
            break;
        // Including leading makes line heights cover the font's leading, so stacked lines touch
        // without overlapping.
        line.setLeadingIncluded(true);
        // Unwrapped lines get a width of 1e6 so that they never break; line separators still start
        // new lines.
        line.setLineWidth(wrap ? layout->width : 1e6);
        if (bounded_height && y + line.height() > layout->height + 1e-3)
            break; // whole lines only
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        result->lines.push_back(line);
    }
    result->layout->endLayout();

    // The second pass places lines across the box now that the widest line is known.
    const double h_factor = alignment_factor(format.alignment);
    const double v_factor = alignment_factor(format.line_alignment);
    const qreal box_width = bounded_width ? qreal(layout->width) : widest;
    qreal left = box_width;
    for (QTextLine& line : result->lines) {
        // With a box width of 100, a line of 40 and center alignment, x is 0.5 × (100 − 40) = 30.
        const qreal x = h_factor * (box_width - line.naturalTextWidth());
        line.setPosition(QPointF(x, line.position().y()));
        // left ends at the smallest line start, so the measured box begins at the leftmost drawn
        // text.
        left = std::min(left, x);
    }
    if (result->lines.empty())
        left = 0;
    // In a box, horizontal placement is already in the line positions, and the shift only puts the
    // spare height before the text; an unbounded height gets no shift.
    if (layout)
        result->shift = QPointF(0, bounded_height ? v_factor * (layout->height - y) : 0);
    else
        result->shift = QPointF(-h_factor * widest, -v_factor * y);
    // The box is relative to where line positions count from; lay_out moves it to the final
    // origin.
    result->box = QRectF(left, 0, widest, y);
    return result;
}

// What decides a laid-out text apart from where it is placed.
struct shape_key
{
    // Holds every input that changes shaping and leaves out the position, so the same text drawn
    // in different places shares one shape.
    QString text;
    std::wstring family;
    float size_points = 0;
    font_style style = font_style::regular;
    text_rendering rendering = text_rendering::system_default;
    bool in_box = false;
    float box_width = 0, box_height = 0;
    string_format format;
    int dpi_x = 0, dpi_y = 0;

    bool operator==(const shape_key& o) const
    {
        // Only alignment, line_alignment and no_wrap take part from the format.
        return text == o.text && family == o.family && size_points == o.size_points && style == o.style &&
               rendering == o.rendering && in_box == o.in_box && box_width == o.box_width &&
               box_height == o.box_height && format.alignment == o.format.alignment &&
               format.line_alignment == o.format.line_alignment && format.no_wrap == o.format.no_wrap &&
               dpi_x == o.dpi_x && dpi_y == o.dpi_y;
    }
};

struct shape_key_hash
{
    std::size_t operator()(const shape_key& k) const
    {
        // Starts from the text's hash and folds each other field in with mix.
        std::size_t h = qHash(k.text);
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<std::wstring>()(k.family));
        mix(std::hash<float>()(k.size_points));
        mix(std::hash<float>()(k.box_width));
        mix(std::hash<float>()(k.box_height));
        // The small enum and flag fields are shifted into separate bit ranges and mixed as one
        // value.
        mix(std::size_t(k.style) | std::size_t(k.rendering) << 4 | std::size_t(k.in_box) << 8 |
            std::size_t(k.format.alignment) << 9 | std::size_t(k.format.line_alignment) << 12 |
            std::size_t(k.format.no_wrap) << 15);
        mix(std::size_t(unsigned(k.dpi_x)) << 20 ^ std::size_t(unsigned(k.dpi_y)));
        return h;
    }
};

// The texts laid out lately on this thread, most recent first, at most
// `capacity` of them.  Shaping is what text drawing spends its time on, and
// views draw the same few dozen texts frame after frame.  A layout holds the
// toolkit's per-thread font engines, hence one cache per thread.  A thread's
// cache goes when the thread ends, before the toolkit's own per-thread data
// (our threads are standard threads); the main thread's is emptied before the
// application object goes.
class shape_cache
{
public:
    static constexpr std::size_t capacity = 512;

    static shape_cache& of_this_thread()
    {
        // thread_local gives each thread its own cache, created on the first text laid out there.
        thread_local shape_cache cache;
        return cache;
    }

    std::shared_ptr<const shaped_text> find(const shape_key& key)
    {
        // A miss returns null and changes nothing.
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        // A hit moves the entry to the front. splice keeps list iterators valid, so the index
        // needs no update.
        m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }

    // Adding a key already present replaces its entry, so a key never appears twice.
    void add(shape_key key, std::shared_ptr<const shaped_text> shaped)
    {
        watch_application_end();
        if (const auto it = m_index.find(key); it != m_index.end()) {
            m_order.erase(it->second);
            m_index.erase(it);
        }
        m_order.emplace_front(std::move(key), std::move(shaped));
        // The key is taken from the list entry, because the parameter has been moved from.
        m_index.emplace(m_order.front().first, m_order.begin());
        // Evicts from the least recently used end; with capacity 512, adding a 513th distinct key
        // drops the entry that has gone longest without a hit.
        while (m_order.size() > capacity) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
    }

    void clear()
    {
        m_index.clear();
        m_order.clear();
    }

private:
    using entry = std::pair<shape_key, std::shared_ptr<const shaped_text>>;

    static void watch_application_end()
    {
        static std::atomic<bool> watching{false};
        // exchange lets only the first caller register; the routine sets the flag back, so a later
        // application object registers again.
        if (!watching.exchange(true)) {
            static std::atomic<bool>* flag = &watching;
            // The post routine runs as the application object goes and empties the cache of the
            // thread that runs it. It is a plain function pointer, so the lambda captures nothing.
            qAddPostRoutine([] {
                of_this_thread().clear();
                flag->store(false);
            });
        }
    }

    // m_order lists entries with the most recent first, and m_index maps each key to its list
    // position.
    std::list<entry> m_order;
    std::unordered_map<shape_key, std::list<entry>::iterator, shape_key_hash> m_index;
};

std::optional<laid_out_text> lay_out(QPaintDevice* device, std::wstring_view text, const graphics_font& f,
                                     text_rendering rendering, const rectf* layout, pointf origin,
                                     const string_format& format)
{
    // Without a device (for example a graphics that has no painter) or a usable font, nothing is
    // laid out.
    if (!device || !f.is_available())
        return std::nullopt;
    shape_key key;
    key.text = QString::fromWCharArray(text.data(), qsizetype(text.size()));
    // Line ends are normalised first, so "a\r\nb" and "a\nb" both become two lines and share one
    // cache entry.
    key.text.remove(QLatin1Char('\r'));
    key.text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    key.family = f.family;
    key.size_points = f.size_points;
    key.style = f.style;
    key.rendering = rendering;
    key.in_box = layout != nullptr;
    if (layout) {
        key.box_width = layout->width;
        key.box_height = layout->height;
    }
    key.format = format;
    // The device resolution is part of the key, because the same point size shapes to different
    // pixel sizes at different DPI.
    key.dpi_x = device->logicalDpiX();
    key.dpi_y = device->logicalDpiY();

    shape_cache& cache = shape_cache::of_this_thread();
    std::shared_ptr<const shaped_text> shaped = cache.find(key);
    if (!shaped) {
        shaped = shape(device, key.text, f, rendering, layout, format);
        cache.add(std::move(key), shaped);
    }
    laid_out_text result;
    // Placement happens after the cache lookup, so only the origin and box depend on the anchor.
    const QPointF anchor = layout ? QPointF(layout->x, layout->y) : qt::to_qpointf(origin);
    result.origin = anchor + shaped->shift;
    result.box = shaped->box.translated(result.origin);
    result.shaped = std::move(shaped);
    return result;
}

} // namespace

// Clears only the calling thread's cache.
void qt::forget_laid_out_texts() { shape_cache::of_this_thread().clear(); }

struct graphics::impl
{
    // This stays null when the target could not be drawn on; every drawing method checks it
    // through active().
    QPainter* painter = nullptr;
    std::shared_ptr<qt::shared_painter> share; // on a bitmap
    bool borrowed = false;                     // the painter drew before: its state is restored at the end
    // Captured once at construction; world is composed on top of it at each draw.
    QTransform base;                // logical (or bitmap) coordinates to device pixels
    // When empty, the painter draws unclipped.
    std::optional<QRegion> base_clip; // device pixels; the dc's clip
    // The user's transform. It reaches the painter only in prepare_* or in intersect_clip, so
    // setting it alone changes no painter state.
    QTransform world;
    smoothing_mode smoothing = smoothing_mode::high_speed;
    interpolation_mode interpolation = interpolation_mode::bilinear;
    compositing_mode compositing = compositing_mode::source_over;
    pixel_offset_mode pixel_offset = pixel_offset_mode::none;
    text_rendering rendering = text_rendering::system_default;

    // Whether the graphics can draw; on a bitmap's shared painter whose
    // state another holder set last, the clip set here is lost and the
    // graphics draws unclipped again.
    bool active()
    {
        if (!painter || !painter->isActive())
            return false;
        // Another holder's transform and clip may be on the painter; the transform is set again by
        // prepare_* anyway, so only the clip needs reapplying here.
        if (share && share->state_owner != this) {
            share->state_owner = this;
            apply_base_clip();
        }
        return true;
    }

    void set_common()
    {
        // source_copy maps to the toolkit's Source mode; every other compositing mode draws
        // source-over.
        painter->setCompositionMode(compositing == compositing_mode::source_copy ? QPainter::CompositionMode_Source
                                                                                 : QPainter::CompositionMode_SourceOver);
    }

    // Lines and shapes: with pixel offset none, integer coordinates are pixel
    // centres, i.e. half a device pixel further than the toolkit counts.
    void prepare_shapes()
    {
        QTransform t = world * base;
        if (pixel_offset == pixel_offset_mode::none)
            t *= QTransform::fromTranslate(0.5, 0.5);
        painter->setWorldTransform(t);
        painter->setRenderHint(QPainter::Antialiasing, smoothing == smoothing_mode::anti_alias);
        set_common();
    }

    void prepare_images()
    {
        // Images and text get no half-pixel shift.
        painter->setWorldTransform(world * base);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, interpolation != interpolation_mode::nearest_neighbor);
        set_common();
    }

    void prepare_text()
    {
        painter->setWorldTransform(world * base);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        set_common();
    }

    void apply_base_clip()
    {
        // The identity transform makes the painter read base_clip in device pixels, as it was
        // stored.
        painter->setWorldTransform(QTransform());
        if (base_clip)
            painter->setClipRegion(*base_clip);
        else
            painter->setClipping(false);
    }

    // Outlines only: the pen `p` with `cap` at the ends of lines and dashes,
    // no fill.
    void outline_with(const graphics_pen& p, Qt::PenCapStyle cap)
    {
        painter->setPen(to_stroke_qpen(p, cap));
        painter->setBrush(Qt::NoBrush);
    }

    // Fills only: `color`, no outline.
    void fill_with(const QColor& color)
    {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
    }

    // Strokes an open polyline; dashes end flat, and the line's own caps are
    // added at its ends (the end cap only where the line ends in a dash).
    void stroke_open(const graphics_pen& p, const QPolygonF& points)
    {
        if (points.size() < 2)
            return;
        const bool dashed = p.style != dash_style::solid;
        // Cosmetic pens, and solid pens with equal caps, use the toolkit's own caps; a cosmetic
        // pen always takes the start cap.
        if (p.width <= 0 || (!dashed && p.start_cap == p.end_cap)) {
            outline_with(p, to_qt_cap(p.start_cap));
            painter->drawPolyline(points);
            return;
        }
        // Stroked flat so that dashes end flat and each end can get its own cap.
        outline_with(p, Qt::FlatCap);
        painter->drawPolyline(points);

        // The length is in the same units as the width, so length / width gives widths for
        // in_dash.
        qreal length = 0;
        for (qsizetype i = 1; i < points.size(); ++i)
            length += QLineF(points[i - 1], points[i]).length();
        fill_with(qt::to_qcolor(p.color));
        // The start always gets its cap, since every pattern begins with a dash.
        add_cap(p.start_cap, points[0], points[1], p.width);
        // With runs {3, 1} and width 2, a length of 14 ends 7 widths in, at the end of a dash, so
        // it is capped; a length of 15 ends in a gap and is not.
        if (!dashed || in_dash(dash_runs(p), length / p.width))
            add_cap(p.end_cap, points[points.size() - 1], points[points.size() - 2], p.width);
    }

    // A cap at `end` of the segment coming from `inner`.
    void add_cap(line_cap cap, QPointF end, QPointF inner, qreal width)
    {
        const qreal r = width / 2;
        // A round cap is a disc of half the width centred on the end.
        if (cap == line_cap::round) {
            painter->drawEllipse(end, r, r);
        } else if (cap == line_cap::square) {
            QLineF direction(inner, end);
            if (direction.length() <= 0)
                return;
            // d is half a width along the segment and n is half a width across it, so the square
            // reaches half a width past the end and spans the pen width.
            const QPointF d = (end - inner) / direction.length() * r;
            const QPointF n(-d.y(), d.x());
            painter->drawPolygon(QPolygonF{end + n, end + n + d, end - n + d, end - n});
        }
    }
};

graphics::graphics(dc& target) : m_impl(std::make_unique<impl>())
{
    dc::impl& d = target.native();
    // On an inactive dc the painter stays null and the graphics does nothing.
    if (!d.active())
        return;
    m_impl->painter = d.painter;
    m_impl->borrowed = true;
    // Saving here lets the destructor undo this graphics' transform, clip, pen and modes on the
    // dc's painter.
    m_impl->painter->save();
    // The dc's current transform, logical coordinates to device pixels, becomes the base.
    m_impl->base = d.painter->worldTransform();
    m_impl->base_clip = d.clip;
}

graphics::graphics(bitmap& target) : m_impl(std::make_unique<impl>())
{
    bool joined = false;
    // joined reports that the bitmap already had a painter in use; only then is its state saved,
    // so a painter this graphics began is not restored.
    m_impl->share = qt::share_painter(qt::image_of(target), joined);
    if (!m_impl->share)
        return;
    m_impl->painter = &m_impl->share->painter;
    m_impl->borrowed = joined;
    if (joined)
        m_impl->painter->save();
    m_impl->share->state_owner = m_impl.get();
    // A bitmap has no base clip, so this resets the transform and turns clipping off.
    m_impl->apply_base_clip();
}

graphics::~graphics()
{
    // State is restored only on a painter that was borrowed and is still active.
    if (m_impl->borrowed && m_impl->painter && m_impl->painter->isActive())
        m_impl->painter->restore();
    // Giving up ownership makes the next holder's active() reapply its own clip.
    if (m_impl->share && m_impl->share->state_owner == m_impl.get())
        m_impl->share->state_owner = nullptr;
}

bool graphics::is_valid() const { return m_impl->painter && m_impl->painter->isActive(); }

void graphics::set_transform(const matrix& m) { m_impl->world = qt::to_qtransform(m); }
matrix graphics::transform() const { return qt::from_qtransform(m_impl->world); }
void graphics::reset_transform() { m_impl->world = QTransform(); }

void graphics::multiply_transform(const matrix& m, matrix_order order)
{
    // Each transform operation goes through matrix, so its order argument means what matrix gives
    // it, and the result is stored back as a QTransform.
    matrix world = transform();
    world.multiply(m, order);
    set_transform(world);
}

void graphics::translate_transform(float dx, float dy, matrix_order order)
{
    matrix world = transform();
    world.translate(dx, dy, order);
    set_transform(world);
}

void graphics::scale_transform(float sx, float sy, matrix_order order)
{
    matrix world = transform();
    world.scale(sx, sy, order);
    set_transform(world);
}

void graphics::rotate_transform(float degrees, matrix_order order)
{
    matrix world = transform();
    world.rotate(degrees, order);
    set_transform(world);
}

void graphics::set_smoothing_mode(smoothing_mode m) { m_impl->smoothing = m; }
void graphics::set_interpolation_mode(interpolation_mode m) { m_impl->interpolation = m; }
void graphics::set_compositing_mode(compositing_mode m) { m_impl->compositing = m; }
void graphics::set_pixel_offset_mode(pixel_offset_mode m) { m_impl->pixel_offset = m; }
void graphics::set_text_rendering(text_rendering r) { m_impl->rendering = r; }

// Replaces the clip: back to the dc's clip, then narrowed to r.
void graphics::set_clip(const rectf& r)
{
    if (!m_impl->active())
        return;
    m_impl->apply_base_clip();
    intersect_clip(r);
}

void graphics::intersect_clip(const rectf& r)
{
    if (!m_impl->active())
        return;
    // r is read in world coordinates through base, without the half-pixel shift.
    m_impl->painter->setWorldTransform(m_impl->world * m_impl->base);
    if (!m_impl->painter->hasClipping()) {
        // Start from the whole target so that the intersection is exact.
        m_impl->painter->setClipRect(qt::to_qrectf(r), Qt::ReplaceClip);
        return;
    }
    m_impl->painter->setClipRect(qt::to_qrectf(r), Qt::IntersectClip);
}

void graphics::reset_clip()
{
    if (m_impl->active())
        m_impl->apply_base_clip();
}

void graphics::fill_rectangle(argb color, const rectf& r)
{
    if (!m_impl->active())
        return;
    m_impl->prepare_shapes();
    // fillRect ignores the pen and brush, so none is set.
    m_impl->painter->fillRect(qt::to_qrectf(r), qt::to_qcolor(color));
}

void graphics::draw_rectangle(const graphics_pen& p, const rectf& r)
{
    if (!m_impl->active())
        return;
    m_impl->prepare_shapes();
    // Flat caps, since a rectangle's outline has no open ends.
    m_impl->outline_with(p, Qt::FlatCap);
    m_impl->painter->drawRect(qt::to_qrectf(r));
}

void graphics::draw_line(const graphics_pen& p, pointf from, pointf to)
{
    const std::array<pointf, 2> points{from, to};
    // A single line goes through draw_lines, so it gets the same caps and dash handling.
    draw_lines(p, points);
}

void graphics::draw_lines(const graphics_pen& p, std::span<const pointf> points)
{
    if (!m_impl->active())
        return;
    m_impl->prepare_shapes();
    m_impl->stroke_open(p, to_qpolygon(points));
}

void graphics::draw_ellipse(const graphics_pen& p, const rectf& box)
{
    if (!m_impl->active())
        return;
    m_impl->prepare_shapes();
    m_impl->outline_with(p, Qt::FlatCap);
    m_impl->painter->drawEllipse(qt::to_qrectf(box));
}

void graphics::fill_ellipse(argb color, const rectf& box)
{
    if (!m_impl->active())
        return;
    m_impl->prepare_shapes();
    m_impl->fill_with(qt::to_qcolor(color));
    m_impl->painter->drawEllipse(qt::to_qrectf(box));
}

void graphics::draw_polygon(const graphics_pen& p, std::span<const pointf> points)
{
    // An outline needs at least two points, while fill_polygon needs three.
    if (!m_impl->active() || points.size() < 2)
        return;
    m_impl->prepare_shapes();
    m_impl->outline_with(p, Qt::FlatCap);
    m_impl->painter->drawPolygon(to_qpolygon(points));
}

void graphics::fill_polygon(argb color, std::span<const pointf> points, fill_mode mode)
{
    if (!m_impl->active() || points.size() < 3)
        return;
    m_impl->prepare_shapes();
    m_impl->fill_with(qt::to_qcolor(color));
    m_impl->painter->drawPolygon(to_qpolygon(points), mode == fill_mode::winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void graphics::draw_path(const graphics_pen& p, const graphics_path& path)
{
    if (!m_impl->active())
        return;
    m_impl->prepare_shapes();
    // A path's ends cannot be capped one by one here, so unequal caps, and any dashed style,
    // stroke with flat caps.
    const Qt::PenCapStyle cap = p.start_cap == p.end_cap ? to_qt_cap(p.start_cap) : Qt::FlatCap;
    m_impl->painter->strokePath(path.native().path, to_stroke_qpen(p, p.style == dash_style::solid ? cap : Qt::FlatCap));
}

void graphics::fill_path(argb color, const graphics_path& path)
{
    if (!m_impl->active())
        return;
    m_impl->prepare_shapes();
    m_impl->painter->fillPath(path.native().path, qt::to_qcolor(color));
}

void graphics::draw_image(const bitmap& image, float x, float y)
{
    // The image is drawn at its own pixel size.
    draw_image(image, rectf{x, y, float(image.width()), float(image.height())});
}

void graphics::draw_image(const bitmap& image, const rectf& dest)
{
    draw_image(image, dest, rectf{0, 0, float(image.width()), float(image.height())});
}

void graphics::draw_image(const bitmap& image, const rectf& dest, const rectf& source)
{
    if (!m_impl->active() || image.is_null())
        return;
    m_impl->prepare_images();
    // source is in image pixels and is scaled into dest, smoothly unless interpolation is
    // nearest_neighbor.
    m_impl->painter->drawImage(qt::to_qrectf(dest), qt::image_of(image), qt::to_qrectf(source));
}

std::optional<rectf> graphics::measure_string(std::wstring_view text, const graphics_font& f, const rectf& layout,
                                              const string_format& format) const
{
    // The box is in the caller's coordinates, before the world transform; with no painter, lay_out
    // has no device and nullopt comes back.
    const auto laid = lay_out(m_impl->painter ? m_impl->painter->device() : nullptr, text, f, m_impl->rendering,
                              &layout, {}, format);
    if (!laid)
        return std::nullopt;
    return rectf{float(laid->box.x()), float(laid->box.y()), float(laid->box.width()), float(laid->box.height())};
}

std::optional<rectf> graphics::measure_string(std::wstring_view text, const graphics_font& f, pointf origin,
                                              const string_format& format) const
{
    // The returned box is placed around origin according to the format's alignments.
    const auto laid = lay_out(m_impl->painter ? m_impl->painter->device() : nullptr, text, f, m_impl->rendering,
                              nullptr, origin, format);
    if (!laid)
        return std::nullopt;
    return rectf{float(laid->box.x()), float(laid->box.y()), float(laid->box.width()), float(laid->box.height())};
}

namespace {

void draw_laid_out(QPainter& painter, const laid_out_text& laid, argb color)
{
    // Only the pen colour is set; each line already carries its alignment, and origin moves all of
    // them.
    painter.setPen(qt::to_qcolor(color));
    for (const QTextLine& line : laid.shaped->lines)
        line.draw(&painter, laid.origin);
}

} // namespace

void graphics::draw_string(std::wstring_view text, const graphics_font& f, argb color, const rectf& layout,
                           const string_format& format)
{
    if (!m_impl->active())
        return;
    // Laying out reads only the painter's device, so it may come before prepare_text.
    const auto laid = lay_out(m_impl->painter->device(), text, f, m_impl->rendering, &layout, {}, format);
    if (!laid)
        return;
    m_impl->prepare_text();
    draw_laid_out(*m_impl->painter, *laid, color);
}

void graphics::draw_string(std::wstring_view text, const graphics_font& f, argb color, pointf origin,
                           const string_format& format)
{
    if (!m_impl->active())
        return;
    const auto laid = lay_out(m_impl->painter->device(), text, f, m_impl->rendering, nullptr, origin, format);
    if (!laid)
        return;
    m_impl->prepare_text();
    draw_laid_out(*m_impl->painter, *laid, color);
}

} // namespace vemi::platform
