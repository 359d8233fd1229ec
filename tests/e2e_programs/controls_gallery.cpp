// A test program: the owner-drawn controls gallery in the dark theme, one
// themed dialog titled "VEMI Gallery" with the controls side by side.  Once
// it is painted it prints where they are ("tree body x y width height" in
// screen pixels, rows of 24) and "gallery ready"; the tree's owner prints
// each expand, collapse and drop.  It runs until its window is closed.

#include "gui/controls/gui_tree_box.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "platform/application.h"
#include "platform/control_messages.h"
#include "platform/dialog_template.h"
#include "support/gui_loop.h"
#include "e2e_programs/tree_gallery.h"

#include <cstdio>
#include <string>

namespace {

namespace platform = vemi::platform;

constexpr int tree_id = 500;

class gallery_dialog final : public vemi::gui_dialog
{
public:
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::close) {
            platform::application::instance()->quit(0);
            return 0;
        }
        return gui_dialog::on_message(msg);
    }
};

platform::dialog_template gallery_template()
{
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::caption | platform::ws::sys_menu | platform::ws::visible;
    t.caption = L"VEMI Gallery";
    t.cx = 420;
    t.cy = 260;
    t.controls.push_back({L"", tree_id, L"ListBox", platform::ws::child | platform::ws::visible, 8, 8, 150, 240});
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    platform::application qt(argc, argv);
    vemi::gui_dark_black_theme theme;
    gallery_dialog dialog;
    if (!dialog.create_indirect(gallery_template(), {}))
        return 1;
    vemi::gui_theme_dialog* part = theme.database ? theme.database->dialog_part : theme.general_100;
    dialog.set_theme(part);

    vemi::tree_gallery::sample_tree samples;
    vemi::gui_tree_box tree;
    if (!vemi::tree_gallery::attach(tree, dialog.item(tree_id), samples, part))
        return 1;

    vemi::testing::soon([&] {
        vemi::testing::pump_for(std::chrono::milliseconds(300));
        const platform::rect body = tree.body->window_rect();
        std::printf("tree body %d %d %d %d\n", body.left, body.top, body.width(), body.height());
        std::printf("gallery ready\n");
        std::fflush(stdout);
    });
    const int code = qt.run();
    dialog.destroy();
    return code;
}
