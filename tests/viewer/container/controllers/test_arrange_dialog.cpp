// The arrange images dialog, offscreen: the clamping at opening, the range
// edits, the menus' choices and what Arrange writes, read back from the
// dialog's controls.
#include "../host_fixture.h"

#include "core/text/builtin_localisation.h"
#include "gui/gui_dark_black_theme.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/message_queue.h"
#include "support/gui_loop.h"
#include "viewer/container/controllers/arrange_parameters.h"
#include "viewer/container/controllers/dial_container_reorder.h"
#include "viewer/container/controllers/ocontainer_reorder_wnd_mfc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace vemi::viewer::testing {
namespace {

using namespace std::chrono_literals;
using w_type = ocontainer_reorder_wnd;

// The English texts and the dark theme, as the program has them.
class themed_application final : public application
{
public:
    // The dialog reads its texts and its theme through these overrides, so the captions checked in
    // DrawsItsControls come from the built-in English table rather than from the host
    // application's own answers.
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

// Holds what one dialog run needs: the application, a controller filled with images, the sort type
// ids paired by position with their titles, and the parameters the dialog reads at opening and
// writes back.
struct dialog_world
{
    explicit dialog_world(int images, std::shared_ptr<application> application = std::make_shared<host_application>())
        : app(std::move(application)), controller(std::make_shared<fake_controller>())
    {
        // The tests read this count as the top of the dialog's range, so with 12 the sliders run
        // from 1 to 12.
        controller->fill(images);
    }

    // Runs the dialog; `body` sees it open and ends it when `body_ends`,
    // else Cancel ends it.
    int run(const std::function<void(ocontainer_reorder_wnd_mfc&, dial_container_reorder&)>& body,
            bool body_ends = false)
    {
        // The window is created on each call, so every run starts from whatever `parameters` hold
        // at that moment.
        auto w = create_ocontainer_reorder_wnd_mfc(app, ids, titles, parameters, controller);
        auto* side = dynamic_cast<ocontainer_reorder_wnd_mfc*>(w.get());
        EXPECT_NE(side, nullptr);
        bool ran = false;
        // The body is scheduled to run later because show_modal below blocks, and the body must
        // run inside its message loop.
        vemi::testing::soon([&] {
            // Waits up to two seconds for the dialog to exist before looking at it.
            vemi::testing::pump_until([&] { return side->dialog() != nullptr; }, 2000ms);
            dial_container_reorder* d = side->dialog();
            ASSERT_NE(d, nullptr);
            body(*side, *d);
            // Set only after the body returns, so a body that stops early leaves this false and
            // the check after show_modal fails.
            ran = true;
            // Command 2 with the Cancel item's handle is the Cancel press, which the tests expect
            // to return 0.
            if (!body_ends)
                platform::send_command(d->handle(), 2, 0, d->item(2));
        });
        // Returns 0 after Cancel and 1 after Arrange.
        const int result = w->show_modal(nullptr);
        EXPECT_TRUE(ran);
        return result;
    }

    std::shared_ptr<application> app;
    std::shared_ptr<fake_controller> controller;
    // The dialog matches a sort type id to its title by position in these two lists, so both must
    // keep the same order and length.
    std::list<std::wstring> ids{L"INSTANCE NUMBER", L"CONTENT DATE TIME", L"ACQUISITION DATE TIME", L"SLICE POSITION"};
    std::list<std::wstring> titles{L"Instance Number", L"Content Date and Time", L"Acquisition Date and Time",
                                   L"Slice Position"};
    arrange_parameters parameters;
};

// Returns the control's current text, which is empty when the control has none.
std::wstring text_of(ocontainer_reorder_wnd_mfc& w, int control)
{
    std::wstring out;
    w.get_control_text(control, out);
    return out;
}

// Types `text` into a range edit and checks it as leaving it does.
void type_into(ocontainer_reorder_wnd_mfc& w, int edit, const std::wstring& text)
{
    w.set_control_text(edit, text);
    // Checking may rewrite the edit's text and move the sliders, which the tests then read back.
    w.validate_range_edit(edit);
}

// The parameters set before opening, the texts and skip the dialog then shows, and the 0-based
// values written back after clamping.
struct clamp_case
{
    int from, to, skip;
    std::wstring from_text, to_text, skip_text;
    int clamped_from, clamped_to, clamped_skip;
};

class ArrangeDialogOpening : public ::testing::TestWithParam<clamp_case>
{
};

// Edits and sliders are 1-based while the parameters are 0-based: the first case shows from -3 as
// "1" (0) and to 500 as "12" (11), and skip 15 drops to 10.
TEST_P(ArrangeDialogOpening, ClampsTheRangeAndSkipInOrder)
{
    const clamp_case& c = GetParam();
    dialog_world world(12);
    world.parameters.from = c.from;
    world.parameters.to = c.to;
    world.parameters.skip = c.skip;
    // With reload on, the clamped range is also what Cancel leaves behind.
    world.parameters.reload = 1;
    EXPECT_EQ(world.run([&](ocontainer_reorder_wnd_mfc& w, dial_container_reorder&) {
        EXPECT_EQ(text_of(w, w_type::from_edit), c.from_text);
        EXPECT_EQ(text_of(w, w_type::to_edit), c.to_text);
        EXPECT_EQ(w.get_slider_pos(w_type::from_slider), c.clamped_from + 1);
        EXPECT_EQ(w.get_slider_pos(w_type::to_slider), c.clamped_to + 1);
        EXPECT_EQ(text_of(w, w_type::skip_button), c.skip_text);
        EXPECT_EQ(w.get_control_value(w_type::skip_button), c.clamped_skip);
    }), 0);
    // Cancel keeps the clamped values.
    EXPECT_EQ(world.parameters.from, c.clamped_from);
    EXPECT_EQ(world.parameters.to, c.clamped_to);
    EXPECT_EQ(world.parameters.skip, c.clamped_skip);
}

// The second case has From above To, so To is raised to 9 and shows "10"; the negative skip
// becomes 0.
INSTANTIATE_TEST_SUITE_P(Cases, ArrangeDialogOpening,
                         ::testing::Values(clamp_case{-3, 500, 15, L"1", L"12", L"10", 0, 11, 10},
                                           clamp_case{9, 4, -2, L"10", L"10", L"0", 9, 9, 0},
                                           clamp_case{3, 7, 2, L"4", L"8", L"2", 3, 7, 2}));

TEST(ArrangeDialog, RangeEditsAreCheckedAndPushTheOtherEnd)
{
    dialog_world world(12);
    world.parameters.reload = 1;
    // From 2 shows as "3", the number that unreadable text falls back to.
    world.parameters.from = 2;
    world.parameters.to = 4;
    world.run([](ocontainer_reorder_wnd_mfc& w, dial_container_reorder&) {
        type_into(w, w_type::from_edit, L"abc");
        EXPECT_EQ(text_of(w, w_type::from_edit), L"3") << "letters give the slider's number back";
        type_into(w, w_type::from_edit, L"");
        EXPECT_EQ(text_of(w, w_type::from_edit), L"3");
        // A minus sign inside the digits makes the text unreadable, so the slider's number comes
        // back.
        type_into(w, w_type::from_edit, L"1-2");
        EXPECT_EQ(text_of(w, w_type::from_edit), L"3");
        type_into(w, w_type::from_edit, L"0");
        EXPECT_EQ(text_of(w, w_type::from_edit), L"1");
        EXPECT_EQ(w.get_slider_pos(w_type::from_slider), 1);
        // Above the image count the value clamps to 12, and To, at 5 until now, must rise so that
        // it is never below From.
        type_into(w, w_type::from_edit, L"99");
        EXPECT_EQ(text_of(w, w_type::from_edit), L"12");
        EXPECT_EQ(w.get_slider_pos(w_type::from_slider), 12);
        EXPECT_EQ(text_of(w, w_type::to_edit), L"12") << "To is pulled up";
        EXPECT_EQ(w.get_slider_pos(w_type::to_slider), 12);

        // Negative text clamps to 1, and From, at 12 since the step above, is pulled down with it.
        type_into(w, w_type::to_edit, L"-7");
        EXPECT_EQ(text_of(w, w_type::to_edit), L"1");
        EXPECT_EQ(w.get_slider_pos(w_type::to_slider), 1);
        EXPECT_EQ(text_of(w, w_type::from_edit), L"1") << "From is pulled down";
        EXPECT_EQ(w.get_slider_pos(w_type::from_slider), 1);

        // Long digit runs saturate rather than wrap round.
        type_into(w, w_type::to_edit, L"99999999999999999999");
        EXPECT_EQ(text_of(w, w_type::to_edit), L"12");
        type_into(w, w_type::from_edit, L"4294967297");
        EXPECT_EQ(text_of(w, w_type::from_edit), L"12");
        type_into(w, w_type::from_edit, L"-99999999999999999999");
        EXPECT_EQ(text_of(w, w_type::from_edit), L"1");
    });
}

TEST(ArrangeDialog, LeavingAnEditOrPressingEnterInItChecksIt)
{
    dialog_world world(12);
    world.parameters.reload = 1;
    world.parameters.from = 2;
    world.parameters.to = 4;
    // The body ends the dialog itself, so the run gets no Cancel.
    const int result = world.run([](ocontainer_reorder_wnd_mfc& w, dial_container_reorder& d) {
        platform::window* from = d.control(w_type::from_edit);
        from->set_focus();
        vemi::testing::pump_for(20ms);
        from->set_text(L"xyz");
        // Moving focus to another control is what triggers the check of the edit left.
        d.control(w_type::separate_box)->set_focus();
        vemi::testing::pump_until([&] { return from->get_text() != L"xyz"; }, 1000ms);
        EXPECT_EQ(from->get_text(), L"3") << "checked on focus loss";

        platform::window* to = d.control(w_type::to_edit);
        to->set_focus();
        vemi::testing::pump_for(20ms);
        to->set_text(L"40");
        // Command 1 is the default button; with focus in an edit it only checks that edit, so "40"
        // becomes "12" and focus stays there.
        platform::send_command(d.handle(), 1, 0, d.item(1)); // Enter
        vemi::testing::pump_for(20ms);
        EXPECT_NE(w.dialog(), nullptr) << "Enter in an edit keeps the dialog open";
        EXPECT_EQ(to->get_text(), L"12");
        EXPECT_EQ(platform::get_focus(), to->handle());
        // Arrange itself, away from the edits.
        d.control(w_type::arrange_button)->set_focus();
        vemi::testing::pump_for(20ms);
        // The same command with focus away from the edits closes the dialog with 1, writing From
        // "3" as 2 and To "12" as 11.
        platform::send_command(d.handle(), 1, 0, d.item(1));
    }, true);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(world.parameters.from, 2);
    EXPECT_EQ(world.parameters.to, 11);
}

TEST(ArrangeDialog, SlidersMoveTheirEditsAndPushTheOtherSlider)
{
    dialog_world world(12);
    world.parameters.reload = 1;
    world.parameters.from = 2;
    world.parameters.to = 4;
    world.run([](ocontainer_reorder_wnd_mfc& w, dial_container_reorder&) {
        // Setting a position alone does not update the edits; slider_moved passes the move on.
        w.set_slider_pos(w_type::from_slider, 8);
        w.slider_moved(w_type::from_slider);
        EXPECT_EQ(text_of(w, w_type::from_edit), L"8");
        // To was at 5 and is pushed to 8 so that it is not below From.
        EXPECT_EQ(w.get_slider_pos(w_type::to_slider), 8);
        EXPECT_EQ(text_of(w, w_type::to_edit), L"8");
        w.set_slider_pos(w_type::to_slider, 3);
        w.slider_moved(w_type::to_slider);
        EXPECT_EQ(text_of(w, w_type::to_edit), L"3");
        EXPECT_EQ(w.get_slider_pos(w_type::from_slider), 3);
        EXPECT_EQ(text_of(w, w_type::from_edit), L"3");
        w.set_slider_pos(w_type::to_slider, 30);
        // A position beyond the range is clamped on setting, with no call to slider_moved.
        EXPECT_EQ(w.get_slider_pos(w_type::to_slider), 12) << "the range is 1 to the image count";
    });
}

TEST(ArrangeDialog, ArrangeWritesTheRangeOnlyWithReload)
{
    // Runs once with the range controls disabled and once with them enabled.
    for (const int reload : {0, 1}) {
        dialog_world world(12);
        world.parameters.sort_type = L"SOMETHING ELSE";
        world.parameters.reload = reload;
        world.parameters.from = -3;
        world.parameters.to = 6;
        world.parameters.skip = 15;
        world.parameters.separate = 0;
        const int result = world.run([reload](ocontainer_reorder_wnd_mfc& w, dial_container_reorder& d) {
            EXPECT_EQ(w.get_control_value(w_type::sort_type_button), 0) << "an unknown type selects the first";
            EXPECT_EQ(d.sort_type_button().is_window() ? text_of(w, w_type::sort_type_button) : L"",
                      L"Instance Number");
            for (const int c : {w_type::from_edit, w_type::to_edit, w_type::from_slider, w_type::to_slider,
                                w_type::skip_button})
                EXPECT_EQ(d.control(c)->is_enabled(), reload == 1) << c;
            // Index 3 selects the fourth title, and the matching id is what Arrange writes.
            w.choose_sort_type(3);
            EXPECT_EQ(text_of(w, w_type::sort_type_button), L"Slice Position");
            w.choose_skip(2);
            // Slider position 5 is written back as from 4.
            w.set_slider_pos(w_type::from_slider, 5);
            w.slider_moved(w_type::from_slider);
            d.descending().set_check(1);
            d.ascending().set_check(0);
            w.set_control_value(w_type::separate_box, 1);
            // Finishing with 1 is the Arrange result that run returns.
            w.finish(1);
        }, true);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(world.parameters.sort_type, L"SLICE POSITION");
        EXPECT_EQ(world.parameters.ascending, 0);
        EXPECT_EQ(world.parameters.separate, 1);
        EXPECT_EQ(world.parameters.reload, reload);
        if (reload) {
            EXPECT_EQ(world.parameters.from, 4);
            EXPECT_EQ(world.parameters.to, 6);
            EXPECT_EQ(world.parameters.skip, 2);
        } else {
            // With reload off the range is not read back, so the values clamped at opening stay:
            // from -3 becomes 0, skip 15 becomes 10.
            EXPECT_EQ(world.parameters.from, 0) << "as clamped at opening";
            EXPECT_EQ(world.parameters.to, 6);
            EXPECT_EQ(world.parameters.skip, 10);
        }
    }
}

TEST(ArrangeDialog, ReloadBoxEnablesTheRangeControls)
{
    // Default parameters leave reload off, so the range controls start disabled.
    dialog_world world(5);
    world.run([](ocontainer_reorder_wnd_mfc& w, dial_container_reorder& d) {
        EXPECT_FALSE(d.control(w_type::from_edit)->is_enabled());
        w.set_control_value(w_type::reload_box, 1);
        // Changing the box's value does not enable anything on its own; reload_clicked reacts to
        // it.
        w.reload_clicked();
        for (const int c : {w_type::from_edit, w_type::to_edit, w_type::from_slider, w_type::to_slider,
                            w_type::skip_button})
            EXPECT_TRUE(d.control(c)->is_enabled()) << c;
        EXPECT_EQ(w.get_control_value(w_type::ascending_radio), 1);
        // A label holds no value and an edit has no slider position, and both return -1.
        EXPECT_EQ(w.get_control_value(w_type::from_label), -1);
        EXPECT_EQ(w.get_slider_pos(w_type::from_edit), -1);
        // These two numbers are pinned here so that a change to the control ids or the menu
        // command base breaks this test.
        EXPECT_EQ(dial_container_reorder::control_ids[w_type::skip_button], 2051);
        EXPECT_EQ(w_type::first_menu_command, 46000);
    });
}

TEST(ArrangeDialog, DrawsItsControls)
{
    // The themed application supplies the captions checked below and the colours drawn.
    dialog_world world(12, std::make_shared<themed_application>());
    world.parameters.reload = 1;
    world.parameters.from = 1;
    world.parameters.to = 9;
    world.parameters.skip = 3;
    world.run([](ocontainer_reorder_wnd_mfc& w, dial_container_reorder& d) {
        EXPECT_EQ(w.get_text(), L"Arrange Images");
        EXPECT_EQ(text_of(w, w_type::reload_box), L"And reload images");
        EXPECT_EQ(text_of(w, w_type::cancel_button), L"Cancel");
        // Gives the dialog time to paint before its client area is grabbed.
        vemi::testing::pump_for(50ms);
        platform::bitmap shot = d.grab_client();
        // The shot is saved under the build tree's gallery folder for inspection; the folder is
        // created when missing.
        const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "gallery";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(shot.save(dir / "arrange_dialog.png", platform::image_file_type::png));
        // Something is drawn besides the background: more than two colours.
        platform::bitmap rgb = shot.converted(platform::pixel_format::bgr24);
        ASSERT_TRUE(rgb.lock());
        std::set<std::uint32_t> colours;
        // Samples every second pixel in both directions and packs each pixel's three bytes in BGR
        // order into one number.
        for (int y = 0; y < rgb.height(); y += 2)
            for (int x = 0; x < rgb.width(); x += 2) {
                const std::uint8_t* p = rgb.bits() + std::ptrdiff_t(y) * rgb.stride() + x * 3;
                colours.insert(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
            }
        rgb.unlock();
        // A bare background with one border colour would give at most two, so more than two means
        // controls were drawn.
        EXPECT_GT(colours.size(), 2u);
    });
}

} // namespace
} // namespace vemi::viewer::testing
