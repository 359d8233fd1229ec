// The report window's dialogs: the frame with its toolbar, page and error
// panel laid out at every display scale, the toolbar's buttons, study menu
// and study steps, and the history row (simple and overflowing layouts,
// scrolling, selection, drawing and the delete menu).

#include "core/runtime/operation_result.h"
#include "db/items/records.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "report_window_support.h"
#include "reports/dial_report_html.h"
#include "reports/report_history_bar.h"
#include "support/gui_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vemi::report_testing {
namespace {

// A report dialog at display scale `s` under a plain logic window (no
// report window): what the layouts need.
struct scaled_report_dialog
{
    scaled_report_dialog(const std::shared_ptr<application>& app, double s) : logic(std::make_shared<wnd>(app))
    {
        logic->create(nullptr, std::make_unique<dial_report>(), 0, true, nullptr, dial_report::template_id, L"", 0,
                      s);
        dialog = dynamic_cast<dial_report*>(logic->get_dialog());
        if (dialog)
            dialog->create_children();
    }
    ~scaled_report_dialog()
    {
        if (logic)
            logic->destroy_window();
    }
    dial_report_toolbar& toolbar() const { return *dialog->toolbar; }
    report_history_bar& row() const { return *dialog->toolbar->history; }

    std::shared_ptr<wnd> logic;
    dial_report* dialog = nullptr;
};

platform::rect placed_in_parent(const platform::window& w)
{
    const platform::rect r = w.window_rect();
    const platform::window_handle parent = w.parent();
    const platform::window* p = platform::window_from_handle(parent);
    const platform::point top_left = p ? p->screen_to_client({r.left, r.top}) : platform::point{r.left, r.top};
    return {top_left.x, top_left.y, top_left.x + r.width(), top_left.y + r.height()};
}

std::string rect_text(const platform::rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::string expected_rect(int x, int y, int w, int h)
{
    return rect_text({x, y, x + w, y + h});
}

// Reports of status 0 with their minutes apart, or the given statuses.
report_history_bar::report_list history_reports(int n, int last_status = 0)
{
    report_history_bar::report_list out;
    for (int i = 0; i < n; ++i) {
        auto r = db::report_base::create();
        r->status = i == n - 1 ? last_status : 0;
        r->modification_date().set_date_and_time(2026, 3, 4, 10, i, 17);
        out.push_back(r);
    }
    return out;
}

// The history row as "kind@x+width" per shown report button ("-" hidden).
std::string history_row_text(const report_history_bar& row)
{
    std::string out;
    for (int i = 0; i < row.used; ++i) {
        const but_report_hst& b = *row.buttons[static_cast<std::size_t>(i)];
        if (!out.empty())
            out += " ";
        if (b.hidden || !b.is_visible()) {
            out += "-";
            continue;
        }
        const platform::rect r = placed_in_parent(b);
        const char* kinds[] = {"<", ">", "L", "R", "F", "+"};
        out += std::string(kinds[b.kind]) + "@" + std::to_string(r.left) + "+" + std::to_string(r.width());
    }
    return out;
}

int command_of(const but_report_hst& b)
{
    return b.control_id();
}

TEST(report_dialogs, the_frame_and_toolbar_follow_the_display_scale)
{
    report_fixture f;
    for (const double s : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(s);
        scaled_report_dialog d(f.app, s);
        ASSERT_TRUE(d.dialog);
        ASSERT_TRUE(d.dialog->toolbar && d.dialog->page && d.dialog->error_panel);
        d.dialog->resize(static_cast<int>(900 * s), static_cast<int>(700 * s));
        const platform::rect client = d.dialog->client_rect();
        const int W = client.width();
        const int H = client.height();
        const int t = static_cast<int>(s * 115);
        EXPECT_EQ(rect_text(placed_in_parent(d.toolbar())), expected_rect(0, 0, W, t));
        EXPECT_EQ(rect_text(placed_in_parent(*d.dialog->page)), expected_rect(0, t, W, H - t));
        EXPECT_EQ(rect_text(placed_in_parent(*d.dialog->error_panel)), expected_rect(0, t, W, H - t));
        // The page shows, the error panel does not.
        EXPECT_TRUE(d.dialog->page->is_visible());
        EXPECT_FALSE(d.dialog->error_panel->is_visible());

        // The four buttons right-aligned 10 s from the edge and apart, on the
        // line 40 s below the Reports label; the status line beside them.
        dial_report_toolbar& bar = d.toolbar();
        const int bw = static_cast<int>(s * 100);
        const int bh = static_cast<int>(s * 30);
        const double m = s * 10;
        const int R_bottom = placed_in_parent(bar.reports_label).bottom;
        const int y = static_cast<int>(R_bottom + s * 40 - bh / 2);
        int x = static_cast<int>(W - m - bw);
        for (gui_button* b : {&bar.print_button, &bar.verify_button, &bar.complete_button, &bar.save_button}) {
            EXPECT_EQ(rect_text(placed_in_parent(*b)), expected_rect(x, y, bw, bh));
            x -= bw + static_cast<int>(m);
        }
        x += bw + static_cast<int>(m);
        const int hs = static_cast<int>(s * 35);
        EXPECT_EQ(rect_text(placed_in_parent(bar.status_text)),
                  expected_rect(static_cast<int>(m), static_cast<int>(R_bottom + s * 40 - hs / 2),
                                static_cast<int>(x - m), hs));
        const platform::rect patient = placed_in_parent(bar.patient_text);
        EXPECT_TRUE(bar.patient_text.is_visible());
        EXPECT_EQ(patient.width(), static_cast<int>(W - s * 5) - patient.left);
        if (s == 2.0) {
            // The worked example: 200 x 60 pixels, 20 apart.
            const platform::rect print = placed_in_parent(bar.print_button);
            const platform::rect verify = placed_in_parent(bar.verify_button);
            EXPECT_EQ(print.width(), 200);
            EXPECT_EQ(print.height(), 60);
            EXPECT_EQ(print.left - verify.right, 20);
            EXPECT_EQ(t, 230);
        }
        // The status line's font: bold, trunc(28 s) high.
        EXPECT_EQ(bar.large_bold_font.weight, 700);
        EXPECT_EQ(bar.large_bold_font.height, static_cast<int>(s * 28));
        EXPECT_EQ(bar.bold_font.weight, 700);

        // Narrowed until Save reaches the margin: the status line keeps its
        // place and size; a toolbar narrower than the patient text's left
        // edge plus 5 s hides the patient text; widened again, both are
        // placed anew.
        const platform::rect status_before = placed_in_parent(bar.status_text);
        bar.resize(std::min(patient.left, 4 * bw + 4 * static_cast<int>(m)), t);
        EXPECT_EQ(rect_text(placed_in_parent(bar.status_text)), rect_text(status_before));
        EXPECT_FALSE(bar.patient_text.is_visible());
        bar.resize(W + 50, t);
        EXPECT_TRUE(bar.patient_text.is_visible());
        EXPECT_EQ(placed_in_parent(bar.status_text).width(), status_before.width() + 50);
        EXPECT_EQ(placed_in_parent(bar.patient_text).width(), static_cast<int>(W + 50 - s * 5) - patient.left);
    }
}

TEST(report_dialogs, the_error_panel_centres_its_message_and_names_its_button)
{
    report_fixture f;
    for (const double s : {1.0, 1.5}) {
        SCOPED_TRACE(s);
        scaled_report_dialog d(f.app, s);
        ASSERT_TRUE(d.dialog);
        dial_report_error& panel = *d.dialog->error_panel;
        const struct
        {
            const wchar_t* text;
            bool sign_in;
            const wchar_t* button;
        } cases[] = {
            {L"An error has occurred while retrieving the report.", false, L"Try Again"},
            {L"Your session has expired and you need to sign in again.", true, L"Sign in"},
        };
        for (const auto& c : cases) {
            d.dialog->show_error(true, c.text, c.sign_in);
            EXPECT_TRUE(panel.is_visible());
            EXPECT_FALSE(d.dialog->page->is_visible());
            EXPECT_EQ(panel.message.get_text(), c.text);
            EXPECT_EQ(panel.button.get_text(), c.button);
            EXPECT_EQ(panel.sign_in, c.sign_in ? 1 : 0);
        }
        for (const platform::size size : {platform::size{600, 400}, platform::size{301, 177}}) {
            panel.resize(size.cx, size.cy);
            const platform::rect message = placed_in_parent(panel.message);
            const platform::rect button = placed_in_parent(panel.button);
            const int W = panel.client_rect().width();
            const int H = panel.client_rect().height();
            EXPECT_EQ(rect_text(message), expected_rect(5, H / 2 - message.height() / 2, W - 10, message.height()));
            EXPECT_EQ(button.top, message.bottom + 5);
            EXPECT_EQ(button.left, W / 2 - button.width() / 2);
        }
        d.dialog->show_error(false, L"", false);
        EXPECT_FALSE(panel.is_visible());
        EXPECT_TRUE(d.dialog->page->is_visible());
        // Enter and Escape never close the panel or the toolbar.
        for (gui_dialog* child : {static_cast<gui_dialog*>(&panel), static_cast<gui_dialog*>(&d.toolbar())}) {
            child->show(platform::sw_show_na);
            for (const int id : {platform::id_ok, platform::id_cancel}) {
                platform::send_message(child->handle(), platform::wm::command, platform::wparam(id), 0);
                EXPECT_TRUE(child->is_window());
                EXPECT_TRUE(child->is_visible());
            }
        }
    }
}

// The history row of a 700-pixel toolbar whose study selector starts at 80.
struct history_row_at_700 : scaled_report_dialog
{
    explicit history_row_at_700(const std::shared_ptr<application>& app) : scaled_report_dialog(app, 1.0)
    {
        dial_report_toolbar& bar = toolbar();
        const platform::rect selector = placed_in_parent(bar.study_selector);
        bar.study_selector.set_position(80, selector.top, selector.width(), selector.height(),
                                        platform::swp_no_zorder);
        bar.resize(700, 115);
        y0 = static_cast<int>(placed_in_parent(bar.study_selector).bottom + 7);
    }
    void fill(const report_history_bar::report_list& reports, bool clear_selection = true)
    {
        row().set_reports(toolbar(), reports, clear_selection);
        toolbar().layout_history(-1, 0);
    }
    int y0 = 0;
};

TEST(report_dialogs, the_history_row_lays_out_reports_that_fit_side_by_side)
{
    report_fixture f;
    history_row_at_700 d(f.app);
    report_history_bar& row = d.row();
    // With no report only "+" shows, at the selector's left edge.
    d.fill({});
    EXPECT_TRUE(row.new_report_button->is_visible());
    EXPECT_EQ(rect_text(placed_in_parent(*row.new_report_button)), expected_rect(80, d.y0, 25, 25));
    EXPECT_FALSE(row.scroll_left_button->is_visible());
    const struct
    {
        int n;
        int last_status;
        const char* row;
        bool plus;
    } cases[] = {
        {3, 0, "F@80+100 F@180+100 F@280+100", true},
        // 5 x 100 fits the 595 pixels left of "+".
        {5, 0, "F@80+100 F@180+100 F@280+100 F@380+100 F@480+100", true},
        // The row ends with an unsaved report: no "+".
        {2, -1, "F@80+100 F@180+100", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        d.fill(history_reports(c.n, c.last_status));
        EXPECT_EQ(history_row_text(row), c.row);
        EXPECT_EQ(row.new_report_button->is_visible(), c.plus);
        if (c.plus) {
            EXPECT_EQ(rect_text(placed_in_parent(*row.new_report_button)), expected_rect(80 + 100 * c.n, d.y0, 25, 25));
        }
        EXPECT_FALSE(row.scroll_left_button->is_visible());
        EXPECT_FALSE(row.scroll_right_button->is_visible());
        EXPECT_EQ(row.first_visible(), 0);
        // Buttons beyond the list are hidden.
        for (int i = c.n; i < row.capacity; ++i)
            EXPECT_FALSE(row.buttons[static_cast<std::size_t>(i)]->is_visible()) << i;
    }
    EXPECT_EQ(row.capacity, 5);
    EXPECT_EQ(row.used, 2);
    EXPECT_EQ(command_of(*row.scroll_left_button), 6124);
    EXPECT_EQ(command_of(*row.new_report_button), 6126);
    EXPECT_EQ(command_of(*row.buttons[0]), 6127);
}

TEST(report_dialogs, an_overflowing_history_row_narrows_its_ends_and_scrolls)
{
    report_fixture f;
    history_row_at_700 d(f.app);
    report_history_bar& row = d.row();
    dial_report_toolbar& bar = d.toolbar();
    // W 675, avail 595, inner 545: five reports of 100 and a rest of 45.
    d.fill(history_reports(8));
    EXPECT_EQ(history_row_text(row), "F@105+100 F@205+100 F@305+100 F@405+100 F@505+100 R@605+45 - -");
    EXPECT_EQ(rect_text(placed_in_parent(*row.scroll_left_button)), expected_rect(80, d.y0, 25, 25));
    EXPECT_EQ(rect_text(placed_in_parent(*row.scroll_right_button)), expected_rect(650, d.y0, 25, 25));
    EXPECT_EQ(rect_text(placed_in_parent(*row.new_report_button)), expected_rect(675, d.y0, 25, 25));

    // Position 4 in each mode: first shown (0), in the middle (1), last (2).
    const struct
    {
        int position;
        int mode;
        const char* row;
    } modes[] = {
        {2, 0, "- L@105+22 F@127+100 F@227+100 F@327+100 F@427+100 F@527+100 R@627+22"},
        {4, 1, "- L@105+22 F@127+100 F@227+100 F@327+100 F@427+100 F@527+100 R@627+22"},
        {6, 2, "- L@105+22 F@127+100 F@227+100 F@327+100 F@427+100 F@527+100 R@627+22"},
        {0, 0, "F@105+100 F@205+100 F@305+100 F@405+100 F@505+100 R@605+45 - -"},
        {7, 2, "- - L@105+45 F@150+100 F@250+100 F@350+100 F@450+100 F@550+100"},
        {5, 9, "F@105+100 F@205+100 F@305+100 F@405+100 F@505+100 R@605+45 - -"},
    };
    for (const auto& c : modes) {
        SCOPED_TRACE(std::to_string(c.position) + " mode " + std::to_string(c.mode));
        bar.layout_history(c.position, c.mode);
        EXPECT_EQ(history_row_text(row), c.row);
    }

    // ">" past the end keeps the last report at the right; "<" before the
    // start keeps the first at the left.
    bar.layout_history(0, 0);
    for (int i = 0; i < 6; ++i)
        platform::send_message(bar.handle(), platform::wm::command, platform::wparam(command_of(*row.scroll_right_button)), 0);
    EXPECT_EQ(history_row_text(row), "- - L@105+45 F@150+100 F@250+100 F@350+100 F@450+100 F@550+100");
    platform::send_message(bar.handle(), platform::wm::command, platform::wparam(command_of(*row.scroll_left_button)), 0);
    EXPECT_EQ(history_row_text(row), "- L@105+22 F@127+100 F@227+100 F@327+100 F@427+100 F@527+100 R@627+22");
    for (int i = 0; i < 6; ++i)
        platform::send_message(bar.handle(), platform::wm::command, platform::wparam(command_of(*row.scroll_left_button)), 0);
    EXPECT_EQ(history_row_text(row), "F@105+100 F@205+100 F@305+100 F@405+100 F@505+100 R@605+45 - -");

    // A click on the narrowed right button makes it the last fully shown
    // report and selects it.
    const char* const ending_at_5 = "L@105+22 F@127+100 F@227+100 F@327+100 F@427+100 F@527+100 R@627+22 -";
    const auto click = [&](int i) {
        platform::send_message(bar.handle(), platform::wm::command, platform::wparam(command_of(*row.buttons[i])), 0);
    };
    click(5);
    EXPECT_EQ(row.selected_index(), 5);
    EXPECT_EQ(history_row_text(row), ending_at_5);
    // A fully shown one is selected without scrolling.
    click(3);
    EXPECT_EQ(row.selected_index(), 3);
    EXPECT_EQ(history_row_text(row), ending_at_5);
    // The narrowed left one becomes the first fully shown.
    click(0);
    EXPECT_EQ(row.selected_index(), 0);
    EXPECT_EQ(history_row_text(row), "F@105+100 F@205+100 F@305+100 F@405+100 F@505+100 R@605+45 - -");

    // A resize lays the row out with the selected report in the middle.
    click(5);
    EXPECT_EQ(history_row_text(row), ending_at_5);
    bar.resize(701, 115);
    bar.resize(700, 115);
    EXPECT_EQ(row.selected_index(), 5);
    EXPECT_EQ(history_row_text(row), "- - L@105+45 F@150+100 F@250+100 F@350+100 F@450+100 F@550+100");
    testing::pump_for(std::chrono::milliseconds(30));
    bar.grab_client().save(std::filesystem::path(VEMI_BINARY_DIR) / "report_history_row.png",
                           platform::image_file_type::png);

    // Refilled without clear_selection the flag stays on its position; with
    // it nothing stays selected.  Fewer reports: the surplus buttons hide and
    // lose their selection.
    d.fill(history_reports(8), false);
    EXPECT_EQ(row.selected_index(), 5);
    d.fill(history_reports(8), true);
    EXPECT_EQ(row.selected_index(), -1);
    click(7);
    EXPECT_EQ(row.selected_index(), 7);
    d.fill(history_reports(3), false);
    EXPECT_EQ(row.selected_index(), -1);
    EXPECT_EQ(row.buttons[7]->selected, 0);
    EXPECT_FALSE(row.buttons[7]->is_visible());
    // Ids of the range without a button do nothing.
    click(7);
    EXPECT_EQ(row.selected_index(), -1);
}

std::uint32_t report_pixel(platform::bitmap& image, int x, int y)
{
    const auto* p = image.bits() + y * image.stride() + x * 4;
    return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

TEST(report_dialogs, history_buttons_draw_their_state_and_date)
{
    report_fixture f;
    history_row_at_700 d(f.app);
    report_history_bar& row = d.row();
    auto reports = history_reports(3, -1);
    // The second report has no modification date: its creation date shows.
    auto second = *std::next(reports.begin());
    second->modification_date() = core::date_time();
    second->creation_date().set_date_and_time(2025, 12, 1, 8, 5, 59);
    d.fill(reports);
    platform::send_message(d.toolbar().handle(), platform::wm::command,
                           platform::wparam(command_of(*row.buttons[0])), 0);
    const localisation_table& texts = f.app->get_localisation_table();
    const std::wstring first_label = row.buttons[0]->label(texts);
    const std::wstring second_label = row.buttons[1]->label(texts);
    EXPECT_NE(first_label.find(L"10:00"), std::wstring::npos) << first_label;
    EXPECT_EQ(first_label.find(L"10:00:17"), std::wstring::npos) << first_label;
    EXPECT_NE(second_label.find(L"08:05"), std::wstring::npos) << second_label;
    EXPECT_EQ(second_label.find(L":59"), std::wstring::npos) << second_label;
    EXPECT_EQ(row.buttons[2]->label(texts), L"New Report");
    EXPECT_EQ(row.scroll_left_button->label(texts), L"<");
    EXPECT_EQ(row.new_report_button->label(texts), L"+");

    const struct
    {
        int index;
        std::uint32_t fill;
        int text_peak; // the brightest green of the text
    } cases[] = {{0, 0xFF8000u, 255}, {1, 0x000000u, 220}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        but_report_hst& b = *row.buttons[static_cast<std::size_t>(c.index)];
        b.invalidate(true);
        testing::pump_for(std::chrono::milliseconds(30));
        platform::bitmap shot = b.grab_client();
        ASSERT_EQ(shot.width(), 100);
        ASSERT_EQ(shot.height(), 25);
        ASSERT_TRUE(shot.lock());
        EXPECT_EQ(report_pixel(shot, 1, 1), c.fill);
        EXPECT_EQ(report_pixel(shot, 50, 1), c.fill);
        // Grey separators at the right and the bottom.
        EXPECT_EQ(report_pixel(shot, 99, 10), 0x646464u);
        EXPECT_EQ(report_pixel(shot, 50, 24), 0x646464u);
        int peak = 0;
        for (int y = 4; y < 22; ++y)
            for (int x = 3; x < 97; ++x)
                peak = std::max(peak, static_cast<int>((report_pixel(shot, x, y) >> 8) & 0xFF));
        EXPECT_EQ(peak, c.text_peak);
        shot.unlock();
    }
    // The delete menu only on the selected saved report shown in full.
    EXPECT_TRUE(row.buttons[0]->offers_delete());
    EXPECT_FALSE(row.buttons[1]->offers_delete());
    row.buttons[0]->kind = cut_left;
    EXPECT_FALSE(row.buttons[0]->offers_delete());
    row.buttons[0]->kind = full_report;
    row.buttons[0]->report->status = -1;
    EXPECT_FALSE(row.buttons[0]->offers_delete());
}

// Three studies of the fixture's patient: ST1 without a date (listed
// first), then ST2 and ST3 from the newest to the oldest.
std::vector<std::shared_ptr<opened_study>> three_report_studies(report_window_fixture& f)
{
    std::vector<std::shared_ptr<opened_study>> out{f.study};
    const struct
    {
        const wchar_t* id;
        int year;
        const wchar_t* description;
    } dated[] = {{L"ST2", 2026, L"Chest"}, {L"ST3", 2025, L"Knee"}};
    for (const auto& d : dated) {
        auto record = db::study_base::create();
        record->header().id = d.id;
        record->header().value = 30;
        record->study_date.set_date(d.year, 1, 10);
        record->description = d.description;
        auto study = opened_study::create();
        study->set_record(record);
        f.patient->add_study(study);
        out.push_back(study);
    }
    return out;
}

void press_toolbar_button(dial_report_toolbar& bar, int id)
{
    platform::send_message(bar.handle(), platform::wm::command,
                           platform::make_wparam(id, platform::bn::clicked), platform::lparam(bar.item(id).value));
}

TEST(report_dialogs, the_study_menu_and_steps_select_studies_through_the_report_window)
{
    report_window_fixture f;
    const auto studies = three_report_studies(f);
    ASSERT_TRUE(f.window->set_study(studies[1], false));
    dial_report_toolbar& bar = f.toolbar();
    ASSERT_EQ(f.window->study_texts.size(), 3u);
    EXPECT_EQ(f.window->study_index, 1);

    // One entry per study text, the current one checked.
    const auto menu = bar.build_study_menu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->item_count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu->item_at(i).command_id, 42000 + i);
        EXPECT_EQ(menu->item_at(i).text, f.window->study_texts[static_cast<std::size_t>(i)]);
        EXPECT_EQ((menu->item_at(i).flags & platform::mf::checked) != 0, i == 1);
    }
    EXPECT_NE(f.window->study_texts[2].find(L"Knee"), std::wstring::npos);

    // Choices: off the list or none change nothing.
    for (const int command : {0, 41999, 42003}) {
        bar.choose_study(command);
        EXPECT_EQ(f.window->get_study(), studies[1]) << command;
    }
    bar.choose_study(42002);
    EXPECT_EQ(f.window->get_study(), studies[2]);
    EXPECT_EQ(f.window->study_index, 2);
    EXPECT_EQ(f.item_text(8), f.window->study_texts[2]);

    // The menu at the selector: the user picks the first entry with the keys.
    bool tracked = false;
    testing::soon([&] {
        testing::pump_for(std::chrono::milliseconds(30));
        tracked = platform::menu_tracking();
        platform::simulate::key_press(platform::input::vk::down);
        platform::simulate::key_press(platform::input::vk::return_);
    });
    press_toolbar_button(bar, dial_report_toolbar::study_selector_id);
    EXPECT_TRUE(tracked);
    EXPECT_EQ(f.window->study_index, 0);
    EXPECT_EQ(f.window->get_study(), studies[0]);

    // "<" steps to the older study, ">" to the newer; nothing past the ends.
    const struct
    {
        int item;
        int index;
    } steps[] = {{1, 0}, {0, 1}, {0, 2}, {0, 2}, {1, 1}, {1, 0}};
    for (const auto& c : steps) {
        bar.step_study(c.item);
        EXPECT_EQ(f.window->study_index, c.index) << c.item;
        EXPECT_EQ(f.window->get_study(), studies[static_cast<std::size_t>(c.index)]);
    }
    // The mouse on "<" of the shown window.
    f.manager->show_report_window(1, 0);
    ASSERT_EQ(bar.study_step.items.size(), 2u);
    const platform::rect older = bar.study_step.items[0]->rect;
    platform::simulate::click(bar.study_step.client_to_screen({(older.left + older.right) / 2, (older.top + older.bottom) / 2}));
    testing::pump_until([&] { return f.window->study_index == 1; }, std::chrono::milliseconds(2000));
    EXPECT_EQ(f.window->study_index, 1);

    // Enter does nothing in the report dialog; Escape (and the close box)
    // hide it.
    dial_report& frame = *f.window->get_report_dialog();
    platform::send_message(frame.handle(), platform::wm::command, platform::wparam(platform::id_ok), 0);
    EXPECT_EQ(f.manager->is_report_window_visible(), 1);
    platform::send_message(frame.handle(), platform::wm::command, platform::wparam(platform::id_cancel), 0);
    EXPECT_EQ(f.manager->is_report_window_visible(), 0);
    EXPECT_TRUE(frame.is_window());
}

TEST(report_dialogs, the_toolbar_and_history_row_run_the_report_windows_commands)
{
    report_window_fixture f;
    // An unsaved new report (undated, listed first) and the completed "R1".
    const auto fresh = f.registered(L"N1", -1);
    const auto completed = f.registered(L"R1", 1);
    f.manager->show_report_window(1, 0);
    ASSERT_TRUE(f.window->set_study(f.study, false));
    dial_report_toolbar& bar = f.toolbar();
    report_history_bar& row = *bar.history;
    ASSERT_EQ(row.used, 2);
    // The last report is selected and shown on its read page.
    EXPECT_EQ(row.selected_index(), 1);
    ASSERT_TRUE(f.loaded_in(report_mode_reading));
    EXPECT_EQ(f.window->current_report, completed);
    EXPECT_TRUE(row.new_report_button->is_visible());

    // Modify reopens the completed report for editing without saving it.
    press_toolbar_button(bar, dial_report_toolbar::save_button_id);
    EXPECT_EQ(completed->status, 0);
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_TRUE(f.conn->sent(L"modify report").empty());
    EXPECT_EQ(f.item_text(2), L"Save");

    // The delete menu of the selected saved report: its entry asks before
    // deleting (answered no here); the unselected report offers no menu.
    const struct
    {
        int button;
        bool menu;
        std::size_t questions;
    } menus[] = {{0, false, 0}, {1, true, 1}};
    for (const auto& c : menus) {
        SCOPED_TRACE(c.button);
        f.window->asked.clear();
        f.window->answers = {0};
        bool tracked = false;
        testing::soon([&] {
            testing::pump_for(std::chrono::milliseconds(30));
            tracked = platform::menu_tracking();
            if (tracked) {
                platform::simulate::key_press(platform::input::vk::down);
                platform::simulate::key_press(platform::input::vk::return_);
            }
        });
        but_report_hst& b = *row.buttons[static_cast<std::size_t>(c.button)];
        const platform::point at = b.client_to_screen({5, 5});
        b.on_context_menu(at.x, at.y);
        testing::pump_for(std::chrono::milliseconds(60));
        EXPECT_EQ(tracked, c.menu);
        ASSERT_EQ(f.window->asked.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(f.window->asked[0].text, f.app->get_localisation_table()["DIAL_REPORT_DELETE_CONFIRM"]);
        }
        EXPECT_EQ(f.window->reports.size(), 2u);
        EXPECT_TRUE(f.conn->sent(L"delete report").empty());
    }

    // Print does nothing before the page has loaded: no print dialog, no
    // question.
    f.window->asked.clear();
    f.window->page_loaded = 0;
    press_toolbar_button(bar, dial_report_toolbar::print_button_id);
    EXPECT_TRUE(f.window->asked.empty());

    // A click on the other report's button shows it.
    platform::send_message(bar.handle(), platform::wm::command, platform::wparam(row.buttons[0]->control_id()), 0);
    EXPECT_EQ(row.selected_index(), 0);
    EXPECT_EQ(f.window->current_report, fresh);
    ASSERT_TRUE(f.loaded_in(report_mode_editing));

    // The error panel's Try Again shows the current report again.
    operation_result lost;
    lost.state = 1;
    lost.status = 1;
    lost.message = L"Lost.";
    f.window->show_failed(lost);
    EXPECT_EQ(f.window->mode, report_mode_failed);
    EXPECT_EQ(f.error_text(), L"Lost.");
    EXPECT_EQ(f.error_button(), L"Try Again");
    dial_report_error& panel = *f.window->get_report_dialog()->error_panel;
    platform::send_message(panel.handle(), platform::wm::command,
                           platform::make_wparam(dial_report_error::button_id, platform::bn::clicked), 0);
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_EQ(f.window->is_error_shown(), 0);
    EXPECT_EQ(f.window->current_report, fresh);
}

} // namespace
} // namespace vemi::report_testing
