/*
 * Tracks a splitter drag for a page dialog. press creates a thin grey child window as the moving
 * bar and captures the mouse, and mouse moves slide the bar. The button release tears it down,
 * releases capture and passes the press and release x to finish_splitter_drag. end_drag is the
 * common teardown and is also used when capture is lost or Escape cancels; neither of those paths
 * calls finish_splitter_drag. Every message then reaches gui_dialog::on_message unless a case
 * returns early.
 */
#include "gui/splitter_dialog.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "platform/input.h"
#include "platform/message.h"

namespace vemi {

splitter_dialog::splitter_dialog(int template_id, bool escape_cancels)
    : gui_dialog(template_id), m_escape_cancels(escape_cancels)
{
}

splitter_dialog::~splitter_dialog() = default;

bool splitter_dialog::press(int x, int y)
{
    if (m_dragging || !on_splitter(x, y))
        return false;
    m_dragging = true;
    m_press_x = x;
    platform::window_create_params params;
    params.parent = handle();
    // The bar spans x - 2 to x, from splitter_top to the client bottom; a press at x = 150 gives a
    // bar from 148 to 150.
    params.position = {x - 2, splitter_top(), x, client_rect().height()};
    params.visible = true;
    params.background = platform::rgb(140, 140, 140);
    m_tracker.create(params);
    set_capture();
    return true;
}

void splitter_dialog::end_drag()
{
    m_dragging = false;
    if (m_tracker.is_window())
        m_tracker.destroy();
}

platform::lresult splitter_dialog::on_message(platform::message& msg)
{
    switch (msg.number) {
    case platform::wm::left_button_down:
        // The result is ignored, and the press still reaches gui_dialog.
        press(msg.position.x, msg.position.y);
        break;
    case platform::wm::left_button_up:
        if (m_dragging) {
            // m_dragging is cleared before release_capture, so a capture_changed that follows
            // finds no drag and does nothing.
            end_drag();
            const int x = msg.position.x;
            platform::release_capture();
            finish_splitter_drag(m_press_x, x);
            return 0;
        }
        break;
    case platform::wm::mouse_move:
        if (m_dragging && m_tracker.is_window())
            m_tracker.move_to(msg.position.x - 2, splitter_top());
        break;
    case platform::wm::capture_changed:
        if (m_dragging)
            end_drag();
        break;
    case platform::wm::key_down:
        if (m_escape_cancels && m_dragging && msg.virtual_key == platform::input::vk::escape) {
            end_drag();
            platform::release_capture();
            return 0;
        }
        break;
    case platform::wm::set_cursor: {
        const platform::point p = screen_to_client(platform::get_cursor_pos());
        if (m_dragging || on_splitter(p.x, p.y)) {
            const auto app = splitter_application();
            const auto cursors = app ? app->get_cursor_manager() : nullptr;
            // Without an application, a cursor manager or that cursor, the default cursor handling
            // runs.
            if (const auto c = cursors ? cursors->find_by_id(L"MOVE_WE") : nullptr) {
                c->set_current();
                return 1;
            }
        }
        break;
    }
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
