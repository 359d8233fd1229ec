#pragma once

#include "host_fixture.h"

#include "core/text/builtin_localisation.h"
#include "gui/gui_dark_black_theme.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/message_queue.h"
#include "support/gui_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Running the container's dialogs offscreen: an application with the
// English texts, the dark theme and a message box that records instead of
// asking, and parent windows of a chosen scale.
namespace vemi::viewer::testing {

class dialog_application final : public application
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
        return 1;
    }
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
    std::vector<std::wstring> messages;
    std::vector<std::wstring> buttons;
};

// A parent that gives a modal run its scale and font size but no owner
// window (an owner would be disabled, and its dialog with it, while the run
// lasts).
class scaled_parent final : public wnd
{
public:
    scaled_parent(std::shared_ptr<application> app, double scale) : wnd(std::move(app)), m_scale(scale) {}
    double get_scale() const override { return m_scale; }
    int get_font_size() const override { return 8; }

private:
    double m_scale;
};

// Runs `run` (which shows a dialog modally); `body` sees it once `ready`
// answers, and ends it itself.
inline void while_open(const std::function<bool()>& ready, const std::function<void()>& body)
{
    using namespace std::chrono_literals;
    vemi::testing::soon([=] {
        vemi::testing::pump_until(ready, 2000ms);
        body();
    });
}

// Runs `window` (of the dialog side `Side`) modally over a parent of
// `scale`; `body` sees it and its dialog once open and ends the run itself.
// The run's result.
template <typename Side, typename Dialog>
int run_open_dialog(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& window, double scale,
                    const std::function<void(Side&, Dialog&)>& body)
{
    auto* side = dynamic_cast<Side*>(window.get());
    EXPECT_NE(side, nullptr);
    if (!side)
        return -1;
    const auto parent = std::make_shared<scaled_parent>(app, scale);
    bool ran = false;
    while_open([side] { return side->dialog() != nullptr; },
               [&] {
                   ASSERT_NE(side->dialog(), nullptr);
                   body(*side, *side->dialog());
                   ran = true;
               });
    const int result = window->do_modal(parent);
    EXPECT_TRUE(ran);
    return result;
}

// Saves the dialog's client area beside the test output and checks that
// more than the background was drawn.
inline void save_shot(platform::window& dialog, const std::string& name)
{
    using namespace std::chrono_literals;
    vemi::testing::pump_for(50ms);
    platform::bitmap shot = dialog.grab_client();
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot.save(dir / name, platform::image_file_type::png));
    platform::bitmap rgb = shot.converted(platform::pixel_format::bgr24);
    ASSERT_TRUE(rgb.lock());
    std::set<std::uint32_t> colours;
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2) {
            const std::uint8_t* p = rgb.bits() + std::ptrdiff_t(y) * rgb.stride() + x * 3;
            colours.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        }
    rgb.unlock();
    EXPECT_GT(colours.size(), 2u) << name;
}

} // namespace vemi::viewer::testing
