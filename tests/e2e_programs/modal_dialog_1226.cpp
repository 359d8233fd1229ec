// A test program: runs a dialog on template 1226 modally through a logic
// window; the dialog's IDOK handler ends the run with 1, which becomes the
// process's exit code.  Escape (IDCANCEL) ends it with 2.  The dialog's
// window title is "VEMI" (the template's caption).

#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/application.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/message.h"
#include "platform/window.h"

#include <cstdio>
#include <memory>

namespace {

namespace platform = vemi::platform;

// Draws the template's owner-drawn buttons: grey with a border and the
// button's text (the icon button is empty).
class test_dialog final : public vemi::mfc_dialog
{
public:
    test_dialog() : vemi::mfc_dialog(1226) {}

    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number != platform::wm::draw_item)
            return vemi::mfc_dialog::on_message(msg);
        const auto* item = reinterpret_cast<const platform::draw_item_struct*>(msg.l);
        if (!item || !item->item_dc || item->ctl_type != platform::odt_button)
            return 0;
        platform::dc& d = *item->item_dc;
        d.fill_solid_rect(item->item_rect, platform::rgb(225, 225, 225));
        d.select_brush(platform::brush::null());
        d.select_pen(platform::pen{platform::pen::style::solid, 1, platform::rgb(0, 120, 215)});
        d.rectangle(item->item_rect);
        if (platform::window* button = platform::window_from_handle(item->item_window)) {
            platform::rect text_area = item->item_rect;
            d.set_bk_mode(platform::background_mode::transparent);
            d.set_text_color(platform::rgb(0, 0, 0));
            d.draw_text(button->get_text(), text_area,
                        platform::dt_center | platform::dt_vcenter | platform::dt_singleline);
        }
        return 1;
    }

protected:
    void on_ok() override
    {
        if (vemi::wnd* logic = get_logic_window())
            logic->end_modal(1);
    }
    void on_cancel() override
    {
        if (vemi::wnd* logic = get_logic_window())
            logic->end_modal(2);
    }
};

class test_window final : public vemi::wnd
{
public:
    test_window() : vemi::wnd(nullptr) {}
    int do_modal(const std::shared_ptr<vemi::base_wnd>& parent) override
    {
        test_dialog dialog;
        return run_modal_in(parent, dialog, nullptr, 1226);
    }
    void on_init() override
    {
        // The test driver waits for this line before it types.
        std::printf("dialog ready\n");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    vemi::platform::application app(argc, argv);
    auto window = std::make_shared<test_window>();
    const int result = window->do_modal(nullptr);
    window.reset();
    return result;
}
