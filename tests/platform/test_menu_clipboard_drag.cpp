/*
 * Exercises the menu, clipboard, drag-and-drop and common-dialog layers through their blocking
 * entry points: menu tracking, drag_drop::do_drag and the folder chooser each run a loop of their
 * own until the user acts. Each test therefore queues its simulated keys or mouse moves with soon,
 * or a polling QTimer, before the blocking call, so that the input arrives while that call's loop
 * is running. The results are then checked against what a recording_window, a recording_target or
 * a responder noted. The responder and the dialog language are process-wide settings, and each
 * test that changes them sets them back at its end.
 */
#include "platform_test_main_env.h"
#include "test_window_recorder.h"

#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/drag_drop.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/menu.h"
#include "platform/message_queue.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace vemi::platform::testing {
namespace {

using namespace std::chrono_literals;
namespace vk = input::vk;

// Builds the menu A (5), a separator, B (6, checked), C (7, grayed) and a "More" popup holding D
// (8), at positions 0 to 4. A fresh copy is made for each case.
std::unique_ptr<menu> sample_menu()
{
    auto m = std::make_unique<menu>();
    m->append_string(5, L"A");
    m->append_separator();
    m->append_string(6, L"B", mf::checked);
    m->append_string(7, L"C", mf::grayed);
    auto more = std::make_unique<menu>();
    more->append_string(8, L"D");
    m->append_popup(std::move(more), L"More");
    return m;
}

TEST(menu, keys_choose_items_and_escape_or_cancel_mode_choose_nothing)
{
    recording_window owner;
    ASSERT_TRUE(owner.create(top_params({0, 0, 100, 100})));
    struct case_t
    {
        const char* name;
        std::vector<int> keys;
        int expected;
    };
    // The expected ids follow the menu's layout. The first down lands on A and the second skips
    // the separator onto B. Three downs reach the grayed C, where return chooses nothing. Up from
    // no selection reaches More, right opens it onto D, and then left closes it and down moves on
    // to A.
    const case_t cases[] = {
        {"second item", {vk::down, vk::down, vk::return_}, 6},
        {"first item", {vk::down, vk::return_}, 5},
        {"escape", {vk::down, vk::escape}, 0},
        {"grayed then escape", {vk::down, vk::down, vk::down, vk::return_, vk::escape}, 0},
        {"sub-menu", {vk::up, vk::right, vk::return_}, 8},
        {"sub-menu left then first", {vk::up, vk::right, vk::left, vk::down, vk::return_}, 5},
    };
    for (const case_t& c : cases) {
        const std::unique_ptr<menu> m = sample_menu();
        soon([&] {
            for (const int key : c.keys)
                simulate::key_press(key);
        });
        // With tpm::return_cmd, track returns the chosen id, or 0 when nothing is chosen.
        EXPECT_EQ(m->track(tpm::return_cmd, 10, 10, owner.handle()), c.expected) << c.name;
        // Once track has returned, no menu may still count as being tracked.
        EXPECT_FALSE(menu_tracking());
    }
    const std::unique_ptr<menu> m = sample_menu();
    // wm::cancel_mode sent to the owner ends the tracking with no choice.
    soon([&] { send(owner.handle(), wm::cancel_mode, 0, 0); });
    EXPECT_EQ(m->track(tpm::return_cmd, 10, 10, owner.handle()), 0);
}

TEST(menu, without_return_cmd_the_owner_gets_the_command_and_draws_its_items)
{
    struct owner_window : recording_window
    {
        std::vector<unsigned> measured, drawn;
        lresult on_message(message& m) override
        {
            if (m.number == wm::measure_item) {
                auto* item = reinterpret_cast<measure_item_struct*>(m.l);
                measured.push_back(item->item_id);
                // The size answered here is the one the drawing must use; the check on item_rect
                // below expects this height of 30.
                item->item_width = 80;
                item->item_height = 30;
            } else if (m.number == wm::draw_item) {
                const auto* item = reinterpret_cast<const draw_item_struct*>(m.l);
                EXPECT_EQ(item->ctl_type, odt_menu);
                EXPECT_EQ(item->item_data, 77u);
                EXPECT_EQ(item->item_rect.height(), 30);
                drawn.push_back(item->item_id);
            }
            // Passing the message on lets recording_window record it, which is where the
            // wm::command checked below comes from.
            return recording_window::on_message(m);
        }
    } owner;
    ASSERT_TRUE(owner.create(top_params({0, 0, 100, 100})));
    menu m;
    m.append_owner_drawn(9, 77);
    soon([&] {
        // Waiting first lets the menu paint, so that WM_DRAWITEM has been sent before the keys
        // close the menu.
        pump_for(30ms); // painted
        simulate::key_press(vk::down);
        simulate::key_press(vk::return_);
    });
    // Without tpm::return_cmd, track returns 1 rather than the id, and the id goes to the owner as
    // wm::command.
    EXPECT_EQ(m.track(tpm::left_align, 20, 20, owner.handle()), 1);
    EXPECT_EQ(owner.measured, std::vector<unsigned>{9});
    EXPECT_FALSE(owner.drawn.empty());
    const auto commands = owner.of(wm::command);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(command_id(commands[0].msg), 9);
}

TEST(menu, items_made_owner_drawn_in_place_keep_separators_unchoosable)
{
    struct owner_window : recording_window
    {
        std::vector<std::uintptr_t> measured, drawn;
        lresult on_message(message& m) override
        {
            if (m.number == wm::measure_item) {
                auto* item = reinterpret_cast<measure_item_struct*>(m.l);
                measured.push_back(item->item_data);
                item->item_width = 60;
                item->item_height = 20;
            } else if (m.number == wm::draw_item) {
                drawn.push_back(reinterpret_cast<const draw_item_struct*>(m.l)->item_data);
            }
            return recording_window::on_message(m);
        }
    } owner;
    ASSERT_TRUE(owner.create(top_params({0, 0, 100, 100})));
    const std::unique_ptr<menu> m = sample_menu();
    // Each item becomes owner-drawn in place, keeping only its checked, grayed and separator flags
    // and taking the data word 100 + its position.
    for (int i = 0; i < m->item_count(); ++i) {
        const unsigned flags = m->item_at(i).flags & (mf::checked | mf::grayed | mf::separator);
        ASSERT_TRUE(m->modify_owner_drawn(i, m->item_at(i).command_id, std::uintptr_t(100 + i), flags));
    }
    // A position equal to item_count is past the end and is refused.
    EXPECT_FALSE(m->modify_owner_drawn(m->item_count(), 1, 1, 0));
    // The separator keeps its separator flag next to mf::owner_draw, and B keeps its check.
    EXPECT_EQ(m->item_at(1).flags, mf::owner_draw | mf::separator);
    EXPECT_EQ(m->item_at(2).flags, mf::owner_draw | mf::checked);
    // The popup keeps its sub-menu even though its text is cleared.
    EXPECT_TRUE(m->item_at(4).flags & mf::popup);
    EXPECT_TRUE(m->item_at(4).text.empty());
    ASSERT_TRUE(m->sub_menu(4));
    // Down twice: over the separator onto B.
    soon([&] {
        pump_for(30ms);
        simulate::key_press(vk::down);
        simulate::key_press(vk::down);
        simulate::key_press(vk::return_);
    });
    EXPECT_EQ(m->track(tpm::return_cmd, 20, 20, owner.handle()), 6);
    // The separator, too, was measured and drawn by the owner.
    EXPECT_EQ(owner.measured, (std::vector<std::uintptr_t>{100, 101, 102, 103, 104}));
    EXPECT_NE(std::find(owner.drawn.begin(), owner.drawn.end(), 101u), owner.drawn.end());
}

TEST(clipboard, a_bitmap_comes_back_as_it_went)
{
    bitmap b(3, 2, pixel_format::bgra32_premultiplied);
    ASSERT_TRUE(b.lock());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = b.bits() + y * b.stride() + 4 * x;
            // Each pixel gets distinct values, with alpha 255, where premultiplied and straight
            // colour are the same, so the bytes must come back unchanged whichever form the
            // clipboard stores.
            p[0] = std::uint8_t(10 * x);
            p[1] = std::uint8_t(20 * y);
            p[2] = 200;
            p[3] = 255;
        }
    b.unlock();
    ASSERT_TRUE(clipboard::set_bitmap(b));
    EXPECT_TRUE(clipboard::has_bitmap());
    bitmap back = clipboard::get_bitmap();
    ASSERT_EQ(back.width(), 3);
    ASSERT_EQ(back.height(), 2);
    ASSERT_TRUE(back.lock());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* p = back.bits() + y * back.stride() + 4 * x;
            EXPECT_EQ(p[0], 10 * x);
            EXPECT_EQ(p[1], 20 * y);
            EXPECT_EQ(p[2], 200);
            EXPECT_EQ(p[3], 255);
        }
    // An empty bitmap is refused.
    EXPECT_FALSE(clipboard::set_bitmap(bitmap()));
}

// Records each call in order and returns answer from enter, over and drop, so a case can make the
// target accept or refuse.
struct recording_target final : drag_drop::target
{
    std::vector<std::string> calls;
    std::uint32_t answer = drag_drop::effect::copy;
    std::string dropped;
    std::uint32_t drag_enter(const drag_drop::data& d, std::uint32_t, point, std::uint32_t) override
    {
        calls.push_back("enter " + d.format);
        return answer;
    }
    std::uint32_t drag_over(std::uint32_t, point, std::uint32_t) override
    {
        calls.push_back("over");
        return answer;
    }
    void drag_leave() override { calls.push_back("leave"); }
    std::uint32_t drop(const drag_drop::data& d, std::uint32_t, point, std::uint32_t) override
    {
        calls.push_back("drop");
        dropped.assign(d.bytes.begin(), d.bytes.end());
        return answer;
    }
};

TEST(drag_drop, a_drag_from_one_window_drops_on_the_other)
{
    recording_window source, target_window;
    ASSERT_TRUE(source.create(top_params({0, 0, 100, 100})));
    ASSERT_TRUE(target_window.create(top_params({200, 0, 300, 100})));
    source.show(sw_show_na);
    target_window.show(sw_show_na);
    pump_for(20ms);
    auto target = std::make_shared<recording_target>();
    drag_drop::register_target(target_window.handle(), target);
    // The payload's eight bytes spell "token001", which the drop case compares as text.
    const drag_drop::data data{"OSDragOpenedEntity", {'t', 'o', 'k', 'e', 'n', '0', '0', '1'}};

    struct case_t
    {
        const char* name;
        std::uint32_t answer;
        bool drop_over_target;
        std::uint32_t expected_effect;
        std::vector<std::string> expected_calls;
    };
    // In "refused", the target answers none, so the release over it ends with leave and no drop.
    // In "left again", the release happens back over the source after the target was entered.
    const case_t cases[] = {
        {"dropped", drag_drop::effect::copy, true, drag_drop::effect::copy, {"enter OSDragOpenedEntity", "over", "drop"}},
        {"refused", drag_drop::effect::none, true, drag_drop::effect::none, {"enter OSDragOpenedEntity", "over", "leave"}},
        {"left again", drag_drop::effect::copy, false, drag_drop::effect::none,
         {"enter OSDragOpenedEntity", "over", "leave"}},
    };
    for (const case_t& c : cases) {
        target->calls.clear();
        target->answer = c.answer;
        soon([&] {
            // The first move starts over the source. The two moves inside the target give one
            // enter and then one over, and the release point decides the case.
            simulate::mouse(simulate::mouse_action::move, source.client_to_screen({50, 50}));
            simulate::mouse(simulate::mouse_action::move, target_window.client_to_screen({40, 50}));
            simulate::mouse(simulate::mouse_action::move, target_window.client_to_screen({50, 50}));
            const point end = c.drop_over_target ? target_window.client_to_screen({50, 50})
                                                 : source.client_to_screen({50, 50});
            simulate::mouse(simulate::mouse_action::left_up, end);
        });
        EXPECT_EQ(drag_drop::do_drag(data, drag_drop::effect::copy | drag_drop::effect::move), c.expected_effect)
            << c.name;
        EXPECT_EQ(target->calls, c.expected_calls) << c.name;
    }
    // Only the "dropped" case reaches drop, so these are its bytes.
    EXPECT_EQ(target->dropped, "token001");
    // Escape cancels: the target hears that the drag left.
    target->calls.clear();
    // A single move into the target gives only an enter, and escape then gives a leave, with no
    // over and an effect of none.
    soon([&] {
        simulate::mouse(simulate::mouse_action::move, target_window.client_to_screen({50, 50}));
        simulate::key_press(vk::escape);
    });
    EXPECT_EQ(drag_drop::do_drag(data, drag_drop::effect::copy), drag_drop::effect::none);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter OSDragOpenedEntity", "leave"}));
    drag_drop::revoke_target(target_window.handle());
}

TEST(common_dialogs, filters_parse_and_an_installed_responder_answers)
{
    // Pairs are separated by '|', and the trailing "||" yields no extra, empty pair.
    const auto pairs = common_dialogs::parse_filter(L"DICOM files|*.dcm;*.DCM|All files|*.*||");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::wstring, std::wstring>{L"DICOM files", L"*.dcm;*.DCM"}));
    EXPECT_EQ(pairs[1], (std::pair<std::wstring, std::wstring>{L"All files", L"*.*"}));

    struct fixed_responder final : common_dialogs::responder
    {
        std::vector<common_dialogs::kind> asked;
        // Answers by kind. Save gets an empty list, which save_file turns into an empty path.
        std::vector<std::wstring> answer_paths(const common_dialogs::request& r) override
        {
            asked.push_back(r.what);
            if (r.what == common_dialogs::kind::open_files)
                return {L"/a.dcm", L"/b.dcm"};
            if (r.what == common_dialogs::kind::save_file)
                return {};
            return {L"/chosen"};
        }
        std::optional<colorref> answer_colour(const common_dialogs::request& r) override
        {
            asked.push_back(r.what);
            // XOR with 0xFFFFFF inverts each of the three channels, so rgb(255, 0, 0) comes back
            // as rgb(0, 255, 255).
            return r.initial_colour ^ 0xFFFFFF;
        }
    };
    auto responder = std::make_shared<fixed_responder>();
    common_dialogs::set_responder(responder);
    common_dialogs::request r;
    r.what = common_dialogs::kind::open_files;
    EXPECT_EQ(common_dialogs::open_files(r), (std::vector<std::wstring>{L"/a.dcm", L"/b.dcm"}));
    r.what = common_dialogs::kind::save_file;
    EXPECT_EQ(common_dialogs::save_file(r), L"");
    r.what = common_dialogs::kind::folder;
    EXPECT_EQ(common_dialogs::choose_folder(r), L"/chosen");
    r.what = common_dialogs::kind::colour;
    r.initial_colour = rgb(255, 0, 0);
    EXPECT_EQ(common_dialogs::choose_colour(r), std::optional<colorref>(rgb(0, 255, 255)));
    // Each of the four calls asked the responder once, and clearing it restores the default
    // handling.
    common_dialogs::set_responder(nullptr);
    EXPECT_EQ(responder->asked.size(), 4u);
}

// The folder chooser, as the user sees it: the type column of a folder in
// the language asked for, our word where the toolkit's tables lack one.
TEST(common_dialogs, folder_chooser_types_folders_in_the_language_asked)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("series")));
    const QString folder = root.path() + QStringLiteral("/series");
    struct language_case
    {
        const wchar_t* language;
        const wchar_t* own_word;
        const wchar_t* shown;
    };
    // Each case sets a language and our word for "folder". The last case gives no word for FR, so
    // the toolkit's "Folder" is expected.
    static constexpr language_case cases[] = {
        {L"FR", L"Dossier", L"Dossier"},
        {L"JP", L"\u30d5\u30a9\u30eb\u30c0", L"\u30d5\u30a9\u30eb\u30c0"},
        {L"EN", L"Folder", L"Folder"},
        {L"FR", L"", L"Folder"}, // no word of ours: the toolkit's
    };
    for (const language_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << QString::fromWCharArray(c.language).toStdString() << " "
                                          << QString::fromWCharArray(c.own_word).toStdString());
        common_dialogs::use_language(c.language, {c.own_word});
        QString seen;
        int ticks = 0;
        QTimer poll;
        // Polls every 5 ms while choose_folder's modal dialog runs. Column 2 of QFileSystemModel
        // is the type column.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The model fills the type column from a worker thread.
            if (auto* model = dialog->findChild<QFileSystemModel*>())
                seen = model->index(folder, 2).data().toString();
            // The dialog is rejected once the text is seen, or after 1000 ticks of about 5 s, so
            // it closes even if the column never fills.
            if (!seen.isEmpty() || ++ticks > 1000)
                dialog->reject();
        });
        poll.start(5);
        common_dialogs::request r;
        r.what = common_dialogs::kind::folder;
        r.initial_folder = root.path().toStdWString();
        // A rejected dialog yields an empty path.
        EXPECT_EQ(common_dialogs::choose_folder(r), L"");
        EXPECT_EQ(seen.toStdWString(), c.shown);
    }
    // Puts the language back to English.
    common_dialogs::use_language(L"EN");
}

} // namespace
} // namespace vemi::platform::testing
