// A test program: the application started as the program starts it (its
// data folder in $VEMI_HP_EDITOR_FOLDER/app), then the hanging protocol
// editor made by the application's factory on a new protocol and run
// modally.  While it runs, every top-level window with a caption is
// reported once it shows: "dialog <caption>", one "control <id> <left> <top> <right>
// <bottom>" line per control (screen pixels; the controls of child dialogs
// too) and "end"; "closed <caption>" once it is gone.  After the run: "editor closed <result>"; after a 1, the
// protocol's criteria, operator and layouts, then the protocol is saved in
// $VEMI_HP_EDITOR_FOLDER/bin as the user's preference file ("saved").  Then
// the ordered shut-down, exit 0.

#include "app/process_lifecycle.h"
#include "core/application.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "gui/wnd.h"
#include "platform/application.h"
#include "platform/dialog.h"
#include "platform/host_widget.h"
#include "platform/window.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace vemi;

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

void report_controls(platform::window_handle parent)
{
    auto* d = dynamic_cast<platform::dialog*>(platform::window_from_handle(parent));
    if (!d)
        return;
    for (platform::window_handle child : d->items()) {
        platform::window* w = platform::window_from_handle(child);
        if (!w || !w->is_visible())
            continue;
        const platform::rect r = w->window_rect();
        if (w->control_id() > 0)
            std::printf("control %d %d %d %d %d\n", w->control_id(), r.left, r.top, r.right, r.bottom);
        report_controls(child);
    }
}

// Reports every top-level window with a caption once it shows, and
// "closed <caption>" once it is gone.
void report_windows(std::map<std::uint64_t, std::string>& shown)
{
    std::map<std::uint64_t, std::string> now;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        platform::host_widget* host = widget && widget->isVisible() ? platform::host_of(widget) : nullptr;
        platform::window* top = host ? platform::window_from_handle(host->handle()) : nullptr;
        const std::string title = top ? narrow(top->get_text()) : std::string();
        if (title.empty())
            continue;
        now[host->handle().value] = title;
        if (shown.count(host->handle().value))
            continue;
        std::printf("dialog %s\n", title.c_str());
        report_controls(host->handle());
        std::printf("end\n");
    }
    for (const auto& [handle, title] : shown)
        if (!now.count(handle))
            std::printf("closed %s\n", title.c_str());
    shown = std::move(now);
    std::fflush(stdout);
}

void report_protocol(db::hanging_protocol_base<wchar_t>& p)
{
    std::printf("name %s\noperator %d\n", narrow(p.name).c_str(), p.get_criteria_mode());
    for (const auto& c : p.get_criteria())
        std::printf("criterion %s %s\n", narrow(c->name).c_str(), narrow(c->value).c_str());
    for (const auto& l : p.get_layouts()) {
        const auto m = l->get_monitor(1, 0);
        std::printf("layout %s active %d grid %d %d cells", narrow(l->get_name()).c_str(), l->get_active(),
                    m ? m->get_rows() : 0, m ? m->get_columns() : 0);
        for (int row = 0; m && row < m->get_rows(); ++row)
            for (int column = 0; column < m->get_columns(); ++column) {
                const auto v = m->get_viewport(row, column);
                std::printf(" %s", v ? narrow(v->type_name).c_str() : "-");
            }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder_text = std::getenv("VEMI_HP_EDITOR_FOLDER");
    if (!folder_text)
        return 2;
    platform::application loop(argc, argv);
    const std::filesystem::path folder(folder_text);
    std::filesystem::create_directories(folder / "app");
    std::filesystem::create_directories(folder / "bin");

    process_state state;
    state.options.executable_folder = (folder / "app").wstring();
    start_application(state);
    int code = 3;
    if (state.app) {
        auto item = db::create_preference_item<wchar_t>(L"HP", L"1.0.0.0");
        auto protocol = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(item);
        std::shared_ptr<wnd> editor = protocol ? state.app->create_hanging_protocol_wnd(item, 0, 0, nullptr, nullptr)
                                               : nullptr;
        if (editor) {
            protocol->header().id = L"E2E_EDITED";
            std::map<std::uint64_t, std::string> shown;
            QTimer reporter;
            QObject::connect(&reporter, &QTimer::timeout, [&shown] { report_windows(shown); });
            reporter.start(250);
            std::printf("editor opening\n");
            std::fflush(stdout);
            const int result = editor->do_modal(nullptr);
            reporter.stop();
            std::printf("editor closed %d\n", result);
            code = 0;
            if (result == 1) {
                report_protocol(*protocol);
                auto set = db::preference_set_base<wchar_t>::create();
                set->groups[L"HP"].push_back(item);
                if (db::save_preference_set_file(*set, folder / "bin"))
                    std::printf("saved\n");
            }
            std::fflush(stdout);
        }
    }
    if (shutdown_application(state) != 1)
        code = 4;
    return code;
}
