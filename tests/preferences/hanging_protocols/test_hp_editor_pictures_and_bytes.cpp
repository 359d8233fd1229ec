// The layout editor's two pictures as geometry and as pixels, the editors'
// windows offscreen (pictures kept in build/gallery), and the bytes of a
// protocol confirmed in the editor and saved in a preference file.

#include "hp_editor_fakes.h"

#include "db/byte_builder.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "platform/memory_dc.h"
#include "preferences/hanging_protocols/hp_editor_dialogs.h"
#include "preferences/hanging_protocols/hp_editor_factories.h"
#include "preferences/hanging_protocols/hp_layout_pictures.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

namespace vemi::testing {
namespace {

// Each row gives a picture size, monitor rectangles, the expected virtual extent and the placed
// rectangles. The extent is the monitors' bounding box grown by half of itself, then stretched to
// the picture's proportions. One 1920 x 1080 monitor gives 2880 x 1620; since 400 x 300 is 4:3,
// the height grows to 2880 * 0.75 = 2160. The monitor then takes about 1920 / 2880 * 400 = 267
// pixels, centred from 66.
TEST(HpLayoutPictures, MonitorsFitThePictureWithHalfTheirExtentAsMargin)
{
    struct row
    {
        const char* what;
        int width, height;
        std::vector<monitor_rect> monitors;
        double vw, vh;
        std::vector<std::array<int, 4>> rects; // left, top, right, bottom
    };
    // In the third row the box 300 x 100 grows to 450 x 150, and 450 * 0.75 = 337.5 exceeds 150,
    // so the fit is by width. In the last row 100 x 1000 grows to 150 x 1500; a 100 x 300 picture
    // then needs a width of 1500 / 3 = 500, so the fit is by height. The monitor spans 100 / 500 *
    // 100 = 20 pixels, from 40 to 60.
    const row rows[] = {
        {"one 1920 x 1080 monitor fits by width", 400, 300, {{0, 0, 1920, 1080}}, 2880, 2160, {{66, 75, 332, 225}}},
        {"a second monitor on the left doubles the extent", 400, 300, {{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}},
         5760, 4320, {{200, 112, 333, 187}, {66, 112, 199, 187}}},
        {"three viewers side by side", 400, 300, {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}}, 450,
         337.5, {{66, 105, 154, 193}, {155, 105, 243, 193}, {244, 105, 332, 193}}},
        {"a tall monitor fits by height", 100, 300, {{0, 0, 100, 1000}}, 500, 1500, {{40, 50, 60, 250}}},
    };
    for (const row& r : rows) {
        const hp_monitors_geometry g = place_hp_monitors(r.width, r.height, r.monitors);
        EXPECT_DOUBLE_EQ(g.vw, r.vw) << r.what;
        EXPECT_DOUBLE_EQ(g.vh, r.vh) << r.what;
        std::vector<std::array<int, 4>> got;
        // Rectangles are turned into left, top, right, bottom with right = left + width, so a
        // whole row compares in one expectation.
        for (const hp_picture_rect& p : g.rects)
            got.push_back({p.left, p.top, p.left + p.width, p.top + p.height});
        EXPECT_EQ(got, r.rects) << r.what;
    }
}

// An empty monitor list, a zero-sized monitor and a zero-width picture each yield no rectangles.
TEST(HpLayoutPictures, NothingIsPlacedWithoutAnExtent)
{
    EXPECT_TRUE(place_hp_monitors(400, 300, {}).rects.empty());
    EXPECT_TRUE(place_hp_monitors(400, 300, {{10, 10, 0, 0}}).rects.empty());
    EXPECT_TRUE(place_hp_monitors(0, 300, {{0, 0, 100, 100}}).rects.empty());
}

// Two columns in a 200 x 100 picture: 2 + 97 + 2 + 97 + 2 = 200 across and 2 + 96 + 2 = 100 down,
// so cell 1 starts at 101. cell_at counts x from left to left + width inclusive, so 99 still hits
// cell 0, 100 is in the gap and 199 misses. x 1 and y 99 lie in the margin.
TEST(HpLayoutPictures, GridCellsAreCentredTwoPixelsApartAndHitWithTheirRightAndBottomEdges)
{
    const hp_grid_geometry g = place_hp_grid(200, 100, 1, 2);
    EXPECT_EQ(g.cell_width, 97);
    EXPECT_EQ(g.cell_height, 96);
    EXPECT_EQ(g.cell(0, 0).left, 2);
    EXPECT_EQ(g.cell(0, 1).left, 101);
    EXPECT_EQ(g.cell(0, 0).top, 2);
    struct hit
    {
        int x, y, cell;
    };
    for (const hit h : {hit{2, 2, 0}, hit{99, 98, 0}, hit{100, 50, -1}, hit{101, 50, 1}, hit{198, 98, 1},
                        hit{199, 50, -1}, hit{50, 99, -1}, hit{1, 50, -1}})
        EXPECT_EQ(g.cell_at(h.x, h.y), h.cell) << h.x << "," << h.y;
    // Ten by ten cells in a 5 x 5 picture have no room, so no point hits any cell.
    EXPECT_EQ(place_hp_grid(5, 5, 10, 10).cell_at(2, 2), -1) << "cells too small to draw";
}

// Reads one pixel as red, green, blue by first converting to 24-bit BGR, so the bitmap's own
// format does not matter. The bytes are stored blue first, hence the reversed order. Returns -1 in
// each channel if the converted copy cannot be locked.
std::array<int, 3> pixel(platform::bitmap& b, int x, int y)
{
    platform::bitmap rgb = b.converted(platform::pixel_format::bgr24);
    std::array<int, 3> out{-1, -1, -1};
    if (!rgb.lock())
        return out;
    // Rows are stride bytes apart, which can exceed width * 3 because of row padding.
    const std::uint8_t* p = rgb.bits() + y * rgb.stride() + x * 3;
    out = {p[2], p[1], p[0]};
    rgb.unlock();
    return out;
}

// Drives the info window to three virtual viewers with the second picked. It then checks the
// monitors picture's frame, background, borders and fill, a picture painted with no owner, and the
// grid picture with two columns and cell 1 picked.
TEST(HpLayoutPictures, PixelsOfBothPictures)
{
    auto app = make_hp_application();
    auto layout = new_protocol(L"P")->create_layout(L"L");
    auto owner = std::make_shared<fake_info_host>(app, layout, 0);
    // Three virtual viewers, the second picked.
    owner->on_init();
    owner->c.states[hanging_protocol_layout_info_wnd::computer_code] = 1;
    owner->on_computer_changed();
    // Index 2 in the viewer count box means three viewers.
    owner->on_viewer_count_chosen(2);
    owner->select_monitor(1);

    platform::memory_dc monitors(400, 300);
    const auto rects = paint_hp_monitors(monitors, 400, 300, owner.get());
    ASSERT_EQ(rects.size(), 3u);
    platform::bitmap& m = monitors.target();
    using rgb = std::array<int, 3>;
    EXPECT_EQ(pixel(m, 0, 0), (rgb{0, 0, 0})) << "frame";
    EXPECT_EQ(pixel(m, 399, 150), (rgb{0, 0, 0})) << "frame";
    EXPECT_EQ(pixel(m, 5, 5), (rgb{240, 240, 240})) << "background";
    // An unpicked monitor has a one-pixel black border, so its fill starts one pixel in. The
    // picked one has a four-pixel red border, so its fill starts at left + 4.
    EXPECT_EQ(pixel(m, rects[0].left, 150), (rgb{0, 0, 0})) << "border of a monitor not picked";
    EXPECT_EQ(pixel(m, rects[0].left + 1, 150), (rgb{103, 147, 212}));
    EXPECT_EQ(pixel(m, rects[1].left + 3, 150), (rgb{255, 0, 0})) << "4-pixel red border of the picked one";
    EXPECT_EQ(pixel(m, rects[1].left + 4, 150), (rgb{103, 147, 212}));

    platform::memory_dc bare(100, 50);
    // Without an owner nothing is placed, and only the background and frame are painted.
    EXPECT_TRUE(paint_hp_monitors(bare, 100, 50, nullptr).empty());
    EXPECT_EQ(pixel(bare.target(), 50, 25), (rgb{240, 240, 240})) << "no owner: background and frame";
    EXPECT_EQ(pixel(bare.target(), 0, 25), (rgb{0, 0, 0}));

    owner->current_monitor->set_columns(2);
    owner->select_cell(1);
    platform::memory_dc grid(200, 100);
    paint_hp_grid(grid, 200, 100, owner.get());
    EXPECT_EQ(pixel(grid.target(), 1, 50), (rgb{64, 64, 64}));
    EXPECT_EQ(pixel(grid.target(), 50, 50), (rgb{0, 0, 0}));
    // The drawn first cell covers x 2 to 98, so x 99 is already in the grey gap, although cell_at
    // still counts it for cell 0.
    EXPECT_EQ(pixel(grid.target(), 99, 50), (rgb{64, 64, 64})) << "2 pixels between cells";
    EXPECT_EQ(pixel(grid.target(), 150, 50), (rgb{255, 201, 14})) << "the picked cell";
}

// ---- the windows offscreen -------------------------------------------------

TEST(HpEditorWindows, TheThreeWindowsOpenAtBothScales)
{
    auto app = make_hp_application();
    app->add_monitor({0, 0, 1920, 1080}, 1, {L"VIEWER"}, 0);
    app->add_view_type(L"TEST_A", L"Type A");
    // Every editor is built afresh for each scale, and its window is saved as a picture whose name
    // ends in _1x or _2x.
    for (const double scale : {1.0, 2.0}) {
        const std::string suffix = scale == 1.0 ? "_1x.png" : "_2x.png";
        auto item = new_protocol(L"Chest");
        item->add_criterion(db::hp_criteria_base<wchar_t>::create(L"MODALITY", L"CT"));
        item->add_criterion(db::hp_criteria_base<wchar_t>::create(L"OTHER", L"x"));
        item->add_layout(item->create_layout(L"Side by side"));
        auto editor = create_hanging_protocol_wnd(app, item, 0, nullptr, nullptr);
        ASSERT_NE(editor, nullptr);
        // The lambda ends the editor with on_ok, which is why the result is expected to be 1.
        const int result = run_editor<hanging_protocol_wnd_mfc>(app, editor, scale, [&](hanging_protocol_wnd_mfc& w) {
            ASSERT_NE(w.criteria_grid(), nullptr);
            ASSERT_NE(w.layouts_grid(), nullptr);
            EXPECT_EQ(w.get_text(), L"Hanging Protocol");
            EXPECT_EQ(w.get_control_state(hanging_protocol_wnd::and_code), 1);
            std::wstring name;
            w.get_control_text(hanging_protocol_wnd::name_code, name);
            EXPECT_EQ(name, L"Chest");
            save_editor_shot(*w.dialog(), "hp_protocol_editor" + suffix);
            w.on_ok();
        });
        EXPECT_EQ(result, 1);

        auto selection = create_hanging_protocol_criteria_selection_wnd(1, app);
        const int picked = run_editor<hanging_protocol_criteria_selection_wnd_mfc>(
            app, selection, scale, [&](hanging_protocol_criteria_selection_wnd_mfc& w) {
                ASSERT_NE(w.grid(), nullptr);
                EXPECT_EQ(w.get_text(), L"Series Criteria");
                // Rows are picked as 3 then 1, yet the keys come back in row order, BODYPART
                // before SERIESNUM.
                w.grid()->body->select_rows({3, 1});
                save_editor_shot(*w.dialog(), "hp_criteria_selection" + suffix);
                w.on_ok();
            });
        EXPECT_EQ(picked, 1);
        EXPECT_EQ(selection->get_selected_keys(), (std::vector<std::wstring>{L"BODYPART", L"SERIESNUM"}));

        // The layout editor works on a clone with two columns on the one monitor; after OK the
        // clone still carries the source's name.
        auto layout = item->get_layouts().front()->clone();
        layout->get_monitor(1, 0)->set_columns(2);
        auto frame = create_hanging_protocol_layout_wnd(app, item->get_layouts().front(), layout, 0);
        const int kept = run_editor<hanging_protocol_layout_wnd_mfc>(
            app, frame, scale, [&](hanging_protocol_layout_wnd_mfc& w) {
                ASSERT_NE(w.info_wnd, nullptr);
                auto* info = dynamic_cast<hanging_protocol_layout_info_wnd_mfc*>(w.info_wnd.get());
                ASSERT_NE(info, nullptr);
                ASSERT_NE(info->dialog(), nullptr);
                // 540 x scale wide (the frame's border aside), and held there.
                const int width = w.dialog()->client_rect().width();
                // The client width is read before the resize. The frame must keep that width after
                // 900 x 800 is asked for and messages have had 50 ms to run.
                EXPECT_NEAR(w.dialog()->window_rect().width(), 540 * scale, 8);
                w.resize(900 * scale, 800 * scale);
                pump_for(std::chrono::milliseconds(50));
                EXPECT_EQ(w.dialog()->client_rect().width(), width);
                EXPECT_EQ(info->selected_monitor, 0);
                EXPECT_EQ(info->view_types_box.texts, (std::vector<std::wstring>{L"Type A"}));
                ASSERT_NE(info->monitors_picture(), nullptr);
                EXPECT_EQ(info->monitors_picture()->monitor_rects.size(), 1u);
                platform::bitmap frame_shot = save_editor_shot(*w.dialog(), "hp_layout_editor" + suffix);
                // A grey line across the frame 9 pixels over Cancel.
                const platform::rect cancel = w.dialog()->control(2)->window_rect();
                // Cancel is control 2. Its top is turned into client coordinates, and the line is
                // looked for 9 pixels above it, in the middle of the shot.
                const int line_y = w.dialog()->screen_to_client({cancel.left, cancel.top}).y - 9;
                EXPECT_EQ(pixel(frame_shot, frame_shot.width() / 2, line_y), (std::array<int, 3>{64, 64, 64}));
                // The groups (and what lies in them) end inside the window,
                // however wide the dialog font makes the template.
                const int info_width = info->dialog()->client_rect().width();
                for (const int code : {1, 2, 3}) {
                    const platform::rect g = info->dialog()->control(code)->window_rect();
                    const int left = info->dialog()->screen_to_client({g.left, g.top}).x;
                    // left + width <= info_width - left means each group's right margin is at
                    // least as wide as its left margin.
                    EXPECT_LE(left + g.width(), info_width - left) << code;
                }
                // A huge step in either direction is clamped, down to largest_offset and up to 0.
                info->scroll_by(100000);
                EXPECT_EQ(info->scroll_position(), info->largest_offset()) << "never past the end";
                EXPECT_GT(info->largest_offset(), 0) << "the content is taller than the frame";
                // A scroll bar along the right edge tells so, its thumb where
                // the content is.
                platform::control* bar = info->scroll_bar();
                ASSERT_NE(bar, nullptr);
                EXPECT_TRUE(bar->is_visible());
                const platform::rect b = bar->window_rect();
                EXPECT_EQ(info->dialog()->screen_to_client({b.right, b.top}).x, info_width);
                int low = -1, high = -1;
                // get_range fills low and high through the two pointers. The range runs from 0 to
                // largest_offset, and after the scroll down the thumb sits at largest_offset.
                bar->send_message(platform::sbm::get_range, platform::wparam(&low), platform::lparam(&high));
                EXPECT_EQ(low, 0);
                EXPECT_EQ(high, info->largest_offset());
                EXPECT_EQ(bar->send_message(platform::sbm::get_pos), info->largest_offset());
                // The content is at least as tall as the visible client area plus the furthest
                // scroll.
                EXPECT_GE(info->content_height(), info->dialog()->client_rect().height() + info->largest_offset());
                info->scroll_by(-100000);
                EXPECT_EQ(info->scroll_position(), 0);
                w.on_ok();
            });
        EXPECT_EQ(kept, 1);
        EXPECT_EQ(layout->get_name(), L"Side by side");
    }
}

// ---- bytes -----------------------------------------------------------------

std::string saved_file_bytes(const std::filesystem::path& p)
{
    // Reads the whole file as binary, so the two saves compare byte for byte.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A default monitor block with `cells` cells of the given bytes (empty: no
// viewport).
void monitor_bytes(test::byte_builder& b, int rows, int columns, const std::vector<std::uint8_t>& cell)
{
    // Each monitor block starts with six 32-bit values: three 1s, rows, columns and 0. Then come
    // rows * columns cells, each either an empty type name followed by 0, or TEST_A with the given
    // bytes behind a size.
    b.i32(1).i32(1).i32(1).i32(rows).i32(columns).i32(0);
    for (int i = 0; i < rows * columns; ++i) {
        if (cell.empty())
            b.text("").i32(0);
        else
            b.text("TEST_A").sized(cell);
    }
}

// The protocol is built through the editor: one criterion MODALITY = CT from the picked key, one
// layout from the editor lambda, a name, then OK. It is saved and loaded back, and its payload is
// compared with bytes built by hand. The loaded set, saved again, must give the same file.
TEST(HpEditorBytes, AConfirmedProtocolSavesAsBuiltAndSavesAgainUnchanged)
{
    auto app = make_hp_application();
    app->add_monitor({0, 0, 1920, 1080}, 1, {L"VIEWER"}, 0);
    app->add_view_type(L"TEST_A", L"Type A");
    app->picks = {{1, {L"MODALITY"}}};
    auto item = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(
        db::create_preference_item<wchar_t>(L"HP", L"1.0.0.0"));
    ASSERT_NE(item, nullptr);
    item->header().id = L"HP_BYTES";

    auto editor = std::make_shared<fake_protocol_host>(app, item, 0);
    editor->on_init();
    editor->add_criteria();
    editor->set_criterion_value(0, L"CT");
    // The layout editor: a kept cell of TEST_A converted when the cell is
    // picked, then one row of two cells.
    editor->layout_editor = [&](const auto&, const auto& layout) {
        auto data = core::blob::create();
        data->write_int32(hp_test_viewport::magic);
        data->write_int32(9);
        data->seek_read(0);
        auto kept = std::make_shared<db::hp_unknown_viewport_base<wchar_t>>();
        kept->read(*data, data->size(), -1);
        kept->type_name = L"TEST_A";
        layout->get_monitor(1, 0)->set_viewport(0, 0, kept);
        auto info = std::make_shared<fake_info_host>(app, layout, 0);
        info->on_init();
        info->on_columns_chosen(1);
        layout->set_name(L"Side by side");
        return 1;
    };
    editor->add_layout_entry();
    editor->c.texts[hanging_protocol_wnd::name_code] = L"CT pair";
    editor->on_ok();
    ASSERT_EQ(editor->c.ended, 1);

    // Two separate folders, so the second save cannot overwrite the first file before the two are
    // compared.
    test::temp_folder first, second;
    auto set = db::preference_set_base<wchar_t>::create();
    set->groups[L"HP"].push_back(item);
    ASSERT_TRUE(db::save_preference_set_file(*set, first.path()));
    auto loaded = db::load_preference_set_file(first.path() / db::local_preferences_file,
                                               &db::create_preference_item<wchar_t>);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->groups[L"HP"].size(), 1u);
    auto back = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(loaded->groups[L"HP"].front());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, L"CT pair");
    EXPECT_EQ(back->active, 1);

    test::byte_builder cell;
    cell.i32(hp_test_viewport::magic).i32(0);
    test::byte_builder converted;
    converted.i32(hp_test_viewport::magic).i32(9);
    test::byte_builder expected;
    expected.i32(1).text("MODALITY").text("CT").i32(0); // the criteria
    expected.i32(1).i32(1);                              // AND, one layout
    // The layout's name and a 1, then eight monitor configurations, one for each count from one to
    // eight monitors.
    expected.text("Side by side").i32(1);
    // Each configuration n starts with two zero bytes and holds n monitor blocks. Only the
    // one-monitor configuration was edited, so it has one row of two cells, converted first and
    // then the fresh cell. The others are default 1 x 1 blocks without a viewport.
    for (int n = 1; n <= 8; ++n) {
        expected.u8(0).u8(0);
        for (int m = 0; m < n; ++m) {
            if (n == 1) {
                expected.i32(1).i32(1).i32(1).i32(1).i32(2).i32(0);
                expected.text("TEST_A").sized(converted.bytes).text("TEST_A").sized(cell.bytes);
            } else {
                monitor_bytes(expected, 1, 1, {});
            }
        }
    }
    // -1 closes the payload.
    expected.i32(-1);
    auto payload = core::blob::create();
    // The payload is written from the loaded protocol, so the expected bytes also check that
    // loading kept everything.
    back->write_payload(*payload, -1);
    EXPECT_EQ(test::content_of(*payload), expected.bytes);

    ASSERT_TRUE(db::save_preference_set_file(*loaded, second.path()));
    EXPECT_EQ(saved_file_bytes(second.path() / db::local_preferences_file),
              saved_file_bytes(first.path() / db::local_preferences_file));
}

} // namespace
} // namespace vemi::testing
