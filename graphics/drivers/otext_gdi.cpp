/*
 * Holds a string with its font, colour, size limits, alignment and box flag, and draws it with the
 * platform graphics of the GDI driver's drawable context. Setters record values and raise m_dirty
 * when the change can alter the measurement. get_size and draw_laid_out call lay_out lazily;
 * lay_out measures the text, rounds the extents through round_text_extent, clamps them to the
 * limits and clears m_dirty. Drawing positions the text around the model origin from the measured
 * and truncated widths, and clips to the layout box whenever a limit is set.
 */
#include "graphics/drivers/otext_gdi.h"

#include "graphics/drivers/drawing_frame.h"
#include "graphics/drivers/ocontext_gdi.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/drivers/text_measure.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/memory_dc.h"

#include <optional>

namespace vemi::graphics {

namespace {

constexpr std::wstring_view bold_suffix = L" Bold";
constexpr float unbounded_side = 10000.0f;

// Answers null for a driver that is not an odriver_gdi, so callers measure or draw nothing on
// other drivers.
ocontext_gdi* drawable(const std::shared_ptr<driver>& d)
{
    auto* gdi = dynamic_cast<odriver_gdi*>(d.get());
    return gdi ? gdi->drawable_context() : nullptr;
}

} // namespace

otext_gdi::otext_gdi(const std::wstring& family, int size, const std::wstring& text) : m_text(text), m_size(size)
{
    set_font(family, size);
}

otext_gdi::~otext_gdi() = default;

void otext_gdi::set_text(const std::wstring& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_dirty = 1;
}

std::wstring otext_gdi::get_text() { return m_text; }

void otext_gdi::set_color(double r, double g, double b)
{
    m_color[0] = r;
    m_color[1] = g;
    m_color[2] = b;
}

void otext_gdi::set_color_bytes(int r, int g, int b) { set_color(r / 255.0, g / 255.0, b / 255.0); }

void otext_gdi::get_color(double& r, double& g, double& b)
{
    r = m_color[0];
    g = m_color[1];
    b = m_color[2];
}

void otext_gdi::get_color_bytes(int& r, int& g, int& b)
{
    // Truncates rather than rounds, and draw_laid_out takes its colour bytes from here.
    r = int(m_color[0] * 255.0);
    g = int(m_color[1] * 255.0);
    b = int(m_color[2] * 255.0);
}

// A new limit re-measures when it may clamp the text, or when the old one may
// have clamped it.
void otext_gdi::set_max_size(double width, double height)
{
    // Example: a text measured 120 wide under a limit of 100 has m_measured_width 100, so raising
    // the limit to 150 re-measures through limit >= measured; with no old limit and a new one of
    // 200 nothing is marked.
    auto update = [this](double& limit, double value, double measured) {
        if (value == limit)
            return;
        if ((value != 0 && value < measured) || (limit != 0 && limit >= measured))
            m_dirty = 1;
        limit = value;
    };
    update(m_max_width, width, m_measured_width);
    update(m_max_height, height, m_measured_height);
}

void otext_gdi::get_max_size(double& width, double& height)
{
    width = m_max_width;
    height = m_max_height;
}

int otext_gdi::get_size(const std::shared_ptr<driver>& d, double& width, double& height)
{
    ocontext_gdi* c = drawable(d);
    // Without a drawable context the outputs are left untouched and 0 is answered.
    if (!c)
        return 0;
    if (m_dirty) {
        // Measures on a graphics over the back buffer with the same rendering hint draw_laid_out
        // uses, without clipping, so the reported size matches what is drawn.
        platform::graphics g(*c->back_buffer());
        g.set_text_rendering(m_plain ? platform::text_rendering::system_default
                                     : platform::text_rendering::antialias_grid_fit);
        lay_out(g, false);
    }
    width = m_measured_width;
    height = m_measured_height;
    return 1;
}

void otext_gdi::set_alignment(int alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    if (m_max_width > 0 && m_max_width < m_measured_width)
        m_dirty = 1;
}

int otext_gdi::get_alignment() { return m_alignment; }

void otext_gdi::set_use_box(int use_box)
{
    if (use_box == m_use_box)
        return;
    m_use_box = use_box;
    m_dirty = 1;
}

int otext_gdi::get_use_box() { return m_use_box; }

void otext_gdi::set_plain_rendering(int plain)
{
    m_plain = plain;
    m_dirty = 1;
}

int otext_gdi::get_plain_rendering() { return m_plain; }

// "<family> Bold" selects the bold style of <family>.  The family goes
// through the platform's mapping of desktop family names; one that is still
// not installed is replaced by the default family, so that the text is
// measured and drawn rather than lost.
void otext_gdi::set_font(const std::wstring& family, int size)
{
    m_family = family;
    m_size = size;
    m_dirty = 1;
    std::wstring base = family;
    platform::font_style style = platform::font_style::regular;
    // Strips the suffix only at the very end, e.g. "Sans Bold" becomes family "Sans" in bold
    // style.
    if (base.size() >= bold_suffix.size() && base.ends_with(bold_suffix)) {
        base.resize(base.size() - bold_suffix.size());
        style = platform::font_style::bold;
    }
    m_font = platform::graphics_font{platform::installed_family(base), float(size), style};
    // Only the family is swapped, so the size and style chosen above stay.
    if (!m_font.is_available())
        m_font.family = default_family;
}

void otext_gdi::get_font(std::wstring* family, int* size)
{
    if (family)
        *family = m_family;
    if (size)
        *size = m_size;
}

void otext_gdi::prepare(const render_request&) {}

void otext_gdi::lay_out(platform::graphics& g, bool clip)
{
    float box_width = m_max_width > 0 ? float(m_max_width) : 0.0f;
    float box_height = m_max_height > 0 ? float(m_max_height) : 0.0f;
    // A single limit leaves the other side at unbounded_side, and the box is centred on the origin
    // like the drawn text.
    if (box_width > 0 || box_height > 0) {
        if (box_width == 0)
            box_width = unbounded_side;
        if (box_height == 0)
            box_height = unbounded_side;
        m_layout_box = {-box_width / 2, -box_height / 2, box_width, box_height};
        if (clip)
            g.set_clip(m_layout_box);
    } else {
        m_layout_box = {};
    }

    std::optional<platform::rectf> bounds;
    if (box_effective()) {
        if (m_max_width > 0 && m_max_height > 0)
            bounds = g.measure_string(m_text, m_font, platform::rectf{0, 0, float(m_max_width), float(m_max_height)});
        else
            bounds = platform::rectf{};
    } else {
        bounds = g.measure_string(m_text, m_font, platform::pointf{0, 0});
    }
    const platform::rectf b = bounds.value_or(platform::rectf{});
    // Example: 80.6 gives measured 81 and text width 80; only the measured extents are clamped to
    // the limits below, the text extents keep the unclamped truncation.
    const text_extent w = round_text_extent(b.width);
    const text_extent h = round_text_extent(b.height);
    m_measured_width = w.measured;
    m_measured_height = h.measured;
    m_text_width = w.truncated;
    m_text_height = h.truncated;
    if (m_max_width > 0 && m_max_width < m_measured_width)
        m_measured_width = m_max_width;
    if (m_max_height > 0 && m_max_height < m_measured_height)
        m_measured_height = m_max_height;
    m_dirty = 0;
}

void otext_gdi::draw(const std::shared_ptr<driver>& d, render_info& info)
{
    draw_in_frame(drawable(d), info, nullptr, true, [&](platform::graphics& g, double) { draw_laid_out(g); });
}

void otext_gdi::draw_laid_out(platform::graphics& g)
{
    g.set_text_rendering(m_plain ? platform::text_rendering::system_default
                                 : platform::text_rendering::antialias_grid_fit);
    if (m_dirty)
        lay_out(g, true);
    else if (m_layout_box.width > 0 || m_layout_box.height > 0)
        g.set_clip(m_layout_box);
    // A text under one pixel in either extent draws nothing.
    if (m_measured_width < 1 || m_measured_height < 1)
        return;

    const double W = m_measured_width, H = m_measured_height, TW = m_text_width;
    double x = 0, y = -H / 2;
    // Alignment 1 (and any box) centres the measured width, 2 ends the text at W/2, 0 centres the
    // truncated width, other values start at the origin with y 0; e.g. W 100, TW 80, alignment 2
    // gives x = -30, spanning -30..50.
    if (box_effective() || m_alignment == 1)
        x = -W / 2;
    else if (m_alignment == 2)
        x = W / 2 - TW;
    else if (m_alignment == 0)
        x = -TW / 2;
    else
        y = 0;
    int r = 0, gr = 0, b = 0;
    get_color_bytes(r, gr, b);
    // Full alpha; the components come from get_color_bytes, so 0.5 gives 127.
    const platform::argb colour = platform::make_argb(255, std::uint8_t(r), std::uint8_t(gr), std::uint8_t(b));
    if (box_effective())
        g.draw_string(m_text, m_font, colour,
                      platform::rectf{float(x), float(y), float(m_max_width), float(m_max_height)});
    else
        g.draw_string(m_text, m_font, colour, platform::pointf{float(x), float(y)});
}

int otext_gdi::get_state() { return 0; }
std::shared_ptr<object> otext_gdi::create_aux_object() { return nullptr; }

} // namespace vemi::graphics
