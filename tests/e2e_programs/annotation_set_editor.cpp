// A test program: the application started as the program starts it (in a
// folder of its own under /tmp), then the annotation set editor opened
// through the application's factory on a new set named "Edited", run
// modally.  Once the editor is open it prints "editor ready" and the screen
// points the driver needs: the centre of the top-left container's "+"
// element, of the content row's "+" button and of the OK button.  When the
// run ends it prints "result <r>", "name <name>" and one line
// "item <position> <name>|<label>|<label>..." per annotation item of the
// default entry, then shuts the application down and exits with 0.

#include "app/process_lifecycle.h"
#include "db/preferences/annotation_set_base.h"
#include "platform/application.h"
#include "preferences/annotations/annotation_set_wnd_mfc.h"
#include "preferences/annotations/annotation_widget.h"
#include "preferences/annotations/dial_annotation_panels.h"
#include "support/gui_loop.h"
#include "annotation_set_lines.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace vemi;

platform::point centre_of(platform::window* w)
{
    const platform::rect r = w ? w->window_rect() : platform::rect{};
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void print_geometry(annotation_set_wnd_mfc& editor)
{
    using namespace std::chrono_literals;
    testing::pump_until([&] { return editor.dialog() && editor.layout_panel(); }, 5000ms);
    testing::pump_for(100ms);
    editor_dialog* d = editor.dialog();
    dial_annotation_container* panel = editor.layout_panel();
    if (!d || !panel || !editor.plus_buttons[0])
        return;
    const auto& plus = *editor.plus_buttons[0];
    const platform::point top_left = panel->client_to_screen(
        {plus.x() - panel->horizontal.position + int(plus.get_width()) / 2,
         plus.y() - panel->vertical.position + int(plus.get_height()) / 2});
    const platform::point content_plus = centre_of(d->control(annotation_set_wnd_mfc::content_plus_button));
    const platform::point ok = centre_of(d->control(annotation_set_wnd::ok_button));
    std::printf("editor ready\nplus %d %d\ncontent %d %d\nok %d %d\n", top_left.x, top_left.y, content_plus.x,
                content_plus.y, ok.x, ok.y);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    platform::application loop(argc, argv);
    char pattern[] = "/tmp/vemi_annotation_editor_XXXXXX";
    if (!::mkdtemp(pattern))
        return 2;
    const std::filesystem::path folder(pattern);
    process_state state;
    state.options.executable_folder = folder.wstring();
    start_application(state);
    int code = 3;
    if (state.app) {
        const auto item = state.app->create_annotation_set(L"as-e2e", L"Edited");
        const application::preference_item_list siblings;
        const auto editor = state.app->create_annotation_set_wnd(item, &siblings);
        if (auto* side = dynamic_cast<annotation_set_wnd_mfc*>(editor.get())) {
            testing::soon([side] { print_geometry(*side); });
            const int result = editor->do_modal(nullptr);
            std::printf("result %d\nname %s\n", result, testing::ascii_text(item->name).c_str());
            if (const auto set = std::dynamic_pointer_cast<db::annotation_set_base<wchar_t>>(item))
                testing::print_annotation_items(*set);
            std::fflush(stdout);
            code = 0;
        }
    }
    if (shutdown_application(state) != 1)
        code = 4;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return code;
}
