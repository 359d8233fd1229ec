/*
 * Tests wnd, the logic window that hosts an mfc_dialog. It covers modal runs and their results,
 * creation and adoption of the dialog, font patching of templates, scale and font size taken from
 * a parent, posting from other threads, and message boxes sent to the application. noting_dialog
 * writes its init into a shared order vector and its destruction into a flag. test_window records
 * on_init and every post, so tests can check order and see that refused dialogs are destroyed.
 * Modal runs are ended by a callback that at_init schedules with soon.
 */
#include "gui_test_env.h"

#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vemi::gui_testing {
namespace {

using namespace std::chrono_literals;

// A dialog that notes its own initialisation and its destruction.
class noting_dialog : public mfc_dialog
{
public:
    // With the defaults nothing is recorded and the template id is 0, and such a dialog cannot run
    // on its own template.
    explicit noting_dialog(std::vector<std::string>* order = nullptr, bool* deleted = nullptr, int template_id = 0)
        : mfc_dialog(template_id), m_order(order), m_deleted(deleted)
    {
    }
    // Lets a test see that a refused dialog was destroyed.
    ~noting_dialog() override
    {
        if (m_deleted)
            *m_deleted = true;
    }

protected:
    // Notes the init before calling the base, so the order vector shows the dialog's init ahead of
    // the window's on_init.
    bool on_init_dialog() override
    {
        if (m_order)
            m_order->push_back("dialog init");
        return mfc_dialog::on_init_dialog();
    }

private:
    std::vector<std::string>* m_order;
    bool* m_deleted;
};

// A logic window that records its hooks.
class test_window : public wnd
{
public:
    // The application is null unless a test passes one, as the message box test does with a
    // recording application.
    explicit test_window(std::shared_ptr<application> app = nullptr) : wnd(std::move(app)) {}
    std::vector<std::string> order;
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> posts;
    std::function<void()> at_init;
    void on_init() override
    {
        order.push_back("on_init");
        if (at_init)
            at_init();
    }
    // Every post, with both words, in the order it was delivered.
    void on_post(std::uintptr_t w, std::intptr_t l) override { posts.emplace_back(w, l); }
};

// Id of the dialog template the tests build from. Id 99999 is used where no template exists.
constexpr int message_box_template = 1226;

TEST(wnd, a_modal_run_answers_what_end_modal_stored)
{
    auto w = std::make_shared<test_window>();
    noting_dialog d(&w->order);
    w->at_init = [&] { soon([&] { w->end_modal(3); }); };
    // end_modal stores 3, and the run returns it after the dialog closes.
    EXPECT_EQ(w->run_modal_in(nullptr, d, nullptr, message_box_template), 3);
    // on_init once, after the dialog's own initialisation.
    EXPECT_EQ(w->order, (std::vector<std::string>{"dialog init", "on_init"}));
    EXPECT_EQ(w->get_dialog(), nullptr);
    EXPECT_FALSE(w->is_window());
    // After the run the OS window is gone, so posts are refused with 0.
    EXPECT_EQ(w->post(1, 2), 0);

    // Ended by the dialog itself: the stored result again.
    noting_dialog again;
    w->at_init = [&] { soon([&] { again.end_dialog(0); }); };
    EXPECT_EQ(w->run_modal_in(nullptr, again, nullptr, message_box_template), 3);
    // Without a template nothing runs: -1, not the earlier result.
    noting_dialog none;
    EXPECT_EQ(w->run_modal_in(nullptr, none, nullptr, 99999), -1);
    // Dialog none has template id 0, so run_modal_plain has nothing to run either.
    EXPECT_EQ(w->run_modal_plain(nullptr, none, nullptr), -1);
}

TEST(wnd, run_modal_plain_uses_the_dialogs_own_template)
{
    auto w = std::make_shared<test_window>();
    noting_dialog d(&w->order, nullptr, message_box_template);
    w->at_init = [&] { soon([&] { w->end_modal(5); }); };
    // The template comes from the dialog's constructor, here message_box_template.
    EXPECT_EQ(w->run_modal_plain(nullptr, d, nullptr), 5);
    EXPECT_EQ(w->order, (std::vector<std::string>{"dialog init", "on_init"}));
}

TEST(wnd, create_adopts_the_dialog_once_and_on_init_runs_once_after_the_dialogs)
{
    auto w = std::make_shared<test_window>();
    auto d = std::make_unique<noting_dialog>(&w->order);
    // Arguments in order: parent, dialog, then an integer, a flag and a null pointer, then the
    // template id, face, point size and scale 1.5.
    ASSERT_EQ(w->create(nullptr, std::move(d), 0, true, nullptr, message_box_template, L"", 0, 1.5), 1);
    EXPECT_EQ(w->order, (std::vector<std::string>{"dialog init", "on_init"}));
    EXPECT_TRUE(w->is_window());
    // Scale 1.5 means 144 dots per inch, so 8 points is mul_div(8, 144, 72) = 16 pixels, stored as
    // height -16.
    EXPECT_EQ(w->get_scale(), 1.5);
    EXPECT_EQ(w->get_font_size(), 0); // stored even when it is 0
    // The template's font stays (8 points at 96 x 1.5 dots per inch).
    EXPECT_EQ(w->get_dialog()->dialog_font().height, -platform::mul_div(8, 144, 72));

    bool second_deleted = false;
    // A window that already has a dialog refuses a second create with 0. It destroys the dialog it
    // was handed and does not run on_init again.
    EXPECT_EQ(w->create(nullptr, std::make_unique<noting_dialog>(nullptr, &second_deleted), 0, true, nullptr,
                        message_box_template, L"", 0, 1.0),
              0);
    EXPECT_TRUE(second_deleted);
    EXPECT_EQ(w->order.size(), 2u);

    wnd_rect r;
    // The client rect is available while the OS window exists.
    ASSERT_EQ(w->get_client_rect(r), 1);
    EXPECT_GT(r.width, 316);
    w->destroy_window();
    EXPECT_FALSE(w->is_window());
    // destroy_window ends only the OS window. The wnd keeps its dialog object, but posts are
    // refused.
    EXPECT_NE(w->get_dialog(), nullptr); // the dialog object stays
    EXPECT_EQ(w->post(1, 2), 0);
}

TEST(wnd, a_missing_template_adopts_nothing)
{
    auto w = std::make_shared<test_window>();
    bool deleted = false;
    // With no template, create returns 0, destroys the dialog and adopts nothing.
    EXPECT_EQ(w->create(nullptr, std::make_unique<noting_dialog>(nullptr, &deleted), 0, true, nullptr, 99999, L"",
                        0, 1.0),
              0);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(w->get_dialog(), nullptr);
    wnd_rect untouched{1, 2, 3, 4};
    // Queries that need a window return 0 or empty and leave their out-parameters as they were.
    EXPECT_EQ(w->get_client_rect(untouched), 0);
    EXPECT_EQ(untouched.x, 1);
    EXPECT_EQ(w->get_text(), L"");
    EXPECT_EQ(w->set_timer(1, 10), 0);
    double x = 7, y = 8;
    EXPECT_EQ(w->get_cursor_pos(x, y), 0);
}

TEST(wnd, font_patching_needs_set_font_or_fixed_sys)
{
    struct case_t
    {
        const char* name;
        std::uint32_t style;
        const wchar_t* face;
        std::uint16_t size;
        bool patched;
        const wchar_t* expected_face;
        int expected_size;
    };
    // patch_template_font only changes templates with the set_font or fixed_sys style. An empty
    // face keeps the template's face, and size 0 keeps its size, yet the call still reports true.
    // Without either style it reports false and changes nothing.
    const case_t cases[] = {
        {"set font, face and size", platform::ds::set_font, L"DejaVu Serif", 12, true, L"DejaVu Serif", 12},
        {"fixed sys, size only", platform::ds::fixed_sys, L"", 10, true, L"MS Shell Dlg", 10},
        {"set font, nothing given", platform::ds::set_font, L"", 0, true, L"MS Shell Dlg", 9},
        {"no font style", 0, L"DejaVu Serif", 12, false, L"MS Shell Dlg", 9},
    };
    for (const case_t& c : cases) {
        platform::dialog_template t;
        t.style = c.style;
        t.font = platform::dialog_font{9, 400, false, 1, L"MS Shell Dlg"};
        EXPECT_EQ(patch_template_font(t, c.face, c.size), c.patched) << c.name;
        EXPECT_EQ(t.font->face, c.expected_face) << c.name;
        EXPECT_EQ(t.font->point_size, c.expected_size) << c.name;
    }
    // Through create: the dialog is built in the given face and size.
    auto w = std::make_shared<test_window>();
    ASSERT_EQ(w->create(nullptr, std::make_unique<noting_dialog>(), 0, false, nullptr, message_box_template,
                        L"DejaVu Serif", 12, 1.0),
              1);
    EXPECT_EQ(w->get_dialog()->dialog_font().face, L"DejaVu Serif");
    // 12 points at 96 dots per inch is mul_div(12, 96, 72) = 16 pixels, stored as -16.
    EXPECT_EQ(w->get_dialog()->dialog_font().height, -16);
    EXPECT_EQ(w->get_font_size(), 12);
}

TEST(wnd, create_in_takes_the_parents_scale_and_font_size)
{
    auto parent = std::make_shared<test_window>();
    ASSERT_EQ(parent->create(nullptr, std::make_unique<noting_dialog>(), 0, false, nullptr, message_box_template,
                             L"", 10, 2.0),
              1);
    auto child = std::make_shared<test_window>();
    // create_in copies scale 2.0 and font size 10 from the parent, so the dialog's DC reports 96 x
    // 2 = 192 pixels per inch.
    ASSERT_EQ(child->create_in(parent, std::make_unique<noting_dialog>(), 0, false, nullptr, message_box_template), 1);
    EXPECT_EQ(child->get_scale(), 2.0);
    EXPECT_EQ(child->get_font_size(), 10);
    EXPECT_EQ(child->get_parent(), parent);
    EXPECT_EQ(child->get_dialog()->get_dc()->pixels_per_inch_y(), 192);

    auto orphan = std::make_shared<test_window>();
    // With no parent the defaults apply: scale 1.0 and font size 0.
    ASSERT_EQ(orphan->create_in(nullptr, std::make_unique<noting_dialog>(), 0, false, nullptr, message_box_template), 1);
    EXPECT_EQ(orphan->get_scale(), 1.0);
    EXPECT_EQ(orphan->get_font_size(), 0);
    EXPECT_EQ(orphan->get_parent(), nullptr);
}

TEST(wnd, a_modal_run_with_size_0_keeps_the_windows_scale_and_font_size)
{
    auto w = std::make_shared<test_window>();
    noting_dialog d;
    w->at_init = [&] { soon([&] { w->end_modal(1); }); };
    // With size 0 the scale 2.0 that was passed is not taken: the scale stays 1.0, and the font
    // size reads 8, the template's point size.
    EXPECT_EQ(w->run_modal(nullptr, d, nullptr, message_box_template, L"", 0, 2.0), 1);
    EXPECT_EQ(w->get_scale(), 1.0);
    EXPECT_EQ(w->get_font_size(), 8);
    noting_dialog e;
    // A non-zero size takes both the size and the scale.
    EXPECT_EQ(w->run_modal(nullptr, e, nullptr, message_box_template, L"", 11, 2.0), 1);
    EXPECT_EQ(w->get_scale(), 2.0);
    EXPECT_EQ(w->get_font_size(), 11);
}

TEST(wnd, posts_reach_on_post_in_order_on_the_gui_thread)
{
    auto w = std::make_shared<test_window>();
    ASSERT_EQ(w->create(nullptr, std::make_unique<noting_dialog>(), 0, false, nullptr, message_box_template, L"", 0,
                        1.0),
              1);
    std::thread worker([&] {
        // Each post from the worker is accepted while the window exists. Delivery happens only
        // when the GUI thread pumps.
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(w->post(std::uintptr_t(i), -i), 1);
    });
    worker.join();
    ASSERT_TRUE(pump_until([&] { return w->posts.size() == 50; }, 5s));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(w->posts[std::size_t(i)], (std::pair<std::uintptr_t, std::intptr_t>(i, -i)));
}

// A worker posts without pause while the GUI thread makes and destroys the
// window again and again (modal runs): every post lands on a live window or
// fails, and only the window of the moment hears it.
TEST(wnd, a_worker_posting_while_the_window_comes_and_goes)
{
    auto w = std::make_shared<test_window>();
    std::atomic<bool> stop{false};
    std::atomic<int> accepted{0};
    std::thread worker([&] {
        while (!stop.load())
            accepted += w->post(1, 2);
    });
    for (int run = 0; run < 20; ++run) {
        noting_dialog d;
        // Each run ends with its own index, so each result shows that run's end_modal reached it.
        w->at_init = [&] { soon([&] { w->end_modal(run); }); };
        EXPECT_EQ(w->run_modal_in(nullptr, d, nullptr, message_box_template), run);
    }
    stop = true;
    worker.join();
    // Lets any posts still queued be delivered before the count is compared.
    pump_for(20ms);
    // Posts delivered never exceed those accepted (those to a window that
    // went before delivery are dropped).
    EXPECT_LE(int(w->posts.size()), accepted.load());
}

TEST(wnd, messages_go_to_the_application_with_details_joined)
{
    auto app = std::make_shared<box_recording_application>();
    auto w = std::make_shared<test_window>(app);
    struct case_t
    {
        const wchar_t* text;
        const wchar_t* details;
        const wchar_t* expected;
    };
    // Text and details are joined with a blank line. Empty text gives an empty message even when
    // details are given.
    const case_t cases[] = {
        {L"Failed", L"", L"Failed"},
        {L"Failed", L"No space", L"Failed\n\nNo space"},
        {L"", L"No space", L""},
    };
    for (const case_t& c : cases) {
        app->boxes.clear();
        // In this setup every call returns 2. The buttons, the default button and the window as
        // parent are passed on to the application.
        EXPECT_EQ(w->show_message_with_details(c.text, c.details, 1, L"OK", L"Cancel", L""), 2);
        ASSERT_EQ(app->boxes.size(), 1u);
        EXPECT_EQ(app->boxes[0].text, c.expected);
        EXPECT_EQ(app->boxes[0].parent, w);
        EXPECT_EQ(app->boxes[0].button1, L"OK");
        EXPECT_EQ(app->boxes[0].button2, L"Cancel");
        EXPECT_EQ(app->boxes[0].default_button, 1);
    }
    // As the core's message box sink.
    message_box_sink& sink = *w;
    // The same joining applies when the window is called through the core's message_box_sink
    // interface.
    app->boxes.clear();
    sink.show_message_with_details(L"a", L"b", 0, L"OK", L"", L"");
    ASSERT_EQ(app->boxes.size(), 1u);
    EXPECT_EQ(app->boxes[0].text, L"a\n\nb");
}

TEST(wnd, show_move_resize_and_text_reach_the_dialog)
{
    auto w = std::make_shared<test_window>();
    ASSERT_EQ(w->create(nullptr, std::make_unique<noting_dialog>(), 0, false, nullptr, message_box_template, L"", 0,
                        1.0),
              1);
    w->set_text(L"Title");
    EXPECT_EQ(w->get_text(), L"Title");
    // show(true, ...) makes the dialog visible and show(false, ...) hides it, as the checks around
    // the resize show.
    w->show(true, false);
    EXPECT_TRUE(w->get_dialog()->is_visible());
    // Sizes of top-level windows include the frame; doubles are truncated.
    w->resize(300.9, 200.2);
    wnd_rect r;
    ASSERT_EQ(w->get_window_rect(r), 1);
    // Truncated, not rounded: 300.9 gives 300.
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 200);
    w->show(false, false);
    EXPECT_FALSE(w->get_dialog()->is_visible());
}

} // namespace
} // namespace vemi::gui_testing
