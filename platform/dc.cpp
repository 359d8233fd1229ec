/*
 * Implements the drawing context on top of QPainter. Pen, brush, font, colours, origins and clip
 * are kept in dc::impl and only turn into painter calls when something is drawn. Contexts on the
 * same image share one painter through a process-wide registry keyed by the image's address. A
 * second context joins the active painter inside save/restore, and active() reapplies a context's
 * transform and clip whenever another context was the last to apply its own. Contexts over a
 * caller's painter save it and keep its world transform as their base. Text layouts are cached,
 * and one-pixel lines are stepped here pixel by pixel.
 */
#include "platform/dc_qt.h"
#include "platform/bitmap_qt.h"
#include "platform/font_qt.h"
#include "platform/region_qt.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace vemi::platform {

namespace {

QColor to_qcolor(colorref c) { return QColor(get_r(c), get_g(c), get_b(c)); }

QString to_qstring(std::wstring_view text)
{
    // The explicit length means the view needs no terminating null, and embedded nulls are kept.
    return QString::fromWCharArray(text.data(), qsizetype(text.size()));
}

// Half-open rect to the toolkit's (x, y, width, height) form.
QRect to_qrect(const rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// Solid, and any value outside the enumeration, falls through to SolidLine.
Qt::PenStyle to_qt_style(pen::style s)
{
    switch (s) {
    case pen::style::dash:
        return Qt::DashLine;
    case pen::style::dot:
        return Qt::DotLine;
    case pen::style::dash_dot:
        return Qt::DashDotLine;
    case pen::style::dash_dot_dot:
        return Qt::DashDotDotLine;
    case pen::style::null:
        return Qt::NoPen;
    case pen::style::solid:
        break;
    }
    return Qt::SolidLine;
}

// The toolkit pen for outlines.  One-pixel pens are cosmetic with flat caps,
// which leaves the end point of a line undrawn; wider pens are round-capped
// and round-joined.
QPen to_qpen(const pen& p)
{
    // A null pen draws no outline whatever its width.
    if (p.line_style == pen::style::null)
        return QPen(Qt::NoPen);
    QPen q(to_qcolor(p.color));
    q.setStyle(to_qt_style(p.line_style));
    // Widths of 1, 0 or less all give a width-0 cosmetic pen, which Qt draws one device pixel wide
    // under any transform.
    if (p.width <= 1) {
        q.setWidth(0);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
    } else {
        q.setWidth(p.width);
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    }
    return q;
}

QBrush to_qbrush(const brush& b)
{
    return b.hollow ? QBrush(Qt::NoBrush) : QBrush(to_qcolor(b.color));
}

// Qt's text flags for a draw_text format.  Vertical centring and bottom
// alignment apply to single lines only.
int qt_text_flags(unsigned format)
{
    // Centre wins over right when both are set. Word breaking is honoured only without
    // dt_singleline. For example, dt_singleline | dt_vcenter | dt_center gives TextShowMnemonic |
    // AlignHCenter | TextSingleLine | AlignVCenter.
    int flags = 0;
    if ((format & dt_noprefix) == 0)
        flags |= Qt::TextShowMnemonic;
    if (format & dt_expandtabs)
        flags |= Qt::TextExpandTabs;
    if (format & dt_center)
        flags |= Qt::AlignHCenter;
    else if (format & dt_right)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & dt_singleline) {
        flags |= Qt::TextSingleLine;
        if (format & dt_vcenter)
            flags |= Qt::AlignVCenter;
        else if (format & dt_bottom)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & dt_wordbreak)
            flags |= Qt::TextWordWrap;
    }
    return flags;
}

// Ends over-long lines with "..." (every line when lines are not wrapped).
QString elide_lines(const QString& text, const QFontMetrics& metrics, int width, int flags)
{
    // The mnemonic flag is passed on so that "&" prefixes are not counted in the measured width.
    const int mnemonic = flags & Qt::TextShowMnemonic;
    if (flags & Qt::TextSingleLine)
        return metrics.elidedText(text, Qt::ElideRight, width, mnemonic);
    // Each line-feed-separated line is elided on its own, so line breaks survive.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width, mnemonic);
    return lines.join(QLatin1Char('\n'));
}

// Box height used when measuring wrapped text, so that the height never cuts the layout short.
constexpr int unbounded = 1 << 20;

// What the laid-out place of a text in a box depends on.
struct text_box_key
{
    // Key fields: only the box's size is part of the key, not its position, so moved boxes hit the
    // same entry.
    QString text;
    QFont font;
    int flags = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const text_box_key&, const text_box_key&) = default;
};

// Found by argument-dependent lookup when QHash hashes the key. Every field that takes part in
// equality is hashed.
size_t qHash(const text_box_key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.flags, k.width, k.height);
}

// The rectangle `text` takes when drawn into `box` (QFontMetrics::
// boundingRect), remembered for recently drawn texts: lists repaint the same
// cells again and again, and laying a text out costs as much as drawing it.
// The place is relative to the box, so a box moved by whole pixels reuses it.
// Any thread.  The cache is never destroyed, so that no font is released
// after the application has gone.
QRect text_bounds(const QFontMetrics& metrics, const QFont& font, const QRect& box, int flags, const QString& text)
{
    // The hash is allocated and never deleted, so no QFont in it is destroyed during static
    // destruction.
    static std::mutex lock;
    static auto* cache = new QHash<text_box_key, QRect>();
    // Once 8192 entries are reached, the whole cache is cleared rather than evicting single
    // entries.
    constexpr qsizetype most = 8192;
    text_box_key key{text, font, flags, box.width(), box.height()};
    {
        std::lock_guard<std::mutex> hold(lock);
        // Entries are stored relative to the box. For example, a stored (2, 3, 40, 12) for a box
        // at (100, 50) is returned as (102, 53, 40, 12).
        if (const auto found = cache->constFind(key); found != cache->cend())
            return found->translated(box.topLeft());
    }
    // The lock is released while laying out, so other threads are not held up. Two threads missing
    // the same key both compute it, and the second insert overwrites the first with an equal
    // value.
    const QRect drawn = metrics.boundingRect(box, flags, text);
    std::lock_guard<std::mutex> hold(lock);
    if (cache->size() >= most)
        cache->clear();
    cache->insert(std::move(key), drawn.translated(-box.topLeft()));
    return drawn;
}

// On and off runs, in pixels, of one-pixel styled pens (empty: solid).
std::span<const int> cosmetic_pattern(pen::style style)
{
    // Run lengths alternate on and off, starting with on. For example, dash_dot is 9 on, 6 off, 3
    // on, 6 off.
    static constexpr int dash[] = {18, 6};
    static constexpr int dot[] = {3, 3};
    static constexpr int dash_dot[] = {9, 6, 3, 6};
    static constexpr int dash_dot_dot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case pen::style::dash:
        return dash;
    case pen::style::dot:
        return dot;
    case pen::style::dash_dot:
        return dash_dot;
    case pen::style::dash_dot_dot:
        return dash_dot_dot;
    default:
        // Solid and null pens get an empty pattern, which line_to treats as always on.
        return {};
    }
}

// The text as drawn with prefix processing: "&x" shows x (underlined), "&&" shows "&".
QString without_prefixes(const QString& text)
{
    // For example, "a&&b" becomes "a&b" and "&x" becomes "x". A lone "&" at the end is dropped.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        result.append(text[i]);
    }
    return result;
}

// For the shapes, which are drawn pixel-exact: saves the painter's state and
// turns anti-aliasing off; the state comes back when the scope ends.
class aliased_scope
{
public:
    // Save and restore pair up with this object's lifetime, so every early return still restores
    // the painter.
    explicit aliased_scope(QPainter& painter) : m_painter(painter)
    {
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    }
    ~aliased_scope() { m_painter.restore(); }
    aliased_scope(const aliased_scope&) = delete;
    aliased_scope& operator=(const aliased_scope&) = delete;

private:
    QPainter& m_painter;
};

} // namespace

// --- impl -------------------------------------------------------------------

QRect dc::impl::device_rect() const
{
    // With no painter or device the rect is empty. clip_box then returns an empty rect and
    // device_size returns 0 by 0.
    if (!painter || !painter->device())
        return {};
    return QRect(0, 0, painter->device()->width(), painter->device()->height());
}

const QFont& dc::impl::qfont()
{
    // The QFont is built on first use and rebuilt after select_font resets it.
    if (!realised_font)
        realised_font = qt::to_qfont(current_font);
    return *realised_font;
}

void dc::impl::apply()
{
    if (!is_active())
        return;
    // Claiming the shared painter's state makes any other context on the same image reapply its
    // own state in active() before drawing.
    if (share)
        share->state_owner = this;
    const QPoint d = offset();
    // The viewport and window offset is applied first and the base transform after it.
    painter->setWorldTransform(QTransform::fromTranslate(d.x(), d.y()) * base_transform);
    // The stored clip already has the offset added. Translating it by -d lets the world
    // transform's translation put it back in place.
    if (clip)
        painter->setClipRegion(clip->translated(-d));
    else
        painter->setClipping(false);
}

bool dc::impl::active()
{
    if (!is_active())
        return false;
    // Reapplies only when another context on the same painter applied its state last, so repeated
    // draws from one context cost nothing extra.
    if (share && share->state_owner != this)
        apply();
    return true;
}

void dc::impl::begin(QImage& target)
{
    image = &target;
    bool joined = false;
    share = qt::share_painter(target, joined);
    painter = share ? &share->painter : nullptr;
    borrowed = joined;
    // Joining an active painter saves its state, so end() can hand it back unchanged to the
    // context that started it.
    if (joined)
        painter->save();
    // Image contexts have no base transform beyond the offset.
    base_transform = QTransform();
    apply();
}

void dc::impl::end()
{
    // Restores only what begin or make_dc saved.
    if (borrowed && is_active())
        painter->restore();
    // Clearing ownership makes the next context that draws reapply its own state.
    if (share && share->state_owner == this)
        share->state_owner = nullptr;
    borrowed = false;
    // Dropping the last reference runs the deleter in share_painter, which ends painting on the
    // image.
    share.reset();
    painter = nullptr;
    image = nullptr;
}

// --- construction -----------------------------------------------------------

dc::dc(std::unique_ptr<impl> state) : m_impl(std::move(state)) {}

// end() runs for every dc, so a borrowed painter is always restored and an owned one released.
dc::~dc() { m_impl->end(); }

namespace qt {

namespace {

// The painters drawing into images now, by image.  Never destroyed, so that
// a painter let go during the program's exit still finds it.
struct painter_registry
{
    std::mutex lock;
    // Weak pointers keep the registry from holding painters alive. Entries lapse when the last
    // context lets go.
    std::unordered_map<const QImage*, std::weak_ptr<shared_painter>> painters;

    static painter_registry& instance()
    {
        // Allocated and never deleted, like the text cache.
        static auto* registry = new painter_registry();
        return *registry;
    }
};

} // namespace

std::shared_ptr<shared_painter> share_painter(QImage& image, bool& joined)
{
    joined = false;
    // A null image gets no painter, and the dc stays inactive.
    if (image.isNull())
        return nullptr;
    painter_registry& registry = painter_registry::instance();
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        const auto found = registry.painters.find(&image);
        if (found != registry.painters.end()) {
            // An expired entry, or a painter that is no longer active, falls through to a new
            // painter, which later replaces the entry.
            if (auto painting = found->second.lock(); painting && painting->painter.isActive()) {
                joined = true;
                return painting;
            }
        }
    }
    const QImage* key = &image;
    // The deleter runs once the last owner is gone. It erases the entry only if it is still
    // expired, because a newer painter for the same address may already have taken its place.
    std::shared_ptr<shared_painter> result(new shared_painter(), [key](shared_painter* p) {
        if (p->painter.isActive())
            p->painter.end();
        painter_registry& r = painter_registry::instance();
        {
            std::lock_guard<std::mutex> hold(r.lock);
            const auto found = r.painters.find(key);
            if (found != r.painters.end() && found->second.expired())
                r.painters.erase(found);
        }
        delete p;
    });
    // On failure the new shared_painter is destroyed, and its deleter tidies the registry.
    if (!result->painter.begin(&image))
        return nullptr;
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.painters[&image] = result;
    return result;
}

bool is_being_painted(const QImage& image)
{
    painter_registry& registry = painter_registry::instance();
    std::lock_guard<std::mutex> hold(registry.lock);
    const auto found = registry.painters.find(&image);
    // Only a still-live painter counts, so a lapsed entry reads as not painted.
    return found != registry.painters.end() && !found->second.expired();
}

namespace {
class toolkit_dc : public dc
{
public:
    explicit toolkit_dc(std::unique_ptr<impl> state) : dc(std::move(state)) {}
};
} // namespace

std::unique_ptr<dc> make_dc(QImage& target)
{
    auto result = std::make_unique<toolkit_dc>(std::make_unique<dc::impl>());
    result->native().begin(target);
    return result;
}

std::unique_ptr<dc> make_dc(QPainter& painter, bool printing)
{
    auto state = std::make_unique<dc::impl>();
    state->painter = &painter;
    // Marked borrowed so end() restores the caller's painter to the state saved here.
    state->borrowed = true;
    state->printing = printing;
    if (painter.isActive()) {
        painter.save();
        state->base_transform = painter.worldTransform();
        // Only an image device is remembered, which is what lets this context serve as a bit_blt
        // source.
        if (painter.device() && painter.device()->devType() == QInternal::Image)
            state->image = static_cast<QImage*>(painter.device());
    }
    auto result = std::make_unique<toolkit_dc>(std::move(state));
    result->native().apply();
    return result;
}

} // namespace qt

// --- state ------------------------------------------------------------------

bool dc::is_printing() const { return m_impl->printing; }

size dc::device_size() const
{
    const QRect r = m_impl->device_rect();
    return {r.width(), r.height()};
}

int dc::pixels_per_inch_y() const
{
    // Falls back to 96 when there is no painter or device.
    return m_impl->painter && m_impl->painter->device() ? m_impl->painter->device()->logicalDpiY() : 96;
}

// Each select_ and set_ call returns the previous value, so callers can put it back by selecting
// it again.
pen dc::select_pen(const pen& p) { return std::exchange(m_impl->current_pen, p); }
brush dc::select_brush(const brush& b) { return std::exchange(m_impl->current_brush, b); }

font dc::select_font(const font& f)
{
    font previous = std::exchange(m_impl->current_font, f);
    // Forces qfont() to rebuild the QFont for the new font.
    m_impl->realised_font.reset();
    return previous;
}

const pen& dc::current_pen() const { return m_impl->current_pen; }
const brush& dc::current_brush() const { return m_impl->current_brush; }
const font& dc::current_font() const { return m_impl->current_font; }
// Only the low 24 bits of a colour are kept.
colorref dc::set_text_color(colorref c) { return std::exchange(m_impl->text_color, c & 0xFFFFFF); }
colorref dc::text_color() const { return m_impl->text_color; }
colorref dc::set_bk_color(colorref c) { return std::exchange(m_impl->bk_color, c & 0xFFFFFF); }
colorref dc::bk_color() const { return m_impl->bk_color; }
background_mode dc::set_bk_mode(background_mode m) { return std::exchange(m_impl->bk_mode, m); }
background_mode dc::bk_mode() const { return m_impl->bk_mode; }
unsigned dc::set_text_align(unsigned flags) { return std::exchange(m_impl->text_align, flags); }
stretch_mode dc::set_stretch_mode(stretch_mode m) { return std::exchange(m_impl->stretch, m); }

point dc::set_window_org(point p)
{
    point previous = std::exchange(m_impl->window_org, p);
    // The new origin takes effect on the painter at once.
    m_impl->apply();
    return previous;
}

point dc::window_org() const { return m_impl->window_org; }

point dc::set_viewport_org(point p)
{
    point previous = std::exchange(m_impl->viewport_org, p);
    m_impl->apply();
    return previous;
}

point dc::viewport_org() const { return m_impl->viewport_org; }

point dc::offset_viewport_org(int dx, int dy)
{
    const point p = m_impl->viewport_org;
    // For example, an origin of (10, 5) with dx 3 and dy -2 becomes (13, 3), and (10, 5) is
    // returned.
    return set_viewport_org({p.x + dx, p.y + dy});
}

// --- clipping ---------------------------------------------------------------

void dc::select_clip_region(const region* r)
{
    // A null region removes clipping altogether.
    if (r)
        m_impl->clip = r->native().area;
    else
        m_impl->clip.reset();
    m_impl->apply();
}

void dc::intersect_clip_rect(const rect& r)
{
    // With no clip yet, starts from the whole device. The rect is shifted by the offset so it is
    // stored in the same coordinates as the clip.
    const QRegion current = m_impl->clip ? *m_impl->clip : QRegion(m_impl->device_rect());
    m_impl->clip = current.intersected(to_qrect(r).translated(m_impl->offset()));
    m_impl->apply();
}

void dc::exclude_clip_rect(const rect& r)
{
    const QRegion current = m_impl->clip ? *m_impl->clip : QRegion(m_impl->device_rect());
    m_impl->clip = current.subtracted(to_qrect(r).translated(m_impl->offset()));
    m_impl->apply();
}

rect dc::clip_box() const
{
    // The clip's bounding box is limited to the device and then shifted back into logical
    // coordinates. An empty result gives an empty rect.
    QRect box = m_impl->device_rect();
    if (m_impl->clip)
        box = m_impl->clip->boundingRect().intersected(box);
    if (box.isEmpty())
        return {};
    box.translate(-m_impl->offset());
    return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

// --- text -------------------------------------------------------------------

int dc::draw_text(std::wstring_view text, rect& r, unsigned format)
{
    // Empty text draws nothing and returns 0. With dt_calcrect it also shrinks r to zero size at
    // its top-left corner.
    impl& s = *m_impl;
    QString q = to_qstring(text);
    if (q.isEmpty()) {
        if (format & dt_calcrect) {
            r.right = r.left;
            r.bottom = r.top;
        }
        return 0;
    }
    const QFontMetrics metrics(s.qfont());
    int flags = qt_text_flags(format);
    // A negative width is clamped to 0.
    const int width = std::max(0, r.width());
    // Ellipsis is applied only when lines are not word-wrapped.
    if ((format & dt_end_ellipsis) && !(flags & Qt::TextWordWrap))
        q = elide_lines(q, metrics, width, flags);

    if (format & dt_calcrect) {
        int measured_width = 0, measured_height = 0;
        if (flags & Qt::TextWordWrap) {
            // Left alignment makes the measured rect start at r.left. A width of at least 1 gives
            // the wrapping a box to work in.
            const int measure_flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
            const QRect measured = metrics.boundingRect(QRect(r.left, r.top, std::max(width, 1), unbounded), measure_flags, q);
            measured_width = measured.width();
            measured_height = measured.height();
        } else {
            // Lines break at line feeds only; each is one font height.
            const QString shown = (flags & Qt::TextShowMnemonic) ? without_prefixes(q) : q;
            // A single line turns line feeds into spaces. Otherwise each line counts one font
            // height, so "ab\ncd" measures 2 * metrics.height() high.
            const QStringList lines = (flags & Qt::TextSingleLine) ? QStringList{QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' '))}
                                                                   : shown.split(QLatin1Char('\n'));
            for (const QString& line : lines)
                measured_width = std::max(measured_width, metrics.horizontalAdvance(line));
            measured_height = int(lines.size()) * metrics.height();
        }
        r.right = r.left + measured_width;
        r.bottom = r.top + measured_height;
        return measured_height;
    }

    const QRect box(r.left, r.top, width, std::max(0, r.height()));
    // The bounds are computed even when the dc is inactive, because the return value depends on
    // them.
    const QRect drawn = text_bounds(metrics, s.qfont(), box, flags, q);
    if (s.active()) {
        s.painter->save();
        // IntersectClip keeps the context's own clip in force inside the box.
        if (!(format & dt_noclip))
            s.painter->setClipRect(box, Qt::IntersectClip);
        // An opaque background fills only the rect the text covers, not the whole box.
        if (s.bk_mode == background_mode::opaque)
            s.painter->fillRect(drawn, to_qcolor(s.bk_color));
        s.painter->setFont(s.qfont());
        s.painter->setPen(to_qcolor(s.text_color));
        s.painter->drawText(box, flags, q);
        s.painter->restore();
    }
    // Centred or bottom single lines report the distance from r.top to the bottom of the text. For
    // example, a top of 10 and a drawn rect at 14 with height 12 return 16.
    if ((format & dt_singleline) && (format & (dt_vcenter | dt_bottom)))
        return drawn.top() + drawn.height() - r.top;
    return drawn.height();
}

void dc::text_out(int x, int y, std::wstring_view text)
{
    impl& s = *m_impl;
    const QString q = to_qstring(text);
    if (q.isEmpty() || !s.active())
        return;
    const QFontMetrics metrics(s.qfont());
    const int width = metrics.horizontalAdvance(q);
    int left = x;
    // Centre is tested as a whole mask before right. For example, a width of 50 at x = 100 starts
    // at 75.
    if ((s.text_align & ta_center) == ta_center)
        left = x - width / 2;
    else if (s.text_align & ta_right)
        left = x - width;
    // By default y is the top of the text. ta_bottom makes y the bottom of the descent.
    int baseline = y + metrics.ascent();
    if ((s.text_align & ta_baseline) == ta_baseline)
        baseline = y;
    else if (s.text_align & ta_bottom)
        baseline = y - metrics.descent();
    s.painter->save();
    if (s.bk_mode == background_mode::opaque)
        s.painter->fillRect(QRect(left, baseline - metrics.ascent(), width, metrics.height()), to_qcolor(s.bk_color));
    s.painter->setFont(s.qfont());
    s.painter->setPen(to_qcolor(s.text_color));
    s.painter->drawText(QPoint(left, baseline), q);
    s.painter->restore();
}

size dc::text_extent(std::wstring_view text) const
{
    const QFontMetrics metrics(m_impl->qfont());
    // The height is one line. Line feeds are not split here.
    return {metrics.horizontalAdvance(to_qstring(text)), metrics.height()};
}

text_metrics dc::get_text_metrics() const
{
    const QFontMetrics metrics(m_impl->qfont());
    const QFontInfo info(m_impl->qfont());
    text_metrics t;
    t.ascent = metrics.ascent();
    t.descent = metrics.descent();
    t.height = t.ascent + t.descent;
    // The leading above the glyphs is the height beyond the font's pixel size, and never less than
    // 0.
    t.internal_leading = std::max(0, t.height - info.pixelSize());
    t.external_leading = std::max(0, metrics.leading());
    t.ave_char_width = metrics.averageCharWidth();
    t.max_char_width = metrics.maxWidth();
    t.weight = m_impl->current_font.weight <= 0 ? 400 : m_impl->current_font.weight;
    return t;
}

// --- lines and shapes -------------------------------------------------------

point dc::move_to(int x, int y) { return std::exchange(m_impl->position, point{x, y}); }

void dc::line_to(int x, int y)
{
    impl& s = *m_impl;
    // The current position moves even when nothing is drawn.
    const point from = std::exchange(s.position, point{x, y});
    const pen& p = s.current_pen;
    if (!s.active() || p.line_style == pen::style::null)
        return;
    const aliased_scope scope(*s.painter);
    // Wider pens are drawn by Qt with round caps, so their end point is drawn.
    if (p.width > 1) {
        s.painter->setPen(to_qpen(p));
        s.painter->drawLine(QPoint(from.x, from.y), QPoint(x, y));
    } else {
        // One-pixel lines are stepped here so that the end point is left out
        // whichever way the line runs, and styled pens keep their pattern.
        const std::span<const int> pattern = cosmetic_pattern(p.line_style);
        QPolygon on, off;
        const int dx = std::abs(x - from.x), dy = std::abs(y - from.y);
        const int sx = x > from.x ? 1 : -1, sy = y > from.y ? 1 : -1;
        int error = dx - dy, cx = from.x, cy = from.y;
        std::size_t segment = 0;
        int left_in_segment = pattern.empty() ? 0 : pattern[0];
        // Takes max(dx, dy) steps from the start and never plots (x, y). For example, from (0, 0)
        // to (3, 1) it plots (0, 0), (1, 0) and (2, 1). A zero-length line plots nothing.
        for (int step = 0, steps = std::max(dx, dy); step < steps; ++step) {
            (segment % 2 == 0 ? on : off).append(QPoint(cx, cy));
            if (!pattern.empty() && --left_in_segment == 0) {
                segment = (segment + 1) % pattern.size();
                left_in_segment = pattern[segment];
            }
            const int twice = 2 * error;
            if (twice > -dy) {
                error -= dy;
                cx += sx;
            }
            if (twice < dx) {
                error += dx;
                cy += sy;
            }
        }
        // Gaps in a styled line are painted in the background colour only in opaque mode.
        // Otherwise they are left untouched.
        if (s.bk_mode == background_mode::opaque && !off.isEmpty()) {
            s.painter->setPen(QPen(to_qcolor(s.bk_color), 0));
            s.painter->drawPoints(off);
        }
        s.painter->setPen(QPen(to_qcolor(p.color), 0));
        s.painter->drawPoints(on);
    }
}

void dc::rectangle(const rect& r)
{
    impl& s = *m_impl;
    // Rects with no width or height draw nothing.
    if (!s.active() || r.width() < 1 || r.height() < 1)
        return;
    const aliased_scope scope(*s.painter);
    const pen& p = s.current_pen;
    if (p.line_style == pen::style::null) {
        // Without a pen the fill stops one pixel short on the right and bottom.
        if (!s.current_brush.hollow)
            s.painter->fillRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1), to_qbrush(s.current_brush));
    } else {
        // The fill is inset one pixel on every side so the outline covers the border. A
        // 2-pixel-wide rect gets no fill.
        if (!s.current_brush.hollow)
            s.painter->fillRect(QRect(r.left + 1, r.top + 1, r.width() - 2, r.height() - 2), to_qbrush(s.current_brush));
        s.painter->setPen(to_qpen(p));
        s.painter->setBrush(Qt::NoBrush);
        // A one-pixel outline of QRect(x, y, w, h) covers columns x to x + w.
        s.painter->drawRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
    }
}

void dc::ellipse(const rect& r)
{
    impl& s = *m_impl;
    if (!s.active() || r.width() < 1 || r.height() < 1)
        return;
    const aliased_scope scope(*s.painter);
    s.painter->setPen(to_qpen(s.current_pen));
    s.painter->setBrush(to_qbrush(s.current_brush));
    // Shrunk by one pixel like rectangle, so the outline stays inside r.
    s.painter->drawEllipse(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
}

void dc::polygon(std::span<const point> points)
{
    impl& s = *m_impl;
    if (!s.active() || points.size() < 2)
        return;
    QPolygon q;
    q.reserve(qsizetype(points.size()));
    for (const point& p : points)
        q.append(QPoint(p.x, p.y));
    const aliased_scope scope(*s.painter);
    s.painter->setPen(to_qpen(s.current_pen));
    s.painter->setBrush(to_qbrush(s.current_brush));
    // With odd-even filling, areas where the polygon overlaps itself alternate between filled and
    // unfilled.
    s.painter->drawPolygon(q, Qt::OddEvenFill);
}

void dc::fill_solid_rect(const rect& r, colorref c)
{
    // Like the toolkit this code was written against, filling with a solid
    // colour also makes that colour the background colour.
    impl& s = *m_impl;
    // The background colour changes even when nothing is drawn.
    s.bk_color = c & 0xFFFFFF;
    if (s.active() && !r.empty())
        s.painter->fillRect(to_qrect(r), to_qcolor(c));
}

void dc::fill_rect(const rect& r, const brush& b)
{
    impl& s = *m_impl;
    // A hollow brush or an empty rect fills nothing.
    if (s.active() && !r.empty() && !b.hollow)
        s.painter->fillRect(to_qrect(r), to_qbrush(b));
}

// --- copies -----------------------------------------------------------------

namespace {

bool copy_pixels(dc::impl& target, const QRect& to, const QImage& source, const QRect& from, bool smooth)
{
    // Returns false when nothing is copied: an inactive target, an empty rect on either side, or a
    // null source.
    if (!target.active() || to.width() < 1 || to.height() < 1 || from.width() < 1 || from.height() < 1 || source.isNull())
        return false;
    // Copying an image onto itself needs its own copy of the source first.
    const bool same = target.image && target.image->constBits() == source.constBits();
    const QImage piece = same ? source.copy(from) : QImage();
    target.painter->save();
    // Source composition replaces the target pixels, alpha included, instead of blending over
    // them.
    target.painter->setCompositionMode(QPainter::CompositionMode_Source);
    target.painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (same)
        target.painter->drawImage(to, piece, piece.rect());
    else
        target.painter->drawImage(to, source, from);
    target.painter->restore();
    return true;
}

} // namespace

bool dc::bit_blt(int x, int y, int width, int height, const dc& source, int source_x, int source_y)
{
    // Equal sizes mean no smoothing, so this is a plain copy.
    return stretch_blt(x, y, width, height, source, source_x, source_y, width, height);
}

bool dc::stretch_blt(int x, int y, int width, int height, const dc& source, int source_x, int source_y,
                     int source_width, int source_height)
{
    const impl& src = *source.m_impl;
    // A source context that is not drawing into an image cannot be copied from.
    if (!src.image)
        return false;
    // The source rect is shifted by the source context's own origins, so source_x and source_y are
    // in its logical coordinates.
    const QRect from = QRect(source_x, source_y, source_width, source_height).translated(src.offset());
    // Halftone smoothing is used only when the copy is actually scaled.
    const bool smooth = m_impl->stretch == stretch_mode::halftone && (width != source_width || height != source_height);
    return copy_pixels(*m_impl, QRect(x, y, width, height), *src.image, from, smooth);
}

bool dc::bit_blt(int x, int y, int width, int height, const bitmap& source, int source_x, int source_y)
{
    return stretch_blt(x, y, width, height, source, source_x, source_y, width, height);
}

bool dc::stretch_blt(int x, int y, int width, int height, const bitmap& source, int source_x, int source_y,
                     int source_width, int source_height)
{
    const bool smooth = m_impl->stretch == stretch_mode::halftone && (width != source_width || height != source_height);
    // Bitmap sources have no origins, so their coordinates are used as given.
    return copy_pixels(*m_impl, QRect(x, y, width, height), qt::image_of(source),
                       QRect(source_x, source_y, source_width, source_height), smooth);
}

} // namespace vemi::platform
