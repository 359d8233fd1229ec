/*
 * Exercises the tooltip, image_list and rect_tracker wrappers. tip_owner stands in for a dialog
 * that answers the need-text notification, and it records which tool each request named. tip_setup
 * builds that owner, one button and a tooltip with the button as its tool, and rest simulates the
 * pointer resting on the button. The image_list tests cut a three-image strip into 4 by 4 images,
 * draw one by index and follow a drag picture. The last test feeds simulated mouse and key input
 * to a rubber-band tracker.
 */
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/control.h"
#include "platform/host_widget.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/memory_dc.h"
#include "platform/rect_tracker.h"
#include "platform/tooltip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cwchar>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;

// A dialog-like owner answering TTN_NEEDTEXTW: into the buffer, or by pointer.
class tip_owner : public recording_window
{
public:
    std::wstring answer;
    bool by_pointer = false;
    // The tool named in each need-text request, in arrival order.
    std::vector<window_handle> asked;
    lresult on_message(message& m) override
    {
        if (m.number == wm::notify) {
            // For wm::notify the l parameter carries the request. Only the need-text code is
            // answered here; everything else goes on to recording_window.
            auto* request = reinterpret_cast<tooltip_text_request*>(m.l);
            if (request->header.code == ttn_need_text) {
                asked.push_back(request->header.from);
                // A pointer hands over answer whole. The copy takes at most 80 characters and
                // writes no terminator when answer has 80 or more, as in the 120-character case,
                // where 79 are expected to survive.
                if (by_pointer)
                    request->text_pointer = answer.c_str();
                else
                    std::wcsncpy(request->text, answer.c_str(), 80); // may fill all 80
                return 0;
            }
        }
        return recording_window::on_message(m);
    }
};

// An owner with one button that is its tooltips' tool.
struct tip_setup
{
    tip_setup()
    {
        // EXPECT rather than ASSERT, since a constructor cannot return from the test. The owner is
        // shown with sw_show_na, and the button, with id 5, becomes the tooltip's one tool.
        EXPECT_TRUE(owner.create(top_params({0, 0, 200, 100})));
        owner.show(sw_show_na);
        EXPECT_TRUE(
            button.create_control(L"Button", L"B", ws::child | ws::visible, {10, 10, 60, 30}, owner.handle(), 5));
        EXPECT_TRUE(tips.create(owner.handle()));
        EXPECT_TRUE(tips.add_tool(button.handle()));
    }
    // The pointer rests on the button.
    void rest() const
    {
        QWidget* widget = find_host(button.handle());
        // A ToolTip help event at (5, 5) inside the button's host widget, with the matching global
        // position. sendEvent delivers it at once, so shown_text can be read on return.
        QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(widget, &e);
    }
    tip_owner owner;
    control button;
    tooltip tips;
};

TEST(tooltip, the_owner_answers_need_text_for_its_tools)
{
    tip_setup setup;
    tip_owner& owner = setup.owner;
    control& button = setup.button;
    tooltip& tips = setup.tips;
    struct case_t
    {
        std::wstring answer;
        bool by_pointer;
        std::wstring expected;
    };
    const std::wstring long_text(120, L'x');
    const case_t cases[] = {
        {L"Zoom in", false, L"Zoom in"},
        {long_text, false, std::wstring(79, L'x')}, // the 80-character buffer keeps 79 and the end
        {long_text, true, long_text},               // a text of the owner's own is taken whole
    };
    for (const case_t& c : cases) {
        owner.answer = c.answer;
        owner.by_pointer = c.by_pointer;
        EXPECT_EQ(tips.text_for(button.handle()), c.expected);
    }
    // The request names the tool it asks about, here the button from the last case.
    EXPECT_EQ(owner.asked.back(), button.handle());
    // The pointer resting on the tool shows the owner's text.
    owner.answer = L"Zoom out";
    owner.by_pointer = false;
    setup.rest();
    EXPECT_EQ(tooltip::shown_text(), L"Zoom out");
    // Not a tool: nothing asked.
    const std::size_t asked = owner.asked.size();
    // Together with the saved count, this shows that text_for on a window that is not a tool sends
    // the owner no request and yields an empty string.
    EXPECT_EQ(tips.text_for(owner.handle()), L"");
    EXPECT_EQ(owner.asked.size(), asked);
}

TEST(tooltip, a_maximum_width_wraps_a_long_text_into_lines)
{
    tip_setup setup;
    tip_owner& owner = setup.owner;
    tooltip& tips = setup.tips;
    // Zero is the default, which the cases below treat as no limit.
    EXPECT_EQ(tips.max_width(), 0);
    // Texts go by pointer so they reach the tooltip whole; the two-word case has 121 characters,
    // past the 80-character buffer.
    owner.by_pointer = true;
    // Measured with the tooltip's own font, so line counts and widths can be compared with the
    // shown rectangle.
    const QFontMetrics metrics(QToolTip::font());
    const std::wstring sentence = L"Plays the images of the series one after the other at the rate the series gives";
    const std::wstring word(60, L'w');
    struct case_t
    {
        int max_width;
        std::wstring text;
        bool several_lines;
        bool long_word; // holds a word wider than the limit
    };
    const case_t cases[] = {
        {0, sentence, false, false},              // no limit: one line, as wide as the text
        {200, sentence, true, false},             // wraps within 200
        {200, L"Zoom", false, false},             // short: as it is
        {0, sentence, false, false},              // the limit gone: one line again
        {200, word + L" " + word, true, true},    // such a word stays whole, one a line
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.max_width);
        SCOPED_TRACE(QString::fromStdWString(c.text).toStdString());
        tips.set_max_width(c.max_width);
        owner.answer = c.text;
        setup.rest();
        ASSERT_EQ(tooltip::shown_text(), c.text); // the text itself is never changed
        const rect shown = tooltip::shown_rect();
        // A height of two line spacings or more counts as wrapped.
        EXPECT_EQ(shown.height() >= 2 * metrics.lineSpacing(), c.several_lines) << shown.height();
        // Unwrapped, the box is at least as wide as the whole text. With an unbreakable word, it
        // is at least as wide as that word. Otherwise the limit bounds it.
        if (!c.several_lines)
            EXPECT_GE(shown.width(), metrics.horizontalAdvance(QString::fromStdWString(c.text)));
        else if (c.long_word)
            EXPECT_GE(shown.width(), metrics.horizontalAdvance(QString::fromStdWString(word)));
        else
            EXPECT_LE(shown.width(), c.max_width);
    }
    // Hides the last tip so it does not stay up into later tests.
    QToolTip::hideText();
}

// Builds a 12 by 4 strip holding three 4 by 4 images side by side. Pixels are written between lock
// and unlock. Byte 2 is red in BGRA order, and x / 4 picks the image, so x = 5 lies in image 1
// with red 160.
bitmap strip_of_three()
{
    bitmap strip(12, 4, pixel_format::bgra32_premultiplied);
    EXPECT_TRUE(strip.lock());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) {
            std::uint8_t* p = strip.bits() + y * strip.stride() + 4 * x;
            p[0] = 0;
            p[1] = 0;
            p[2] = std::uint8_t(80 * (x / 4 + 1)); // red 80, 160, 240 by image
            p[3] = 255;
        }
    strip.unlock();
    return strip;
}

TEST(image_list, a_strip_splits_into_images_drawn_by_index)
{
    image_list images(4, 4);
    // add returns the index of the first image it added, and the strip counts as three images.
    EXPECT_EQ(images.add(strip_of_three()), 0);
    EXPECT_EQ(images.count(), 3);
    // A 3-pixel-wide bitmap is not a whole number of 4-wide images, and add answers -1.
    EXPECT_EQ(images.add(bitmap(3, 4, pixel_format::bgra32_premultiplied)), -1);
    memory_dc target(10, 10);
    // Image 1 drawn at (2, 3) covers x 2 to 5 and y 3 to 6. Index 3 is past the last image, so
    // that draw fails.
    EXPECT_TRUE(images.draw(target, 1, {2, 3}));
    EXPECT_FALSE(images.draw(target, 3, {0, 0}));
    ASSERT_TRUE(target.target().lock());
    const auto red = [&](int x, int y) { return target.target().bits()[y * target.target().stride() + 4 * x + 2]; };
    // Both corners of the drawn image read red 160; the pixels just right of it and just left of
    // it stay 0.
    EXPECT_EQ(red(2, 3), 160);
    EXPECT_EQ(red(5, 6), 160);
    EXPECT_EQ(red(6, 6), 0);
    EXPECT_EQ(red(1, 3), 0);
    target.target().unlock();
}

TEST(image_list, the_drag_image_follows_the_pointer_with_its_hotspot)
{
    image_list images(4, 4);
    images.add(strip_of_three());
    // The picture is placed with its hotspot on the pointer. Entering at (100, 50) with hotspot
    // (1, 2) puts its corner at (99, 48), and the 4 by 4 size gives (103, 52).
    ASSERT_TRUE(images.begin_drag(2, {1, 2}));
    EXPECT_TRUE(images.drag_image_rect().empty()); // hidden until it enters
    ASSERT_TRUE(images.drag_enter({100, 50}));
    EXPECT_EQ(images.drag_image_rect(), (rect{99, 48, 103, 52}));
    images.drag_move({120, 70});
    EXPECT_EQ(images.drag_image_rect(), (rect{119, 68, 123, 72}));
    images.drag_leave();
    EXPECT_TRUE(images.drag_image_rect().empty());
    images.end_drag();
    // After end_drag there is no drag left to enter.
    EXPECT_FALSE(images.drag_enter({0, 0}));
}

TEST(rect_tracker, the_rubber_band_spans_press_to_release_and_escape_cancels)
{
    recording_window w;
    ASSERT_TRUE(w.create(top_params({0, 0, 200, 200})));
    w.show(sw_show_na);
    pump_for(10ms);
    rect_tracker tracker;
    // The input is queued with soon before the call, because track_rubber_band does not return
    // until the button goes up or escape is pressed.
    soon([&] {
        simulate::mouse(simulate::mouse_action::move, w.client_to_screen({30, 25}));
        simulate::mouse(simulate::mouse_action::move, w.client_to_screen({5, 40}));
        simulate::mouse(simulate::mouse_action::left_up, w.client_to_screen({5, 40}));
    });
    ASSERT_TRUE(tracker.track_rubber_band(w.handle(), {20, 10}));
    // Pressed at (20, 10) and released at (5, 40). The corners are put in order, and right and
    // bottom lie one past the pixels, giving (5, 10) to (21, 41).
    EXPECT_EQ(tracker.result(), (rect{5, 10, 21, 41}));
    soon([&] {
        simulate::mouse(simulate::mouse_action::move, w.client_to_screen({30, 25}));
        simulate::key_press(input::vk::escape);
    });
    // Escape ends the tracking with false.
    EXPECT_FALSE(tracker.track_rubber_band(w.handle(), {20, 10}));
}

} // namespace
} // namespace vemi::platform::testing
