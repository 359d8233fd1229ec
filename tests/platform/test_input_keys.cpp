/*
 * Tests how toolkit input becomes window messages. A table checks key translation both ways; the
 * other tests send synthetic Qt events synchronously to a recording window's host widget and
 * compare the logged message numbers and parameters. Besides keys, they cover the wheel, mouse
 * buttons and WM_MOUSEACTIVATE/WM_SETCURSOR, a pre-translate hook, leave and hover tracking, and
 * which cursor shape ends up on the widget. The fixture clears the window's log once setup ends,
 * and most tests clear it again per case, so each check sees only the messages its own events
 * caused.
 */
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/cursor.h"
#include "platform/host_widget.h"
#include "platform/input.h"
#include "platform/key_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;
namespace vk = input::vk;

struct key_case
{
    int qt_key;
    bool keypad;
    int virtual_key;
    // Several toolkit keys map to the same code, for example Return and keypad Enter, Semicolon
    // and Colon, or Exclam and 1. The reverse translation can return only one of them, and that
    // one is marked canonical.
    bool canonical; // the key the virtual-key code translates back to
};

// Virtual-key values as published for the desktop key codes stored in
// preference files.
constexpr key_case key_cases[] = {
    {Qt::Key_A, false, 0x41, true},
    {Qt::Key_Z, false, 0x5A, true},
    {Qt::Key_0, false, 0x30, true},
    {Qt::Key_9, false, 0x39, true},
    {Qt::Key_0, true, 0x60, true},
    {Qt::Key_7, true, 0x67, true},
    {Qt::Key_F1, false, 0x70, true},
    {Qt::Key_F12, false, 0x7B, true},
    {Qt::Key_F24, false, 0x87, true},
    {Qt::Key_Backspace, false, 0x08, true},
    {Qt::Key_Tab, false, 0x09, true},
    {Qt::Key_Return, false, 0x0D, true},
    {Qt::Key_Enter, true, 0x0D, false},
    {Qt::Key_Shift, false, 0x10, true},
    {Qt::Key_Control, false, 0x11, true},
    {Qt::Key_Alt, false, 0x12, true},
    {Qt::Key_Pause, false, 0x13, true},
    {Qt::Key_CapsLock, false, 0x14, true},
    {Qt::Key_Escape, false, 0x1B, true},
    {Qt::Key_Space, false, 0x20, true},
    {Qt::Key_PageUp, false, 0x21, true},
    {Qt::Key_PageDown, false, 0x22, true},
    {Qt::Key_End, false, 0x23, true},
    {Qt::Key_Home, false, 0x24, true},
    {Qt::Key_Left, false, 0x25, true},
    {Qt::Key_Up, false, 0x26, true},
    {Qt::Key_Right, false, 0x27, true},
    {Qt::Key_Down, false, 0x28, true},
    {Qt::Key_Left, true, 0x25, false},
    {Qt::Key_Print, false, 0x2C, true},
    {Qt::Key_Insert, false, 0x2D, true},
    {Qt::Key_Delete, false, 0x2E, true},
    {Qt::Key_Asterisk, true, 0x6A, true},
    {Qt::Key_Plus, true, 0x6B, true},
    {Qt::Key_Minus, true, 0x6D, true},
    {Qt::Key_Period, true, 0x6E, true},
    {Qt::Key_Slash, true, 0x6F, true},
    {Qt::Key_NumLock, false, 0x90, true},
    {Qt::Key_ScrollLock, false, 0x91, true},
    {Qt::Key_Semicolon, false, 0xBA, true},
    {Qt::Key_Colon, false, 0xBA, false},
    {Qt::Key_Equal, false, 0xBB, true},
    {Qt::Key_Plus, false, 0xBB, false},
    {Qt::Key_Comma, false, 0xBC, true},
    {Qt::Key_Minus, false, 0xBD, true},
    {Qt::Key_Period, false, 0xBE, true},
    {Qt::Key_Slash, false, 0xBF, true},
    {Qt::Key_QuoteLeft, false, 0xC0, true},
    {Qt::Key_BracketLeft, false, 0xDB, true},
    {Qt::Key_Backslash, false, 0xDC, true},
    {Qt::Key_BracketRight, false, 0xDD, true},
    {Qt::Key_Apostrophe, false, 0xDE, true},
    {Qt::Key_Exclam, false, 0x31, false},
    {Qt::Key_ParenRight, false, 0x30, false},
    {Qt::Key_Meta, false, 0x5B, true},
    {Qt::Key_Menu, false, 0x5D, true},
    {Qt::Key_unknown, false, 0, false},
};

TEST(input_keys, toolkit_keys_translate_to_virtual_keys_and_back)
{
    for (const key_case& c : key_cases) {
        // Every row checks the forward translation, including Key_unknown, which must map to 0.
        EXPECT_EQ(virtual_key_from_toolkit({c.qt_key, c.keypad}), c.virtual_key)
            << std::hex << "toolkit key 0x" << c.qt_key << " keypad " << c.keypad;
        if (!c.canonical)
            continue;
        const toolkit_key back = toolkit_from_virtual_key(c.virtual_key);
        EXPECT_EQ(back.key, c.qt_key) << std::hex << "virtual key 0x" << c.virtual_key;
        EXPECT_EQ(back.keypad, c.keypad) << std::hex << "virtual key 0x" << c.virtual_key;
    }
    // Codes without a key answer "none".
    EXPECT_EQ(toolkit_from_virtual_key(0xFF).key, 0);
    EXPECT_EQ(toolkit_from_virtual_key(0x07).key, 0);
}

class input_window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(w.create(top_params({0, 0, 120, 80})));
        w.show(sw_show_na);
        // The short pump lets the show settle before the host widget is looked up.
        pump_for(10ms);
        host = find_host(w.handle());
        ASSERT_NE(host, nullptr);
        // Clearing the log drops the messages from creating and showing the window.
        w.log.clear();
    }

    recording_window w;
    host_widget* host = nullptr;
};

TEST_F(input_window, key_press_gives_key_down_then_char_and_release_gives_key_up)
{
    struct press_case
    {
        int qt_key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        std::uint32_t down;
        int virtual_key;
        std::uint32_t char_number; // 0: no character
        char32_t character;
        std::uint32_t up;
    };
    // F5 sends empty text and Delete sends "\x7f", and neither yields a character message. With
    // Alt, the sys_ variants replace all three messages. A key with no virtual-key code gives only
    // the character, and is_key_down(0) must stay false.
    const press_case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", wm::key_down, 'A', wm::char_, U'a', wm::key_up},
        {Qt::Key_A, Qt::ShiftModifier, "A", wm::key_down, 'A', wm::char_, U'A', wm::key_up},
        {Qt::Key_Return, Qt::NoModifier, "\r", wm::key_down, vk::return_, wm::char_, U'\r', wm::key_up},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", wm::key_down, vk::escape, wm::char_, 0x1B, wm::key_up},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", wm::key_down, vk::delete_, 0, 0, wm::key_up},
        {Qt::Key_F5, Qt::NoModifier, "", wm::key_down, vk::f1 + 4, 0, 0, wm::key_up},
        {Qt::Key_X, Qt::AltModifier, "x", wm::sys_key_down, 'X', wm::sys_char, U'x', wm::sys_key_up},
        // A key of another layout without a virtual-key code: the character only.
        {Qt::Key_Eacute, Qt::NoModifier, "\u00e9", 0, 0, wm::char_, U'\u00e9', 0},
    };
    for (const press_case& c : cases) {
        w.log.clear();
        QKeyEvent press(QEvent::KeyPress, c.qt_key, c.modifiers, QString::fromUtf8(c.text));
        QApplication::sendEvent(host, &press);
        // A key reads as down only between its press and its release, and only if it has a code.
        EXPECT_EQ(input::is_key_down(c.virtual_key), c.virtual_key != 0) << c.virtual_key;
        QKeyEvent release(QEvent::KeyRelease, c.qt_key, c.modifiers, QString::fromUtf8(c.text));
        QApplication::sendEvent(host, &release);
        EXPECT_FALSE(input::is_key_down(c.virtual_key)) << c.virtual_key;

        std::vector<std::uint32_t> expected;
        // Zero entries are dropped, so F5 expects only key_down and key_up.
        for (const std::uint32_t number : {c.down, c.char_number, c.up})
            if (number)
                expected.push_back(number);
        ASSERT_EQ(w.numbers(), expected) << "key " << c.virtual_key;
        // Without a key_down, the single logged message is the character message.
        if (!c.down) {
            EXPECT_EQ(w.log[0].msg.character, c.character);
            continue;
        }
        // The key-down wparam carries the virtual key, and the character message's wparam carries
        // the character.
        EXPECT_EQ(w.log.front().msg.w, wparam(c.virtual_key));
        EXPECT_EQ(w.log.front().msg.virtual_key, c.virtual_key);
        EXPECT_EQ(w.log.front().msg.l & (1 << 30), 0) << "key down: not held before";
        if (c.char_number) {
            EXPECT_EQ(w.log[1].msg.character, c.character);
            EXPECT_EQ(w.log[1].msg.w, wparam(c.character));
        }
        // Shifting the 32-bit lparam right by 30 leaves bits 31 and 30, and both must be set.
        EXPECT_EQ(std::uint32_t(w.log.back().msg.l) >> 30, 3u) << "key up: held before, released";
    }
}

TEST_F(input_window, wheel_delta_is_120_per_notch)
{
    static constexpr int notches[] = {1, -1, 3, -2};
    for (const int n : notches) {
        w.log.clear();
        // The angle delta of 120 * n arrives with Control held; for n = -2 the message must carry
        // the signed value -2 * wheel_delta.
        QWheelEvent wheel(QPointF(10, 10), QPointF(host->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120 * n),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(host, &wheel);
        ASSERT_EQ(w.numbers(), std::vector<std::uint32_t>{wm::mouse_wheel}) << n;
        EXPECT_EQ(w.log[0].msg.wheel, n * wheel_delta) << n;
        EXPECT_EQ(get_wheel_delta_wparam(w.log[0].msg.w), n * wheel_delta) << n;
        // The low word of wparam holds the modifier flags, so Control must appear there as
        // mk_control.
        EXPECT_EQ(loword(w.log[0].msg.w), mk_control) << n;
    }
}

TEST_F(input_window, mouse_buttons_give_their_messages_after_set_cursor)
{
    struct mouse_case
    {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held_after;
        std::vector<std::uint32_t> expected;
        std::uint32_t flags;
    };
    // A press gives mouse_activate, then set_cursor, then the button message. A double click skips
    // set_cursor, a release gives only the button-up message, and a move gives set_cursor then
    // mouse_move. Flags name the button held after a press or double click and are 0 after a
    // release.
    const mouse_case cases[] = {
        {QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {wm::set_cursor, wm::mouse_move}, 0},
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {wm::mouse_activate, wm::set_cursor, wm::left_button_down},
         mk_left_button},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {wm::left_button_up}, 0},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {wm::mouse_activate, wm::left_button_double_click},
         mk_left_button},
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {wm::mouse_activate, wm::set_cursor, wm::right_button_down},
         mk_right_button},
        {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {wm::right_button_up}, 0},
        {QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, {wm::mouse_activate, wm::right_button_double_click},
         mk_right_button},
        {QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {wm::mouse_activate, wm::set_cursor, wm::middle_button_down},
         mk_middle_button},
        {QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {wm::middle_button_up}, 0},
        {QEvent::MouseButtonDblClick, Qt::MiddleButton, Qt::MiddleButton, {wm::mouse_activate, wm::middle_button_double_click},
         mk_middle_button},
    };
    for (const mouse_case& c : cases) {
        w.log.clear();
        const QPointF local(31, 17);
        QMouseEvent e(c.type, local, host->mapToGlobal(local), c.button, c.held_after, Qt::ShiftModifier);
        QApplication::sendEvent(host, &e);
        ASSERT_EQ(w.numbers(), c.expected) << "event " << c.type << " button " << c.button;
        const message& m = w.log.back().msg;
        // Shift is held for every event, so mk_shift is always added to the button flags.
        EXPECT_EQ(m.w, wparam(c.flags | mk_shift));
        EXPECT_EQ(get_x_lparam(m.l), 31);
        EXPECT_EQ(get_y_lparam(m.l), 17);
        EXPECT_EQ(m.position, (point{31, 17}));
        // Every button press first asks WM_MOUSEACTIVATE (the top-level
        // window in wparam), then WM_SETCURSOR names the message it precedes.
        for (const auto& e : w.log) {
            if (e.msg.number != wm::set_cursor && e.msg.number != wm::mouse_activate)
                continue;
            EXPECT_EQ(e.msg.w, wparam(w.handle().value));
            EXPECT_EQ(loword(std::uintptr_t(e.msg.l)), ht_client);
            EXPECT_EQ(hiword(std::uintptr_t(e.msg.l)), c.expected.back());
        }
    }
}

TEST_F(input_window, pre_translate_hook_sees_input_first_and_may_keep_it)
{
    std::vector<std::uint32_t> seen;
    // The hook skips messages for other windows and returns 1 only for key_down, which keeps that
    // message from the window.
    application::instance()->set_pre_translate_hook([&](const message& m) {
        if (m.target != w.handle())
            return 0;
        seen.push_back(m.number);
        return m.number == wm::key_down ? 1 : 0;
    });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(host, &press);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(3, 3), host->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host, &click);
    // The hook is removed before the checks, so the lambda holding a reference to `seen` is not
    // called after this test.
    application::instance()->set_pre_translate_hook({});

    // For the click, the hook sees only the button message; mouse_activate and set_cursor reach
    // the window without passing through it.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{wm::key_down, wm::left_button_down}));
    // A key kept by the hook is not translated into a character either.
    EXPECT_EQ(w.numbers(), (std::vector<std::uint32_t>{wm::mouse_activate, wm::set_cursor, wm::left_button_down}));
}

TEST_F(input_window, leave_is_reported_once_per_request)
{
    // Not over the window: the leave comes at once.
    QEvent leave(QEvent::Leave);
    // The Leave event tells the host the pointer is outside, so the tracking request answers with
    // a posted mouse_leave, and the test pumps until it arrives.
    QApplication::sendEvent(host, &leave);
    ASSERT_TRUE(w.track_mouse(tme_leave, 0));
    ASSERT_TRUE(pump_until([&] { return !w.of(wm::mouse_leave).empty(); }, 2s));

    w.log.clear();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), host->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(host, &move);
    // After the pointer re-enters and a new request is made, the leave, move and second leave must
    // give only one mouse_leave, because the second leave has no request of its own.
    ASSERT_TRUE(w.track_mouse(tme_leave, 0));
    QApplication::sendEvent(host, &leave);
    QApplication::sendEvent(host, &move);
    QApplication::sendEvent(host, &leave);
    pump_for(20ms);
    EXPECT_EQ(w.of(wm::mouse_leave).size(), 1u);
}

TEST_F(input_window, hover_is_reported_once_after_the_pointer_rests)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), host->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(host, &move);
    // Hover and leave tracking are requested together while the pointer rests inside.
    ASSERT_TRUE(w.track_mouse(tme_hover | tme_leave, 1));
    ASSERT_TRUE(pump_until([&] { return !w.of(wm::mouse_hover).empty(); }, 2s));
    // A move after the hover, plus 30 ms of pumping, must not bring a second hover, and with no
    // Leave event there is no mouse_leave either.
    QApplication::sendEvent(host, &move);
    pump_for(30ms);
    EXPECT_EQ(w.of(wm::mouse_hover).size(), 1u);
    EXPECT_TRUE(w.of(wm::mouse_leave).empty());
}

TEST_F(input_window, set_cursor_handlers_choose_the_shape_and_the_default_shows_the_class_cursor)
{
    struct cursor_case
    {
        bool handler_sets; // the WM_SETCURSOR handler sets a cross and answers 1
        std::optional<standard_cursor> class_cursor;
        Qt::CursorShape expected;
    };
    // With no class cursor, the default is an arrow. A class cursor shows when the handler passes
    // WM_SETCURSOR on. A handler that sets a cross and answers 1 overrides the class cursor.
    const cursor_case cases[] = {
        {false, std::nullopt, Qt::ArrowCursor},
        {false, standard_cursor::size_we, Qt::SizeHorCursor},
        {true, standard_cursor::size_we, Qt::CrossCursor},
    };
    for (const cursor_case& c : cases) {
        w.set_class_cursor(c.class_cursor ? cursor::standard(*c.class_cursor) : cursor());
        // The reply captures the current row by reference and is replaced before each case's move,
        // so each move sees the handler for its own row.
        w.reply = [&](message& m) -> std::optional<lresult> {
            if (m.number != wm::set_cursor || !c.handler_sets)
                return std::nullopt;
            set_cursor(cursor::standard(standard_cursor::cross));
            return 1;
        };
        QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), host->mapToGlobal(QPointF(6, 6)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(host, &move);
        EXPECT_EQ(host->cursor().shape(), c.expected) << c.handler_sets;
    }
}

} // namespace
} // namespace vemi::platform::testing
