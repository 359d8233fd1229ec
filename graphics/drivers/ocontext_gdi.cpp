/*
 * Keeps one target's drawing state, back buffer and text cache for the GDI driver. When the driver
 * binds a context, the back buffer is sized from the window's client rectangle or from the bitmap.
 * The driver draws into that buffer, and present copies it out. The text cache is a list of
 * entries, one per owner held weakly, in the order owners were first cached. Caching, trimming and
 * clearing first make this context the driver's current one.
 */
#include "graphics/drivers/ocontext_gdi.h"

#include "graphics/client_window.h"
#include "graphics/driver.h"
#include "graphics/driver_text.h"
#include "platform/bitmap.h"
#include "platform/memory_dc.h"
#include "platform/region.h"

#include <algorithm>
#include <cstring>

namespace vemi::graphics {

namespace {

// Equal when both share ownership, compared by control block rather than by address; an empty
// side, such as the lock of an expired owner, never matches.
bool same_owner(const std::shared_ptr<void>& a, const std::shared_ptr<void>& b)
{
    return a && b && !a.owner_before(b) && !b.owner_before(a);
}

// Copies the premultiplied back buffer into the target, dropping alpha for a
// 24-bit target (the picture over black).
void copy_pixels(platform::bitmap& from, platform::bitmap& to)
{
    // Only the overlap is copied: an 800x600 buffer into a 640x480 bitmap copies 640x480 pixels.
    const int width = std::min(from.width(), to.width());
    const int height = std::min(from.height(), to.height());
    if (width < 1 || height < 1 || !from.lock())
        return;
    // The source lock is released when the target cannot be locked, so neither stays locked.
    if (!to.lock()) {
        from.unlock();
        return;
    }
    const std::uint8_t* source = from.bits();
    std::uint8_t* target = to.bits();
    const int source_stride = from.stride(), target_stride = to.stride();
    // Strides may differ, so each row is addressed on its own; a target in any other format is
    // locked and released with nothing copied.
    if (to.format() == platform::pixel_format::bgra32_premultiplied) {
        for (int y = 0; y < height; ++y)
            std::memcpy(target + std::ptrdiff_t(y) * target_stride, source + std::ptrdiff_t(y) * source_stride,
                        std::size_t(width) * 4);
    } else if (to.format() == platform::pixel_format::bgr24) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = source + std::ptrdiff_t(y) * source_stride;
            std::uint8_t* t = target + std::ptrdiff_t(y) * target_stride;
            for (int x = 0; x < width; ++x, s += 4, t += 3) {
                // Takes b, g and r from each 4-byte source pixel and skips a.
                t[0] = s[0];
                t[1] = s[1];
                t[2] = s[2];
            }
        }
    }
    to.unlock();
    from.unlock();
}

} // namespace

// A window handle is preferred over the window object; the bitmap is held shared.
ocontext_gdi::ocontext_gdi(const std::shared_ptr<driver>& owner, const render_target& target)
    : driver_context(owner), m_window(target.handle ? target.handle : target.window.get()), m_bitmap(target.bitmap)
{
}

ocontext_gdi::~ocontext_gdi() = default;

// Returns the last set_size values; the back buffer is sized from the target itself, not from
// these.
void ocontext_gdi::get_size(double& width, double& height)
{
    width = m_width;
    height = m_height;
}

std::shared_ptr<driver_context> ocontext_gdi::get_delegate() { return nullptr; }

void ocontext_gdi::set_size(double width, double height)
{
    m_width = width;
    m_height = height;
}

void ocontext_gdi::set_option(int) {}

void ocontext_gdi::prepare_back_buffer()
{
    int width = 0, height = 0;
    // A window wins over a bitmap; a failed client-rect query leaves 0 x 0, which drops the back
    // buffer.
    if (m_window) {
        double x = 0, y = 0, w = 0, h = 0;
        if (m_window->get_client_rect(x, y, w, h)) {
            width = int(w);
            height = int(h);
        }
    } else if (m_bitmap) {
        width = m_bitmap->width();
        height = m_bitmap->height();
    }
    if (width < 1 || height < 1) {
        m_back_buffer.reset();
        return;
    }
    // An unchanged size keeps the buffer with its pixels and its clip region.
    if (m_back_buffer && m_back_buffer->target().width() == width && m_back_buffer->target().height() == height)
        return;
    m_back_buffer = std::make_unique<platform::memory_dc>(width, height);
    // A new dc starts without the clip, so the current clip is selected again.
    apply_clipping();
}

void ocontext_gdi::apply_clipping()
{
    if (!m_back_buffer)
        return;
    if (clipping) {
        const platform::region r(platform::rect{clip[0], clip[1], clip[2], clip[3]});
        m_back_buffer->select_clip_region(&r);
    } else {
        m_back_buffer->select_clip_region(nullptr);
    }
}

void ocontext_gdi::present()
{
    if (!m_back_buffer)
        return;
    platform::bitmap& frame = m_back_buffer->target();
    if (m_window) {
        // The window's dc is fetched at each present; without one, nothing is shown.
        const std::unique_ptr<platform::dc> client = m_window->get_dc();
        if (client)
            client->bit_blt(0, 0, frame.width(), frame.height(), frame, 0, 0);
    } else if (m_bitmap) {
        copy_pixels(frame, *m_bitmap);
    }
}

bool ocontext_gdi::bind_to_driver()
{
    const auto d = get_driver();
    if (!d)
        return false;
    // Binding also prepares the back buffer, so these cache calls can switch the driver's current
    // context and resize its buffer.
    if (d->get_context().get() != this)
        d->bind_context(shared_from_this());
    return true;
}

ocontext_gdi::cache_entry* ocontext_gdi::entry_of(const std::shared_ptr<void>& owner)
{
    // Linear scan: the first entry whose live owner shares ownership wins.
    for (cache_entry& e : m_cache)
        if (same_owner(e.owner.lock(), owner))
            return &e;
    return nullptr;
}

int ocontext_gdi::cache_text(const std::shared_ptr<driver_text>& text, const std::shared_ptr<void>& owner)
{
    if (!text || !bind_to_driver())
        return 0;
    cache_entry* entry = entry_of(owner);
    // A null owner never matches, so each such call adds an entry, which the next trim drops as
    // expired.
    if (!entry) {
        m_cache.push_back({{text}, owner});
        return 1;
    }
    const std::wstring wanted = text->get_text();
    // Only the text is compared, not the family or the size, so a second font for the same string
    // under one owner is refused.
    for (const auto& t : entry->texts)
        if (t->get_text() == wanted)
            return 0; // one object per text and owner
    entry->texts.push_back(text);
    return 1;
}

std::shared_ptr<driver_text> ocontext_gdi::find_cached_text(const std::shared_ptr<void>& owner,
                                                            const std::wstring& text, const std::wstring& family,
                                                            int size)
{
    // Unlike cache_text, this does not bind the context.
    cache_entry* entry = entry_of(owner);
    if (!entry)
        return nullptr;
    for (const auto& t : entry->texts) {
        std::wstring f;
        int s = 0;
        t->get_font(&f, &s);
        if (s == size && f == family && t->get_text() == text)
            return t;
    }
    return nullptr;
}

void ocontext_gdi::trim_text_cache()
{
    if (!bind_to_driver())
        return;
    // Entries stay in first-cached order, so the front is oldest: with limit 20 and 23 live
    // entries, the first 3 go. Adding texts to an existing entry does not make it newer.
    std::erase_if(m_cache, [](const cache_entry& e) { return e.owner.expired(); });
    if (m_cache.size() > m_cache_limit)
        m_cache.erase(m_cache.begin(), m_cache.begin() + std::ptrdiff_t(m_cache.size() - m_cache_limit));
}

void ocontext_gdi::clear_text_cache()
{
    if (!bind_to_driver())
        return;
    m_cache.clear();
}

void ocontext_gdi::set_text_cache_limit(unsigned limit)
{
    // Lowering the limit removes nothing until the next trim.
    if (limit >= 1 && limit <= 9999)
        m_cache_limit = limit;
}

// No keyed or named objects; these return empty or 0.
std::shared_ptr<object> ocontext_gdi::get_object(int) { return nullptr; }
std::shared_ptr<object> ocontext_gdi::get_named_object(const std::wstring&) { return nullptr; }
int ocontext_gdi::query_option(int) { return 0; }

// A fixed limit, whatever the target's size.
void ocontext_gdi::get_max_image_size(int& width, int& height)
{
    width = 8192;
    height = 8192;
}

int ocontext_gdi::get_state() { return 0; }
int ocontext_gdi::query_value(int) { return 0; }
void ocontext_gdi::flush() {}

} // namespace vemi::graphics
