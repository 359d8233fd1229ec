// The manual window level dialog, offscreen with input through the window
// layer: the texts it opens with, what Apply keeps and parses, the refused
// entries and their messages, and pictures at two scales.
#include "dialog_fixture.h"

#include "viewer/container/dial_container_manual_window_level.h"
#include "viewer/container/ocontainer_manual_window_level_wnd_mfc.h"

#include <map>

namespace vemi::viewer::testing {
namespace {

using w_type = ocontainer_manual_window_level_wnd;
using body_type = std::function<void(ocontainer_manual_window_level_wnd_mfc&, dial_container_manual_window_level&)>;

// Opens the dialog for one centre and width pair and copies the window's centre and width out once
// run_open_dialog returns. Tests can then compare what was stored against the starting values; the
// result is 1 in the Apply tests and 0 in those that end with Cancel.
struct wl_run
{
    std::shared_ptr<dialog_application> app = std::make_shared<dialog_application>();
    double centre = 0;
    double width = 0;

    int run(double c, double w, const body_type& body, double scale = 1.0)
    {
        auto window = create_manual_window_level_wnd(app, c, w);
        const int result = run_open_dialog(app, window, scale, body);
        centre = window->centre;
        width = window->width;
        return result;
    }
};

std::wstring text_of(w_type& w, int index)
{
    std::wstring out;
    w.get_control_text(index, out);
    return out;
}

void press_apply(dial_container_manual_window_level& d)
{
    // Sends a clicked command from control 2086 to the dialog, the same path a real button click
    // takes.
    platform::send_command(d.handle(), 2086, platform::bn::clicked, d.item(2086));
}

void press_cancel(dial_container_manual_window_level& d) { platform::send_command(d.handle(), 2, 0, d.item(2)); }

TEST(WindowLevelDialog, ShowsThreeDecimalsAndKeepsAnUntouchedValueWhole)
{
    wl_run r;
    // 40.12345 opens as "40.123" and 400 as "400.000". Applying with both texts untouched still
    // stores 40.12345, not the 40.123 that was shown.
    EXPECT_EQ(r.run(40.12345, 400,
                    [](auto& w, auto& d) {
                        EXPECT_EQ(w.get_text(), L"Window Level");
                        EXPECT_EQ(text_of(w, w_type::centre_edit), L"40.123");
                        EXPECT_EQ(text_of(w, w_type::width_edit), L"400.000");
                        EXPECT_EQ(text_of(w, w_type::apply_button), L"Apply");
                        EXPECT_EQ(text_of(w, w_type::centre_label), L"Center");
                        // The message loop is pumped first so that the initial focus has landed
                        // before it is compared with the centre edit.
                        vemi::testing::pump_for(std::chrono::milliseconds(20));
                        EXPECT_EQ(platform::get_focus(), d.control(w_type::centre_edit)->handle());
                        press_apply(d);
                    }),
              1);
    EXPECT_EQ(r.centre, 40.12345);
    EXPECT_EQ(r.width, 400);
}

TEST(WindowLevelDialog, ExponentAndReturnApply)
{
    wl_run r;
    EXPECT_EQ(r.run(10, 20,
                    [](auto& w, auto& d) {
                        // "1e3" is read as 1000 and "-7.5" is taken for the centre. Command 1 with
                        // code 0 applies and closes with result 1, like Apply.
                        w.set_control_text(w_type::width_edit, L"1e3");
                        w.set_control_text(w_type::centre_edit, L"-7.5");
                        platform::send_command(d.handle(), 1, 0, {}); // Return in an edit
                    }),
              1);
    EXPECT_EQ(r.width, 1000);
    EXPECT_EQ(r.centre, -7.5);
}

struct refused_case
{
    int edit;
    std::wstring typed;
    std::wstring message;
};

class WindowLevelDialogRefuses : public ::testing::TestWithParam<refused_case>
{
};

// A refused entry leaves the dialog open, puts focus on the edit that was refused and selects all
// its text. For "abc" the selection runs from 0 to 3. Cancel then ends with 0, after exactly one
// message box with the button list "OK|" has been recorded.
TEST_P(WindowLevelDialogRefuses, ShowsTheMessageAndSelectsTheText)
{
    const refused_case& c = GetParam();
    wl_run r;
    EXPECT_EQ(r.run(40, 400,
                    [&](auto& w, auto& d) {
                        w.set_control_text(c.edit, c.typed);
                        press_apply(d);
                        vemi::testing::pump_for(std::chrono::milliseconds(10));
                        EXPECT_NE(w.dialog(), nullptr) << "the dialog stays open";
                        platform::window* edit = d.control(c.edit);
                        EXPECT_EQ(platform::get_focus(), edit->handle());
                        const auto sel = std::uint32_t(platform::send_message(edit->handle(), platform::em::get_sel, 0, 0));
                        // The selection reply packs the start in the low 16 bits and the end in
                        // the high 16 bits.
                        EXPECT_EQ(sel & 0xFFFF, 0u);
                        EXPECT_EQ(sel >> 16, c.typed.size()) << "all the text selected";
                        press_cancel(d);
                    }),
              0);
    EXPECT_EQ(r.app->messages, std::vector<std::wstring>({c.message}));
    EXPECT_EQ(r.app->buttons, std::vector<std::wstring>({L"OK|"}));
    EXPECT_EQ(r.centre, 40) << "Cancel applies nothing";
}

const std::wstring bad_centre = L"The center value is not valid.";
const std::wstring bad_width = L"The width value is not valid.";

// The centre refuses text, a bare exponent, a doubled sign, an overflowing 1e999, nan and empty
// text. The width also refuses -5 and 0, while -7.5 is accepted for the centre in the test above.
INSTANTIATE_TEST_SUITE_P(
    Entries, WindowLevelDialogRefuses,
    ::testing::Values(refused_case{w_type::centre_edit, L"abc", bad_centre},
                      refused_case{w_type::centre_edit, L"1e", bad_centre},
                      refused_case{w_type::centre_edit, L"--1", bad_centre},
                      refused_case{w_type::centre_edit, L"1e999", bad_centre},
                      refused_case{w_type::centre_edit, L"nan", bad_centre},
                      refused_case{w_type::centre_edit, L"", bad_centre},
                      refused_case{w_type::width_edit, L"-5", bad_width},
                      refused_case{w_type::width_edit, L"0", bad_width},
                      refused_case{w_type::width_edit, L"1e400", bad_width}));

// The centre 55 is stored even though the width "x" refuses the Apply, and the later Cancel does
// not undo it; the width keeps 400.
TEST(WindowLevelDialog, ValidCentreInvalidWidthKeepsTheCentreStored)
{
    wl_run r;
    EXPECT_EQ(r.run(40, 400,
                    [](auto& w, auto& d) {
                        w.set_control_text(w_type::centre_edit, L"55");
                        w.set_control_text(w_type::width_edit, L"x");
                        press_apply(d);
                        press_cancel(d);
                    }),
              0);
    EXPECT_EQ(r.centre, 55);
    EXPECT_EQ(r.width, 400);
}

TEST(WindowLevelDialog, DrawsAtTwoScales)
{
    // At twice the display scale the dialog is twice as wide and still shows
    // its values.
    std::map<double, int> widths;
    for (const double scale : {1.0, 2.0}) {
        wl_run r;
        r.run(
            40.12345, 400,
            [scale, &widths](auto& w, auto& d) {
                save_shot(d, scale == 1.0 ? "window_level_dialog_1.0.png" : "window_level_dialog_2.0.png");
                EXPECT_EQ(text_of(w, w_type::centre_edit), L"40.123");
                EXPECT_EQ(text_of(w, w_type::width_edit), L"400.000");
                // The client width is taken at each scale; the ratio between the 2.0 and 1.0 runs
                // must come within 0.15 of 2.
                widths[scale] = d.grab_client().width();
                press_cancel(d);
            },
            scale);
    }
    ASSERT_GT(widths[1.0], 0);
    EXPECT_NEAR(double(widths[2.0]) / widths[1.0], 2.0, 0.15);
}

} // namespace
} // namespace vemi::viewer::testing
