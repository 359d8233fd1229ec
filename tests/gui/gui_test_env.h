#pragma once

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "support/gui_loop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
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

} // namespace vemi::gui_testing
