#pragma once

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dialog.h"
#include "platform/message.h"
#include "support/gui_loop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemi::gui_testing {

// One platform application exists for the whole test program
// (gui_test_env.cpp); these drive its loop.
using vemi::testing::pump_for;
using vemi::testing::pump_until;
using vemi::testing::soon;

// An application that records the message boxes asked of it and answers
// `answer`.
class box_recording_application final : public application
{
public:
    struct box
    {
        std::shared_ptr<wnd> parent;
        std::wstring text, button1, button2, button3;
        int default_button = 0;
    };
    std::vector<box> boxes;
    int answer = 2;

    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    int show_message_box(const std::shared_ptr<wnd>& parent, const std::wstring& text, const std::wstring& b1,
                         const std::wstring& b2, const std::wstring& b3, int default_button) override
    {
        boxes.push_back({parent, text, b1, b2, b3, default_button});
        return answer;
    }

private:
    localisation_table m_table;
};

// A themed dialog that records the WM_COMMAND messages reaching it.
class command_log_dialog final : public gui_dialog
{
public:
    std::vector<std::pair<platform::wparam, platform::lparam>> commands;
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command)
            commands.emplace_back(msg.w, msg.l);
        return gui_dialog::on_message(msg);
    }
    // The commands from control `id` with notification `code`.
    int count(int id, int code) const
    {
        int n = 0;
        for (const auto& c : commands)
            if (platform::loword(c.first) == id && platform::hiword(c.first) == code)
                ++n;
        return n;
    }
};

} // namespace vemi::gui_testing
