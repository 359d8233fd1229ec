// A test program: the dark theme's two-button message box ("Yes", "No", the
// focus on "No"), run modally.  Once it is painted it saves its own client
// area as a PNG to $VEMI_BOX_PNG and prints "box ready"; with
// $VEMI_BOX_AUTO_CLOSE set it then answers Return by itself.  The exit code
// is the box's answer.

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/message_box.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "support/gui_loop.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    namespace platform = vemi::platform;
    platform::application qt(argc, argv);
    auto app = std::make_shared<themed_application>();
    auto box = vemi::make_message_box_wnd(app, L"Delete the selected studies from the local database for good?",
                                          L"Yes", L"No", L"", 1);
    vemi::testing::soon([&] {
        vemi::testing::pump_for(std::chrono::milliseconds(300));
        vemi::mfc_dialog* dialog = box->get_dialog();
        if (!dialog)
            return;
        if (const char* path = std::getenv("VEMI_BOX_PNG"))
            dialog->grab_client().save(path, platform::image_file_type::png);
        std::printf("box ready\n");
        std::fflush(stdout);
        if (std::getenv("VEMI_BOX_AUTO_CLOSE"))
            platform::send_message(dialog->handle(), platform::wm::command, platform::id_ok, 0);
    });
    const int answer = box->do_modal(nullptr);
    box.reset();
    return answer;
}
