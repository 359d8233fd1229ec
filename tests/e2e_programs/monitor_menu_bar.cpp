// A test program: the application started as the program starts it (in a
// folder of its own under /tmp), then the first monitor's frame opened as a
// secondary frame and a page type registered whose pages offer the menus
// "Menu A" and "Menu B" (items "Item A1" and "Item B1").  Prints the screen
// rectangle of every menu-bar button as "button <i> <x> <y> <width>
// <height>", then "ready"; a chosen item prints "executed <id>" and ends
// the program (ordered shut-down, exit 0).

#include "app/process_lifecycle.h"
#include "core/menu/menu.h"
#include "core/pages/page.h"
#include "core/pages/page_type_manager.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/application.h"
#include "viewer/page/monitor_menu_bar_dialog.h"
#include "viewer/page/monitor_menu_button.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/omonitor.h"
#include "viewer/page/omonitor_config.h"
#include "viewer/page/omonitor_menu_wnd.h"
#include "viewer/page/omonitor_wnd.h"

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>

namespace {

using namespace vemi;

void print_executed(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>&)
{
    const std::wstring id = item ? item->get_id() : std::wstring();
    std::printf("executed %s\n", std::string(id.begin(), id.end()).c_str());
    std::fflush(stdout);
    // The choice ends the run.
    platform::application::instance()->quit(0);
}

// An empty page window.
class empty_page_wnd final : public wnd
{
public:
    using wnd::wnd;
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override
    {
        return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<gui_dialog>(2025), flag,
                         show != 0, nullptr, 2025);
    }
};

class two_menu_page_type final : public page_type
{
public:
    explicit two_menu_page_type(std::shared_ptr<application> app)
        : page_type(std::move(app), L"VIEWER", L"Viewer", 1, 1)
    {
        m_menu = create_menu(m_application, L"PAGE", L"PAGE");
        for (const wchar_t* name : {L"A", L"B"}) {
            const std::wstring id = std::wstring(L"MENU") + name;
            auto sub = create_menu(m_application, id, id);
            sub->set_execute_callback(&print_executed);
            auto item = create_menu_item(id + L"|ITEM", std::wstring(L"Item ") + name + L"1", 0, 0, nullptr);
            item->set_enabled(1);
            sub->append_item(item);
            m_menu->append_item(create_menu_item(id, std::wstring(L"Menu ") + name, 0, 0, sub));
        }
    }
    void get_menu(std::shared_ptr<menu>& out) override { out = m_menu; }
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        out = std::make_shared<empty_page_wnd>(m_application);
    }

private:
    std::shared_ptr<menu> m_menu;
};

} // namespace

int main(int argc, char** argv)
{
    platform::application loop(argc, argv);
    char pattern[] = "/tmp/vemi_menu_bar_XXXXXX";
    if (!::mkdtemp(pattern))
        return 2;
    const std::filesystem::path folder(pattern);

    process_state state;
    state.options.executable_folder = folder.wstring();
    start_application(state);
    auto* config = state.app ? dynamic_cast<omonitor_config*>(state.app->get_monitor_config().get()) : nullptr;
    if (!config || config->get_monitor_list().empty())
        return 3;
    const auto m = config->get_monitor_list().front();
    if (!m->get_window() && m->open_window(1) == 0)
        return 4;
    // The program's own "VIEWER" type stands in for the real one.
    unregister_viewer_page_type(state.app);
    state.app->get_page_type_manager()->set(std::make_shared<two_menu_page_type>(state.app), 1);
    const auto frame = std::dynamic_pointer_cast<omonitor_wnd>(m->get_window());
    if (frame)
        frame->show_page(L"VIEWER", 0);
    monitor_menu_bar_dialog* bar = frame ? frame->get_menu_wnd()->bar() : nullptr;
    if (!bar)
        return 5;
    frame->get_dialog()->show(platform::sw_show);
    // The bar lays its buttons out once the frame has its size, which a
    // busy machine may take seconds to give it (the test waits 30 s for
    // "ready").
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (bar->controller.visible.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        loop.process_pending_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int i = 0;
    for (const monitor_menu_button* b : bar->controller.visible) {
        const platform::rect r = b->window_rect();
        std::printf("button %d %d %d %d %d\n", i++, r.left, r.top, r.width(), r.height());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int code = loop.run();
    if (shutdown_application(state) != 1)
        code = 6;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return code;
}
