/*
 * Creates the owner-drawn heading button of a stack page, with sizes scaled by the stack's scale.
 * set_position rebuilds the skin when the width may have changed.
 */
#include "viewer/page/oinfo_box_stack_toggle_button.h"

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "platform/control_messages.h"
#include "platform/font.h"

namespace vemi {

oinfo_box_stack_toggle_button::oinfo_box_stack_toggle_button(platform::window& parent, int id,
                                                             const std::wstring& title, double scale)
    : m_button(std::make_unique<gui_button>()), m_height(22 * scale), m_scale(scale)
{
    namespace ws = platform::ws;
    namespace bs = platform::bs;
    // The first square is a placeholder size, truncated (scale 1.25 gives 25); layout later gives
    // the real bounds.
    const int side = int(20 * scale);
    m_button->create_control(L"Button", title, ws::child | ws::visible | bs::flat | bs::owner_draw,
                             {0, 0, side, side}, parent.handle(), id);
    if (const std::optional<platform::font> f = parent.window_font())
        m_button->send_message(platform::wm::set_font, platform::wparam(&*f), 0);
    if (auto* dialog = dynamic_cast<gui_dialog*>(&parent))
        m_button->set_theme(dialog->get_theme());
    // The skin is built once the theme is known, so it uses the parent dialog's theme part.
    m_button->rebuild_skin();
}

oinfo_box_stack_toggle_button::~oinfo_box_stack_toggle_button()
{
    m_button->destroy();
}

void oinfo_box_stack_toggle_button::set_position(double x, double y, double width)
{
    const int before = m_button->client_rect().width();
    // The button overhangs each side by 5s: with scale 2, x 0 and width 200, it spans -10 to 210.
    m_button->set_position(int(x - 5 * m_scale), int(y), int(width + 10 * m_scale), int(m_height),
                           platform::swp_no_zorder);
    if (before != int(width))
        m_button->rebuild_skin();
}

void oinfo_box_stack_toggle_button::set_expanded(int expanded)
{
    m_button->set_pushed(expanded ? 1 : 0);
}

} // namespace vemi
