// Keys typed into the fields of an edit or a date-time picker reach the
// control's window handler first as WM_KEYDOWN (and, in the edit, the typed
// character as WM_CHAR): a handler that keeps them from the class processing
// consumes the key (the field never sees it); one that passes them on lets
// the field handle it.

#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/host_widget.h"
#include "platform/input.h"
#include "platform/window_registry.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

namespace vemi::platform {
namespace {

using testing::recording_window;
using testing::top_params;

class key_taker final : public control
{
public:
    std::vector<int> keys;
    int consume = 1;
    lresult on_message(message& msg) override
    {
        if (msg.number == wm::key_down) {
            keys.push_back(msg.virtual_key);
            return consume;
        }
        if (msg.number == wm::char_ && consume)
            return 1;
        return default_message(msg);
    }
};

TEST(embedded_keys, edit_and_date_time_picker_hand_keys_to_their_window_first)
{
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 300, 100})));
    for (const wchar_t* kind : {L"Edit", L"SysDateTimePick32"}) {
        key_taker c;
        ASSERT_TRUE(c.create_control(kind, L"", ws::child | ws::visible, {0, 0, 150, 24}, parent.handle(), 7));
        QWidget* field = find_host(c.handle())->focusProxy();
        ASSERT_NE(field, nullptr);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &tab);
        EXPECT_EQ(c.keys, std::vector<int>{input::vk::tab}) << std::string(kind, kind + 4);
        if (std::wstring(kind) == L"Edit") {
            c.consume = 1;
            QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(field, &a);
            EXPECT_EQ(c.get_text(), L""); // consumed
            c.consume = 0;
            QCoreApplication::sendEvent(field, &a);
            EXPECT_EQ(c.get_text(), L"a"); // the field typed it
        }
    }
}

} // namespace
} // namespace vemi::platform
