/*
 * Tests the dialog layer and the controls it builds, running them on a Qt host with simulated
 * input. Templates are parsed from text and built with create_indirect or run_modal at a given
 * scale, and the tests check where controls land by base units and how messages flow. Modal runs
 * are driven from inside their own loop: soon and when_active queue actions that run once the
 * run's loop is pumping. Other tests cover control notifications, list box, trackbar, dc painting,
 * mouse activation and edit colours, all observed through recording windows and the host's back
 * buffer.
 */
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/bitmap.h"
#include "platform/brush.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/font_qt.h"
#include "platform/host_widget.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/message_queue.h"

#include <QFontMetrics>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;
namespace vk = input::vk;

// Runs `action` in the next loop once the window is the active one (the
// toolkit activates windows asynchronously), so that keys reach it.
void when_active(const window& w, std::function<void()> action)
{
    // Captures the window by reference, so the window object must outlive the deferred action;
    // every caller declares it before starting the run or loop that pumps this callback.
    soon([&w, a = std::move(action)] {
        // The wait gives up after 2 s and the action then runs anyway, so a window that never
        // activates shows up as a failed expectation rather than a hung test.
        pump_until([&] { return w.is_window() && QApplication::activeWindow() == find_host(w.handle()); }, 2s);
        a();
    });
}

// Holds one control of each class the dialog layer builds, ten in all, so parsing and layout are
// checked against every class at once.
constexpr const char* every_class_template = R"(# one control of every class
STYLE WS_POPUP | WS_CAPTION | DS_SETFONT
CAPTION "Every class"
SIZE 10 10 300 200
FONT 9 700 0 1 "MS Shell Dlg"
CONTROL "Push" 10 "Button" WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON 5 5 50 14
CONTROL "Label" 11 "Static" WS_CHILD | WS_VISIBLE 60 5 40 8
CONTROL "text" 12 "Edit" WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL 5 25 80 12
CONTROL "" 13 "ListBox" WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY 5 40 80 50
CONTROL "" 14 "ScrollBar" WS_CHILD | WS_VISIBLE | SBS_VERT 95 40 10 50
CONTROL "" 15 "msctls_trackbar32" WS_CHILD | WS_VISIBLE | WS_TABSTOP 110 40 100 15
CONTROL "" 16 "msctls_progress32" WS_CHILD | WS_VISIBLE 110 60 100 10
CONTROL "" 17 "SysMonthCal32" WS_CHILD | WS_VISIBLE 5 95 140 100
CONTROL "" 18 "SysDateTimePick32" WS_CHILD | WS_VISIBLE 150 95 100 14
CONTROL "Check" 19 "Button" WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX 150 115 60 10
)";

// On a parse failure the test records the error text but goes on with an empty template, so later
// assertions fail instead of the test aborting here.
dialog_template parse_or_fail(const char* text)
{
    std::string error;
    std::optional<dialog_template> t = parse_dialog_template(text, &error);
    EXPECT_TRUE(t.has_value()) << error;
    // The value_or fallback keeps the return valid even when the EXPECT above has already failed.
    return t.value_or(dialog_template{});
}

TEST(dialog_template, reads_every_field_of_a_template)
{
    const dialog_template t = parse_or_fail(every_class_template);
    // Piped style names must come back combined into one mask.
    EXPECT_EQ(t.style, ws::popup | ws::caption | ds::set_font);
    EXPECT_EQ(t.caption, L"Every class");
    // Compared as arrays so one mismatch reports all four numbers together.
    EXPECT_EQ((std::array{t.x, t.y, t.cx, t.cy}), (std::array{10, 10, 300, 200}));
    ASSERT_TRUE(t.font.has_value());
    // The fields follow the FONT line in order: point size 9, weight 700, italic 0 read as false,
    // charset 1, then the face name.
    EXPECT_EQ(*t.font, (dialog_font{9, 700, false, 1, L"MS Shell Dlg"}));
    ASSERT_EQ(t.controls.size(), 10u);
    EXPECT_EQ(t.controls[0].text, L"Push");
    EXPECT_EQ(t.controls[0].id, 10);
    EXPECT_EQ(t.controls[0].class_name, L"Button");
    EXPECT_EQ(t.controls[0].style, ws::child | ws::visible | ws::tab_stop | bs::push_button);
    // Control 13, the list box, checks that the four trailing numbers of a CONTROL line become x,
    // y, cx and cy.
    EXPECT_EQ((std::array{t.controls[3].x, t.controls[3].y, t.controls[3].cx, t.controls[3].cy}),
              (std::array{5, 40, 80, 50}));
}

TEST(dialog_template, a_template_that_does_not_parse_gives_nothing)
{
    // Each text breaks one rule: an unknown class, an unknown style name, an unterminated string,
    // too few or too many SIZE numbers, no SIZE line at all, an unknown keyword, and a CONTROL
    // line that is one coordinate short.
    static constexpr const char* bad[] = {
        "SIZE 0 0 10 10\nCONTROL \"x\" 1 \"NoSuchClass\" WS_CHILD 0 0 1 1\n",
        "SIZE 0 0 10 10\nSTYLE WS_CHILD | WS_NO_SUCH_STYLE\n",
        "SIZE 0 0 10 10\nCAPTION \"unterminated\n",
        "SIZE 0 0 10\n",
        "STYLE WS_POPUP\n",
        "SIZE 0 0 10 10\nWHAT 1\n",
        "SIZE 0 0 10 10\nCONTROL \"x\" 1 \"Button\" WS_CHILD 0 0 1\n",
        "SIZE 0 0 10 10 11\n",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(parse_dialog_template(text, &error).has_value()) << text;
        // A failure must come with a message, not just an empty result.
        EXPECT_FALSE(error.empty()) << text;
    }
    // A negative resource id finds no template.
    EXPECT_FALSE(load_dialog_template(-5).has_value());
}

TEST(dialog_units, mul_div_rounds_half_away_from_zero)
{
    struct case_t
    {
        int a, b, c, expected;
    };
    // Worked cases: 8·96/72 = 10.67 gives 11; 3·1/2 = 1.5 gives 2 and -1.5 gives -2, so halves
    // round away from zero; 5·7/4 = 8.75 gives 9. A zero divisor gives -1.
    static constexpr case_t cases[] = {
        {8, 96, 72, 11}, {8, 192, 72, 21}, {9, 96, 72, 12}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {5, 7, 4, 9}, {1, 1, 0, -1},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(mul_div(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

// The base units as the toolkit measures the font, worked out here on their
// own: pixel height = points x dpi / 72 rounded; x = (width of A-Z a-z / 26
// + 1) / 2; y = the cell height.
std::pair<int, int> expected_base_units(const dialog_font& f, double scale)
{
    // Builds the font independently of the dialog code, so the comparison checks the dialog's
    // measurement against Qt's metrics.
    QFont q(qt::family_for(QString::fromStdWString(f.face)));
    // At scale 1, 9 points gives 9·96/72 = 12 pixels, and 8 points gives 10.67 + 0.5 = 11.17,
    // which floors to 11.
    q.setPixelSize(int(std::floor(f.point_size * 96.0 * scale / 72.0 + 0.5)));
    q.setWeight(QFont::Weight(f.weight));
    const QFontMetrics m(q);
    const int width = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // With a 52-letter width of 364, for example, 364/26 = 14, and (14+1)/2 = 7 under integer
    // division.
    return {(width / 26 + 1) / 2, m.height()};
}

TEST(dialog, controls_sit_where_the_base_units_put_them_at_each_scale)
{
    // A template loaded from resources is checked alongside the parsed one, so both sources lay
    // out by the same rule.
    std::optional<dialog_template> message_box = load_dialog_template(1226);
    ASSERT_TRUE(message_box.has_value());
    const dialog_template templates[] = {*message_box, parse_or_fail(every_class_template)};
    for (const dialog_template& t : templates) {
        // Scale 2 doubles the pixel size of the font, so the base units and every control
        // rectangle must follow.
        for (const double scale : {1.0, 2.0}) {
            dialog d;
            ASSERT_TRUE(d.create_indirect(t, {}, scale)) << scale;
            const auto [bx, by] = expected_base_units(*t.font, scale);
            // A zero base unit would make every expected rectangle collapse to zero and let the
            // checks pass vacuously.
            ASSERT_GT(bx, 0);
            EXPECT_EQ(d.base_units().x, bx) << scale;
            EXPECT_EQ(d.base_units().y, by) << scale;
            // Dialog units map x by bx/4 and y by by/8: with bx = 7 and by = 16, a 300 by 200
            // template becomes a 525 by 400 client.
            EXPECT_EQ(d.client_rect(), (rect{0, 0, mul_div(t.cx, bx, 4), mul_div(t.cy, by, 8)})) << scale;
            for (const control_template& c : t.controls) {
                window* w = window_from_handle(d.item(c.id));
                ASSERT_NE(w, nullptr) << c.id;
                // window_rect is in screen coordinates, so its corner is converted to the dialog's
                // client space before it is compared.
                const point origin = d.screen_to_client({w->window_rect().left, w->window_rect().top});
                // Each edge is converted separately rather than as position plus size, so rounding
                // matches how the dialog places both edges.
                const rect expected{mul_div(c.x, bx, 4), mul_div(c.y, by, 8), mul_div(c.x + c.cx, bx, 4),
                                    mul_div(c.y + c.cy, by, 8)};
                EXPECT_EQ(origin, (point{expected.left, expected.top})) << "control " << c.id << " scale " << scale;
                EXPECT_EQ(w->client_rect(), (rect{0, 0, expected.width(), expected.height()}))
                    << "control " << c.id << " scale " << scale;
                // Every control got the dialog font.
                EXPECT_EQ(w->window_font(), d.dialog_font()) << c.id;
            }
            // The dialog's dcs answer 96 x scale dots per inch.
            EXPECT_EQ(d.get_dc()->pixels_per_inch_y(), int(96 * scale));
            // The font height is negative, meaning a character height: 9 points gives -12 at scale
            // 1 and -24 at scale 2.
            EXPECT_EQ(d.dialog_font().height, -mul_div(t.font->point_size, int(96 * scale), 72));
        }
    }
}

TEST(dialog, a_template_naming_an_unknown_class_builds_nothing)
{
    dialog_template t = parse_or_fail(every_class_template);
    // Only the last control is bad, so the earlier controls are already built when creation has to
    // fail.
    t.controls.back().class_name = L"NoSuchClass";
    dialog d;
    EXPECT_FALSE(d.create_indirect(t, {}, 1.0));
    // A failed build must leave no window behind.
    EXPECT_FALSE(d.is_window());
    // run_modal reports a template that cannot be built with -1 instead of entering a loop.
    EXPECT_EQ(d.run_modal(t, {}, 1.0), -1);
}

// A dialog that records the commands it sees and the order of its messages.
class recording_dialog : public dialog
{
public:
    // Message numbers are kept in arrival order, so tests can compare the positions of two
    // messages.
    std::vector<std::uint32_t> numbers;
    std::vector<int> commands; // from keys and buttons (code 0)
    int init_count = 0;
    std::function<void()> on_init;

    lresult on_message(message& m) override
    {
        numbers.push_back(m.number);
        // Only notification code 0 is recorded, the code that keys and button clicks send with
        // WM_COMMAND.
        if (m.number == wm::command && command_code(m) == 0)
            commands.push_back(command_id(m));
        // Forwards every message, so recording never changes how the dialog behaves.
        return dialog::on_message(m);
    }

protected:
    bool on_init_dialog() override
    {
        ++init_count;
        if (on_init)
            on_init();
        // The base handler still runs after the test hook, so its default focus handling is kept.
        return dialog::on_init_dialog();
    }
};

dialog_template simple_template(std::uint32_t extra_style = 0)
{
    // Three tab-stop controls in order 101, 102, 103; the second is an auto check box so that
    // Space can toggle it.
    dialog_template t = parse_or_fail(R"(STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT
CAPTION "Simple"
SIZE 0 0 120 60
FONT 8 400 0 1 "MS Shell Dlg"
CONTROL "First" 101 "Button" WS_CHILD | WS_VISIBLE | WS_TABSTOP 5 5 40 14
CONTROL "Second" 102 "Button" WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX 50 5 50 14
CONTROL "Third" 103 "Edit" WS_CHILD | WS_VISIBLE | WS_TABSTOP 5 25 80 12
)");
    // Lets a test add WS_VISIBLE for a modeless dialog, which would otherwise not show.
    t.style |= extra_style;
    return t;
}

TEST(dialog, init_dialog_comes_after_the_controls_and_their_font)
{
    recording_dialog d;
    std::vector<window_handle> at_init;
    // Takes the item list at WM_INITDIALOG time to prove that the controls already exist then.
    d.on_init = [&] { at_init = d.items(); };
    ASSERT_TRUE(d.create_indirect(simple_template(), {}, 1.0));
    EXPECT_EQ(at_init.size(), 3u);
    EXPECT_EQ(d.init_count, 1);
    const auto set_font = std::find(d.numbers.begin(), d.numbers.end(), wm::set_font);
    const auto init = std::find(d.numbers.begin(), d.numbers.end(), wm::init_dialog);
    ASSERT_NE(set_font, d.numbers.end());
    ASSERT_NE(init, d.numbers.end());
    // The first WM_SETFONT comes before the first WM_INITDIALOG, so init code sees the controls
    // already using the dialog font.
    EXPECT_LT(set_font, init);
}

TEST(dialog, modal_run_answers_the_end_code)
{
    recording_dialog d;
    // Queued before the run so that it executes inside run_modal's own loop, after the dialog
    // exists.
    soon([&] { d.end_dialog(3); });
    EXPECT_EQ(d.run_modal(simple_template(), {}, 1.0), 3);
    // The dialog window is destroyed by the time run_modal returns.
    EXPECT_FALSE(d.is_window());
    EXPECT_EQ(d.init_count, 1);
}

TEST(dialog, enter_escape_and_the_close_box_end_a_modal_run_as_ok_and_cancel)
{
    struct key_case
    {
        const char* name;
        std::function<void(recording_dialog&)> act;
        std::intptr_t expected;
    };
    // The close box must end the run the same way Escape does, as IDCANCEL.
    const key_case cases[] = {
        {"enter", [](recording_dialog&) { simulate::key_press(vk::return_); }, id_ok},
        {"escape", [](recording_dialog&) { simulate::key_press(vk::escape); }, id_cancel},
        {"close box", [](recording_dialog& d) { find_host(d.handle())->close(); }, id_cancel},
    };
    for (const key_case& c : cases) {
        recording_dialog d;
        when_active(d, [&] { c.act(d); });
        EXPECT_EQ(d.run_modal(simple_template(), {}, 1.0), c.expected) << c.name;
        // Exactly one WM_COMMAND carrying the end code must arrive, so each way of ending goes
        // through a command rather than ending the run directly.
        EXPECT_EQ(d.commands, std::vector<int>{int(c.expected)}) << c.name;
    }
}

TEST(dialog, enter_in_a_modeless_dialog_reaches_it_and_ends_nothing)
{
    recording_dialog d;
    // Built without a run, so Enter and Escape cannot end a modal loop.
    ASSERT_TRUE(d.create_indirect(simple_template(ws::visible), {}, 1.0));
    d.show(sw_show);
    // Focus is put in the edit so the keys start from a control that is not a button.
    window_from_handle(d.item(103))->set_focus();
    ASSERT_TRUE(pump_until([&] { return get_focus() == d.item(103); }, 2s));
    simulate::key_press(vk::return_);
    simulate::key_press(vk::escape);
    // In a modeless dialog Enter still becomes IDOK and Escape IDCANCEL, but only as commands.
    EXPECT_EQ(d.commands, (std::vector<int>{id_ok, id_cancel}));
    EXPECT_TRUE(d.is_window());
}

TEST(dialog, nested_runs_disable_their_owner_and_the_inner_run_ends_first)
{
    recording_window owner;
    ASSERT_TRUE(owner.create(top_params({0, 0, 200, 200})));
    owner.show(sw_show);
    recording_dialog outer, inner;
    bool owner_enabled_in_outer = true, outer_enabled_in_inner = true;
    std::intptr_t inner_result = 0;
    std::vector<std::string> order;
    // The first queued action runs inside the outer run, where the owner is checked and the inner
    // run is started.
    soon([&] {
        owner_enabled_in_outer = owner.is_enabled();
        soon([&] {
            // The outer dialog becomes the owner of the inner run, so the inner run must disable
            // it.
            outer_enabled_in_inner = outer.is_enabled();
            // The outer run is asked to end first; it still waits for the inner one.
            outer.end_dialog(7);
            soon([&] { inner.end_dialog(8); });
        });
        // Nested modal loop: this call does not return until end_dialog(8) runs, all while the
        // outer run is still pumping.
        inner_result = inner.run_modal(simple_template(), outer.handle(), 1.0);
        order.push_back("inner");
    });
    const std::intptr_t outer_result = outer.run_modal(simple_template(), owner.handle(), 1.0);
    order.push_back("outer");
    EXPECT_EQ(outer_result, 7);
    EXPECT_EQ(inner_result, 8);
    // The inner run returns first even though the outer one was ended first.
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_FALSE(owner_enabled_in_outer);
    EXPECT_FALSE(outer_enabled_in_inner);
    // After both runs the owner is enabled again.
    EXPECT_TRUE(owner.is_enabled());
}

// Disabling the owner for the run leaves the dialog itself enabled, with its
// focus: a key reaches it.
TEST(dialog, a_run_over_an_owner_keeps_the_dialog_enabled_and_focused)
{
    recording_window owner;
    ASSERT_TRUE(owner.create(top_params({0, 0, 200, 200})));
    owner.show(sw_show);
    // The owner is the active window when the run starts, as when a command
    // of its own opens the dialog.
    owner.set_focus();
    // Waits for real activation, since the toolkit activates windows asynchronously.
    ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == find_host(owner.handle()); }, 2s));
    recording_dialog d;
    bool dialog_usable = false;
    window_handle focus;
    when_active(d, [&] {
        // Reads the Qt host's own enabled state, so disabling the owner must not also disable the
        // dialog's host.
        dialog_usable = find_host(d.handle())->isEnabled() && !owner.is_enabled();
        focus = get_focus();
        simulate::key_press(vk::escape);
        // Ends the run with 99 if Escape did not, so a lost key fails the id_cancel check below
        // instead of leaving the run open.
        soon([&] { d.end_dialog(99); });
    });
    EXPECT_EQ(d.run_modal(simple_template(), owner.handle(), 1.0), id_cancel);
    // The fallback end queued above runs while the dialog still exists.
    pump_until([] { return false; }, 50ms);
    EXPECT_TRUE(dialog_usable);
    EXPECT_TRUE(focus) << "the dialog kept the focus";
    EXPECT_TRUE(owner.is_enabled());
}

TEST(dialog, tab_moves_among_tab_stops_and_space_clicks_the_focused_button)
{
    recording_dialog d;
    ASSERT_TRUE(d.create_indirect(simple_template(ws::visible), {}, 1.0));
    d.show(sw_show);
    window_from_handle(d.item(101))->set_focus();
    ASSERT_TRUE(pump_until([&] { return get_focus() == d.item(101); }, 2s));
    // Tab moves focus synchronously, so it is checked right after the key without pumping.
    simulate::key_press(vk::tab);
    EXPECT_EQ(get_focus(), d.item(102));
    simulate::key_press(vk::space);
    // Space clicks the focused auto check box, which checks it and sends WM_COMMAND with id 102.
    EXPECT_EQ(send_message(d.item(102), bm::get_check), bst_checked);
    EXPECT_EQ(d.commands, std::vector<int>{102});
    simulate::key_press(vk::tab);
    EXPECT_EQ(get_focus(), d.item(103));
    simulate::key_press(vk::tab);
    // Tab wraps from the last tab stop back to the first.
    EXPECT_EQ(get_focus(), d.item(101));
}

// The controls of a DS_CONTROL child dialog take their place in the Tab
// order of the dialog around it (both ways); those of a plain child dialog
// do not, and Tab inside it keeps to its own controls.
TEST(dialog, tab_walks_into_and_out_of_control_child_dialogs)
{
    // Shift+Tab as the keyboard sends it.
    const auto back_tab = [] {
        // Sends Qt::Key_Backtab with Shift, the event Qt produces for Shift+Tab.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
        // Delivered straight to the focused widget, bypassing simulated input.
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    for (const bool control_child : {true, false}) {
        recording_dialog outer;
        ASSERT_TRUE(outer.create_indirect(simple_template(ws::visible), {}, 1.0));
        outer.show(sw_show);
        dialog_template t = parse_or_fail(R"(STYLE WS_CHILD | WS_VISIBLE | DS_SETFONT
SIZE 0 0 100 20
FONT 8 400 0 1 "MS Shell Dlg"
CONTROL "Inner 1" 201 "Button" WS_CHILD | WS_VISIBLE | WS_TABSTOP 0 0 40 14
CONTROL "Inner 2" 202 "Button" WS_CHILD | WS_VISIBLE | WS_TABSTOP 45 0 40 14
)");
        // With DS_CONTROL the child's controls join the outer dialog's Tab order; without it the
        // child is skipped as a whole.
        if (control_child)
            t.style |= ds::control;
        recording_dialog inner;
        ASSERT_TRUE(inner.create_indirect(t, outer.handle(), 1.0));
        window_from_handle(outer.item(103))->set_focus();
        ASSERT_TRUE(pump_until([&] { return get_focus() == outer.item(103); }, 2s));
        // Starting from 103, the last outer stop: with DS_CONTROL Tab goes 201, 202, then wraps to
        // 101; without it Tab just cycles 101, 102, 103.
        const std::vector<window_handle> forward =
            control_child ? std::vector<window_handle>{inner.item(201), inner.item(202), outer.item(101)}
                          : std::vector<window_handle>{outer.item(101), outer.item(102), outer.item(103)};
        for (const window_handle expected : forward) {
            simulate::key_press(vk::tab);
            EXPECT_EQ(get_focus(), expected) << control_child;
        }
        back_tab();
        // Shift+Tab from 101 goes back into the child's last control 202 with DS_CONTROL, but from
        // 103 to 102 without it.
        EXPECT_EQ(get_focus(), control_child ? inner.item(202) : outer.item(102)) << control_child;
        if (control_child) {
            back_tab();
            EXPECT_EQ(get_focus(), inner.item(201));
        } else {
            // Inside a plain child dialog, Tab goes round its own controls.
            window_from_handle(inner.item(202))->set_focus();
            simulate::key_press(vk::tab);
            EXPECT_EQ(get_focus(), inner.item(201));
        }
        // The inner dialog is destroyed before its parent, and each iteration starts afresh.
        inner.destroy();
        outer.destroy();
    }
}

// A parent that records what its controls tell it; draw-item answers 1.
class control_parent : public recording_window
{
public:
    std::vector<draw_item_struct> drawn;
    lresult on_message(message& m) override
    {
        if (m.number == wm::draw_item)
            drawn.push_back(*reinterpret_cast<const draw_item_struct*>(m.l));
        return recording_window::on_message(m);
    }
};

// An owner-drawn button that draws itself when its reflected WM_DRAWITEM comes.
class self_drawing_button : public control
{
public:
    int reflected = 0;
    lresult on_message(message& m) override
    {
        // Reflected messages arrive with wm::reflect_base added to the original number.
        if (m.number == wm::reflect_base + wm::draw_item) {
            ++reflected;
            const auto* item = reinterpret_cast<const draw_item_struct*>(m.l);
            item->item_dc->fill_solid_rect(item->item_rect, rgb(10, 20, 30));
            // Answering 1 marks the draw as handled, which the test relies on to keep it away from
            // the parent.
            return 1;
        }
        return default_message(m);
    }
};

TEST(controls, draw_and_click_notifications_are_reflected_to_the_control_first)
{
    control_parent parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 200, 100})));
    // Shown without activation, so no focus change interferes with painting.
    parent.show(sw_show_na);
    control plain;
    ASSERT_TRUE(plain.create_control(L"Button", L"A", ws::child | ws::visible | bs::owner_draw, {0, 0, 40, 20},
                                     parent.handle(), 21));
    self_drawing_button own;
    ASSERT_TRUE(own.create_control(L"Button", L"B", ws::child | ws::visible | bs::owner_draw, {50, 0, 90, 20},
                                   parent.handle(), 22));
    control check;
    ASSERT_TRUE(check.create_control(L"Button", L"C", ws::child | ws::visible | bs::auto_check_box,
                                     {100, 0, 180, 20}, parent.handle(), 23));
    // Forces the owner-drawn buttons to paint now, and the pump lets the parent's WM_DRAWITEM be
    // delivered.
    plain.update_now();
    own.update_now();
    pump_for(20ms);
    // The parent draws the plain owner-drawn button; the one that handles the
    // reflected message never reaches it.
    ASSERT_FALSE(parent.drawn.empty());
    for (const draw_item_struct& item : parent.drawn) {
        EXPECT_EQ(item.ctl_type, odt_button);
        // Every draw the parent saw is for control 21, none for 22, which handled its reflected
        // draw itself.
        EXPECT_EQ(item.ctl_id, 21u);
        EXPECT_EQ(item.item_window, plain.handle());
        // item_rect is the control's own client rectangle, not its place in the parent.
        EXPECT_EQ(item.item_rect, (rect{0, 0, 40, 20}));
    }
    EXPECT_GT(own.reflected, 0);
    // A click on the check box checks it and reaches the parent as WM_COMMAND.
    parent.log.clear();
    // Point 40,10 is the centre of the 80 by 20 check box.
    const point centre = check.client_to_screen({40, 10});
    simulate::click(centre);
    EXPECT_EQ(check.send_message(bm::get_check), bst_checked);
    const auto commands = parent.of(wm::command);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(command_id(commands[0].msg), 23);
    EXPECT_EQ(command_code(commands[0].msg), bn::clicked);
    // The check box handle travels in l, the low word of w being the id and the high word the
    // code.
    EXPECT_EQ(window_handle{std::uint64_t(commands[0].msg.l)}, check.handle());
}

TEST(controls, an_edit_tells_its_parent_of_every_change_also_after_set_text)
{
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 200, 100})));
    control edit;
    ASSERT_TRUE(edit.create_control(L"Edit", L"start", ws::child | ws::visible, {0, 0, 100, 20}, parent.handle(), 31));
    parent.log.clear();
    // Setting the same text again must still send EN_CHANGE, hence two commands below.
    edit.set_text(L"start"); // the same text: still a change
    edit.set_text(L"next");
    EXPECT_EQ(edit.get_text(), L"next");
    const auto commands = parent.of(wm::command);
    ASSERT_EQ(commands.size(), 2u);
    for (const auto& c : commands) {
        EXPECT_EQ(command_id(c.msg), 31);
        EXPECT_EQ(command_code(c.msg), en::change);
    }
    // Selects characters 1 to 3, and EM_GETSEL writes the two ends through the pointers passed in
    // w and l.
    edit.send_message(em::set_sel, 1, 3);
    std::uint32_t start = 0, end = 0;
    edit.send_message(em::get_sel, wparam(&start), lparam(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
}

TEST(controls, a_list_box_keeps_items_and_selection)
{
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 200, 200})));
    control list;
    ASSERT_TRUE(list.create_control(L"ListBox", L"", ws::child | ws::visible | lbs::notify, {0, 0, 100, 100},
                                    parent.handle(), 41));
    for (const wchar_t* text : {L"one", L"two", L"three"})
        list.send_message(lb::add_string, 0, lparam(text));
    EXPECT_EQ(list.send_message(lb::get_count), 3);
    // Inserting "half" at 1 gives one, half, two, three, so index 2 now holds "two".
    EXPECT_EQ(list.send_message(lb::insert_string, 1, lparam(L"half")), 1);
    std::wstring text;
    list.send_message(lb::get_text, 2, lparam(&text));
    EXPECT_EQ(text, L"two");
    EXPECT_EQ(list.send_message(lb::set_cur_sel, 2), 2);
    EXPECT_EQ(list.send_message(lb::get_cur_sel), 2);
    // An out-of-range index fails with lb_err and also clears the selection, as the next line
    // checks.
    EXPECT_EQ(list.send_message(lb::set_cur_sel, 9), lb_err);
    EXPECT_EQ(list.send_message(lb::get_cur_sel), lb_err);
}

TEST(controls, trackbar_channel_and_thumb_follow_the_position)
{
    recording_window parent;
    ASSERT_TRUE(parent.create(top_params({0, 0, 300, 100})));
    control bar;
    ASSERT_TRUE(bar.create_control(L"msctls_trackbar32", L"", ws::child | ws::visible, {0, 0, 216, 30},
                                   parent.handle(), 51));
    // Sets the range 0 to 100, packing minimum and maximum into l.
    bar.send_message(tbm::set_range, 1, make_lparam(0, 100));
    rect channel, thumb;
    bar.send_message(tbm::get_channel_rect, 0, lparam(&channel));
    // For a 216-pixel-wide bar the channel runs from x 8 to 208, 200 pixels for a range of 100.
    EXPECT_EQ(channel, (rect{8, 13, 208, 17}));
    struct case_t
    {
        int pos, centre;
    };
    // Position 50 of 0..100 maps to 8 + 50·200/100 = 108; the ends map to the channel edges 8 and
    // 208.
    for (const case_t c : {case_t{0, 8}, case_t{50, 108}, case_t{100, 208}}) {
        bar.send_message(tbm::set_pos, 1, c.pos);
        bar.send_message(tbm::get_thumb_rect, 0, lparam(&thumb));
        EXPECT_EQ(thumb.left + thumb.width() / 2, c.centre) << c.pos;
        EXPECT_EQ(bar.send_message(tbm::get_pos), c.pos);
    }
}

TEST(windows, message_waiting_while_a_post_is_undelivered)
{
    recording_window w;
    ASSERT_TRUE(w.create(top_params({0, 0, 50, 50})));
    // Lets creation messages settle first so the queue starts out empty.
    pump_for(10ms);
    ASSERT_TRUE(pump_until([] { return !message_waiting(); }, 1s));
    ASSERT_TRUE(post(w.handle(), wm::user, 1, 2));
    // A post that has not yet been delivered counts as waiting right away, before any pumping.
    EXPECT_TRUE(message_waiting());
    EXPECT_TRUE(pump_until([&] { return !w.of(wm::user).empty(); }, 1s));
    EXPECT_TRUE(pump_until([] { return !message_waiting(); }, 1s));
}

TEST(windows, a_client_dc_outside_painting_draws_into_the_window)
{
    recording_window w;
    ASSERT_TRUE(w.create(top_params({0, 0, 40, 30})));
    w.show(sw_show_na);
    pump_for(10ms);
    {
        std::unique_ptr<dc> d = w.get_dc();
        ASSERT_NE(d, nullptr);
        // The rectangle spans 5 to 10 on both axes, and pixel 7,7 lies inside it.
        d->fill_solid_rect({5, 5, 10, 10}, rgb(200, 10, 20));
    }
    const QImage& buffer = find_host(w.handle())->back_buffer();
    // rgb(200, 10, 20) appears in the buffer as 0xC8 0x0A 0x14 once alpha is masked off.
    EXPECT_EQ(buffer.pixel(7, 7) & 0xFFFFFF, 0xC80A14u);
}

// A dc that draws an area as the paint handler would has the area shown
// as drawn: the handler runs there again only when something asks for a
// repaint before the next paint; a plain dc repaints the whole window.
TEST(windows, what_a_dc_drew_as_the_handler_would_is_shown_without_painting_again)
{
    const colorref drawn = rgb(200, 10, 20), painted = rgb(10, 20, 200);
    struct row
    {
        const char* what;
        bool whole;       // the dc draws the whole client, else its left half
        bool plain;       // a plain dc (the whole window repainted)
        int then;         // 0 nothing, 1 the right half invalidated, 2 the window disabled
        int paints;       // handler runs after the drawing (0, or some)
        colorref left, right;
    };
    // Rows: a full draw needs no repaint; a half draw repaints nothing, and the right half keeps
    // its painted colour; invalidating the right half repaints only there; disabling the window
    // repaints all; a plain dc repaints the whole window.
    const row rows[] = {
        {"whole area", true, false, 0, 0, drawn, drawn},
        {"left half", false, false, 0, 0, drawn, painted},
        {"left half, right half asked for", false, false, 1, 1, drawn, painted},
        {"whole area, then a change", true, false, 2, 1, painted, painted},
        {"plain dc", true, true, 0, 1, painted, painted},
    };
    for (const row& r : rows) {
        recording_window parent;
        ASSERT_TRUE(parent.create(top_params({0, 0, 80, 40})));
        recording_window w;
        int paints = 0;
        rect last_area{};
        w.reply = [&](message& m) -> std::optional<lresult> {
            // Answering the erase keeps the background from being cleared between paints.
            if (m.number == wm::erase_background)
                return 1;
            // Only a paint carrying a dc is handled; any other message falls through to the
            // default.
            if (m.number != wm::paint || !m.paint_dc)
                return std::nullopt;
            ++paints;
            last_area = m.update_area;
            m.paint_dc->fill_solid_rect(w.client_rect(), painted);
            return 0;
        };
        ASSERT_TRUE(w.create(child_params(parent.handle(), {0, 0, 40, 20})));
        w.show(sw_show_na);
        parent.show(sw_show_na);
        // Waits for the first paint, then pumps a little more and resets the count, so only paints
        // after the drawing are counted.
        ASSERT_TRUE(pump_until([&] { return paints > 0; }, 2s)) << r.what;
        pump_for(20ms);
        paints = 0;
        const rect area = r.whole ? rect{0, 0, 40, 20} : rect{0, 0, 20, 20};
        {
            // get_dc_for marks the area as drawn as the handler would draw it; a plain get_dc does
            // not.
            std::unique_ptr<dc> d = r.plain ? w.get_dc() : w.get_dc_for(area);
            ASSERT_NE(d, nullptr);
            d->fill_solid_rect(area, drawn);
        }
        if (r.then == 1)
            w.invalidate_rect({20, 0, 40, 20}, false);
        else if (r.then == 2) {
            w.enable(false);
            // A one-pixel invalidation makes sure some paint comes, whether or not disabling alone
            // asks for one.
            w.invalidate_rect({0, 0, 1, 1}, false); // a paint to come either way
        }
        pump_for(50ms);
        // Repaint counts can vary, so only none versus at least one is checked.
        if (r.paints == 0)
            EXPECT_EQ(paints, 0) << r.what;
        else
            EXPECT_GE(paints, 1) << r.what;
        if (r.then == 1) {
            // The repaint covered only the invalidated right half, so its area starts at x 20.
            EXPECT_EQ(last_area.left, 20) << r.what;
        }
        // The buffer holds 0xRRGGBB.
        const auto as_pixel = [](colorref c) { return std::uint32_t((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF)); };
        const QImage& buffer = find_host(w.handle())->back_buffer();
        // Pixel 5,10 samples the left half and 35,10 the right half of the 40 by 20 child.
        EXPECT_EQ(buffer.pixel(5, 10) & 0xFFFFFF, as_pixel(r.left)) << r.what;
        EXPECT_EQ(buffer.pixel(35, 10) & 0xFFFFFF, as_pixel(r.right)) << r.what;
    }
}

TEST(windows, an_and_eat_answer_to_mouse_activate_drops_the_click)
{
    recording_window w;
    ASSERT_TRUE(w.create(top_params({0, 0, 60, 60})));
    w.show(sw_show_na);
    pump_for(10ms);
    // Each of the four answers is tried on the same window, with the log cleared between them.
    for (const lresult answer : {ma_activate, ma_activate_and_eat, ma_no_activate, ma_no_activate_and_eat}) {
        w.log.clear();
        w.reply = [answer](message& m) -> std::optional<lresult> {
            if (m.number == wm::mouse_activate)
                return answer;
            return std::nullopt;
        };
        // Press and release are sent separately, so the button-down can be counted on its own.
        simulate::mouse(simulate::mouse_action::left_down, w.client_to_screen({10, 10}));
        simulate::mouse(simulate::mouse_action::left_up, w.client_to_screen({10, 10}));
        const bool eaten = answer == ma_activate_and_eat || answer == ma_no_activate_and_eat;
        EXPECT_EQ(w.of(wm::mouse_activate).size(), 1u) << answer;
        // Either "and eat" answer drops the button-down, whether or not the window activates.
        EXPECT_EQ(w.of(wm::left_button_down).size(), eaten ? 0u : 1u) << answer;
    }
    // Clears the reply handler so later messages to w get default handling.
    w.reply = {};
}

} // namespace
} // namespace vemi::platform::testing

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;

// A parent that colours its edits: blue field, yellow text.
class colouring_parent final : public window
{
public:
    // The brush is a member because its address is returned as the message result, so it must
    // outlive the reply.
    brush field = brush::solid(rgb(0, 0, 200));
    lresult on_message(message& msg) override
    {
        if (msg.number == wm::ctl_color_edit) {
            // For WM_CTLCOLOREDIT, w carries the edit's dc, so the text colour is set on it
            // directly.
            reinterpret_cast<dc*>(msg.w)->set_text_color(rgb(255, 255, 0));
            return lresult(&field);
        }
        return window::on_message(msg);
    }
};

TEST(controls, an_edit_has_a_non_client_border_by_style_and_takes_its_parents_colours)
{
    struct row
    {
        std::uint32_t style, ex_style;
        int border;
    };
    // No border style gives 0 pixels, WS_BORDER gives 1 and WS_EX_CLIENTEDGE gives 2.
    const row rows[] = {{0, 0, 0}, {ws::border, 0, 1}, {0, ws_ex::client_edge, 2}};
    for (const row& r : rows) {
        EXPECT_EQ(edit_border_width(r.style, r.ex_style), r.border);
        colouring_parent parent;
        ASSERT_TRUE(parent.create(top_params({0, 0, 200, 100})));
        parent.show(sw_show_na);
        control edit;
        ASSERT_TRUE(edit.create_control(L"Edit", L"", ws::child | ws::visible | r.style, {10, 10, 110, 30},
                                        parent.handle(), 31, r.ex_style));
        const auto at = [&](int x, int y) {
            bitmap shot = parent.grab_client();
            shot.lock();
            // The bitmap is 4 bytes per pixel in blue, green, red order, so p[2] is red and p[0]
            // is blue.
            const std::uint8_t* p = shot.bits() + y * shot.stride() + x * 4;
            const colorref c = rgb(p[2], p[1], p[0]);
            shot.unlock();
            return c;
        };
        // The field shows the parent's colour inside the border.
        EXPECT_TRUE(pump_until([&] { return at(10 + r.border + 50, 20) == rgb(0, 0, 200); }, 2s)) << r.border;
        if (r.border > 0) {
            // x 10 is the edit's left edge and y 10 its top edge, so both samples fall on the
            // outer border line.
            EXPECT_EQ(at(10, 20), rgb(160, 160, 160)) << r.border;
            EXPECT_EQ(at(60, 10), rgb(160, 160, 160)) << r.border;
        }
        if (r.border > 1) {
            // With a client edge, the second pixel in is a darker inner line.
            EXPECT_EQ(at(11, 20), rgb(105, 105, 105));
        }
        // The first pixel inside the border is never the outer border colour, so the border has
        // exactly the expected width.
        EXPECT_NE(at(10 + r.border, 20), rgb(160, 160, 160)) << r.border;
    }
}

} // namespace
} // namespace vemi::platform::testing
