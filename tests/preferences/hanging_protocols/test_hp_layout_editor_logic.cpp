// The layout editor's logic over control hosts of maps: the frame's OK and
// Cancel, the viewers configuration, the picked monitor's settings, and the
// view type and viewport of the picked cell.

#include "hp_editor_fakes.h"

#include "preferences/hanging_protocols/hp_layout_pictures.h"

#include <gtest/gtest.h>

namespace vemi::testing {
namespace {

using info = hanging_protocol_layout_info_wnd;
using layout_t = db::hp_layout_base<wchar_t>;

// A logic window whose parent the test chooses.
template <typename Logic>
class parented : public Logic
{
public:
    using Logic::Logic;
    // Sets m_parent, so a test can chain info window to frame to protocol editor the way the real
    // windows are chained.
    void set_parent(const std::shared_ptr<base_wnd>& p) { this->m_parent = p; }
};

// The fake info host, with a parent the test can set.
class info_host final : public parented<fake_info_host>
{
public:
    using parented::parented;
};

// The real frame logic with end_modal caught: ended stays -1 until the frame ends, then holds its
// result.
class frame_host final : public parented<hanging_protocol_layout_wnd>
{
public:
    using parented::parented;
    int ended = -1;
    void end_modal(int result) override { ended = result; }
};

std::shared_ptr<layout_t> new_layout(const std::wstring& name = L"")
{
    return new_protocol(L"P")->create_layout(name);
}

// A layout editor on a layout: its information window opened over the
// application's monitors.
struct layout_editor
{
    std::shared_ptr<hp_application> app = make_hp_application();
    std::shared_ptr<layout_t> layout = new_layout(L"L");
    std::shared_ptr<info_host> window;

    // With `one_viewer` this computer has one display that shows a viewer
    // page.
    explicit layout_editor(bool one_viewer = true)
    {
        if (one_viewer)
            app->add_monitor({0, 0, 1920, 1080}, 1, {L"VIEWER"}, 0);
    }
    // Makes a new info window over the layout each time, dropping any earlier one, and passes
    // site_flag to it unchanged.
    void open(int site_flag = 0)
    {
        window = std::make_shared<info_host>(app, layout, site_flag);
        window->on_init();
    }
    // Any computer with n viewers.
    void viewers(int n)
    {
        window->c.states[info::computer_code] = 1;
        window->on_computer_changed();
        window->on_viewer_count_chosen(n - 1);
    }
    // Reads the cell through the window's current monitor, so the result follows select_monitor.
    std::shared_ptr<db::hp_viewport_base<wchar_t>> cell(int row, int column) const
    {
        return window->current_monitor->get_viewport(row, column);
    }
};

// An empty name shows a message with one OK button, puts focus on the name and leaves the frame
// open. A name is then stored exactly as typed, spaces included, together with the active state 0
// or 1.
TEST(HpLayoutFrame, OkRefusesAnEmptyNameAndStoresNameAndActive)
{
    auto app = make_hp_application();
    auto layout = new_layout();
    auto frame = std::make_shared<frame_host>(app, nullptr, layout, 0);
    auto window = std::make_shared<info_host>(app, layout, 0);
    frame->info_wnd = window;

    window->c.texts[info::name_code] = L"";
    frame->on_ok();
    ASSERT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(app->messages[0], L"Please define a name for this layout");
    EXPECT_EQ(app->buttons[0], L"OK|");
    EXPECT_EQ(window->c.focus, info::name_code);
    EXPECT_EQ(frame->ended, -1);

    for (int active : {0, 1}) {
        window->c.texts[info::name_code] = L" Two rows ";
        window->c.states[info::active_code] = active;
        frame->on_ok();
        EXPECT_EQ(frame->ended, 1);
        EXPECT_EQ(layout->get_name(), L" Two rows ");
        EXPECT_EQ(layout->get_active(), active);
    }
}

// Cancel asks only when there is a source layout and the edited clone differs from it. Answer 1
// (Save) ends with 1, answer 2 (Don't save) ends with 0, and answer 3 keeps the frame open with
// ended at -1.
TEST(HpLayoutFrame, CancelAsksOnlyForAChangedExistingLayout)
{
    struct row
    {
        const char* what;
        bool has_source;
        bool change_rows;
        int answer;
        bool asks;
        int ended;
    };
    const row rows[] = {
        {"new layout, changed", false, true, 1, false, 0},
        {"existing, unchanged", true, false, 1, false, 0},
        {"existing, rows changed, Save", true, true, 1, true, 1},
        {"existing, rows changed, Don't save", true, true, 2, true, 0},
        {"existing, rows changed, Cancel", true, true, 3, true, -1},
    };
    for (const row& r : rows) {
        auto app = make_hp_application();
        app->answer = r.answer;
        auto source = new_layout(L"Kept");
        // The frame edits a clone of the source; setting two rows on the clone is the change
        // Cancel must notice.
        auto layout = source->clone();
        auto frame = std::make_shared<frame_host>(app, r.has_source ? source : nullptr, layout, 0);
        auto window = std::make_shared<info_host>(app, layout, 0);
        frame->info_wnd = window;
        window->c.texts[info::name_code] = L"Kept";
        window->c.states[info::active_code] = 1;
        if (r.change_rows)
            layout->get_monitor(1, 0)->set_rows(2);
        frame->on_cancel();
        EXPECT_EQ(app->messages.size(), r.asks ? 1u : 0u) << r.what;
        EXPECT_EQ(frame->ended, r.ended) << r.what;
        if (r.asks) {
            EXPECT_EQ(app->messages[0], L"This layout has been modified.\nDo you want to save the modifications?");
        }
    }
}

// With any computer and three viewers, the monitors are virtual 100 x 100 squares side by side at
// x = 0, 100 and 200, each pickable. The layout's monitor is looked up by count and index, so
// picking viewer 2 makes current_monitor get_monitor(3, 2).
TEST(HpLayoutInfo, AnyComputerListsVirtualViewersAndShowsTheirSettings)
{
    layout_editor t;
    t.open();
    t.viewers(3);
    auto& w = *t.window;
    ASSERT_EQ(w.monitors.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const monitor_rect r = w.monitors[std::size_t(i)].monitor_area;
        EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), std::vector<double>({100.0 * i, 0, 100, 100}));
        EXPECT_EQ(w.monitors[std::size_t(i)].active, 1);
    }
    EXPECT_EQ(w.monitor_count, 3);
    EXPECT_EQ(w.selected_monitor, 0);
    EXPECT_EQ(w.c.states[info::viewer_count_code], 2);
    EXPECT_EQ(w.c.enabled[info::viewer_count_code], true);
    EXPECT_EQ(w.current_monitor, t.layout->get_monitor(3, 0));
    w.select_monitor(2);
    EXPECT_EQ(w.selected_monitor, 2);
    EXPECT_EQ(w.current_monitor, t.layout->get_monitor(3, 2));
    EXPECT_TRUE(w.shown[info::settings_code]);
}

// All of this computer's monitors are listed, but only the second, which has a viewer page and
// flag 1, is pickable; the database monitor and the viewer with flag 0 are not. monitor_count 1
// selects get_monitor(1, 0), while selected_monitor is the list index 1. Picks of monitors that
// cannot be picked or do not exist (0, 2, 7) leave the selection as it was.
TEST(HpLayoutInfo, ThisComputerListsItsMonitorsAndOnlyViewerMonitorsArePicked)
{
    layout_editor t(false);
    t.app->add_monitor({0, 0, 1920, 1080}, 1, {L"DATABASE"}, -1);
    t.app->add_monitor({1920, 0, 1280, 1024}, 1, {L"VIEWER"}, 0);
    t.app->add_monitor({3200, 0, 1280, 1024}, 0, {L"VIEWER"}, -1);
    t.open();
    auto& w = *t.window;
    ASSERT_EQ(w.monitors.size(), 3u);
    EXPECT_EQ(w.monitors[0].active, 0) << "no viewer page: not pickable";
    EXPECT_EQ(w.monitors[1].active, 1);
    EXPECT_EQ(w.monitors[2].active, 0);
    EXPECT_EQ(w.monitor_count, 1);
    EXPECT_EQ(w.selected_monitor, 1);
    EXPECT_EQ(w.current_monitor, t.layout->get_monitor(1, 0));
    EXPECT_EQ(w.c.states[info::viewer_count_code], -1);
    EXPECT_FALSE(w.c.enabled[info::viewer_count_code]);
    w.select_monitor(0);
    w.select_monitor(2);
    w.select_monitor(7);
    EXPECT_EQ(w.selected_monitor, 1);

    // Over to any computer and back: the box empties, the list is this
    // computer's again.
    t.viewers(2);
    EXPECT_EQ(w.monitors.size(), 2u);
    w.c.states[info::computer_code] = 0;
    w.on_computer_changed();
    EXPECT_EQ(w.monitors.size(), 3u);
    EXPECT_EQ(w.c.states[info::viewer_count_code], -1);
}

// Each flag click writes its check state straight into the monitor. The rows and columns box
// indexes are counts minus one, so indexes 2 and 1 give 3 rows and 2 columns. A rows change resets
// the picked cell from 4 to 0.
TEST(HpLayoutInfo, SettingsOfThePickedMonitorAreWrittenAtOnce)
{
    layout_editor t;
    t.open();
    auto& w = *t.window;
    auto monitor = t.layout->get_monitor(1, 0);
    ASSERT_EQ(w.current_monitor, monitor);
    EXPECT_EQ(w.c.states[info::rows_code], 0);
    for (int code : {info::toolbar_code, info::info_box_code, info::history_code, info::invert_code}) {
        w.c.states[code] = code == info::invert_code ? 1 : 0;
        w.on_flag_clicked(code);
    }
    EXPECT_EQ(monitor->get_show_toolbar(), 0);
    EXPECT_EQ(monitor->get_show_inspector(), 0);
    EXPECT_EQ(monitor->get_show_history(), 0);
    EXPECT_EQ(monitor->get_invert_vertical(), 1);

    w.selected_cell = 4;
    w.on_rows_chosen(2);
    EXPECT_EQ(w.selected_cell, 0);
    w.on_columns_chosen(1);
    EXPECT_EQ(monitor->get_rows(), 3);
    EXPECT_EQ(monitor->get_columns(), 2);
    // The lower right cell of 3 x 2 is cell 5, in the preview as in the
    // layout.
    const hp_grid_geometry g = place_hp_grid(200, 150, 3, 2);
    const hp_picture_rect lower_right = g.cell(2, 1);
    // Cells are numbered row by row, 2 * 2 + 1 = 5, and the lower right corner itself still hits
    // the cell.
    const int cell = g.cell_at(lower_right.left + lower_right.width, lower_right.top + lower_right.height);
    EXPECT_EQ(cell, 5);
    w.select_cell(cell);
    EXPECT_EQ(w.current_viewport(), monitor->get_viewport(2, 1));
}

// With no registered view types no viewport is made, and the type box holds a single entry.
TEST(HpLayoutInfo, WithoutViewTypesCellsStayEmptyAndTheBoxOffersUnknown)
{
    layout_editor t;
    t.open();
    EXPECT_EQ(t.cell(0, 0), nullptr);
    EXPECT_EQ(t.window->choices[info::view_type_code], std::vector<std::wstring>{L"Unknown"});
    EXPECT_EQ(t.window->view_type_shown(), L"Unknown");
}

// With two types registered, the 2 x 2 grid (indexes 1 and 1) fills with the first type, TEST_A.
// That type's editor is created once and shown. Its last edit carries the layout, the first cell,
// site flag 1 and the labels set on the protocol editor, which the info window reaches through its
// frame and protocol parents.
TEST(HpLayoutInfo, AFreshGridIsFilledWithTheFirstTypeAndItsEditorShown)
{
    layout_editor t;
    auto a = t.app->add_view_type(L"TEST_A", L"Type A");
    t.app->add_view_type(L"TEST_B", L"Type B");
    // The editors reach the protocol editor's sets through the frame.
    auto protocol = std::make_shared<fake_protocol_host>(t.app, new_protocol(L"P"), 1);
    protocol->set_user_set(L"Personal", nullptr);
    protocol->set_site_set(L"Site", nullptr);
    auto frame = std::make_shared<frame_host>(t.app, nullptr, t.layout, 1);
    frame->set_parent(protocol);
    t.window = std::make_shared<info_host>(t.app, t.layout, 1);
    t.window->set_parent(frame);
    t.window->on_init();
    t.window->on_rows_chosen(1);
    t.window->on_columns_chosen(1);

    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            auto v = std::dynamic_pointer_cast<hp_test_viewport>(t.cell(row, column));
            ASSERT_NE(v, nullptr) << row << column;
            EXPECT_EQ(v->type_name, L"TEST_A");
        }
    EXPECT_EQ(t.window->choices[info::view_type_code], (std::vector<std::wstring>{L"Type A", L"Type B"}));
    EXPECT_EQ(t.window->view_type_shown(), L"Type A");
    ASSERT_EQ(a->editors.size(), 1u) << "one editor per type, made once";
    const auto& editor = *a->editors[0];
    EXPECT_EQ(editor.created, 1);
    EXPECT_TRUE(editor.shown);
    ASSERT_FALSE(editor.edits.empty());
    const auto& edit = editor.edits.back();
    EXPECT_EQ(edit.layout, t.layout);
    EXPECT_EQ(edit.number, 1);
    EXPECT_EQ(edit.viewport, t.cell(0, 0));
    EXPECT_EQ(edit.site_only, 1);
    EXPECT_EQ(edit.personal_label, L"Personal");
    EXPECT_EQ(edit.site_label, L"Site");
    EXPECT_FALSE(t.window->shown[info::message_code]);
}

// A cell kept as raw data of `type` with a magic number.
std::shared_ptr<db::hp_viewport_base<wchar_t>> kept_cell(const std::wstring& type, std::int32_t magic, int setting)
{
    auto data = core::blob::create();
    data->write_int32(magic);
    data->write_int32(setting);
    // Rewinds so read sees the two values just written.
    data->seek_read(0);
    auto v = std::make_shared<db::hp_unknown_viewport_base<wchar_t>>();
    v->read(*data, data->size(), -1);
    v->type_name = type;
    return v;
}

// A kept cell of an unregistered type shows Unknown and the message with a reset button, and a
// reset leaves the same object in place. Once TEST_B is registered, picking the cell again
// converts it, keeping setting 7, and shows Type B's editor.
TEST(HpLayoutInfo, KeptCellsTurnIntoViewportsOnceTheirTypeReadsThem)
{
    layout_editor t;
    t.app->add_view_type(L"TEST_A", L"Type A");
    t.layout->get_monitor(1, 0)->set_viewport(0, 0, kept_cell(L"TEST_B", hp_test_viewport::magic, 7));
    t.open();
    EXPECT_EQ(t.window->view_type_shown(), L"Unknown") << "TEST_B is not registered";
    EXPECT_TRUE(t.window->shown[info::message_code]);
    EXPECT_TRUE(t.window->shown[info::reset_code]);
    EXPECT_EQ(t.window->c.texts[info::message_code], L"Unsupported version.");
    const auto kept = t.cell(0, 0);
    t.window->reset_viewport();
    EXPECT_EQ(t.cell(0, 0), kept) << "the reset changes nothing for an unregistered type";

    auto b = t.app->add_view_type(L"TEST_B", L"Type B");
    t.window->select_cell(0);
    auto v = std::dynamic_pointer_cast<hp_test_viewport>(t.cell(0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->setting, 7);
    EXPECT_EQ(t.window->view_type_shown(), L"Type B");
    EXPECT_FALSE(t.window->shown[info::message_code]);
    ASSERT_EQ(b->editors.size(), 1u);
    EXPECT_TRUE(b->editors[0]->shown);
}

// Magic 99 is not the test viewport's, so TEST_A is named but its data is refused: the message
// stays and no editor is shown. reset_viewport replaces the cell with a fresh TEST_A viewport with
// setting 0 and hands it to the one editor.
TEST(HpLayoutInfo, RefusedDataShowsTheMessageUntilReset)
{
    layout_editor t;
    auto a = t.app->add_view_type(L"TEST_A", L"Type A");
    t.layout->get_monitor(1, 0)->set_viewport(0, 0, kept_cell(L"TEST_A", 99, 7));
    t.open();
    EXPECT_EQ(t.window->view_type_shown(), L"Type A");
    EXPECT_TRUE(t.window->shown[info::message_code]);
    EXPECT_TRUE(t.window->shown[info::reset_code]);
    for (const auto& e : a->editors)
        EXPECT_FALSE(e->shown) << "an unreadable cell goes to no editor";

    t.window->reset_viewport();
    auto v = std::dynamic_pointer_cast<hp_test_viewport>(t.cell(0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->setting, 0);
    EXPECT_FALSE(t.window->shown[info::message_code]);
    ASSERT_EQ(a->editors.size(), 1u);
    EXPECT_TRUE(a->editors[0]->shown);
    EXPECT_EQ(a->editors[0]->edits.back().viewport, v);
}

// Index 0 is the cell's own type, so the same object keeps setting 5. Index 2 lies past the two
// types and changes nothing. Index 1 builds a fresh TEST_B with setting 0.
TEST(HpLayoutInfo, ChoosingTheCellsOwnTypeKeepsItsSettings)
{
    layout_editor t;
    t.app->add_view_type(L"TEST_A", L"Type A");
    auto b = t.app->add_view_type(L"TEST_B", L"Type B");
    t.open();
    auto first = std::dynamic_pointer_cast<hp_test_viewport>(t.cell(0, 0));
    ASSERT_NE(first, nullptr);
    first->setting = 5;
    t.window->on_view_type_chosen(0);
    EXPECT_EQ(t.cell(0, 0), first);
    t.window->on_view_type_chosen(2); // beyond the types: nothing
    EXPECT_EQ(t.cell(0, 0), first);
    t.window->on_view_type_chosen(1);
    auto other = std::dynamic_pointer_cast<hp_test_viewport>(t.cell(0, 0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->type_name, L"TEST_B");
    EXPECT_EQ(other->setting, 0);
    EXPECT_EQ(t.window->view_type_shown(), L"Type B");
    ASSERT_EQ(b->editors.size(), 1u);
    EXPECT_TRUE(b->editors[0]->shown);
}

// Two zero-sized viewer monitors still give monitor_count 2 and get_monitor(2, 0), even though the
// picture places nothing.
TEST(HpLayoutInfo, AConfigurationOfEmptyRectanglesStillOpens)
{
    layout_editor t(false);
    t.app->add_monitor({0, 0, 0, 0}, 1, {L"VIEWER"}, 0);
    t.app->add_monitor({0, 0, 0, 0}, 1, {L"VIEWER"}, 1);
    t.open();
    EXPECT_EQ(t.window->monitor_count, 2);
    EXPECT_EQ(t.window->current_monitor, t.layout->get_monitor(2, 0));
    EXPECT_TRUE(place_hp_monitors(300, 100, {{0, 0, 0, 0}, {0, 0, 0, 0}}).rects.empty());
}

} // namespace
} // namespace vemi::testing
