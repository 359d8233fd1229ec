// The text annotation's editor on the offscreen platform: laid over the
// drawn box with the text selected in the annotation font; Enter, Escape and
// the loss of focus write the text back and leave it open; the container's
// notifications hide it; a double click on another text replaces it.

#include "text_fixture.h"

#include "graphics/annotations/windows/dial_annotation_2d_text.h"
#include "graphics/annotations/windows/oannotation_2d_text_wnd_mfc.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_edit_box.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "support/message_pump.h"

#include <gtest/gtest.h>

namespace vemi::graphics::testing {
namespace {

struct editor_fixture : text_fixture
{
    // A drawn text whose box is 50 x 12 at box pixel (40, 30).
    std::shared_ptr<oannotation_2d_text> drawn(const std::wstring& name, double x, double y)
    {
        auto a = make_text(name);
        a->set_anchor(at_pixel(x, y));
        // Each drawn text is laid out as a 50 x 12 box; the placement checks below depend on that
        // size, and `lay_out` must report 1.
        EXPECT_EQ(lay_out(*a, 50, 12), 1);
        return a;
    }
    std::shared_ptr<oannotation_2d_text_wnd_mfc> open(const std::shared_ptr<oannotation_2d_text>& a)
    {
        // The double click goes to the annotation itself, so its point is not hit-tested against
        // the box. The replace test opens the text at (120, 70) with this same (45, 35).
        EXPECT_EQ(a->on_left_double_click(c, 0, 45, 35, 0, 0), 1);
        // The open editor is read back from the annotation type at index 0 and cast to the window
        // class. A failed cast yields null, which the callers' ASSERT_TRUE catches.
        return std::dynamic_pointer_cast<oannotation_2d_text_wnd_mfc>(type->get_editor(0));
    }
    static void send_command(dial_annotation_2d_text& d, int id, int code)
    {
        // Mimics a command message: the control id and notification code are packed into the
        // wparam, with a zero lparam.
        platform::send_message(d.handle(), platform::wm::command, platform::make_wparam(id, code),
                               platform::lparam(0));
    }
};

TEST_F(editor_fixture, the_editor_covers_the_text_box_with_the_text_selected_in_the_annotation_font)
{
    auto a = drawn(L"m1", 40, 30);
    a->set_text(L"Cyst");
    auto editor = open(a);
    ASSERT_TRUE(editor);
    auto* d = editor->dialog();
    ASSERT_TRUE(d);
    // The editor is shown as soon as the double click returns; no message pumping is needed.
    EXPECT_TRUE(d->is_visible());
    // The cell sits at (30, 20) in the container; the box at (40, 30) in the cell.
    wnd_rect placed;
    ASSERT_TRUE(editor->get_window_rect(placed));
    // Container coordinates add the cell's origin to the box's: 30 + 40 = 70 and 20 + 30 = 50.
    EXPECT_EQ(placed.x, 70);
    EXPECT_EQ(placed.y, 50);
    // The editor keeps the laid-out box size of 50 x 12 and does not grow to fit the text.
    EXPECT_EQ(placed.width, 50);
    EXPECT_EQ(placed.height, 12);
    const platform::rect client = d->client_rect();
    const platform::rect edit = d->edit().window_rect();
    // The edit control fills the dialog's whole client area, so the dialog's outline is the box's
    // outline.
    EXPECT_EQ(edit.width(), client.width());
    EXPECT_EQ(edit.height(), client.height());
    EXPECT_EQ(d->edit().get_text(), L"Cyst");
    // The get-selection message returns the start in the low 16 bits and the end in the high 16
    // bits; 0 to 4 spans all of "Cyst".
    const auto selection = d->edit().send_message(platform::em::get_sel, 0, 0);
    EXPECT_EQ(int(selection & 0xFFFF), 0);
    EXPECT_EQ(int((selection >> 16) & 0xFFFF), 4) << "the whole text is selected";
    ASSERT_TRUE(editor->get_edit_font());
    EXPECT_EQ(editor->get_edit_font()->face, L"DejaVu Sans");
    // A negative font height gives the character height in pixels: 12 points * 96 / 72 = 16.
    EXPECT_EQ(editor->get_edit_font()->height, -16) << "12 points at 96 dots per inch";
    // 400 is the normal font weight, so the annotation font is not bold.
    EXPECT_EQ(editor->get_edit_font()->weight, 400);
}

TEST_F(editor_fixture, the_themed_editor_shows_dark_text_on_its_grey_field)
{
    app->theme = std::make_unique<gui_dark_black_theme>();
    auto a = drawn(L"m1", 40, 30);
    a->set_text(L"i");
    auto editor = open(a);
    ASSERT_TRUE(editor && editor->dialog());
    gui_edit_box& edit = editor->dialog()->edit();
    // Messages are pumped for 50 ms so the edit control paints before its client area is grabbed.
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    platform::bitmap rgb = edit.grab_client();
    ASSERT_GT(rgb.width(), 0);
    // The bitmap must be locked before `bits()` is read, and it is unlocked after the scan.
    ASSERT_TRUE(rgb.lock());
    int field = 0, ink = 0, black = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            // Each pixel is 4 bytes and each row starts `stride()` bytes after the previous one;
            // only the first three channels are read.
            const std::uint8_t* p = rgb.bits() + y * rgb.stride() + 4 * x;
            const int grey = (p[0] + p[1] + p[2]) / 3;
            // The field counts mid-grey pixels whose channel mean lies in 0x90..0xB0.
            field += grey >= 0x90 && grey <= 0xB0;
            // Ink counts dark pixels and any pixel whose first and third channels differ. A
            // coloured selection highlight therefore counts even when it is light.
            ink += grey < 0x60 || p[0] != p[2];
            black += p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
    rgb.unlock();
    const int all = rgb.width() * rgb.height();
    EXPECT_GT(field, all / 3) << "the theme's grey field";
    EXPECT_GT(ink, 10) << "the selected text shows";
    // A fully black pixel count under half the area rules out an unpainted or black field.
    EXPECT_LT(black, all / 2) << "not a black box";
}

TEST_F(editor_fixture, enter_escape_and_focus_loss_commit_and_keep_the_editor_open)
{
    auto a = drawn(L"m1", 40, 30);
    auto editor = open(a);
    ASSERT_TRUE(editor && editor->dialog());
    auto& d = *editor->dialog();
    struct case_t
    {
        const char* what;
        int id;
        int code;
        std::wstring typed;
    };
    // Enter arrives as the OK id and Escape as the cancel id. Focus loss arrives as the edit's
    // kill-focus notification under its control id. All three are expected to commit the same way.
    const case_t cases[] = {
        {"Enter", platform::id_ok, 0, L"Cyst"},
        {"Escape", platform::id_cancel, 0, L"Cyst 2"},
        {"focus loss", dial_annotation_2d_text::edit_id, platform::en::kill_focus, L"Cyst 3"},
    };
    int shows = 0;
    for (const case_t& k : cases) {
        // The fake clock moves on before each commit, so `get_commit_time` can be matched to this
        // very step.
        app->now += 1;
        d.edit().set_text(k.typed);
        c->redraws.clear();
        send_command(d, k.id, k.code);
        EXPECT_EQ(a->get_text(), k.typed) << k.what;
        // `shows` is cumulative: each case changes the text, so each one adds exactly one page
        // show.
        EXPECT_EQ(c->page_shows, ++shows) << k.what << ": the page is shown again";
        EXPECT_FALSE(c->redraws.empty()) << k.what;
        EXPECT_EQ(editor->get_commit_time(), app->now) << k.what;
        ASSERT_TRUE(editor->dialog()) << k.what << " closed the editor";
        EXPECT_TRUE(editor->dialog()->is_visible()) << k.what;
    }
    // Unchanged or empty: nothing written, no page shown, still redrawn.
    for (const std::wstring& typed : {std::wstring(L"Cyst 3"), std::wstring()}) {
        d.edit().set_text(typed);
        c->redraws.clear();
        send_command(d, platform::id_ok, 0);
        EXPECT_EQ(a->get_text(), L"Cyst 3");
        EXPECT_EQ(c->page_shows, shows);
        EXPECT_FALSE(c->redraws.empty());
    }
    // The annotation gone: nothing written, the time still taken.
    const double before = editor->get_commit_time();
    // The annotation is removed from the picture and its last test reference dropped, so the
    // editor has nothing to write to.
    r->picture->remove_annotation(a);
    a.reset();
    app->now += 1;
    send_command(d, platform::id_ok, 0);
    // Even with nothing written, the commit still records the new clock time.
    EXPECT_GT(editor->get_commit_time(), before);
}

TEST_F(editor_fixture, a_page_turn_hides_the_editor)
{
    auto a = drawn(L"m1", 40, 30);
    auto editor = open(a);
    ASSERT_TRUE(editor && editor->dialog());
    // With an editor open the app holds four listeners; the replace test expects the same count
    // after a second open.
    EXPECT_EQ(app->listener_count(), 4);
    // This container notification hides the editor's dialog without destroying it.
    app->notify(2821);
    EXPECT_FALSE(editor->dialog()->is_visible());
    ASSERT_TRUE(editor->dialog()) << "hidden, not closed";
}

TEST_F(editor_fixture, a_double_click_on_another_text_replaces_the_editor)
{
    auto first = drawn(L"m1", 40, 30);
    auto second = drawn(L"m2", 120, 70);
    second->set_text(L"Second");
    auto one = open(first);
    ASSERT_TRUE(one && one->dialog());
    auto two = open(second);
    ASSERT_TRUE(two && two->dialog());
    EXPECT_NE(one, two);
    // Opening the second text destroys the first editor's dialog, though the `one` object itself
    // stays alive.
    EXPECT_FALSE(one->dialog()) << "the first editor's dialog is gone";
    EXPECT_EQ(app->listener_count(), 4) << "only the new editor listens";
    EXPECT_EQ(two->dialog()->edit().get_text(), L"Second");
    wnd_rect placed;
    ASSERT_TRUE(two->get_window_rect(placed));
    // As in the placement test, the cell origin (30, 20) is added to the anchor (120, 70).
    EXPECT_EQ(placed.x, 30 + 120);
    EXPECT_EQ(placed.y, 20 + 70);
    two->dialog()->edit().set_text(L"Changed");
    send_command(*two->dialog(), platform::id_ok, 0);
    EXPECT_EQ(second->get_text(), L"Changed");
    // The commit reaches only the second text; the first keeps its default wording.
    EXPECT_EQ(first->get_text(), L"Double click to edit");
}

} // namespace
} // namespace vemi::graphics::testing
