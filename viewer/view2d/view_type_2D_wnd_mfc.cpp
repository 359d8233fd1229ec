/*
 * Puts the 2D view on a dialog with a black background and, where possible, gives its container a
 * child window of its own. make_container tries that child window first and otherwise falls back
 * to the base container, which draws into the view's window. m_own is set only when the child
 * window exists, so has_container_window, fit_container, on_size and activate use it to choose
 * between the child window and the base behaviour. The dialog passes paint messages on to
 * on_paint_message only while there is no child window.
 */
#include "viewer/view2d/view_type_2D_wnd_mfc.h"

#include "gui/gui_dialog.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/ocontainer_wnd_mfc.h"

namespace vemi {

namespace {

// The dialog of a 2D view: after the default painting the view has the
// container draw the image boxes, unless the container paints a window of
// its own.
class dial_view_type_2D final : public gui_dialog
{
public:
    dial_view_type_2D() : gui_dialog(view_type_2D_wnd_mfc::template_id) {}

    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::paint) {
            // The default painting runs first, so the container draws over the dialog's background
            // instead of being painted over.
            const platform::lresult r = gui_dialog::on_message(msg);
            if (auto* view = dynamic_cast<view_type_2D_wnd_mfc*>(get_logic_window());
                view && !view->has_container_window())
                view->on_paint_message();
            return r;
        }
        return gui_dialog::on_message(msg);
    }
};

} // namespace

view_type_2D_wnd_mfc::view_type_2D_wnd_mfc(std::shared_ptr<application> app, const std::weak_ptr<view_type_2D>& type)
    : view_type_2D_wnd(std::move(app), type)
{
}

view_type_2D_wnd_mfc::~view_type_2D_wnd_mfc() = default;

int view_type_2D_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    // The dialog is created from the same template id that its constructor was given.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_view_type_2D>(), flag,
                     show != 0, nullptr, template_id);
}

void view_type_2D_wnd_mfc::on_init()
{
    view_type_2D_wnd::on_init();
    if (auto* dialog = dynamic_cast<gui_dialog*>(get_dialog()))
        dialog->set_background_color(platform::rgb(0, 0, 0), false);
}

std::shared_ptr<graphics::container_wnd> view_type_2D_wnd_mfc::make_container(
    const std::shared_ptr<graphics::container_controller>& controller)
{
    const auto self = std::static_pointer_cast<wnd>(shared_from_this());
    auto container = viewer::ocontainer_wnd_mfc::create(m_application, controller, std::weak_ptr<object>(self));
    // The window's creation initialises the container.
    if (!get_dialog() || !container->create_window(self, true))
        return view_type_2D_wnd::make_container(controller);
    m_own = container;
    fit_container();
    return container;
}

int view_type_2D_wnd_mfc::has_container_window() const
{
    const auto container = m_own.lock();
    return container && container->get_window() ? 1 : 0;
}

void view_type_2D_wnd_mfc::fit_container()
{
    const auto container = m_own.lock();
    auto* box = container ? container->get_container_dialog() : nullptr;
    auto* dialog = get_dialog();
    if (!box || !dialog)
        return;
    const platform::rect client = dialog->client_rect();
    // The box fills the client area from its top-left corner: an 800 x 600 client gives an 800 x
    // 600 box at 0,0, and the z-order is left unchanged.
    box->set_position(0, 0, client.width(), client.height(), platform::swp_no_zorder);
}

void view_type_2D_wnd_mfc::on_size(int type, double cx, double cy)
{
    // With a child window the base on_size is skipped, and only the child box is resized.
    if (has_container_window()) {
        fit_container();
        return;
    }
    view_type_2D_wnd::on_size(type, cx, cy);
}

void view_type_2D_wnd_mfc::activate()
{
    const auto container = m_own.lock();
    if (auto* box = container ? container->get_container_dialog() : nullptr) {
        box->set_focus();
        return;
    }
    // Without a child box, the base gives the keyboard focus to the view's own window.
    view_type_2D_wnd::activate();
}

} // namespace vemi
