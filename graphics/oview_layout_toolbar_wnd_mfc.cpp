/*
 * Binds the toolbar strip to a dialog built from its template. The private dialog class owns three
 * button controls, attaches them to the template's items, gives the picture buttons their bitmaps
 * and the caption a bold font, places them through control_rect and paints a dark line along the
 * bottom. Button clicks travel from the dialog's message handler back to the strip's on_command.
 * The strip drives theme and placement through the dialog once that dialog exists.
 */
#include "graphics/oview_layout_toolbar_wnd_mfc.h"

#include "core/application.h"
#include "graphics/view_layout_node_wnd.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/message.h"

#include <array>
#include <optional>

namespace vemi::graphics {

namespace {

constexpr platform::colorref bottom_line_colour = platform::rgb(64, 64, 64);

// The strip's dialog: binds the three buttons, paints the bottom line and
// hands button presses to the strip.
class dial_view_layout_toolbar final : public gui_dialog
{
public:
    explicit dial_view_layout_toolbar(std::shared_ptr<application> app)
        : gui_dialog(oview_layout_toolbar_wnd_mfc::template_id), m_application(std::move(app))
    {
    }

    // Moves the buttons to their places for the current client size.
    void place_controls()
    {
        const platform::rect client = client_rect();
        for (auto& [button, id] : buttons()) {
            wnd_rect r;
            // Buttons missing from the template have no window and are skipped; the flags move and
            // size them without changing z-order or activation.
            if (button->is_window() && oview_layout_toolbar_wnd::control_rect(id, client.width(), client.height(), r))
                button->set_position(int(r.x), int(r.y), int(r.width), int(r.height),
                                     platform::swp_no_zorder | platform::swp_no_activate);
        }
    }

    // The theme's toolbar skin (the same for the active and inactive look).
    void apply_theme()
    {
        // Without an application, theme or viewer part, the dialog and its buttons get a null
        // theme.
        gui_theme* theme = m_application ? m_application->get_current_theme() : nullptr;
        set_theme(theme && theme->viewer ? theme->viewer->toolbar : nullptr);
        for (auto& [button, id] : buttons())
            if (button->is_window()) {
                // Each button takes the dialog's theme and rebuilds its skin so the change shows.
                button->set_theme(get_theme());
                button->rebuild_skin();
            }
    }

    platform::lresult on_message(platform::message& msg) override
    {
        namespace wm = platform::wm;
        if (msg.number == wm::erase_background) {
            // The base erases first, so the bottom line painted next is not covered.
            const platform::lresult r = gui_dialog::on_message(msg);
            if (msg.paint_dc) {
                const platform::rect client = client_rect();
                // Fills only the last client row: a client 120 high gives the band from 119 to
                // 120.
                msg.paint_dc->fill_solid_rect({0, client.bottom - 1, client.right, client.bottom}, bottom_line_colour);
            }
            return r;
        }
        if (msg.number == wm::command && platform::command_code(msg) == platform::bn::clicked) {
            const int id = platform::command_id(msg);
            // Only close and maximize clicks go to the strip, and the caption click falls through
            // to the base handler; a handled click answers 0 even when no strip is found.
            if (id == oview_layout_toolbar_wnd::close_button || id == oview_layout_toolbar_wnd::maximize_button) {
                if (auto* strip = dynamic_cast<oview_layout_toolbar_wnd*>(get_logic_window()))
                    strip->on_command(id);
                return 0;
            }
        }
        return gui_dialog::on_message(msg);
    }

protected:
    void do_data_exchange() override
    {
        // Only controls present in the dialog get attached; the rest stay without a window, which
        // is what the is_window checks elsewhere test.
        for (auto& [button, id] : buttons())
            if (const platform::window_handle h = item(id))
                button->subclass(h);
    }

    bool on_init_dialog() override
    {
        gui_dialog::on_init_dialog();
        // Each picture button is paired with its normal bitmap id; the pressed bitmap is the next
        // id.
        const std::array<std::pair<gui_button*, int>, 2> pictures{{{&m_close, 1244}, {&m_maximize, 1246}}};
        for (const auto& [button, normal] : pictures) {
            const auto plain = load_bitmap_from_resource(normal, "BITMAP");
            // Slots 0, 2 and 4 share one bitmap, and slot 3 is left as it was.
            button->icons[0] = plain; // normal
            button->icons[1] = load_bitmap_from_resource(normal + 1, "BITMAP"); // pressed
            button->icons[2] = plain; // disabled
            button->icons[4] = plain; // focused
        }
        if (m_caption.is_window()) {
            // A copy of the dialog's font, or the default GUI font when the dialog has none, made
            // bold with weight 700.
            platform::font bold = window_font().value_or(platform::default_gui_font());
            bold.weight = 700;
            m_caption.send_message(platform::wm::set_font, platform::wparam(&bold), 0);
        }
        apply_theme();
        return false;
    }

private:
    // Fixed order close, maximize, caption; the pointers are to this dialog's own members and stay
    // valid as long as the dialog.
    std::array<std::pair<gui_button*, int>, 3> buttons()
    {
        return {{{&m_close, oview_layout_toolbar_wnd::close_button},
                 {&m_maximize, oview_layout_toolbar_wnd::maximize_button},
                 {&m_caption, oview_layout_toolbar_wnd::caption_button}}};
    }

    std::shared_ptr<application> m_application;
    gui_button m_close;
    gui_button m_maximize;
    gui_button m_caption;
};

} // namespace

oview_layout_toolbar_wnd_mfc::~oview_layout_toolbar_wnd_mfc() = default;

int oview_layout_toolbar_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    // A parent that is not a base_wnd reaches create_in as empty.
    const auto parent_wnd = std::dynamic_pointer_cast<base_wnd>(parent);
    // The dialog gets the strip's application for its theme lookup, and a nonzero show becomes
    // true.
    return create_in(parent_wnd, std::make_unique<dial_view_layout_toolbar>(m_application), flag, show != 0, nullptr,
                     template_id);
}

void oview_layout_toolbar_wnd_mfc::on_init()
{
    oview_layout_toolbar_wnd::on_init();
}

void oview_layout_toolbar_wnd_mfc::set_active(int active, int redraw)
{
    // Unchanged values return early, so the theme is reapplied and the strip redrawn only on a
    // real change.
    if (active == m_active)
        return;
    oview_layout_toolbar_wnd::set_active(active, redraw);
    // Before the dialog exists, only the value is stored.
    if (auto* dialog = dynamic_cast<dial_view_layout_toolbar*>(get_dialog())) {
        dialog->apply_theme();
        if (redraw)
            invalidate();
    }
}

void oview_layout_toolbar_wnd_mfc::layout_controls()
{
    // Does nothing until the dialog exists, so on_init or on_size before creation places nothing.
    if (auto* dialog = dynamic_cast<dial_view_layout_toolbar*>(get_dialog()))
        dialog->place_controls();
}

std::shared_ptr<oview_layout_toolbar_wnd> create_layout_toolbar_wnd(const std::shared_ptr<view_layout_node_wnd>& cell)
{
    // Without a cell the strip gets no application, so apply_theme later finds no theme.
    return std::make_shared<oview_layout_toolbar_wnd_mfc>(cell ? cell->get_application() : nullptr, cell);
}

} // namespace vemi::graphics
