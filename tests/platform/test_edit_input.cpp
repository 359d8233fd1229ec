// The edit's input goes first to its window object as messages: a window
// object that swallows them keeps the text as it was (keys, characters,
// input-method text, paste keys); one that passes them on types as before.
// EM_SCROLLCARET keeps a selection; the month calendar's minimum size and
// its MCN_SELECT.

#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/control.h"
#include "platform/host_widget.h"
#include "platform/window_registry.h"
#include "platform/input.h"
#include "platform/input_simulation.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace vemi::platform::testing {
namespace {

// An edit object that records its input messages and swallows them or not.
class input_edit final : public control
{
public:
    bool swallow = false;
    std::vector<std::pair<std::uint32_t, wparam>> seen;
    lresult on_message(message& msg) override
    {
        if (msg.number == wm::key_down || msg.number == wm::char_ || msg.number == wm::left_button_down) {
            seen.emplace_back(msg.number, msg.w);
            if (swallow)
                return 0;
        }
        return control::on_message(msg);
    }
};

// The line editor inside the edit's window (its focus proxy).
QWidget* line_of(const window& w)
{
    host_widget* host = find_host(w.handle());
    return host ? host->focusProxy() : nullptr;
}

void send_key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void commit(QWidget* target, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(target, &e);
}

TEST(edit_input, reaches_the_window_object_first_and_only_passed_on_input_types)
{
    for (bool swallow : {false, true}) {
        recording_window parent;
        ASSERT_TRUE(parent.create(top_params({0, 0, 200, 100})));
        input_edit edit;
        edit.swallow = swallow;
        ASSERT_TRUE(edit.create_control(L"Edit", L"12", ws::child | ws::visible, {0, 0, 100, 20}, parent.handle(), 7));
        QWidget* line = line_of(edit);
        ASSERT_TRUE(line);
        edit.send_message(em::set_sel, 2, 2);
        send_key(line, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
        commit(line, QStringLiteral("4"));
        send_key(line, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        send_key(line, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
        EXPECT_EQ(edit.get_text(), swallow ? L"12" : L"123pasted") << swallow;
        // The key-down and the character of "3", the committed "4", the
        // key-down of Backspace (and its character), of V (and Ctrl+V's).
        ASSERT_GE(edit.seen.size(), 4u);
        EXPECT_EQ(edit.seen[0], std::make_pair(wm::key_down, wparam(0x33)));
        EXPECT_EQ(edit.seen[1], std::make_pair(wm::char_, wparam('3')));
        EXPECT_EQ(edit.seen[2], std::make_pair(wm::char_, wparam('4')));
        EXPECT_EQ(edit.seen[3], std::make_pair(wm::key_down, wparam(input::vk::back)));
    }
}

TEST(edit_input, scroll_caret_keeps_the_selection)
{
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 200, 100})));
    control edit;
    ASSERT_TRUE(edit.create_control(L"Edit", L"10:20:30", ws::child | ws::visible, {0, 0, 100, 20}, parent.handle(), 7));
    edit.send_message(em::set_sel, 3, 5);
    edit.send_message(em::scroll_caret);
    std::uint32_t start = 0, end = 0;
    edit.send_message(em::get_sel, wparam(&start), lparam(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 5u);
}

TEST(month_calendar, answers_its_minimum_size_and_tells_a_chosen_day)
{
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 400, 300})));
    control calendar;
    ASSERT_TRUE(calendar.create_control(L"SysMonthCal32", L"", ws::child | ws::visible, {0, 0, 200, 200},
                                        parent.handle(), 9));
    rect r{0, 0, 0, 0};
    EXPECT_EQ(calendar.send_message(mcm::get_min_req_rect, 0, lparam(&r)), 1);
    EXPECT_GT(r.width(), 100);
    EXPECT_GT(r.height(), 100);
    system_time day;
    day.year = 2024;
    day.month = 2;
    day.day = 28;
    calendar.send_message(mcm::set_cur_sel, 0, lparam(&day));
    std::vector<int> codes;
    parent.reply = [&](message& msg) -> std::optional<lresult> {
        if (msg.number == wm::notify && msg.l)
            codes.push_back(reinterpret_cast<const notify_header*>(msg.l)->code);
        return std::nullopt;
    };
    auto* qcal = qobject_cast<QCalendarWidget*>(line_of(calendar));
    ASSERT_TRUE(qcal);
    // A change of the selection by program says nothing; a chosen day says so.
    EXPECT_TRUE(codes.empty());
    emit qcal->clicked(QDate(2024, 2, 29));
    EXPECT_EQ(codes, (std::vector<int>{mcn_select}));
}

} // namespace
} // namespace vemi::platform::testing
