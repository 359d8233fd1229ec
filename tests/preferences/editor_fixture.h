#pragma once

// Running the preference editors offscreen: an application with the
// English texts and the dark theme whose message boxes and broadcasts are
// recorded, parents of a chosen scale, and pictures kept beside the test
// output.

#include "core/application.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/window.h"
#include "support/gui_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vemi::testing {

class editor_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring& button1,
                         const std::wstring& button2, const std::wstring&, int) override
    {
        messages.push_back(text);
        buttons.push_back(button1 + L"|" + button2);
        return answer;
    }
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        events.push_back({event_id, a, b});
        return 0;
    }
    struct event
    {
        int id;
        std::intptr_t a;
        std::intptr_t b;
    };
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
    std::vector<std::wstring> messages;
    std::vector<std::wstring> buttons;
    std::vector<event> events;
    int answer = 1; // the button every message box answers
};

// Gives a modal run its scale and font size but no owner window.
class editor_parent final : public wnd
{
public:
    editor_parent(std::shared_ptr<application> app, double scale) : wnd(std::move(app)), m_scale(scale) {}
    double get_scale() const override { return m_scale; }
    int get_font_size() const override { return 8; }

private:
    double m_scale;
};

// Runs `window` (of dialog side `Side`) modally over a parent of `scale`;
// `body` sees it once its dialog is open and ends the run itself.
template <typename Side>
int run_editor(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& window, double scale,
               const std::function<void(Side&)>& body)
{
    using namespace std::chrono_literals;
    auto* side = dynamic_cast<Side*>(window.get());
    EXPECT_NE(side, nullptr);
    if (!side)
        return -1;
    bool ran = false;
    soon([&] {
        pump_until([side] { return side->dialog() != nullptr; }, 2000ms);
        ASSERT_NE(side->dialog(), nullptr);
        pump_for(20ms);
        body(*side);
        ran = true;
    });
    const int result = window->do_modal(std::make_shared<editor_parent>(app, scale));
    EXPECT_TRUE(ran);
    return result;
}

// Saves a window's client area as build/gallery/<name>.
inline platform::bitmap save_editor_shot(platform::window& w, const std::string& name)
{
    using namespace std::chrono_literals;
    pump_for(50ms);
    platform::bitmap shot = w.grab_client();
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot.save(dir / name, platform::image_file_type::png)) << name;
    return shot;
}

} // namespace vemi::testing
