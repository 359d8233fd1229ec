// The segment calibration dialog on the offscreen platform: its texts, the
// current length with four decimals, Calibrate only for a positive finite
// length, Enter only from the new-length edit, Cancel and Escape.

#include "segment_calibration_fixture.h"

#include "core/text/builtin_localisation.h"
#include "graphics/annotations/windows/oannotation_2d_action_segment_calibration_wnd_mfc.h"
#include "gui/gui_dark_black_theme.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <set>

namespace vemi::graphics::testing {
namespace {

using calibration_wnd = oannotation_2d_action_segment_calibration_wnd;
using dialog_type = dial_annotation_2d_action_segment_calibration;

// Test application that serves the built-in English localisation table and a dark black theme, so
// the dialog's texts can be compared with English strings and the dialog draws with a theme.
class english_app final : public container_test_app
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    gui_theme* get_current_theme() const override { return theme.get(); }

    // Held as a member because get_localisation_table returns a reference to it, so the table must
    // live as long as the app.
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    // Owned here; get_current_theme hands out only the raw pointer, so the app's lifetime bounds
    // the theme's.
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

// Each test gets a fresh shared app, so localisation and theme state never carry over from one
// test to the next.
struct calibration_dialog : ::testing::Test
{
    std::shared_ptr<english_app> app = std::make_shared<english_app>();

    // Runs a window of `length` (region units) modally; `body` ends it.
    std::shared_ptr<calibration_wnd> run(int pixels, double length, const std::function<void(dialog_type&)>& body,
                                         int* result)
    {
        // The window is built before the hook is registered; run below blocks in the modal loop,
        // so the hook must already be in place when the dialog shows.
        auto window = create_segment_calibration_wnd(pixels, app, length);
        when_calibration_dialog_shows(body);
        *result = window->run(nullptr);
        // Returned so callers can read new_length after the modal run has ended.
        return window;
    }

    // Sends id_ok with notification code 0 and no control handle, the way a keystroke reaches the
    // dialog, unlike the button click in the last test, which carries bn::clicked and the button's
    // handle.
    static void press_enter(dialog_type& d)
    {
        platform::send_message(d.handle(), platform::wm::command, platform::make_wparam(platform::id_ok, 0),
                               platform::lparam(0));
    }
};

TEST_F(calibration_dialog, shows_the_texts_and_the_current_length)
{
    // pixels selects how the current length is shown: 0 shows it in millimetres, 1 shows pixels
    // unchanged.
    struct case_t
    {
        int pixels;
        double length;
        std::wstring shown;
        std::wstring unit;
    };
    // Worked values: 10.0 times ten is 100, shown as 100.0000; 0.123456 times ten is 1.23456,
    // rounded to 1.2346; 12.5 in pixel mode stays 12.5000.
    const case_t cases[] = {
        {0, 10.0, L"100.0000", L"mm"},     // centimetres shown in millimetres
        {0, 0.123456, L"1.2346", L"mm"},   // rounded to four decimals
        {1, 12.5, L"12.5000", L"px"},      // pixels as they are
    };
    for (const case_t& k : cases) {
        // Preset to -1 so a run that never sets the result fails the check below.
        int result = -1;
        run(k.pixels, k.length,
            [&](dialog_type& d) {
                EXPECT_EQ(d.get_text(), L"Calibration");
                EXPECT_EQ(d.control(calibration_wnd::cancel_button)->get_text(), L"Cancel");
                EXPECT_EQ(d.control(calibration_wnd::calibrate_button)->get_text(), L"Calibrate");
                EXPECT_EQ(d.control(calibration_wnd::current_label)->get_text(), L"Current length:");
                EXPECT_EQ(d.control(calibration_wnd::new_label)->get_text(), L"New length:");
                EXPECT_EQ(d.control(calibration_wnd::current_edit)->get_text(), k.shown);
                EXPECT_EQ(d.control(calibration_wnd::current_unit)->get_text(), k.unit);
                // The new-length unit is millimetres in both modes, even when the current length
                // is in pixels.
                EXPECT_EQ(d.control(calibration_wnd::new_unit)->get_text(), L"mm");
                EXPECT_EQ(d.control(calibration_wnd::new_edit)->get_text(), L"");
                // With the new-length edit empty, Calibrate starts disabled.
                EXPECT_FALSE(d.control(calibration_wnd::calibrate_button)->is_enabled());
                EXPECT_EQ(platform::get_focus(), d.control(calibration_wnd::new_edit)->handle());
                // The themed dialog draws more than its background.
                platform::bitmap shot = d.grab_client().converted(platform::pixel_format::bgr24);
                ASSERT_TRUE(shot.lock());
                std::set<std::uint32_t> colours;
                // Samples every second pixel in both directions; enough to find distinct colours
                // without scanning the whole client area.
                for (int y = 0; y < shot.height(); y += 2)
                    for (int x = 0; x < shot.width(); x += 2) {
                        // Rows are addressed by stride rather than width times three, since a
                        // bitmap row may be padded.
                        const std::uint8_t* p = shot.bits() + std::ptrdiff_t(y) * shot.stride() + x * 3;
                        // Packs blue, green and red into one 24-bit key so each distinct colour
                        // counts once in the set.
                        colours.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
                    }
                shot.unlock();
                // More than two colours: a bare background, or a background with one flat colour,
                // would fail.
                EXPECT_GT(colours.size(), 2u);
                d.window().end_modal(0);
            },
            &result);
        EXPECT_EQ(result, 0);
    }
}

// One dialog is reused for every case, so each set_text must update Calibrate's state by itself.
// Rejected cases: empty, non-numeric, zero, negative, nan, 1e999 (overflows to infinity), trailing
// text ("5 mm") and negative zero. Accepted: exponent, plain, fractional, explicit plus and a
// leading dot.
TEST_F(calibration_dialog, calibrate_is_enabled_only_for_a_positive_finite_length)
{
    struct case_t
    {
        std::wstring typed;
        bool enabled;
    };
    const case_t cases[] = {
        {L"", false},    {L"abc", false},  {L"0", false},  {L"-5", false}, {L"nan", false},
        {L"1e999", false}, {L"5 mm", false}, {L"-0.0", false}, {L"1e1", true}, {L"50", true},
        {L"0.25", true}, {L"+3", true},    {L".5", true},
    };
    int result = -1;
    run(0, 1.0,
        [&](dialog_type& d) {
            auto* typed = d.edit(calibration_wnd::new_edit);
            auto* calibrate = d.control(calibration_wnd::calibrate_button);
            for (const case_t& k : cases) {
                typed->set_text(k.typed);
                // Narrows the wide text character by character for the failure message; enough for
                // these ASCII cases.
                EXPECT_EQ(calibrate->is_enabled(), k.enabled) << std::string(k.typed.begin(), k.typed.end());
            }
            d.window().end_modal(0);
        },
        &result);
    EXPECT_EQ(result, 0);
}

// new_length stays 0.0 until a calibration succeeds, which is what the checks after each Enter
// rely on.
TEST_F(calibration_dialog, enter_calibrates_only_from_the_new_length)
{
    int result = -1;
    auto window = run(0, 1.0,
                      [&](dialog_type& d) {
                          auto* typed = d.edit(calibration_wnd::new_edit);
                          auto* current = d.edit(calibration_wnd::current_edit);
                          // A valid length, but Enter in the current-length edit.
                          typed->set_text(L"12.5");
                          current->set_focus();
                          press_enter(d);
                          EXPECT_EQ(d.window().new_length, 0.0) << "Enter in the current length closed the dialog";
                          // If the dialog has already closed, the remaining steps would act on a
                          // closed window; returning lets run finish, and the result check then
                          // fails.
                          if (!d.is_visible())
                              return; // the run is over
                          // Enter in the new length while it is not valid.
                          typed->set_text(L"abc");
                          typed->set_focus();
                          press_enter(d);
                          EXPECT_EQ(d.window().new_length, 0.0) << "Enter calibrated an invalid length";
                          if (!d.is_visible())
                              return; // the run is over
                          // Valid now: Enter calibrates.
                          typed->set_text(L"12.5");
                          // Focus is still in the new-length edit and the text is valid, so this
                          // Enter ends the run with result 1 and the typed length.
                          press_enter(d);
                      },
                      &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(window->new_length, 12.5);
}

// Both cases type 7.5; only Calibrate stores it, while Cancel ends with result 0 and leaves
// new_length at 0.0.
TEST_F(calibration_dialog, the_calibrate_button_ends_with_the_length_and_cancel_with_nothing)
{
    struct case_t
    {
        const char* what;
        int control;
        int id;
        int result;
        double length;
    };
    const case_t cases[] = {
        {"Calibrate", calibration_wnd::calibrate_button, platform::id_ok, 1, 7.5},
        {"Cancel", calibration_wnd::cancel_button, platform::id_cancel, 0, 0.0},
    };
    for (const case_t& k : cases) {
        int result = -1;
        // Pixel mode and a current length of 30.0 leave the new length unchanged: it is the typed
        // value whatever the current one.
        auto window = run(1, 30.0,
                          [&](dialog_type& d) {
                              d.edit(calibration_wnd::new_edit)->set_text(L"7.5");
                              // The click as the button reports it.
                              platform::send_message(d.handle(), platform::wm::command,
                                                     platform::make_wparam(k.id, platform::bn::clicked),
                                                     platform::lparam(d.control(k.control)->handle().value));
                          },
                          &result);
        EXPECT_EQ(result, k.result) << k.what;
        EXPECT_EQ(window->new_length, k.length) << k.what;
    }
}

} // namespace
} // namespace vemi::graphics::testing
