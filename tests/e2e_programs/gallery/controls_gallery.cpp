// A test program: the controls gallery, a BLACK-theme dialog titled "VEMI
// gallery" that holds the large owner-drawn controls, each added by its own
// function.  Once painted it prints "gallery ready" (and, with
// $VEMI_GALLERY_PNG set, saves its client area there first); with
// $VEMI_GALLERY_AUTO_CLOSE set it then ends by itself.  Owner reports of the
// controls are printed one line each.

#include "grid_gallery.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dialog_template.h"
#include "support/gui_loop.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

namespace platform = vemi::platform;

class themed_application final : public vemi::application
{
public:
    vemi::gui_dark_black_theme theme;
    const vemi::localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    vemi::gui_theme* get_current_theme() const override { return const_cast<vemi::gui_dark_black_theme*>(&theme); }

private:
    vemi::localisation_table m_table;
};

class gallery_dialog final : public vemi::gui_dialog
{
public:
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::close) {
            platform::application::instance()->quit(0);
            return 0;
        }
        return vemi::gui_dialog::on_message(msg);
    }
};

} // namespace

int main(int argc, char** argv)
{
    platform::application qt(argc, argv);
    auto app = std::make_shared<themed_application>();

    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::caption | platform::ws::visible;
    t.caption = L"VEMI gallery";
    t.cx = 430;
    t.cy = 220;
    t.controls.push_back({L"", vemi::gallery_program::grid_control_id, L"ListBox",
                          platform::ws::child | platform::ws::visible, 0, 0, 50, 50});
    gallery_dialog dialog;
    if (!dialog.create_indirect(t, {}, 1.0))
        return 3;
    dialog.set_theme(app->theme.general_100);
    vemi::gallery_program::grid_gallery grid(dialog, *app->theme.general_100);

    vemi::testing::soon([&] {
        vemi::testing::pump_for(std::chrono::milliseconds(300));
        if (const char* path = std::getenv("VEMI_GALLERY_PNG"))
            dialog.grab_client().save(path, platform::image_file_type::png);
        std::printf("gallery ready\n");
        std::fflush(stdout);
        if (std::getenv("VEMI_GALLERY_AUTO_CLOSE"))
            platform::application::instance()->quit(0);
    });
    return qt.run();
}
