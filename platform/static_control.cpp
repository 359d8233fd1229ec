// The standard static class: a text label.

#include "platform/control.h"
#include "platform/control_behaviour.h"
#include "platform/dc.h"
#include "platform/host_widget.h"

namespace vemi::platform {
namespace {

// A label that paints its text and, only with ss::notify, tells its parent of clicks and double
// clicks.
class static_behaviour final : public control_behaviour
{
public:
    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        if (std::optional<lresult> r = handle_painting(host, msg))
            return r;
        switch (msg.number) {
        case wm::left_button_down:
            // Without ss::notify the press is still answered with 0, but the parent hears nothing.
            if (host.style & ss::notify)
                notify_command(host, stn::clicked);
            return 0;
        case wm::left_button_double_click:
            if (host.style & ss::notify)
                notify_command(host, stn::double_clicked);
            return 0;
        case wm::get_dialog_code:
            return dlgc::static_;
        // The text colour depends on the enabled state, so a change of state repaints the label.
        case wm::enable:
            host.update_content();
            return 0;
        default:
            return std::nullopt;
        }
    }

    void text_changed(host_widget& host) override { host.update_content(); }

private:
    void paint(host_widget& host, dc& d) override
    {
        const rect area{0, 0, host.width(), host.height()};
        d.select_font(control_font(host));
        // The defaults are set before the parent is asked, so the parent sees them and may replace
        // them. The fallback reads the dc's background colour after the parent's answer.
        d.set_text_color(host.isEnabled() ? rgb(0, 0, 0) : rgb(109, 109, 109));
        d.set_bk_color(rgb(240, 240, 240));
        d.set_bk_mode(background_mode::opaque);
        // The parent may choose the colours (it sets the dc's) and the brush.
        const colorref background = ask_control_colour(host, wm::ctl_color_static, d).value_or(d.bk_color());
        d.fill_solid_rect(area, background);
        // By default the text is left-aligned and wraps at word breaks.
        unsigned format = dt_wordbreak | dt_expandtabs;
        switch (host.style & ss::type_mask) {
        case ss::center:
            format |= dt_center;
            break;
        case ss::right:
            format |= dt_right;
            break;
        default:
            break;
        }
        if (host.style & ss::no_prefix)
            format |= dt_noprefix;
        if (host.style & ss::center_image)
            format = (format & ~dt_wordbreak) | dt_singleline | dt_vcenter;
        rect text_area = area;
        // The text is drawn over the area already filled, keeping the colours the parent may have
        // set.
        d.set_bk_mode(background_mode::transparent);
        d.draw_text(host.text, text_area, format);
    }
};

} // namespace

std::unique_ptr<control_behaviour> make_static_behaviour(host_widget&)
{
    return std::make_unique<static_behaviour>();
}

} // namespace vemi::platform
