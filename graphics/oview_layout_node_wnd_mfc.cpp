/*
 * Binds the cell window to a dialog. create_modeless builds the window inside a
 * dial_view_layout_node dialog under the parent, and that dialog activates the cell's node on
 * mouse activation. The dialog's background colour marks whether the cell is active.
 * create_layout_node_wnd attaches a new window to its node and then creates it hidden in the
 * layout's owner window.
 */
#include "graphics/oview_layout_node_wnd_mfc.h"

#include "graphics/oview_layout_toolbar_wnd.h"
#include "graphics/view_layout.h"
#include "gui/gui_dialog.h"
#include "platform/geometry.h"
#include "platform/message.h"

namespace vemi::graphics {

namespace {

constexpr platform::colorref active_colour = platform::rgb(112, 146, 190);
constexpr platform::colorref inactive_colour = platform::rgb(0, 0, 0);

// The dialog of a layout cell: activates the cell on a mouse press before the
// default handling.
class dial_view_layout_node final : public gui_dialog
{
public:
    dial_view_layout_node() : gui_dialog(oview_layout_node_wnd_mfc::template_id) {}

    platform::lresult on_message(platform::message& msg) override
    {
        // The cell is activated first, and the message still goes on to the default handling.
        if (msg.number == platform::wm::mouse_activate)
            if (auto* cell = dynamic_cast<view_layout_node_wnd*>(get_logic_window()))
                cell->activate_node();
        return gui_dialog::on_message(msg);
    }
};

} // namespace

oview_layout_node_wnd_mfc::oview_layout_node_wnd_mfc(std::shared_ptr<application> app)
    : oview_layout_node_wnd(std::move(app))
{
}

oview_layout_node_wnd_mfc::~oview_layout_node_wnd_mfc() = default;

int oview_layout_node_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    // A parent that is not a base_wnd gives a null pointer here.
    const auto parent_wnd = std::dynamic_pointer_cast<base_wnd>(parent);
    return create_in(parent_wnd, std::make_unique<dial_view_layout_node>(), flag, show != 0, nullptr, template_id);
}

void oview_layout_node_wnd_mfc::on_init()
{
    oview_layout_node_wnd::on_init();
    // Every cell starts with the inactive colour.
    if (auto* dialog = dynamic_cast<gui_dialog*>(get_dialog()))
        dialog->set_background_color(inactive_colour, false);
}

void oview_layout_node_wnd_mfc::set_active_look(int active, int redraw)
{
    auto* dialog = dynamic_cast<gui_dialog*>(get_dialog());
    if (!dialog)
        return;
    // Becoming active always redraws; becoming inactive redraws only when asked.
    if (active)
        dialog->set_background_color(active_colour, true);
    else
        dialog->set_background_color(inactive_colour, redraw != 0);
    if (get_toolbar())
        get_toolbar()->set_active(active, redraw);
}

std::shared_ptr<view_layout_node_wnd> create_layout_node_wnd(const std::shared_ptr<view_layout>& layout,
                                                             const std::shared_ptr<view_layout_node>& node)
{
    if (!layout)
        return nullptr;
    auto window = std::make_shared<oview_layout_node_wnd_mfc>(layout->get_application());
    // The node is set before creation so that on_init can reach the layout through it.
    window->set_node(node);
    std::shared_ptr<base_wnd> owner;
    layout->get_owner(owner);
    // Created hidden (show 0); on failure nullptr is returned and the new window is dropped.
    if (!window->create_modeless(owner, 0, 0))
        return nullptr;
    return window;
}

} // namespace vemi::graphics
