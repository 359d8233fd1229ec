#include "viewer/view2d/view_type_2D_wnd_mfc.h"

#include "gui/gui_dialog.h"
#include "platform/message.h"

namespace vemi {

namespace {

// The dialog of a 2D view: after the default painting the view has the
// container draw the image boxes.
class dial_view_type_2D final : public gui_dialog
{
public:
    dial_view_type_2D() : gui_dialog(view_type_2D_wnd_mfc::template_id) {}

    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::paint) {
            const platform::lresult r = gui_dialog::on_message(msg);
            if (auto* view = dynamic_cast<view_type_2D_wnd*>(get_logic_window()))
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
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_view_type_2D>(), flag,
                     show != 0, nullptr, template_id);
}

void view_type_2D_wnd_mfc::on_init()
{
    view_type_2D_wnd::on_init();
    if (auto* dialog = dynamic_cast<gui_dialog*>(get_dialog()))
        dialog->set_background_color(platform::rgb(0, 0, 0), false);
}

} // namespace vemi
