// The custom synchronization offset window on its dialog: what it shows,
// what it accepts and refuses (the message box answered by the test
// application), Enter and Escape.

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dialog.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/message.h"
#include "platform/window.h"
#include "support/gui_loop.h"
#include "viewer/view2d/view_type_2D_custom_sync_wnd.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using namespace std::chrono_literals;
using vemi::testing::pump_until;
using vemi::testing::soon;

// Test application holding the dialog's localised texts. Its message box shows nothing: it records
// "text|button1|button2" and answers 1.
class offset_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring& button1,
                         const std::wstring& button2, const std::wstring&, int) override
    {
        // The refusal test compares against this joined form, so an empty second button appears as
        // a trailing "|".
        messages.push_back(text + L"|" + button1 + L"|" + button2);
        return 1;
    }
    localisation_table table{localisation_table::map_type{
        {"DIAL_VIEWTYPE_2D_TITLE", L"Custom Offset"},
        {"DIAL_VIEWTYPE_2D_CUSTOM_SYNC_STATIC_OFFSET", L"Offset"},
        {"DIAL_VIEWTYPE_2D_CUSTOM_SYNC_ERR_OFFSET", L"This offset value is not valid."},
        {"GEN_APPLY", L"Apply"},
        {"GEN_CANCEL", L"Cancel"},
    }};
    std::vector<std::wstring> messages;
};

// Finds a dialog control by id through the platform layer. It gives null while the dialog does not
// exist.
platform::window* control(const wnd& w, int id)
{
    auto* d = w.get_dialog();
    return d ? platform::window_from_handle(d->item(id)) : nullptr;
}

// What the dialog showed once it ran.
struct seen
{
    std::wstring caption, label, edit, unit, apply, cancel;
    bool unit_visible = false;
    bool edit_focused = false;
};

// Reads what the running dialog shows. Each control is dereferenced unchecked, so this may only be
// called once the dialog is up, as it is inside run's action.
seen look_at(const wnd& w)
{
    seen s;
    s.caption = w.get_text();
    s.label = control(w, 2312)->get_text();
    s.edit = control(w, 2313)->get_text();
    s.unit = control(w, 2314)->get_text();
    s.unit_visible = control(w, 2314)->is_visible();
    s.apply = control(w, 2086)->get_text();
    s.cancel = control(w, 2)->get_text();
    s.edit_focused = platform::get_focus() == control(w, 2313)->handle();
    return s;
}

// Runs `w` modally; `act` runs once the dialog is up.
int run(const std::shared_ptr<view_type_2D_custom_sync_wnd_mfc>& w, std::function<void()> act)
{
    // `soon` queues the action so it runs while do_modal blocks. It first pumps events until the
    // dialog exists and some window is active, up to 2 seconds for each. Tests expect do_modal to
    // return 0 after cancel and 1 after an accepted entry.
    soon([w, a = std::move(act)] {
        pump_until([&] { return w->get_dialog() && w->get_dialog()->is_window(); }, 2s);
        pump_until([&] { return QApplication::activeWindow() != nullptr; }, 2s);
        a();
    });
    return w->do_modal(nullptr);
}

void type_and_apply(const wnd& w, const std::wstring& text)
{
    // Puts the text into the edit control and then sends the dialog a clicked command for control
    // 2086. look_at reads that control as the Apply button, so this acts as pressing it.
    control(w, 2313)->set_text(text);
    platform::send_message(w.get_dialog()->handle(), platform::wm::command,
                           platform::make_wparam(2086, platform::bn::clicked), 0);
}

TEST(custom_sync_wnd, millimetres_show_three_decimals_and_the_unit)
{
    auto app = std::make_shared<offset_application>();
    // Mode 0 is millimetres: three decimals and a visible unit. The next test uses mode 1, slices.
    auto w = create_view_type_2D_custom_sync_wnd(0, app, 2.5);
    seen s;
    EXPECT_EQ(run(w, [&] {
                  s = look_at(*w);
                  w->cancel();
              }),
              0);
    EXPECT_EQ(s.caption, L"Custom Offset");
    EXPECT_EQ(s.label, L"Offset");
    EXPECT_EQ(s.edit, L"2.500");
    EXPECT_EQ(s.unit, L"mm");
    EXPECT_TRUE(s.unit_visible);
    EXPECT_EQ(s.apply, L"Apply");
    EXPECT_EQ(s.cancel, L"Cancel");
    // Focus is expected on the edit when the dialog opens.
    EXPECT_TRUE(s.edit_focused);
    // Cancelling leaves the initial value of 2.5 as it was.
    EXPECT_EQ(w->value, 2.5);
}

TEST(custom_sync_wnd, slices_show_the_truncated_number_without_unit)
{
    auto app = std::make_shared<offset_application>();
    auto w = create_view_type_2D_custom_sync_wnd(1, app, -3.0);
    seen s;
    EXPECT_EQ(run(w, [&] {
                  s = look_at(*w);
                  w->cancel();
              }),
              0);
    EXPECT_EQ(s.edit, L"-3");
    EXPECT_FALSE(s.unit_visible);
}

TEST(custom_sync_wnd, accepted_entries_end_the_run_with_the_value)
{
    struct accept_case
    {
        const char* what;
        int integer;
        double before;
        const wchar_t* typed; // null: the text shown is confirmed as it is
        double after;
    };
    // The first row types nothing. The shown "2.500" is confirmed as it is, so 2.5004 survives, as
    // in the value reader.
    const accept_case cases[] = {
        {"unchanged text keeps the full value", 0, 2.5004, nullptr, 2.5004},
        {"negative millimetres", 0, 1.0, L"-0.75", -0.75},
        {"slices", 1, 0.0, L"-3", -3.0},
    };
    for (const auto& c : cases) {
        auto app = std::make_shared<offset_application>();
        auto w = create_view_type_2D_custom_sync_wnd(c.integer, app, c.before);
        EXPECT_EQ(run(w,
                      [&] {
                          if (c.typed)
                              type_and_apply(*w, c.typed);
                          else
                              w->confirm();
                      }),
                  1)
            << c.what;
        EXPECT_EQ(w->value, c.after) << c.what;
        // An accepted entry shows no message box.
        EXPECT_TRUE(app->messages.empty()) << c.what;
    }
}

TEST(custom_sync_wnd, refused_entries_show_the_message_and_keep_the_dialog_open)
{
    struct refuse_case
    {
        const char* what;
        int integer;
        const wchar_t* typed;
    };
    const refuse_case cases[] = {
        {"a fraction for slices", 1, L"1.5"},
        {"letters in millimetres", 0, L"abc"},
        {"letters for slices", 1, L"abc"},
        {"beyond the double range", 0, L"1e400"},
    };
    for (const auto& c : cases) {
        auto app = std::make_shared<offset_application>();
        auto w = create_view_type_2D_custom_sync_wnd(c.integer, app, 2.0);
        bool still_open = false;
        bool refocused = false;
        EXPECT_EQ(run(w,
                      [&] {
                          type_and_apply(*w, c.typed);
                          // Checked inside the action, right after the refused Apply: the dialog
                          // must still be in its modal run, with focus back on the edit. The test
                          // then cancels, so the run ends with 0.
                          still_open = w->get_dialog() && w->get_dialog()->is_window() &&
                                       w->get_dialog()->in_modal_run();
                          refocused = platform::get_focus() == control(*w, 2313)->handle();
                          w->cancel();
                      }),
                  0)
            << c.what;
        EXPECT_TRUE(still_open) << c.what;
        EXPECT_TRUE(refocused) << c.what;
        // Exactly one message per refusal, with "OK" as the first button and no second.
        EXPECT_EQ(app->messages, std::vector<std::wstring>{L"This offset value is not valid.|OK|"}) << c.what;
        EXPECT_EQ(w->value, 2.0) << c.what;
    }
}

TEST(custom_sync_wnd, enter_confirms_and_escape_cancels)
{
    struct key_case
    {
        const char* what;
        int key;
        int result;
        double after;
    };
    // Enter confirms the typed "7.25", giving result 1 and value 7.25. Escape cancels, giving 0,
    // and keeps 1.0 despite the typed text.
    const key_case cases[] = {
        {"enter", platform::input::vk::return_, 1, 7.25},
        {"escape", platform::input::vk::escape, 0, 1.0},
    };
    for (const auto& c : cases) {
        auto app = std::make_shared<offset_application>();
        auto w = create_view_type_2D_custom_sync_wnd(0, app, 1.0);
        EXPECT_EQ(run(w,
                      [&] {
                          control(*w, 2313)->set_text(L"7.25");
                          platform::simulate::key_press(c.key);
                      }),
                  c.result)
            << c.what;
        EXPECT_EQ(w->value, c.after) << c.what;
    }
}

} // namespace
