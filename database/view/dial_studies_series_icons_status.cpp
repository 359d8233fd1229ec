/*
 * Draws the status line itself instead of letting the system erase it. The pane keeps one solid
 * brush for the current look. It paints that brush and the top line on every paint, and hands the
 * same brush to the label and the dialog when they ask for colours. apply_theme reads five colours
 * from entries 20 to 24 of the theme's database values. set_alert rebuilds the brush when the look
 * changes, and set_status switches the look, sets the text and repaints at once.
 */
#include "database/view/dial_studies_series_icons_status.h"

#include "core/application.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "platform/dc.h"
#include "platform/message.h"
#include "platform/pen.h"

namespace vemi {

using namespace platform;

dial_studies_series_icons_status::dial_studies_series_icons_status(ostudies_series_icons_view_type_wnd_mfc& host)
    : dial_studies_series_icons_pane(host, template_id)
{
}

dial_studies_series_icons_status::~dial_studies_series_icons_status() = default;

bool dial_studies_series_icons_status::on_init_dialog()
{
    const bool result = gui_dialog::on_init_dialog();
    // If the label item is missing, the pane still paints, but set_status and get_status leave the
    // text out.
    m_label.subclass(item(label_id));
    if (m_label.is_window())
        m_label.set_text(L"");
    // The brush starts in the normal look, matching m_alert 0, with the header's default colours
    // until apply_theme runs.
    m_background = brush::solid(normal_background);
    invalidate(true);
    return result;
}

void dial_studies_series_icons_status::apply_theme()
{
    const auto& app = m_host.get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    if (!theme || !theme->database)
        return;
    const auto& v = theme->database->values;
    normal_background = colorref(v[20]);
    alert_background = colorref(v[21]);
    normal_text = colorref(v[22]);
    alert_text = colorref(v[23]);
    top_line = colorref(v[24]);
    // The brush is rebuilt for the current look so new theme colours show at once. look_changes is
    // counted only in set_alert.
    m_background = brush::solid(m_alert == 1 ? alert_background : normal_background);
    invalidate(true);
}

void dial_studies_series_icons_status::set_alert(int alert)
{
    // Returning early keeps look_changes counting real switches: calling set_alert(1) twice
    // rebuilds the brush once.
    if (alert == m_alert)
        return;
    // Only the value 1 selects the alert look. Any other value, such as 2, is stored but drawn
    // like 0.
    m_background = brush::solid(alert == 1 ? alert_background : normal_background);
    m_alert = alert;
    ++look_changes;
    invalidate(true);
}

void dial_studies_series_icons_status::set_status(const std::wstring& text, int alert)
{
    set_alert(alert);
    if (!m_label.is_window())
        return;
    m_label.set_text(text);
    // The label's screen rectangle is moved into the pane's coordinates so only the strip behind
    // the text is invalidated, with erase.
    const rect r = m_label.window_rect();
    const point p = screen_to_client({r.left, r.top});
    invalidate_rect({p.x, p.y, p.x + r.width(), p.y + r.height()}, true);
    m_label.invalidate(true);
    // Paints at once instead of waiting for the next paint message.
    update_now();
}

std::wstring dial_studies_series_icons_status::get_status() const
{
    return m_label.is_window() ? m_label.get_text() : std::wstring();
}

lresult dial_studies_series_icons_status::on_message(message& msg)
{
    switch (msg.number) {
    case wm::erase_background:
        // Reporting the erase as done skips the default erase; the paint case below fills the
        // whole client area itself.
        return 1;
    case wm::paint:
        // The background and the top line are painted with every paint: an
        // erase covers only the first area painted after an invalidation.
        if (msg.paint_dc) {
            const rect r = client_rect();
            msg.paint_dc->fill_solid_rect(r, m_background.color);
            pen p;
            p.color = top_line;
            // The old pen is kept and selected back after the line, so the device context is left
            // with its pen.
            const pen old = msg.paint_dc->select_pen(p);
            msg.paint_dc->move_to(0, 0);
            msg.paint_dc->line_to(r.width(), 0);
            msg.paint_dc->select_pen(old);
        }
        return 0;
    case wm::ctl_color_static:
        if (msg.w) {
            // For this message, w carries the label's device context. The text colour follows the
            // look, and the transparent mode lets the brush show behind the glyphs.
            auto* d = reinterpret_cast<dc*>(msg.w);
            d->set_text_color(m_alert == 1 ? alert_text : normal_text);
            d->set_bk_mode(background_mode::transparent);
            // The label shows the pane's own background.
            return lresult(&m_background);
        }
        break;
    case wm::ctl_color_dialog:
        // The dialog background uses the same brush as the label.
        return lresult(&m_background);
    case wm::size:
        if (m_label.is_window()) {
            const rect r = client_rect();
            // The label keeps 5-pixel margins: in a 300-pixel-wide pane it spans x 5 to 295.
            m_label.set_position(5, 0, r.width() - 10, r.height(), swp_no_zorder);
        }
        invalidate(true);
        break;
    default:
        break;
    }
    return dial_studies_series_icons_pane::on_message(msg);
}

} // namespace vemi
