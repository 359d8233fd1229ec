/*
 * Drives the start-up splash dialog. Opening creates it from its template and pumps the queue
 * briefly so it is seen. Initialisation loads the picture, fills both text rows from the
 * localisation table and fits them to the picture. The message handler paints black under the
 * picture and keeps the dialog open. Each start-up step calls present to repaint it, and the
 * version line comes from the shared version_text with the splash's own keys.
 */
#include "app/splash_screen.h"

#include "app/version_text.h"
#include "core/application.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "platform/application.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/resources.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vemi {

std::wstring splash_version_text(const application& app, const std::wstring& file_version,
                                 const std::wstring& build_date)
{
    return version_text(app, "DIAL_SPLASH_VERSION", "DIAL_SPLASH_BUILD", file_version, build_date);
}

splash_screen::splash_screen(std::shared_ptr<application> app) : m_app(std::move(app)) {}

splash_screen::~splash_screen()
{
    // Destroying the window here ties its lifetime to the object.
    destroy();
}

bool splash_screen::open()
{
    const auto t = platform::load_dialog_template(template_id);
    // Nothing is shown when the template resource does not load or the window does not build from
    // it.
    if (!t || !create_indirect(*t, {}))
        return false;
    show(platform::sw_show_na);
    // The display maps and exposes the window only through the queue: let it
    // come up before the start-up goes on, so that the splash is seen.
    if (auto* loop = platform::application::instance()) {
        // At 150 ms with 5 ms sleeps this makes about thirty passes over the queue.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(settle_ms);
        while (std::chrono::steady_clock::now() < end) {
            loop->process_pending_messages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

void splash_screen::present()
{
    if (!is_window())
        return;
    // Painting at once, instead of waiting for the queue, lets new row text show before the next
    // start-up step runs.
    invalidate(false);
    update_now();
    if (auto* loop = platform::application::instance())
        loop->process_pending_messages();
}

bool splash_screen::on_init_dialog()
{
    // The load may fail; painting then checks the width and leaves the window plain black.
    m_picture = platform::resources::load_bitmap("BITMAP", picture_id);
    platform::window* info = platform::window_from_handle(item(info_id));
    platform::window* version = platform::window_from_handle(item(version_id));
    // Without an application both rows keep the template's own text.
    if (m_app) {
        const localisation_table& table = m_app->get_localisation_table();
        if (info)
            info->set_text(table["DIAL_SPLASH_INIT"]);
        if (version)
            version->set_text(splash_version_text(*m_app, get_file_version(), get_build_date()));
    }
    // Only the size changes: the window keeps its position and stacking order.
    set_position(0, 0, picture_width, picture_height, platform::swp_no_move | platform::swp_no_zorder);
    if (info && version) {
        const platform::rect r = info->window_rect();
        const platform::point top_left = screen_to_client({r.left, r.top});
        const int left = top_left.x;
        const int top = top_left.y;
        // The template's row spans the picture less its margins; with this
        // font's dialog units it may reach past the picture: keep it inside.
        const int right = std::min(left + (r.right - r.left), picture_width - left);
        const int height = r.bottom - r.top;
        // Each row takes half the span less 10. For example, with the info row at left 10 and
        // width 600, right = min(610, 584) = 584 and h = 277, so info covers 10 to 287 and version
        // 302 to 579.
        const int h = (right - left) / 2 - 10;
        info->set_position(left, top, h, height, platform::swp_no_zorder);
        version->set_position(right - h - 5, top, h, height, platform::swp_no_zorder);
    }
    return false;
}

platform::lresult splash_screen::on_message(platform::message& msg)
{
    switch (msg.number) {
    case platform::wm::ctl_color_dialog:
        // Handing back the black brush paints the dialog background black.
        return platform::lresult(&m_black);
    case platform::wm::ctl_color_static: {
        if (auto* d = reinterpret_cast<platform::dc*>(msg.w)) {
            // A transparent background lets the light-grey text sit on the black fill, not on a
            // box of its own.
            d->set_bk_mode(platform::background_mode::transparent);
            d->set_text_color(0xDCDCDC);
        }
        return platform::lresult(&m_black);
    }
    case platform::wm::erase_background:
        // Reporting the background as erased is enough because the paint handler fills the whole
        // client area itself.
        return 1;
    case platform::wm::paint:
        if (msg.paint_dc) {
            // The fill comes first so that any area outside the picture, or the whole window when
            // no picture loaded, is black.
            msg.paint_dc->fill_solid_rect(client_rect(), 0);
            if (m_picture.width() > 0)
                msg.paint_dc->bit_blt(0, 0, m_picture.width(), m_picture.height(), m_picture, 0, 0);
        }
        return 0;
    case platform::wm::command:
        // Enter and Escape never close the splash.
        if ((msg.w & 0xFFFF) == 1 || (msg.w & 0xFFFF) == 2)
            return 0;
        return dialog::on_message(msg);
    default:
        return dialog::on_message(msg);
    }
}

} // namespace vemi
