/*
 * Paints a static label itself in colours from its theme part. On its first paint the label adopts
 * the parent gui_dialog's part and loads its colours through set_highlight. It then fills its area
 * with the highlight background or copies the dialog background under it, and draws the text in a
 * format derived from its style. set_highlight may run before any part is known: it then only
 * stores the state, and the first paint applies it. Background erasing is answered without
 * drawing, so only paint draws.
 */
#include "gui/gui_static.h"

#include "gui/gui_dialog.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"

namespace vemi {

gui_static::gui_static() = default;
gui_static::~gui_static() = default;

void gui_static::set_highlight(int state)
{
    m_highlight = state;
    if (!m_theme)
        return;
    // Text takes entry 5 when highlighted and 0 otherwise; the background changes only when
    // highlighted, since only the highlighted paint uses it.
    m_text_color = m_theme->get_color(state ? 5 : 0);
    if (state)
        m_background = m_theme->get_color(4);
    m_disabled_text_color = m_theme->get_color(1);
}

void gui_static::set_text(const std::wstring& text)
{
    control::set_text(text);
    if (!is_window())
        return;
    // The parent's area under the label is repainted at once, so the dialog background is redrawn
    // before the transparent label draws over it; without this the old text would show through.
    if (platform::window* p = platform::window_from_handle(parent())) {
        p->invalidate_rect(owner_drawing::rect_in_parent(*this, 0), true);
        p->update_now();
    }
    invalidate(true);
}

unsigned gui_static::text_format() const
{
    // The text's own lines, and words wrapped at the label's width for the
    // left, centred and right-aligned kinds, as the system's labels do.
    unsigned format = platform::dt_expandtabs;
    // The mask keeps only the label's type bits, so exactly one alignment case can match.
    switch (style() & platform::ss::type_mask) {
    case platform::ss::left:
        format |= platform::dt_wordbreak;
        break;
    case platform::ss::center:
        format |= platform::dt_center | platform::dt_wordbreak;
        break;
    case platform::ss::right:
        format |= platform::dt_right | platform::dt_wordbreak;
        break;
    default:
        break;
    }
    if (style() & platform::ss::no_prefix)
        format |= platform::dt_noprefix;
    return format;
}

platform::size gui_static::measure_text(platform::dc& d, const std::wstring& text) const
{
    platform::rect r{0, 0, 0, 0};
    // Word breaking is removed so lines break only at line feeds; dt_calcrect makes draw_text grow
    // r from 0 by 0 to the text's extent instead of drawing, so a single 40-pixel line gives {40,
    // line height}.
    d.draw_text(text, r, (text_format() & ~unsigned(platform::dt_wordbreak)) | platform::dt_calcrect);
    return {r.width(), r.height()};
}

void gui_static::paint(platform::dc& d)
{
    // The label takes its dialog's part and colours the first time it paints.
    gui_dialog* parent = parent_gui_dialog(handle());
    // The part is adopted only while none is set, so a part given through set_theme is kept.
    if (!m_theme && parent && parent->get_theme()) {
        m_theme = parent->get_theme();
        set_highlight(m_highlight);
    }
    const platform::rect area = client_rect();
    if (m_highlight) {
        d.fill_solid_rect(area, m_background);
    } else {
        // Transparent: the dialog's background under the label.
        std::unique_ptr<platform::bitmap> piece = owner_drawing::background_piece(*this, 0);
        // Without a background piece the parent's solid colour is used; without a parent nothing
        // is filled.
        if (piece)
            d.bit_blt(0, 0, piece->width(), piece->height(), *piece, 0, 0);
        else if (parent)
            d.fill_solid_rect(area, parent->get_background_color());
    }
    d.select_font(window_font().value_or(platform::default_gui_font()));
    d.set_bk_mode(platform::background_mode::transparent);
    // A highlighted label keeps the normal text colour even when disabled.
    d.set_text_color(m_highlight || is_enabled() ? m_text_color : m_disabled_text_color);
    platform::rect text_area = area;
    d.draw_text(get_text(), text_area, text_format());
}

platform::lresult gui_static::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::erase_background:
        // Reporting the background as erased keeps the default erase from painting over the label;
        // paint covers the whole client area itself.
        return 1;
    case wm::paint:
        // Without a paint DC nothing is drawn, but the message is still reported as handled.
        if (msg.paint_dc)
            paint(*msg.paint_dc);
        return 0;
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
