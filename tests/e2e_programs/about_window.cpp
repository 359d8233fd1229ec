// A test program: the application started as the program starts it (in a
// folder of its own under /tmp), then the root menu's "About VEMI" run.  The
// desktop opener is replaced: a visit prints "visit <address>" instead of
// starting a browser.  Prints "about opening" before the window runs and
// "about closed <answer>" after it; then the ordered shut-down, exit 0.

#include "app/process_lifecycle.h"
#include "core/menu/menu.h"
#include "platform/application.h"
#include "platform/shell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    using namespace vemi;
    platform::application loop(argc, argv);
    char pattern[] = "/tmp/vemi_about_XXXXXX";
    if (!::mkdtemp(pattern))
        return 2;
    const std::filesystem::path folder(pattern);

    platform::shell::set_url_opener([](const std::wstring& url) {
        std::printf("visit %s\n", std::string(url.begin(), url.end()).c_str());
        std::fflush(stdout);
        return true;
    });

    process_state state;
    state.options.executable_folder = folder.wstring();
    start_application(state);
    int code = 3;
    if (state.app) {
        const auto root = state.app->build_root_menu();
        const auto item = root ? root->find_item(L"VEMI|ABOUT") : nullptr;
        if (item) {
            std::printf("about opening\n");
            std::fflush(stdout);
            item->execute();
            std::printf("about closed\n");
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
